// The web engine library: a QWebEngineView behind the WebBackend interface.
#include "toolkit/web_backend.h"
#include "toolkit/webengine/engine_settings.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <utility>

namespace {

// Re-requests the page from inside it (same origin, same cookies) and hands
// back the raw bytes as hexadecimal text. The charset x-user-defined keeps
// every byte as it came.
const char* const FetchBytesScript = R"JS(
(function () {
  try {
    var x = new XMLHttpRequest();
    x.open('GET', window.location.href, false);
    x.overrideMimeType('text/plain; charset=x-user-defined');
    x.send(null);
    var s = x.responseText, out = [];
    for (var i = 0; i < s.length; i++) {
      var b = s.charCodeAt(i) & 0xFF;
      out.push((b < 16 ? '0' : '') + b.toString(16));
    }
    return out.join('');
  } catch (e) {
    return '';
  }
})()
)JS";

class EngineBackend final : public zunt::ui::WebBackend {
public:
    explicit EngineBackend(QWidget* parent) : view_(new QWebEngineView(parent)) {
        view_->setObjectName(QStringLiteral("WebEngineView"));
        QWebEnginePage* page = view_->page();
        page->setBackgroundColor(QColor::fromRgb(zunt::ui::PagePlaceholderColour));
        // A page that nobody sees sleeps: once its loads have ended it is
        // frozen (no timers, no scripts), then discarded (its renderer let
        // go). A page that is shown again wakes by itself.
        QObject::connect(page, &QWebEnginePage::recommendedStateChanged, view_,
                         [page](QWebEnginePage::LifecycleState) {
                             // After the events of the load that has just ended.
                             QTimer::singleShot(0, page, [page] {
                                 if (!page->isVisible())
                                     page->setLifecycleState(page->recommendedState());
                             });
                         });
        QObject::connect(page, &QWebEnginePage::loadingChanged, view_,
                         [this](const QWebEngineLoadingInfo& info) {
                             if (!onLoadEnded)
                                 return;
                             switch (info.status()) {
                             case QWebEngineLoadingInfo::LoadSucceededStatus:
                                 onLoadEnded(true, info.url().toString());
                                 break;
                             case QWebEngineLoadingInfo::LoadFailedStatus:
                                 onLoadEnded(false, info.url().toString());
                                 break;
                             default:
                                 break;
                             }
                         });
    }
    ~EngineBackend() override = default;

    QWidget* widget() override { return view_; }
    void navigate(const QString& url) override { view_->load(QUrl(url)); }
    QString currentUrl() const override { return view_->url().toString(); }
    void stop() override { view_->stop(); }
    bool discarded() const override {
        return view_->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
    }
    void reload() override { view_->reload(); }
    void fetchPageBytes(std::function<void(QByteArray)> done) override {
        view_->page()->runJavaScript(
            QString::fromLatin1(FetchBytesScript),
            [done](const QVariant& v) { done(QByteArray::fromHex(v.toString().toLatin1())); });
    }

private:
    QWebEngineView* view_;
};

} // namespace

// Exported by Qt Gui (the setter behind Qt::AA_ShareOpenGLContexts).
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {

// The settings put in the environment for the engine, taken out again once
// the engine has read them, so that a program the player opens from the game
// (a browser) does not inherit them.
QList<QByteArray> g_engineSettings;

// The engine reads the format of a context shared with the program's windows
// whether it draws with OpenGL or not; the program starts without one (its
// first frame does not wait for OpenGL), so it is made here, and made real
// only for OpenGL drawing.
void ChooseDrawing() {
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const zunt::ui::EngineSettings settings = zunt::ui::ChooseEngineSettings();
    g_engineSettings = settings.variables;
    const bool software = settings.software;
    if (QOpenGLContext::globalShareContext())
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    if (!software)
        context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

extern "C" Q_DECL_EXPORT zunt::ui::WebBackend* zunt_create_web_backend(QWidget* parent) {
    ChooseDrawing();
    auto* backend = new EngineBackend(parent);
    // The first page has started the engine, which has read its settings.
    for (const QByteArray& name : std::exchange(g_engineSettings, {}))
        qunsetenv(name.constData());
    return backend;
}
