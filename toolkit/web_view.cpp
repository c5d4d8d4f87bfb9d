// SPDX-License-Identifier: MIT
#include "toolkit/web_view.h"

#include "toolkit/accessibility.h"
#include "toolkit/borderless_form.h"
#include "toolkit/free_memory.h"
#include "toolkit/web_backend.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QLibrary>
#include <QLoggingCategory>
#include <QNetworkProxy>
#include <QOpenGLContext>
#include <QPixmap>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <algorithm>

// Exported by Qt Gui (the setter behind Qt::AA_ShareOpenGLContexts).
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace zunt::ui {

namespace {

ZuntCreateWebBackend g_factory = nullptr;
ZuntKeepWebStore g_keepStore = nullptr;
ZuntCloseWebStores g_closeStores = nullptr;
QString g_storeFolder;
bool g_started = false;   // the engine may be loaded
bool g_loadTried = false; // it has been loaded (or looked for in vain)
QVector<QPointer<WebView>>& Views() {
    static QVector<QPointer<WebView>> views;
    return views;
}

// The engine reads the format of a context shared with the program's windows
// as its library loads, and warns when there is none; the program starts
// without one (its first frame does not wait for OpenGL). One that is never
// made real is enough for the engine's software drawing; the engine library
// makes it real for OpenGL drawing.
void ShareContextForEngine() {
    if (QOpenGLContext::globalShareContext())
        return;
    qt_gl_set_global_share_context(new QOpenGLContext(QCoreApplication::instance()));
}

// The engine's start-up report of its settings and the pages' own console
// lines are no news for a player (QT_LOGGING_RULES still shows them).
void QuietEngineReports() {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "js=false"));
}

ZuntCreateWebBackend LoadFactory() {
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList dirs = {bin, bin + QStringLiteral("/" ZUNT_WEBVIEW_PLUGIN_DIR_FROM_BIN)};
    // A test or benchmark program in a folder of its own within a build tree:
    // the tree's top, the nearest folder above that holds CMakeCache.txt.
    QDir up(bin);
    for (int level = 0; level < 4 && up.cdUp(); ++level) {
        if (QFileInfo::exists(up.filePath(QStringLiteral("CMakeCache.txt")))) {
            dirs.push_back(up.path());
            break;
        }
    }
    for (const QString& dir : dirs) {
        const QString path = dir + QStringLiteral("/libzunt-webengine.so");
        if (!QFileInfo::exists(path))
            continue;
        static QLibrary lib;
        lib.setFileName(path);
        if (auto f =
                reinterpret_cast<ZuntCreateWebBackend>(lib.resolve("zunt_create_web_backend"))) {
            g_keepStore = reinterpret_cast<ZuntKeepWebStore>(lib.resolve("zunt_keep_web_store"));
            g_closeStores =
                reinterpret_cast<ZuntCloseWebStores>(lib.resolve("zunt_close_web_stores"));
            return f;
        }
    }
    return nullptr;
}

// The frameless window that draws a view's page over its screen. It never
// takes the activation when it shows; a click into the page makes it the
// active window, which counts as its screen's activation.
class Carrier : public QWidget {
public:
    // tabOut: the page's Tab (true) or Shift+Tab (false) went past its last
    // or first control.
    Carrier(QWidget* screen, const QString& name, std::function<void(bool next)> tabOut)
        : QWidget(screen, Qt::Tool | Qt::FramelessWindowHint), tabOut_(std::move(tabOut)) {
        setObjectName(name + QStringLiteral("Carrier"));
        // The desktop and a screen reader name the page's window as its screen.
        setWindowTitle(screen->windowTitle());
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    // A picture laid over the page (which goes on loading and painting
    // beneath it, as a page on screen), or none for a null one.
    void setCover(const QPixmap& picture) {
        if (picture.isNull()) {
            // The picture goes with its showing: it weighs as much as the
            // page's own drawing.
            if (cover_ && !cover_->pixmap().isNull()) {
                cover_->hide();
                cover_->clear();
                GiveBackFreeMemory();
            }
            return;
        }
        if (!cover_) {
            cover_ = new QLabel(this);
            // A click meant for the page reaches it under the picture.
            cover_->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        cover_->setPixmap(picture);
        cover_->setGeometry(rect());
        cover_->raise();
        cover_->show();
    }

    // Called once the carrier is the active window (at once when it is).
    void whenActive(std::function<void()> f) {
        if (isActiveWindow())
            f();
        else
            whenActive_ = std::move(f);
    }

protected:
    // The page hands the focus on past its ends: to the screen's controls.
    bool focusNextPrevChild(bool next) override {
        tabOut_(next);
        return true;
    }
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::WindowActivate) {
            if (auto f = std::exchange(whenActive_, nullptr))
                f();
        } else if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::Hide) {
            whenActive_ = nullptr;
        }
        if (e->type() == QEvent::WindowActivate)
            BorderlessForm::NoteActivation(this, true);
        else if (e->type() == QEvent::WindowDeactivate)
            BorderlessForm::NoteActivation(this, false);
        return handled;
    }

