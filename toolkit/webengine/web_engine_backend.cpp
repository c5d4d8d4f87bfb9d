// The web engine library: a QWebEngineView behind the WebBackend interface.
#include "toolkit/web_backend.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cstdio>
#include <unistd.h>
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

namespace {

// The settings put in the environment for the engine, taken out again once
// the engine has read them, so that a program the player opens from the game
// (a browser) does not inherit them.
QList<QByteArray> g_engineSettings;

void Set(const char* name, const QByteArray& value) {
    qputenv(name, value);
    g_engineSettings.push_back(name);
}

// The pages the program shows are forms and lists: the engine draws them in
// software, without OpenGL: no GPU work, and none of the memory a software
// OpenGL driver takes in the program. A developer who sets QT_QUICK_BACKEND
// to another backend gets the engine's OpenGL drawing. The engine reads the
// format of a context shared with the program's windows in either case; it
// is made real here only for OpenGL drawing.
bool softwareDrawing = false;

void ChooseDrawing() {
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const QByteArray backend = qgetenv("QT_QUICK_BACKEND");
    const bool software = backend.isEmpty() || backend == "software";
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS")) {
        // The engine's helper processes other than the pages' (none in this
        // program's use) start on demand rather than from a zygote that
        // waits from the start; the pages' own zygote and sandbox stay. The
        // pages' few scripts run without the optimising compilers' memory.
        // (Lite mode leaves no compiler for WebAssembly, which is switched
        // off with it rather than by V8 with a warning.)
        const QByteArray common =
            "--no-unsandboxed-zygote --js-flags=\"--lite-mode --no-expose-wasm\"";
        Set("QTWEBENGINE_CHROMIUM_FLAGS", software ? "--disable-gpu " + common : common);
    }
    if (software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Nothing in the program draws with OpenGL now: the display's OpenGL
        // support is not loaded at all (it is read on first use).
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
            Set("QT_XCB_GL_INTEGRATION", "none");
    }
    // The shared context was made before this library loaded (WebView).
    if (QOpenGLContext* context = QOpenGLContext::globalShareContext();
        context && !software && !context->isValid())
        context->create();
    softwareDrawing = software;
}

// Without OpenGL the engine reports, once, that it found no graphics backend
// for it, and draws in software as it was asked to: no news for a player.
// Run by the superuser, the program starts the engine without its sandbox
// (the engine refuses the superuser otherwise), which the engine reports as
// the user's choice: no news either.
QtMessageHandler g_previousHandler = nullptr;
void EngineMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (softwareDrawing && message.startsWith(QLatin1String("No suitable graphics backend found")))
        return;
    if (geteuid() == 0 && message == QLatin1String("Sandboxing disabled by user."))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n",
                     qFormatLogMessage(type, context, message).toLocal8Bit().constData());
}

} // namespace

extern "C" Q_DECL_EXPORT zunt::ui::WebBackend* zunt_create_web_backend(QWidget* parent) {
    ChooseDrawing();
    static const bool filtering = [] {
        g_previousHandler = qInstallMessageHandler(EngineMessages);
        return true;
    }();
    (void)filtering;
    auto* backend = new EngineBackend(parent);
    // The first page has started the engine, which has read its settings.
    for (const QByteArray& name : std::exchange(g_engineSettings, {}))
        qunsetenv(name.constData());
    return backend;
}
