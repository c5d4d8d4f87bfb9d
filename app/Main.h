#pragma once
// The main menu: the program's main window and the hub between the screens.
#include "core/types.h"
#include "toolkit/borderless_form.h"

#include <optional>

class QLineEdit;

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

class TForm1 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm1(Program& program);

    Language language() const { return language_; }

    void RaiseNotice(MainNotice kind);
    // Made with the other screens, after the first frame.
    void CreateEntryField();
    // The other screens exist now: an activation that came before them runs.
    void ScreensCreated();
    // The character that masks the second player's word in the entry field.
    void SetPasswordChar(std::uint8_t c);

    // Handlers
    void FormCreate();
    void FormActivate(); // ApplySettings
    void NewGClick();
    void HangClick();
    void OptsClick();
    void ScoreClick();
    void AboutClick();
    void ExitClick();
    void Image9Click();
    void Image10Click(); // hide to the tray
    void Image11Click(); // minimise the program
    void Image12Click(); // close
    void TrayIcon1DblClick();
    void WebBrowser1DownloadComplete();
    void WebBrowser1NavigateError();

    // Controls
    ui::PictureImage* Image1 = nullptr;  // background
    ui::PictureImage* Image21 = nullptr; // line along the top edge
    ui::PictureImage* Image10 = nullptr; // to tray
    ui::PictureImage* Image11 = nullptr; // minimise
    ui::PictureImage* Image12 = nullptr; // close
    ui::PictureImage* NewG = nullptr;
    ui::PictureImage* Hang = nullptr;
    ui::PictureImage* Opts = nullptr;
    ui::PictureImage* Score = nullptr;
    ui::PictureImage* About = nullptr;
    ui::PictureImage* Exit = nullptr;
    ui::PictureImage* Image9 = nullptr; // Enter
    QLineEdit* Edit1 = nullptr;         // entry field
    ui::WebView* WebBrowser1 = nullptr;
    ui::TrayIcon* TrayIcon1 = nullptr;
    ui::TitleButtons* titles_ = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void OnActivated();
    // A game started right after the menu is shown (by the message box's
    // answers) finds the activation done: its steps run first, and the
    // window manager's later activation of the same showing is not repeated.
    void EnsureActivated();
    void ApplySettings();
    void LoadPictures(Language language);
    void StartAccountCheck();
    void RaiseText(const Bytes& text, const char* code);
    void HandOver();
    ui::PictureImage* menuButton(int k) const;

    Program& program_;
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
