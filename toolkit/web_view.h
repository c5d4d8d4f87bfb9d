// SPDX-License-Identifier: MIT
#pragma once
// An embedded web view: navigate, current URL, stop, reload, page bytes, and
// the events download finished, document complete and navigation error.
//
// The web engine is heavy to load, so it lives in a library of its own that
// may be loaded once StartEngine() has been called (the program calls it once
// the first frame is painted), and is loaded at the first navigation that can
// reach its page: before that, a navigation to a web site first asks whether
// anything answers at the site's address (unless a proxy stands between), and
// one that nobody answers is reported as the engine reports a failed load
// (navigation error, download finished, document complete), so a player
// without the network never pays for the engine. A view takes its engine page
// at its first navigation, not before; until then it is an empty area that
// remembers the last navigation and carries it out when the engine is there.
//
// The page is drawn in a frameless window of its own, laid over the screen at
// the part of the view's area that lies inside the screen. A screen that gets
// an OpenGL child after it is shown is made anew by the windowing system; a
// window of its own keeps every screen as it first showed. The carrier moves
// with its screen, is hidden with it and whenever the area lies wholly
// outside it, and its activation counts as its screen's (see BorderlessForm).
// The carrier shows a new page only once its first load has ended; until then
// a picture of what its screen shows there lies over the page, which loads
// and paints beneath it (on the screens' parchment), so no blank page ever
// flashes over a screen, while the carrier is stacked with its screen as it
// shows, below any window opened over the screen later. A page that nobody sees is frozen and then
// let go once its loads have ended. A page on show has its screen's keyboard
// (see cover()).
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/web_backend.h"

namespace zunt::ui {

class SiteProbe;

class WebView : public QObject {
    Q_OBJECT
public:
    WebView(QWidget* parent, const char* name, QRect geometry);
    ~WebView() override;

    // Lets every WebView created so far and those created later load the
    // engine (see above).
    static void StartEngine();
    static bool EngineStarted();
    // The engine library is loaded.
    static bool EngineLoaded();
    // The folder in which the pages made from now on keep their cookies and
    // site storage, shared by all views; one where nothing can be written
    // keeps them in memory.
    static void KeepStoreIn(const QString& folder);
    // Every view lets its page go (a later navigation makes a new one) and
    // the store is written out and closed.
    static void CloseStore();

    void navigate(const QString& url);
    QString currentUrl() const;
    void stop();
    void reload();
    void pageBytes(std::function<void(QByteArray)> done);

    void setLeft(int x);
    int left() const;
    // The view's place in its screen (it stays empty: the page is drawn by the carrier).
    QWidget* area() const { return area_; }
    bool hasEngine() const { return backend_ != nullptr; }
    // The window that shows the page, once the view has a page; else null.
    QWidget* carrier() const { return carrier_; }
    // A page whose first load has ended lies over its screen (it may be
    // hidden with the screen for now): what the player typed in it is there.
    bool showsPage() const;

signals:
    void downloadComplete();
    void documentComplete();
    void navigateError(const QString& url);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Loads the engine library; the views waiting for a page, but first, take theirs.
    static void LoadEngine(WebView* first);
    void attachEngine();
    void releasePage();
    // The site of the pending navigation answered (or may answer): the engine
    // takes it; else it is reported as a failed load.
    void siteProbed(bool mayAnswer);
    // Places, shows or hides the carrier after its screen or the area changed.
    void follow();
    // While a page shows over its screen it takes the screen's keyboard:
    // the controls under it are out of the screen's Tab order and out of a
    // screen reader's view; the page's place in the screen stands in the
    // Tab order for the page, whose Tab past its last control goes on to
    // the screen's next one.
    void cover(QRect seen);
    void uncover(bool hadKeys);
    void takeKeyboard(WebBackend::FocusAt at);
    void tabOutOfPage(bool next);
    // The screen takes the keys back, target the focus, its mark shown.
    void handBack(QWidget* target, Qt::FocusReason reason);
    QPointer<QWidget> tabTarget_;
    Qt::FocusReason tabReason_ = Qt::TabFocusReason;
    struct Covered {
        QPointer<QWidget> widget;
        Qt::FocusPolicy policy;
        bool wasHidden;
    };
    std::vector<Covered> covered_;
    QPointer<QWidget> focusBefore_;
    bool covering_ = false;
    bool quietFocus_ = false;
    QWidget* area_;
    QPointer<QWidget> screen_;
    QPointer<QWindow> screenWindow_;
    QPointer<QWidget> carrier_;
    std::unique_ptr<WebBackend> backend_;
    SiteProbe* probe_ = nullptr;
    bool pageLoaded_ = false; // its first load has ended, a moment ago
    QString pendingUrl_;
    QString lastUrl_;
    QString loadedUrl_; // the page's address when its last load ended
};

} // namespace zunt::ui
