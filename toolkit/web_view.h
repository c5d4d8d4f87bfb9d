#pragma once
// An embedded web view: navigate, current URL, stop, reload, page bytes, and
// the events download finished, document complete and navigation error.
//
// The web engine is heavy to load, so it lives in a library of its own that
// is loaded on the first call of Start() (the program calls it once the first
// frame is painted). Until then the view is an empty area that remembers the
// last navigation and carries it out when the engine is there.
#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace zunt::ui {

class WebBackend;

class WebView : public QObject {
    Q_OBJECT
public:
    WebView(QWidget* parent, const char* name, QRect geometry);
    ~WebView() override;

    // Loads the engine for every WebView created so far and those created later.
    static void StartEngine();
    static bool EngineStarted();

    void navigate(const QString& url);
    QString currentUrl() const;
    void stop();
    void reload();
    void pageBytes(std::function<void(QByteArray)> done);

    void setLeft(int x);
    int left() const;
    QWidget* area() const { return area_; }
    bool hasEngine() const { return backend_ != nullptr; }

signals:
    void downloadComplete();
    void documentComplete();
    void navigateError(const QString& url);

private:
    void attachEngine();
    QWidget* area_;
    std::unique_ptr<WebBackend> backend_;
    QString pendingUrl_;
};

} // namespace zunt::ui
