// Program entry: creates the seven screens, runs the message loop and ends.
#include "app/application.h"
#include "app/main_menu.h"
#include "app/program.h"
#include "toolkit/text.h"
#include "toolkit/web_view.h"

#include <QApplication>
#include <QFontDatabase>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// Builds the other screens, then loads the lettering and the web engine, once
// the main menu's first frame is on the screen, so that the first frame waits
// for none of them.
class FirstFrameWatch : public QObject {
public:
    explicit FirstFrameWatch(zunt::Program& p) : program_(p) { p.menu->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == program_.menu && e->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QTimer::singleShot(0, [this] {
                // Measuring hook of the start-up benchmark.
                if (std::getenv("ZUNT_EXIT_AFTER_FIRST_FRAME")) {
                    std::fflush(nullptr);
                    _exit(0);
                }
                zunt::ui::LoadBundledFonts();
                zunt::ui::WebView::StartEngine();
                program_.CreateOtherScreens();
            });
        }
        return false;
    }

private:
    zunt::Program& program_;
    bool seen_ = false;
};

} // namespace

int main(int argc, char** argv) {
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    zunt::GuardedApplication app(argc, argv);
    // The font database is read while the screens are built: the first text
    // field needs it, and reading it takes as long as the rest of the start.
    std::thread([] { QFontDatabase::families(); }).detach();
    int code = 0;
    try {
        zunt::BuildSettings build = zunt::BuildSettings::Defaults();
        // Developers and the tests point a build at another copy of the site.
        if (const char* site = std::getenv("ZUNT_SITE_BASE_URL"))
            build.SiteBaseUrl = QString::fromUtf8(site);
        zunt::Program program(std::filesystem::current_path(), zunt::SystemUtcNow, build);
        program.CreateMainMenu();
        if (program.refused())
            _exit(0); // another copy runs: end at once, silently, writing nothing
        FirstFrameWatch watch(program);
        program.Start();
        code = app.exec();
        std::fflush(nullptr);
        // The end does not wait for the web engine to wind down.
        _exit(code);
    } catch (const std::exception& e) {
        zunt::ShowError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    return code;
}
