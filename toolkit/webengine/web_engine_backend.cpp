// SPDX-License-Identifier: MIT
// The web engine library: a QWebEngineView behind the WebBackend interface.
#include "toolkit/web_backend.h"
#include "toolkit/webengine/engine_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <list>
#include <unistd.h>
#include <utility>

namespace {

// The pages' store of cookies and site storage: one profile for a folder,
// shared by every page made while that folder is wanted. A folder where
// nothing can be written gives a store in memory, as does no folder.
struct Store {
    QString folder; // as wanted; empty for memory only
    bool onDisk = false;
    QWebEngineProfile* profile = nullptr;
    int pages = 0;
};
std::list<Store> g_stores;
QString g_wantedFolder;

// Room a store may take: it grows to hundreds of kilobytes and more, and on
// a disk that is nearly full it would take the room the settings and the
// high scores need.
constexpr qint64 StoreRoom = 64LL << 20;

// The disk has room, the folder exists, is the player's own and takes a file.
bool Writable(const QString& folder) {
    const QStorageInfo disk(QFileInfo(folder).absolutePath());
    if (!disk.isValid() || disk.bytesAvailable() < StoreRoom)
        return false;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile probe(folder + QStringLiteral("/.written"));
    const bool ok = probe.open(QIODevice::WriteOnly) && probe.write("1", 1) == 1 && probe.flush();
    probe.close();
    probe.remove();
    return ok;
}

QWebEngineProfile* OpenProfile(const QString& folder, bool onDisk) {
    if (!onDisk)
        return new QWebEngineProfile(); // off the record: in memory only
    return zunt::ui::OpenStoreProfile(folder);
}

Store& WantedStore() {
    for (Store& s : g_stores)
        if (s.folder == g_wantedFolder)
            return s;
    Store s;
    s.folder = g_wantedFolder;
    s.onDisk = !s.folder.isEmpty() && Writable(s.folder);
    s.profile = OpenProfile(s.folder, s.onDisk);
    g_stores.push_back(s);
    return g_stores.back();
}

// Whether this process holds a file under the folder open.
bool HoldsFileIn(const QString& folder) {
    const QString prefix = QDir(folder).canonicalPath() + QLatin1Char('/');
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().startsWith(prefix))
            return true;
    return false;
}

// The engine writes a store out when its profile goes, on threads of its
// own, some of it through the program's event loop: the store is written
// once none of its files is open any more.
void CloseStore(Store& s) {
    delete s.profile;
    s.profile = nullptr;
    if (!s.onDisk)
        return;
    QElapsedTimer time;
    time.start();
    while (HoldsFileIn(s.folder) && time.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
}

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

// Puts the page's keyboard focus on its first or last control that takes
// keys, or leaves it where it is when it is on one already ('kept').
const char* const FocusControlScript = R"JS(
(function (at) {
  var all = Array.prototype.filter.call(
    document.querySelectorAll('input:not([type=hidden]), select, textarea, button, a[href]'),
    function (e) { return !e.disabled && e.offsetParent !== null; });
  var now = document.activeElement;
  var e = at === 'last' ? all[all.length - 1] : all[0];
  if (at === 'kept' && now && now !== document.body && all.indexOf(now) >= 0) {
    // Focused anew, so that a screen reader hears where the keys go now
    // that the page has them.
    e = now;
    now.blur();
  }
  if (e)
    e.focus();
})('%1')
)JS";

class EngineBackend final : public zunt::ui::WebBackend {
public:
    explicit EngineBackend(QWidget* parent)
        : store_(&WantedStore()), view_(new QWebEngineView(parent)) {
        ++store_->pages;
        view_->setObjectName(QStringLiteral("WebEngineView"));
        QWebEnginePage* page = new QWebEnginePage(store_->profile, view_);
        view_->setPage(page);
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
    // The view and its page are gone by now (WebView deletes them first).
    ~EngineBackend() override { --store_->pages; }

    QWidget* widget() override { return view_; }
    void navigate(const QString& url) override { view_->load(QUrl(url)); }
    QString currentUrl() const override { return view_->url().toString(); }
    void stop() override { view_->stop(); }
    bool discarded() const override {
        return view_->page()->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
    }
    void reload() override { view_->reload(); }
    void focusControl(FocusAt at) override {
        view_->setFocus(Qt::OtherFocusReason);
        const char* name = at == FocusAt::First ? "first" : at == FocusAt::Last ? "last" : "kept";
        view_->page()->runJavaScript(
            QString::fromLatin1(FocusControlScript).arg(QLatin1String(name)));
    }
    void fetchPageBytes(std::function<void(QByteArray)> done) override {
        view_->page()->runJavaScript(
            QString::fromLatin1(FetchBytesScript),
            [done](const QVariant& v) { done(QByteArray::fromHex(v.toString().toLatin1())); });
    }

private:
    Store* store_;
    QWebEngineView* view_;
};

} // namespace

namespace {

// The settings put in the environment for the engine, taken out again once
// the engine has read them, so that a program the player opens from the game
// (a browser) does not inherit them.
QList<QByteArray> g_engineSettings;

// Drawn in software (see engine_settings.h), the engine only reads the
// format of the context shared with the program's windows, which WebView
// made before this library loaded; it is made real here for OpenGL drawing.
bool softwareDrawing = false;

void ChooseDrawing() {
    static bool chosen = false;
    if (chosen)
        return;
    chosen = true;
    const zunt::ui::EngineSettings settings = zunt::ui::ChooseEngineSettings();
    g_engineSettings = settings.variables;
    const bool software = settings.software;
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

extern "C" Q_DECL_EXPORT void zunt_keep_web_store(const char* folder) {
    g_wantedFolder = QString::fromUtf8(folder);
}

extern "C" Q_DECL_EXPORT void zunt_close_web_stores() {
    for (auto it = g_stores.begin(); it != g_stores.end();) {
        if (it->pages > 0) {
            ++it;
            continue;
        }
        CloseStore(*it);
        it = g_stores.erase(it);
    }
}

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
