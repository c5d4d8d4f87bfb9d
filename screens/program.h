// SPDX-License-Identifier: MIT
#pragma once
// The one object that owns the seven screens and the program-wide state.
// Screens reach each other and the shared state through it.
#include "core/types.h"
#include "rules/round.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace zunt {

class MainMenu;
class PlayScreen;
class OptionsScreen;
class EndScreen;
class HighScoreScreen;
class AboutScreen;
class MessageBox;

// Values of the build; tests may replace them before the screens are created.
struct BuildSettings {
    QString siteBaseUrl; // empty: no site
    QString uploadKey;
    QString designerHomePage;
    static BuildSettings Defaults();
};

// The folder of the play folder where the game's web pages keep their
// cookies and site storage.
inline constexpr const char* WebStoreFolder = "WebStore";

class Program : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<UtcTime()>;

    Program(std::filesystem::path workDir, Clock clock,
            BuildSettings build = BuildSettings::Defaults());
    ~Program() override;

    // Creates MainMenu ... MessageBox in this order. The main menu's creation step
    // runs inside; afterwards refused() tells whether another copy is running.
    void CreateForms();
    // The same in two steps, so that the program can paint the main menu's
    // first frame before it builds the screens that are not shown yet.
    void CreateMainMenu();
    void CreateOtherScreens();
    bool screensCreated() const { return box != nullptr; }
    bool refused() const { return refused_; }

    // Shows the main window; its activation applies the settings.
    void Start();

    // Rewrites the settings file with the idle marker and ends the program.
    void OrderlyExit();
    // Ends the program without writing any file, with NoSettingsExitCode: the
    // only end that writes nothing is the one for a folder without a settings
    // file, where the game cannot play.
    void EndWithoutWriting();
    static constexpr int NoSettingsExitCode = 3;
    bool ending() const { return ending_; }

    bool hasOnlineAccount() const;
    // The game talks to a site; without one it plays offline by choice: no
    // sign-in page, no notice, no upload, no online top list.
    bool hasSite() const { return !build_.siteBaseUrl.isEmpty(); }
    // Sign out on the site: the account ends in this run too. Nothing is
    // uploaded under its name any more, and the next New Game asks for a
    // name as offline (the running game keeps its name for its high-score
    // line).
    void EndAccount();
    bool accountEnded() const { return accountEnded_; }
    // At the next New Game: the player is offline now.
    void ForgetEndedAccount();

    // The main menu as a window, for the screens that disable it.
    QWidget* mainWindow() const;
    // The main menu shown and activated; its New Game and Hang a Friend.
    void ShowMainMenu();
    void MenuNewGame();
    void MenuHangFriend();
    // The options screen saved the settings: the main menu takes the new
    // password character for its entry field.
    void SettingsSaved(std::uint8_t passwordChar);
    // The high-score screen has closed: the close images of the main menu,
    // the play screen and the end screen, which its openers disabled, work
    // again.
    void HighScoresClosed();

    // The settings as the options screen holds them now.
    std::optional<Language> currentLanguage() const;
    Language currentLanguageOr(Language fallback) const;
    std::optional<EdgeLetterRule> currentEdgeLetterRule() const;
    // Empty while the field is.
    std::optional<std::uint8_t> currentPasswordChar() const;

    std::filesystem::path file(const char* name) const { return workDir_ / name; }
    const std::filesystem::path& workDir() const { return workDir_; }
    UtcTime now() const { return clock_(); }
    char decimalSeparator() const;
    const BuildSettings& build() const { return build_; }

    // The single-instance lock held beside Options.ini while this copy runs:
    // a lock of the system on "Options.ini.lock", which ends with the process
    // that holds it however that process ends.
    enum class LockResult {
        Taken,       // this copy holds it (also when it did already)
        HeldByOther, // a live copy holds it
        Failed,      // it cannot be taken here: see lockError()
    };
    LockResult TakeInstanceLock();
    int lockError() const { return lockError_; }
    // The player's language as far as it is known: the options screen's once
    // it exists, else line 2 of the settings file as read at creation.
    Language playerLanguage() const;

    MainMenu* menu = nullptr;              // main menu
    PlayScreen* play = nullptr;            // play screen
    OptionsScreen* options = nullptr;      // options
    EndScreen* end = nullptr;              // end of round
    HighScoreScreen* highScores = nullptr; // high scores
    AboutScreen* about = nullptr;          // about
    MessageBox* box = nullptr;             // message box

    // Program-wide state.
    WindowPos windowPos;
    std::vector<Bytes> settingsLines;
    bool accountCheckDone = false;
    // The name of the account the check found while it is in use; empty
    // offline and after a sign out.
    Bytes accountName;
    GameSession session;
    EntryMode entryMode = EntryMode::None;
    Bytes pendingWord;
    std::vector<Bytes> wordList;
    std::int32_t remainingWords = 0;
    RoundState round;
    // The running game is in the high-score file already; cleared when a game
    // starts (the play screen also clears it while no word of the game is guessed).
    bool gameAppended = false;

    // Called by a screen that wants to end the program: tests hook it to
    // observe the end without leaving the test process.
    std::function<void(int code)> quit;

private:
    std::filesystem::path workDir_;
    Clock clock_;
    BuildSettings build_;
    bool refused_ = false;
    bool ending_ = false;
    bool accountEnded_ = false;
    int lockFd_ = -1;
    int lockError_ = 0;
    void ReleaseInstanceLock();
    friend class MainMenu;
};

// The current UTC time from the system clock.
UtcTime SystemUtcNow();

} // namespace zunt