private:
    QLabel* cover_ = nullptr;
    std::function<void(bool)> tabOut_;
    std::function<void()> whenActive_;
};

// The control a screen's Tab (next) or Shift+Tab goes to from w: one that
// takes the focus by Tab, shown and enabled; null when there is none but w.
QWidget* NextControl(QWidget* w, bool next) {
    QWidget* screen = w->window();
    for (QWidget* c = next ? w->nextInFocusChain() : w->previousInFocusChain(); c && c != w;
         c = next ? c->nextInFocusChain() : c->previousInFocusChain()) {
        if (c->window() == screen && (c->focusPolicy() & Qt::TabFocus) && c->isVisibleTo(screen) &&
            c->isEnabled())
            return c;
    }
    return nullptr;
}

// How long a site may take to answer before the engine is left to try it.
constexpr int ProbeLimitMs = 5000;

// How long the cover stays over a page after its first load has ended.
constexpr int CoverAfterLoadMs = 150;

} // namespace

// Whether anything answers at a web site's address, asked before the engine
// is loaded: a connection that is refused, or a host that cannot be found or
// reached, means that the engine could not load the page either. A site
// behind a proxy, an address of another kind (data:, file:) and a site that
// has not answered within the limit are left to the engine.
class SiteProbe : public QObject {
public:
    static bool Applies(const QString& address) {
        const QUrl url(address);
        if ((url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
            url.host().isEmpty())
            return false;
        const QNetworkProxy::ProxyType app = QNetworkProxy::applicationProxy().type();
        if (app != QNetworkProxy::NoProxy && app != QNetworkProxy::DefaultProxy)
            return false;
        for (const QNetworkProxy& p :
             QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url)))
            if (p.type() != QNetworkProxy::NoProxy && p.type() != QNetworkProxy::DefaultProxy)
                return false;
        return true;
    }

    SiteProbe(QObject* parent, const QString& address, std::function<void(bool)> done)
        : QObject(parent), url(address), done_(std::move(done)) {
        const QUrl u(address);
        auto* socket = new QTcpSocket(this);
        socket->setProxy(QNetworkProxy::NoProxy);
        connect(socket, &QTcpSocket::connected, this, [this, socket] {
            socket->abort();
            finish(true);
        });
        connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
            finish(e != QAbstractSocket::ConnectionRefusedError &&
                   e != QAbstractSocket::HostNotFoundError && e != QAbstractSocket::NetworkError);
        });
        QTimer::singleShot(ProbeLimitMs, this, [this] { finish(true); });
        socket->connectToHost(u.host(), static_cast<quint16>(u.port(
                                            u.scheme() == QLatin1String("https") ? 443 : 80)));
    }

    // No answer is reported any more; the probe goes once control returns.
    void cancel() {
        done_ = nullptr;
        deleteLater();
    }

    const QString url;

private:
    void finish(bool mayAnswer) {
        if (!done_)
            return;
        auto done = std::exchange(done_, nullptr);
        deleteLater();
        done(mayAnswer);
    }
    std::function<void(bool)> done_;
};

