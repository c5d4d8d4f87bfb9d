// SPDX-License-Identifier: MIT
#pragma once
// The main menu: the program's main window and the hub between the screens.
#include "core/types.h"
#include "toolkit/borderless_form.h"

#include <optional>

class QLabel;
class QLineEdit;
class QTimer;

namespace zunt {

class Program;
namespace ui {
class PictureImage;
class TrayIcon;
class TitleButtons;
class WebView;
} // namespace ui

// The main menu's notices; the number is the kind's value.
enum class MainNotice : int {
    SettingsUnusable = 0,
    SettingsMissing = 2,
    NameHasDelimiter = 3,
    WordListMissing = 4,
    IllegalCharacter = 5,
    SiteUnreachable = 6,
};

class MainMenu : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit MainMenu(Program& program);

    Language language() const { return language_; }

    void RaiseNotice(MainNotice kind);
    // Made with the other screens, after the first frame.
    void CreateEntryField();
    // The other screens exist now: an activation that came before them runs.
    void ScreensCreated();
    // The character that masks the second player's word in the entry field.
    void setPasswordChar(std::uint8_t c);
    // "Playing as NAME" while an account is in use, nothing without one.
    void ShowAccount();

    // Handlers
    void CreationStep();
    void RunActivation(); // a creation notice, then ApplySettings
    void onNewGameClicked();
    void onHangFriendClicked();
    void onOptionsClicked();
    void onHighScoreClicked();
    void onAboutClicked();
    void onExitClicked();
    void onEnterClicked();
    void onToTrayClicked();
    void onMinimiseClicked();
    void onCloseClicked();
    void onRestoreRequested();
    void onAccountPageLoaded();
    void onAccountCheckFailed();
    void onAccountCheckTimedOut();

    // Controls
    ui::PictureImage* background = nullptr;
    ui::PictureImage* topLine = nullptr; // line along the top edge
    ui::PictureImage* trayImage = nullptr;
    ui::PictureImage* minimiseImage = nullptr;
    ui::PictureImage* closeImage = nullptr;
    ui::PictureImage* newGameImage = nullptr;
    ui::PictureImage* hangFriendImage = nullptr;
    ui::PictureImage* optionsImage = nullptr;
    ui::PictureImage* highScoreImage = nullptr;
    ui::PictureImage* aboutImage = nullptr;
    ui::PictureImage* exitImage = nullptr;
    ui::PictureImage* enterImage = nullptr;
    QLineEdit* entryField = nullptr;
    QLabel* entryCaption = nullptr;   // what the entry field asks for
    QLabel* playingAsLabel = nullptr; // the account in use, if any
    ui::WebView* accountView = nullptr;
    // The sign-in page's time to load after each navigation of the check.
    QTimer* accountTimer = nullptr;
    ui::TrayIcon* trayIcon = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void onActivated();
    // A game started right after the menu is shown (by the message box's
    // answers) finds the activation done: its steps run first, and the
    // window manager's later activation of the same showing is not repeated.
    void EnsureActivated();
    void ApplySettings();
    void LoadPictures(Language language);
    void StartAccountCheck();
    // The site was reached and the player has no account here: no notice.
    void EndAccountCheckOffline();
    void RaiseText(const Bytes& text, const char* code);
    void SetEntryPassword(bool on);
    void HandOver();
    ui::PictureImage* menuButton(int k) const;

    Program& program_;
    ui::TitleButtons* titleButtons_ = nullptr;
    Language language_ = Language::English;
    class PasswordStyle* passwordStyle_ = nullptr;
    bool readingPage_ = false;
    bool activatedSinceShown_ = false;
    bool skipNextActivation_ = false;
    bool activationWaiting_ = false;
    // A notice of the creation step, shown once the message box exists.
    std::optional<MainNotice> creationNotice_;
};

} // namespace zunt
