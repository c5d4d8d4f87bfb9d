/*
 * Owns the screens, the settings lines and the instance lock, and ends the program. CreateMainMenu
 * comes first and may set refused_; only when it has not do CreateOtherScreens and Start make
 * sense. Both ways of ending share the ending_ flag, so the first one to get through decides.
 */
#include "app/program.h"

#include "BuildSettings.h"
#include "app/main_menu.h"
#include "app/settings_file.h"
#include "dialogs/about_screen.h"
#include "dialogs/message_box.h"
#include "dialogs/options_screen.h"
#include "game/play_screen.h"
#include "scores/end_screen.h"
#include "scores/high_score_screen.h"

#include <QApplication>
#include <QLocale>
#include <QLockFile>
#include <QString>
#include <chrono>
#include <ctime>

namespace zunt {

BuildSettings BuildSettings::Defaults() {
    return {QString::fromUtf8(build::SiteBaseUrl), QString::fromUtf8(build::UploadKey),
            QString::fromUtf8(build::DesignerHomePage)};
}

UtcTime SystemUtcNow() {
    using namespace std::chrono;
    // One reading gives both the seconds and the milliseconds, so they belong to the same instant:
    // 5.250 seconds past the minute gives Second 5 and Millisecond 250.
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    UtcTime u;
    u.Day = tm.tm_mday;
    u.Hour = tm.tm_hour;
    u.Minute = tm.tm_min;
    u.Second = tm.tm_sec;
    u.Millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return u;
}

Program::Program(std::filesystem::path workDir, Clock clock, BuildSettings build)
    : workDir_(std::move(workDir)), clock_(std::move(clock)), build_(std::move(build)) {
    // Held as a function so that it can be replaced; by default it ends the message loop.
    quit = [](int code) { QCoreApplication::exit(code); };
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
    // Let go last, after the screens. Unlocking again after an ending that already did so has no
    // effect.
    if (lock_)
        lock_->unlock();
}

void Program::CreateForms() {
    CreateMainMenu();
    if (!refused_)
        CreateOtherScreens();
}

void Program::CreateMainMenu() {
    menu = new MainMenu(*this);
}

void Program::CreateOtherScreens() {
    // The entry field must exist before the menu's first full activation, which the last call here
    // may run. That activation also uses the options screen and the message box, so ScreensCreated
    // has to stay last.
    menu->CreateEntryField();
    play = new PlayScreen(*this);
    options = new OptionsScreen(*this);
    end = new EndScreen(*this);
    highScores = new HighScoreScreen(*this);
    about = new AboutScreen(*this);
    box = new MessageBox(*this);
    menu->ScreensCreated();
}

void Program::Start() {
    menu->showActive();
}

bool Program::TakeInstanceLock() {
    if (lock_)
        return true;
    auto lock = std::make_unique<QLockFile>(
        QString::fromStdString((workDir_ / (std::string(SettingsFileName) + ".lock")).string()));
    lock->setStaleLockTime(0); // stale only when its process is gone
    // Does not wait. lock_ is set only on success, so a failed try leaves it empty.
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

void Program::OrderlyExit() {
    if (ending_)
        return;
    // Set before the write so that a second call does nothing; a failed write clears it again, and
    // the exit can be tried once more.
    ending_ = true;
    // A file that did not hold ten lines at creation is left as it is.
    if (SettingsLines.size() == 10) {
        WriteResult w = RewriteSettings(file(SettingsFileName), SettingsLines, MarkerIdle);
        if (!w.ok) {
            ending_ = false;
            throw std::runtime_error("Options.ini could not be written: " + w.error);
        }
    }
    // Released after the idle marker is written, so no new copy can write its running marker and
    // have it overwritten.
    if (lock_)
        lock_->unlock();
    quit(0);
}

// Leaves the marker as it stands. If it says running, the next start finds the lock free and goes
// on.
void Program::EndWithoutWriting() {
    if (ending_)
        return;
    ending_ = true;
    if (lock_)
        lock_->unlock();
    quit(0);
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
    menu->SetPasswordChar(passwordChar);
}

bool Program::HasOnlineAccount() const {
    return AccountCheckDone && session.PlayerName != OfflineUserName;
}

std::optional<Language> Program::CurrentLanguage() const {
    // Empty until the options screen exists.
    return options ? options->language() : std::nullopt;
}

Language Program::CurrentLanguageOr(Language fallback) const {
    return CurrentLanguage().value_or(fallback);
}

std::optional<EdgeLetterRule> Program::CurrentEdgeLetterRule() const {
    return options ? options->edgeLetterRule() : std::nullopt;
}

char Program::decimalSeparator() const {
    const QString sep = QLocale::system().decimalPoint();
    // The result is a single char, so a comma is kept, while a longer or non-ASCII separator such
    // as U+066B becomes a point.
    return sep.size() == 1 && sep[0].unicode() < 0x80 ? static_cast<char>(sep[0].unicode()) : '.';
}

} // namespace zunt
