// SPDX-License-Identifier: MIT
#include "screens/program.h"

#include "BuildSettings.h"
#include "rules/settings_file.h"
#include "rules/site_address.h"
#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "toolkit/error_display.h"
#include "toolkit/picture_image.h"
#include "toolkit/web_view.h"

#include <QApplication>
#include <QLocale>
#include <QString>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zunt {

// Owns the screens and the state they share, and controls how the program starts and ends.
// CreateMainMenu has to run before CreateOtherScreens, which calls into the menu, and Start then
// shows it. A lock in the play folder keeps a second copy out. OrderlyExit and EndWithoutWriting
// both give that lock up before calling quit. The settings accessors read the options screen live
// and return an empty value while it does not exist.
BuildSettings BuildSettings::Defaults() {
    return {QString::fromUtf8(build::SiteBaseUrl), QString::fromUtf8(build::UploadKey),
            QString::fromStdString(DesignerPage(build::SiteBaseUrl, build::DesignerHomePage))};
}

UtcTime SystemUtcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    UtcTime u;
    u.Day = tm.tm_mday;
    u.Hour = tm.tm_hour;
    u.Minute = tm.tm_min;
    u.Second = tm.tm_sec;
    // tm holds whole seconds only, so the fraction comes from the same reading of the clock:
    // 1700000000123 ms since the epoch gives 123.
    u.Millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return u;
}

Program::Program(std::filesystem::path workDir, Clock clock, BuildSettings build)
    : workDir_(std::move(workDir)), clock_(std::move(clock)), build_(std::move(build)) {
    // exit() only asks the event loop to return, so control comes back to whoever called quit.
    quit = [](int code) { QCoreApplication::exit(code); };
    // One play folder is one player: a player who signed in is known again
    // at the next start.
    ui::WebView::KeepStoreIn(QString::fromStdString((workDir_ / WebStoreFolder).string()));
}

Program::~Program() {
    // The screens are top-level widgets without a parent.
    delete box;
    delete about;
    delete highScores;
    delete end;
    delete options;
    delete play;
    delete menu;
    ui::WebView::CloseStore();
    ReleaseInstanceLock();
}

void Program::CreateForms() {
    CreateMainMenu();
    // Tested after the menu is made, so a start refused by then leaves the menu as the only
    // screen.
    if (!refused_)
        CreateOtherScreens();
}

void Program::CreateMainMenu() {
    menu = new MainMenu(*this);
}

void Program::CreateOtherScreens() {
    menu->CreateEntryField();
    play = new PlayScreen(*this);
    options = new OptionsScreen(*this);
    end = new EndScreen(*this);
    highScores = new HighScoreScreen(*this);
    about = new AboutScreen(*this);
    box = new MessageBox(*this);
    // Comes last, when every screen pointer is set.
    menu->ScreensCreated();
}

void Program::Start() {
    menu->showActive();
}

Program::LockResult Program::TakeInstanceLock() {
    // A second flock through a new descriptor would conflict with our own lock and report
    // HeldByOther, so a lock already held is answered here.
    if (lockFd_ >= 0)
        return LockResult::Taken;
    const std::string path = (workDir_ / (std::string(SettingsFileName) + ".lock")).string();
    // Not inherited by the web engine's helper processes, which may outlive us.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        lockError_ = errno;
        return LockResult::Failed;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        // Saved first, because close() may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return LockResult::HeldByOther;
        lockError_ = err;
        return LockResult::Failed;
    }
    lockFd_ = fd;
    return LockResult::Taken;
}

void Program::ReleaseInstanceLock() {
    // Closing the descriptor drops the lock. The -1 makes a repeated call harmless, as when the
    // destructor follows OrderlyExit.
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

// Before a language is applied on the options screen, the second settings line decides: "2" is
// Bulgarian, anything else or a missing line is English.
Language Program::playerLanguage() const {
    if (const auto l = currentLanguage())
        return *l;
    return settingsLines.size() >= 2 && settingsLines[1] == "2" ? Language::Bulgarian
                                                                : Language::English;
}

void Program::OrderlyExit() {
    if (ending_)
        return;
    // Set before the error display below, so another request to end returns at once.
    ending_ = true;
    int code = 0;
    // A file that did not hold ten lines at creation is left as it is.
    if (settingsLines.size() == 10) {
        WriteResult w = RewriteSettings(file(SettingsFileName), settingsLines, MarkerIdle);
        if (!w.Ok) {
            // Shown once, and the end goes on: the player must be able to
            // leave a full disk. The running marker left behind is mended by
            // the lock at the next start.
            ui::ShowError(QString::fromStdString(SettingsFolderError(
                playerLanguage(), workDir_, w.ErrorNumber, SettingsMoment::End)));
            code = 1;
        }
    }
    // Written out before another copy may take the play folder.
    ui::WebView::CloseStore();
    ReleaseInstanceLock();
    quit(code);
}

// Leaves the settings file untouched. It shares ending_ with OrderlyExit, so whichever runs first
// decides the exit code.
void Program::EndWithoutWriting() {
    if (ending_)
        return;
    ending_ = true;
    ReleaseInstanceLock();
    quit(NoSettingsExitCode);
}

QWidget* Program::mainWindow() const {
    return menu;
}

void Program::ShowMainMenu() {
    menu->showActive();
}

void Program::MenuNewGame() {
    menu->onNewGameClicked();
}

void Program::MenuHangFriend() {
    menu->onHangFriendClicked();
}

void Program::SettingsSaved(std::uint8_t passwordChar) {
    menu->setPasswordChar(passwordChar);
}

// Enables all three close images whichever screen was the opener; menu, play and end must exist by
// now.
void Program::HighScoresClosed() {
    for (ui::PictureImage* close : {menu->closeImage, play->closeImage, end->closeImage})
        close->setEnabled(true);
}

bool Program::hasOnlineAccount() const {
    return hasSite() && accountCheckDone && session.PlayerName != OfflineUserName && !accountEnded_;
}

// session.PlayerName keeps the old name here; accountEnded_ is what makes hasOnlineAccount()
// false.
void Program::EndAccount() {
    if (accountName.empty())
        return;
    accountName.clear();
    accountEnded_ = true;
    menu->ShowAccount();
}

// Both change together: clearing the flag alone would let the old name count as an online account
// again.
void Program::ForgetEndedAccount() {
    accountEnded_ = false;
    session.PlayerName = OfflineUserName;
}

std::optional<Language> Program::currentLanguage() const {
    return options ? options->language() : std::nullopt;
}

Language Program::currentLanguageOr(Language fallback) const {
    return currentLanguage().value_or(fallback);
}

std::optional<EdgeLetterRule> Program::currentEdgeLetterRule() const {
    return options ? options->edgeLetterRule() : std::nullopt;
}

std::optional<std::uint8_t> Program::currentPasswordChar() const {
    return options ? options->passwordChar() : std::nullopt;
}

// A "," is returned as it is; a separator that is longer or outside ASCII, such as U+066B, becomes
// '.' because the result is a single char.
char Program::decimalSeparator() const {
    const QString sep = QLocale::system().decimalPoint();
    return sep.size() == 1 && sep[0].unicode() < 0x80 ? static_cast<char>(sep[0].unicode()) : '.';
}

} // namespace zunt
