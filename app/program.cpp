#include "app/program.h"

#include "BuildSettings.h"
#include "app/Main.h"
#include "app/settings_file.h"
#include "dialogs/About.h"
#include "dialogs/Options.h"
#include "dialogs/Unit7.h"
#include "game/Play.h"
#include "scores/End.h"
#include "scores/Score.h"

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
    quit = [](int code) { QCoreApplication::exit(code); };
}

Program::~Program() {
    // The screens are top-level widgets without a parent.
    delete form7;
    delete form6;
    delete form5;
    delete form4;
    delete form3;
    delete form2;
    delete form1;
    if (lock_)
        lock_->unlock();
}

void Program::CreateForms() {
    CreateMainMenu();
    if (!refused_)
        CreateOtherScreens();
}

void Program::CreateMainMenu() {
    form1 = new TForm1(*this);
}

void Program::CreateOtherScreens() {
    form1->CreateEntryField();
    form2 = new TForm2(*this);
    form3 = new TForm3(*this);
    form4 = new TForm4(*this);
    form5 = new TForm5(*this);
    form6 = new TForm6(*this);
    form7 = new TForm7(*this);
    form1->ScreensCreated();
}

void Program::Start() {
    form1->showActive();
}

bool Program::TakeInstanceLock() {
    if (lock_)
        return true;
    auto lock = std::make_unique<QLockFile>(
        QString::fromStdString((workDir_ / (std::string(SettingsFileName) + ".lock")).string()));
    lock->setStaleLockTime(0); // stale only when its process is gone
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

void Program::OrderlyExit() {
    if (ending_)
        return;
    ending_ = true;
    // A file that did not hold ten lines at creation is left as it is.
    if (SettingsLines.size() == 10) {
        WriteResult w = RewriteSettings(file(SettingsFileName), SettingsLines, MarkerIdle);
        if (!w.ok) {
            ending_ = false;
            throw std::runtime_error("Options.ini could not be written: " + w.error);
        }
    }
    if (lock_)
        lock_->unlock();
    quit(0);
}

void Program::EndWithoutWriting() {
    if (ending_)
        return;
    ending_ = true;
    if (lock_)
        lock_->unlock();
    quit(0);
}

bool Program::HasOnlineAccount() const {
    return AccountCheckDone && session.PlayerName != OfflineUserName;
}

std::optional<Language> Program::CurrentLanguage() const {
    return form3 ? form3->language() : std::nullopt;
}

Language Program::CurrentLanguageOr(Language fallback) const {
    return CurrentLanguage().value_or(fallback);
}

std::optional<EdgeLetterRule> Program::CurrentEdgeLetterRule() const {
    return form3 ? form3->edgeLetterRule() : std::nullopt;
}

char Program::decimalSeparator() const {
    const QString sep = QLocale::system().decimalPoint();
    return sep.size() == 1 && sep[0].unicode() < 0x80 ? static_cast<char>(sep[0].unicode()) : '.';
}

} // namespace zunt