WebView::WebView(QWidget* parent, const char* name, QRect geometry) : QObject(parent) {
    area_ = new QWidget(parent);
    area_->setObjectName(QString::fromLatin1(name));
    area_->setGeometry(geometry);
    screen_ = area_->window();
    screen_->installEventFilter(this);
    area_->installEventFilter(this);
    Views().push_back(this);
}

WebView::~WebView() {
    if (probe_)
        probe_->cancel();
    // The page goes first, out of sight, then the window that carried it.
    releasePage();
    delete carrier_;
}

void WebView::releasePage() {
    if (carrier_)
        carrier_->hide();
    if (backend_)
        delete backend_->widget();
    backend_.reset();
}

void WebView::StartEngine() {
    if (g_started)
        return;
    g_started = true;
    for (const QPointer<WebView>& v : Views())
        if (v && !v->pendingUrl_.isEmpty())
            v->attachEngine();
}

bool WebView::EngineStarted() {
    return g_started;
}

bool WebView::EngineLoaded() {
    return g_factory != nullptr;
}

void WebView::KeepStoreIn(const QString& folder) {
    g_storeFolder = folder.isEmpty() ? folder : QDir(folder).absolutePath();
    if (g_keepStore)
        g_keepStore(g_storeFolder.toUtf8().constData());
}

void WebView::CloseStore() {
    for (const QPointer<WebView>& v : Views())
        if (v)
            v->releasePage();
    if (g_closeStores)
        g_closeStores();
}

void WebView::attachEngine() {
    if (!g_factory) {
        if (pendingUrl_.isEmpty() || g_loadTried)
            return;
        if (probe_ && probe_->url == pendingUrl_)
            return; // asked already
        if (probe_) {
            probe_->cancel();
            probe_ = nullptr;
        }
        if (SiteProbe::Applies(pendingUrl_)) {
            probe_ = new SiteProbe(this, pendingUrl_, [this](bool mayAnswer) {
                probe_ = nullptr;
                siteProbed(mayAnswer);
            });
            return;
        }
        LoadEngine(this);
        if (!g_factory)
            return;
    }
    if (probe_) {
        probe_->cancel();
        probe_ = nullptr;
    }
    if (backend_ && backend_->discarded()) {
        // A new page rather than waking the old one, which would load its
        // last address once more (an upload sent twice).
        delete backend_->widget();
        backend_.reset();
    }
    if (!backend_) {
        if (!carrier_)
            carrier_ = new Carrier(screen_, area_->objectName(),
                                   [this](bool next) { tabOutOfPage(next); });
        backend_.reset(g_factory(carrier_));
        pageLoaded_ = false;
        backend_->onLoadEnded = [this](bool ok, const QString& url) {
            loadedUrl_ = backend_->currentUrl();
            if (!pageLoaded_) {
                // The load's end comes before the page's first picture has
                // reached the screen: the cover stays a moment longer, so
                // that no blank page shows for a frame or two.
                QTimer::singleShot(CoverAfterLoadMs, this, [this, page = backend_.get()] {
                    if (backend_.get() != page || pageLoaded_)
                        return;
                    pageLoaded_ = true;
                    follow(); // the page shows now
                });
            }
            // A page loaded anew where the player's keys are (a form sent,
            // the list fetched again) has them in its first control.
            if (covering_ && QApplication::activeWindow() == carrier_)
                backend_->focusControl(WebBackend::FocusAt::Kept);
            if (!ok)
                emit navigateError(url);
            emit downloadComplete();
            emit documentComplete();
        };
        follow();
    }
    if (!pendingUrl_.isEmpty()) {
        const QString url = pendingUrl_;
        pendingUrl_.clear();
        backend_->navigate(url);
    }
}

