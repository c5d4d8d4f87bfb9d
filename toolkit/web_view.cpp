#include "toolkit/web_view.h"

#include "toolkit/web_backend.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QVBoxLayout>
#include <QVector>
#include <QWidget>

namespace zunt::ui {

namespace {

ZuntCreateWebBackend g_factory = nullptr;
bool g_started = false;
QVector<QPointer<WebView>>& Views() {
    static QVector<QPointer<WebView>> views;
    return views;
}

ZuntCreateWebBackend LoadFactory() {
    const QString bin = QCoreApplication::applicationDirPath();
    const QStringList dirs = {bin, bin + QStringLiteral("/" ZUNT_WEBVIEW_PLUGIN_DIR_FROM_BIN),
                              QStringLiteral(ZUNT_WEBVIEW_PLUGIN_DIR),
                              QStringLiteral(ZUNT_WEBVIEW_BUILD_DIR)};
    for (const QString& dir : dirs) {
        const QString path = dir + QStringLiteral("/libzunt-webengine.so");
        if (!QFileInfo::exists(path))
            continue;
        static QLibrary lib;
        lib.setFileName(path);
        if (auto f = reinterpret_cast<ZuntCreateWebBackend>(lib.resolve("zunt_create_web_backend")))
            return f;
    }
    return nullptr;
}

} // namespace

WebView::WebView(QWidget* parent, const char* name, QRect geometry) : QObject(parent) {
    area_ = new QWidget(parent);
    area_->setObjectName(QString::fromLatin1(name));
    area_->setGeometry(geometry);
    auto* layout = new QVBoxLayout(area_);
    layout->setContentsMargins(0, 0, 0, 0);
    Views().push_back(this);
    if (g_started)
        attachEngine();
}

WebView::~WebView() = default;

void WebView::StartEngine() {
    if (g_started)
        return;
    g_started = true;
    g_factory = LoadFactory();
    for (const QPointer<WebView>& v : Views())
        if (v)
            v->attachEngine();
}

bool WebView::EngineStarted() {
    return g_started;
}

void WebView::attachEngine() {
    if (backend_ || !g_factory)
        return;
    // A shown window that takes a web view is made anew as an OpenGL window;
    // it keeps being the active one, with its focus where it was.
    QWidget* window = area_->window();
    const bool wasActive = window->isVisible() && window->isActiveWindow();
    QPointer<QWidget> focus = window->focusWidget();
    backend_.reset(g_factory(area_));
    area_->layout()->addWidget(backend_->widget());
    if (wasActive) {
        window->raise();
        window->activateWindow();
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    }
    backend_->onLoadEnded = [this](bool ok, const QString& url) {
        if (!ok)
            emit navigateError(url);
        emit downloadComplete();
        emit documentComplete();
    };
    if (!pendingUrl_.isEmpty()) {
        backend_->navigate(pendingUrl_);
        pendingUrl_.clear();
    }
}

void WebView::navigate(const QString& url) {
    if (backend_)
        backend_->navigate(url);
    else
        pendingUrl_ = url;
}

QString WebView::currentUrl() const {
    return backend_ ? backend_->currentUrl() : QString();
}

void WebView::stop() {
    if (backend_)
        backend_->stop();
}

void WebView::reload() {
    if (backend_)
        backend_->reload();
}

void WebView::pageBytes(std::function<void(QByteArray)> done) {
    if (backend_)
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
