// SPDX-License-Identifier: MIT
// Program entry: creates the seven screens, runs the message loop and ends.
#include "BuildSettings.h"
#include "app/application.h"
#include "app/command_line.h"
#include "app/user_folder.h"
#include "rules/site_address.h"
#include "screens/main_menu.h"
#include "screens/program.h"
#include "toolkit/error_display.h"
#include "toolkit/free_memory.h"
#include "toolkit/text.h"
#include "toolkit/web_view.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Builds the other screens, then loads the lettering and the web engine, once
// the main menu's first frame is on the screen, so that the first frame waits
// for none of them, nor for the font database, which the first text field
// (made with the other screens) reads. Reading that database on a thread of
// its own during the start slowed the first frame down, even with cores to
// spare.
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
                // What the start needed only for itself goes back to the system.
                zunt::ui::GiveBackFreeMemory();
            });
        }
        return false;
    }

private:
    zunt::Program& program_;
    bool seen_ = false;
};

// Where an installed game keeps the defaults of a new play folder: at their
// installed place relative to the program (wherever the tree was installed
// or moved to). A program run from its build tree takes the tree's pristine
// defaults, then the word lists of its play folder.
std::vector<std::filesystem::path> DefaultDirs() {
    std::vector<std::filesystem::path> dirs;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return dirs;
    dirs.push_back(self.parent_path() / ZUNT_DATA_DIR_FROM_BIN);
    if (std::filesystem::exists(self.parent_path() / "CMakeCache.txt", ec)) {
        dirs.push_back(self.parent_path() / "defaults");
        dirs.push_back(self.parent_path() / "play");
    }
    return dirs;
}

// The site the game talks to: the environment's (developers, tests), the
// installed system's file, else for a build run from its build folder the
// build's own. A refused address is said once, on standard error.
void ChooseSite(zunt::BuildSettings& build) {
    zunt::SiteAddressSources sources;
    sources.BuildSetting = build.siteBaseUrl.toStdString();
    if (const char* site = std::getenv("ZUNT_SITE_BASE_URL"))
        sources.Environment = site;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (std::ifstream in{zunt::SiteAddressFile(self.parent_path())}) {
            std::ostringstream text;
            text << in.rdbuf();
            sources.InstalledFile = text.str();
        }
        sources.Installed = std::filesystem::is_regular_file(
            self.parent_path() / ZUNT_DATA_DIR_FROM_BIN / "Options.ini", ec);
    }
    const zunt::SiteAddress site = zunt::ChooseSiteAddress(sources);
    if (!site.Refusal.empty())
        std::fprintf(stderr, "zunt: %s\n", site.Refusal.c_str());
    build.siteBaseUrl = QString::fromStdString(site.Address);
    build.designerHomePage =
        QString::fromStdString(zunt::DesignerPage(site.Address, zunt::build::DesignerHomePage));
}

// --user-folder: makes the player's folder ready and plays there. On failure
// returns the reason, a sentence for the player.
std::string EnterUserFolder() {
    const std::filesystem::path folder =
        zunt::UserFolderPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (folder.empty())
        return "neither XDG_DATA_HOME nor HOME is set, so there is no folder to play in";
    const zunt::UserFolderResult r = zunt::PrepareUserFolder(folder, DefaultDirs());
    if (!r.ok)
        return r.error;
    if (chdir(folder.c_str()) != 0)
        return "cannot enter the play folder " + folder.string();
    return {};
}

// A start that cannot go on: the reason on standard error and, for a player
// who started the game from the desktop's menu (no terminal to read it in),
// in the standard error dialog as well.
int RefuseStart(int argc, char** argv, const std::string& reason) {
    if (!isatty(STDERR_FILENO) && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
        QApplication app(argc, argv);
        zunt::ui::ShowError(QString::fromLocal8Bit(reason.c_str())); // writes it on stderr too
    } else {
        std::fprintf(stderr, "zunt: %s\n", reason.c_str());
    }
    return 1;
}

// After the notice of a folder without a settings file: one line for a
// player who started the game from a terminal in the wrong folder.
void ReportNoSettings(const std::filesystem::path& folder) {
    const std::filesystem::path own =
        zunt::UserFolderPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    std::fprintf(stderr,
                 "zunt: %s holds no Options.ini, so there is nothing to play here; "
                 "zunt --user-folder plays in the per-user folder%s%s\n",
                 folder.c_str(), own.empty() ? "" : " ", own.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // Without options nothing is parsed: the first frame waits for nothing.
    if (argc > 1) {
        const zunt::CommandLine line = zunt::ParseCommandLine(argc, argv);
        if (!line.run) {
            std::fputs(line.text.toLocal8Bit().constData(), line.toStdout ? stdout : stderr);
            return line.exitCode;
        }
        if (line.userFolder) {
            const std::string failure = EnterUserFolder();
            if (!failure.empty())
                return RefuseStart(argc, argv, failure);
        }
    }
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    zunt::SetDesktopIdentity();
    zunt::GuardedApplication app(argc, argv);
    int code = 0;
    try {
        zunt::BuildSettings build = zunt::BuildSettings::Defaults();
        ChooseSite(build);
        zunt::Program program(std::filesystem::current_path(), zunt::SystemUtcNow, build);
        program.CreateMainMenu();
        if (program.refused())
            _exit(0); // another copy runs: end at once, silently, writing nothing
        FirstFrameWatch watch(program);
        program.Start();
        code = app.exec();
        if (code == zunt::Program::NoSettingsExitCode)
            ReportNoSettings(program.workDir());
        std::fflush(nullptr);
        // The end does not wait for the web engine to wind down.
        _exit(code);
    } catch (const std::exception& e) {
        zunt::ui::ShowError(QString::fromLocal8Bit(e.what()));
        return 1;
    }
    return code;
}