void WebView::LoadEngine(WebView* first) {
    g_loadTried = true;
    QuietEngineReports();
    ShareContextForEngine();
    g_factory = LoadFactory();
    if (!g_factory)
        return;
    if (g_keepStore)
        g_keepStore(g_storeFolder.toUtf8().constData());
    // The other views waiting for a page take theirs too.
    for (const QPointer<WebView>& v : Views())
        if (v && v != first && !v->pendingUrl_.isEmpty())
            v->attachEngine();
}

void WebView::siteProbed(bool mayAnswer) {
    if (!mayAnswer && !g_factory && !pendingUrl_.isEmpty()) {
        // Nothing answers there: what the engine reports for a page it cannot load.
        const QString url = std::exchange(pendingUrl_, QString());
        emit navigateError(url);
        emit downloadComplete();
        emit documentComplete();
        return;
    }
    if (!g_loadTried)
        LoadEngine(this);
    attachEngine();
}

bool WebView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == screen_ && e->type() == QEvent::WindowActivate && tabTarget_) {
        // The keys came back from the page: the control they reached shows
        // its mark as after a Tab (the window's activation alone would not).
        QWidget* target = std::exchange(tabTarget_, nullptr);
        if (target == screen_->focusWidget()) {
            QFocusEvent in(QEvent::FocusIn, tabReason_);
            QCoreApplication::sendEvent(target, &in);
        }
    }
    if (watched == area_ && e->type() == QEvent::FocusIn && !quietFocus_) {
        // The screen's Tab, or its activation, reached the page's place.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        takeKeyboard(reason == Qt::TabFocusReason       ? WebBackend::FocusAt::First
                     : reason == Qt::BacktabFocusReason ? WebBackend::FocusAt::Last
                                                        : WebBackend::FocusAt::Kept);
        return false;
    }
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        if (watched == screen_ || watched == area_ || watched == screenWindow_)
            follow();
        break;
    default:
        break;
    }
    return false;
}

void WebView::follow() {
    if (!carrier_ || !screen_ || !backend_)
        return;
    QWidget* screen = screen_;
    QWindow* window = screen->windowHandle();
    if (window && window != screenWindow_) {
        window->installEventFilter(this);
        screenWindow_ = window;
    }
    const QRect place(area_->mapTo(screen, QPoint(0, 0)), area_->size());
    const QRect seen = place & screen->rect();
    // Shown only once the screen is on the desktop: a carrier mapped before
    // its screen would lie below it, out of the player's reach.
    const bool shown = screen->isVisible() && !screen->isMinimized() && window &&
                       window->isExposed() && area_->isVisibleTo(screen) && !seen.isEmpty();
    if (!shown) {
        const bool hadKeys = QApplication::activeWindow() == carrier_;
        if (carrier_->isVisible())
            carrier_->hide();
        // Moved away or hidden itself (not out of sight with its screen):
        // the controls it covered are the screen's again.
        if (seen.isEmpty() || !area_->isVisibleTo(screen))
            uncover(hadKeys);
        return;
    }
    if (carrier_->windowTitle() != screen->windowTitle())
        carrier_->setWindowTitle(screen->windowTitle()); // the screen's language may have changed
    carrier_->setGeometry(QRect(screen->mapToGlobal(seen.topLeft()), seen.size()));
    QWidget* page = backend_->widget();
    page->setGeometry(QRect(place.topLeft() - seen.topLeft(), place.size()));
    // Until the page's first load has ended the carrier shows what its
    // screen shows there, so that no empty page flashes over the screen; it
    // is on the desktop all the same, stacked with its screen.
    static_cast<Carrier*>(carrier_.data())->setCover(pageLoaded_ ? QPixmap() : screen->grab(seen));
    if (!carrier_->isVisible())
        carrier_->show();
    if (pageLoaded_)
        cover(seen);
}

bool WebView::showsPage() const {
    if (!backend_ || backend_->discarded() || !pageLoaded_ || !screen_)
        return false;
    return !(QRect(area_->mapTo(screen_, QPoint(0, 0)), area_->size()) & screen_->rect()).isEmpty();
}

