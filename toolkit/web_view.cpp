#include "toolkit/web_view.h"

#include "toolkit/borderless_form.h"
#include "toolkit/web_backend.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibrary>
#include <QVector>
#include <QWidget>
#include <QWindow>

namespace zunt::ui {

namespace {

ZuntCreateWebBackend g_factory = nullptr;
ZuntKeepWebStore g_keepStore = nullptr;
ZuntCloseWebStores g_closeStores = nullptr;
QString g_storeFolder;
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
        if (auto f = reinterpret_cast<ZuntCreateWebBackend>(lib.resolve("zunt_create_web_backend"))) {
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
    Carrier(QWidget* screen, const QString& name)
        : QWidget(screen, Qt::Tool | Qt::FramelessWindowHint) {
        setObjectName(name + QStringLiteral("Carrier"));
        setWindowTitle(name);
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

protected:
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::WindowActivate)
            BorderlessForm::NoteActivation(this, true);
        else if (e->type() == QEvent::WindowDeactivate)
            BorderlessForm::NoteActivation(this, false);
        return handled;
    }
};

} // namespace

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
    g_factory = LoadFactory();
    if (g_keepStore)
        g_keepStore(g_storeFolder.toUtf8().constData());
    for (const QPointer<WebView>& v : Views())
        if (v && !v->pendingUrl_.isEmpty())
            v->attachEngine();
}

bool WebView::EngineStarted() {
    return g_started;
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
    if (!g_factory)
        return;
    if (backend_ && backend_->discarded()) {
        // A new page rather than waking the old one, which would load its
        // last address once more (an upload sent twice).
        delete backend_->widget();
        backend_.reset();
    }
    if (!backend_) {
        if (!carrier_)
            carrier_ = new Carrier(screen_, area_->objectName());
        backend_.reset(g_factory(carrier_));
        backend_->onLoadEnded = [this](bool ok, const QString& url) {
            loadedUrl_ = backend_->currentUrl();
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

bool WebView::eventFilter(QObject* watched, QEvent* e) {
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
        if (carrier_->isVisible())
            carrier_->hide();
        return;
    }
    carrier_->setGeometry(QRect(screen->mapToGlobal(seen.topLeft()), seen.size()));
    backend_->widget()->setGeometry(QRect(place.topLeft() - seen.topLeft(), place.size()));
    if (!carrier_->isVisible())
        carrier_->show();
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