// The page lies over the screen's controls in `seen`: they leave the Tab
// order and the screen reader's view, the page's place takes the screen's
// focus, and the page takes the keyboard when its screen has it.
void WebView::cover(QRect seen) {
    QWidget* screen = screen_;
    const bool first = !covering_;
    covering_ = true;
    for (QObject* o : screen->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == area_ || w->isWindow() || !seen.contains(w->geometry()))
            continue;
        const bool known = std::any_of(covered_.begin(), covered_.end(),
                                       [w](const Covered& c) { return c.widget == w; });
        if (known)
            continue;
        covered_.push_back({w, w->focusPolicy(), IsHiddenFromScreenReader(w)});
        w->setFocusPolicy(Qt::NoFocus);
        HideFromScreenReader(w);
    }
    area_->setFocusPolicy(Qt::TabFocus);
    if (!first)
        return;
    // The page takes the keys as it shows; they go back where they were
    // when it goes.
    QWidget* focus = screen->focusWidget();
    if (focus && focus != area_)
        focusBefore_ = focus;
    quietFocus_ = true;
    area_->setFocus(Qt::OtherFocusReason);
    quietFocus_ = false;
    if (QApplication::activeWindow() == screen || QApplication::activeWindow() == carrier_)
        takeKeyboard(WebBackend::FocusAt::Kept);
}

void WebView::uncover(bool hadKeys) {
    if (!covering_)
        return;
    covering_ = false;
    for (const Covered& c : covered_) {
        if (!c.widget)
            continue;
        c.widget->setFocusPolicy(c.policy);
        if (!c.wasHidden)
            ShowToScreenReader(c.widget);
    }
    covered_.clear();
    const bool hadFocus = area_->hasFocus() || screen_->focusWidget() == area_;
    area_->setFocusPolicy(Qt::NoFocus);
    if (hadFocus || hadKeys) {
        QWidget* back = focusBefore_ && focusBefore_->isVisibleTo(screen_)
                            ? focusBefore_.data()
                            : NextControl(area_, true);
        if (back && hadKeys)
            handBack(back, Qt::TabFocusReason);
        else if (back)
            back->setFocus(Qt::OtherFocusReason);
    }
    focusBefore_ = nullptr;
}

void WebView::takeKeyboard(WebBackend::FocusAt at) {
    if (!carrier_ || !carrier_->isVisible() || !showsPage() || !screen_->isEnabled())
        return;
    auto* carrier = static_cast<Carrier*>(carrier_.data());
    carrier->raise();
    carrier->activateWindow();
    // The page's control is focused once the window has the keys: a screen
    // reader hears of a focus only in the active window.
    carrier->whenActive([this, at] {
        if (backend_)
            backend_->focusControl(at);
    });
}

void WebView::tabOutOfPage(bool next) {
    QWidget* target = screen_ ? NextControl(area_, next) : nullptr;
    if (!target) {
        backend_->focusControl(next ? WebBackend::FocusAt::First : WebBackend::FocusAt::Last);
        return;
    }
    handBack(target, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void WebView::handBack(QWidget* target, Qt::FocusReason reason) {
    target->setFocus(reason);
    tabTarget_ = target;
    tabReason_ = reason;
    screen_->activateWindow();
}

void WebView::navigate(const QString& url) {
    lastUrl_ = url;
    pendingUrl_ = url;
    if (g_started)
        attachEngine();
}

QString WebView::currentUrl() const {
    if (!backend_)
        return QString();
    // A page that sleeps is still the one shown last.
    return backend_->discarded() ? loadedUrl_ : backend_->currentUrl();
}

void WebView::stop() {
    if (backend_)
        backend_->stop();
}

void WebView::reload() {
    if (backend_ && backend_->discarded()) {
        navigate(lastUrl_);
        return;
    }
    if (backend_)
        backend_->reload();
}

void WebView::pageBytes(std::function<void(QByteArray)> done) {
    if (backend_ && !backend_->discarded())
        backend_->fetchPageBytes(std::move(done));
    else
        done(QByteArray());
}

void WebView::setLeft(int x) {
    area_->move(x, area_->y());
}

int WebView::left() const {
    return area_->x();
}

} // namespace zunt::ui
