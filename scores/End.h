#pragma once
// The end-of-round screen: scores a won word, detects a completed game and
// offers the next word (Next) or the ways to leave the game.
#include "core/types.h"
#include "toolkit/borderless_form.h"

namespace zunt {

class Program;
class ScreenMenus;
namespace ui {
class PictureImage;
class EventLabel;
class KeyCatcher;
class TrayIcon;
class TitleButtons;
} // namespace ui

class TForm4 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm4(Program& program);

    // Appends the running game to the high-score file of the current language
    // (once per game, however often it is called). A failed write is shown to
    // the player.
    void Edit1Exit();

    // Raises the message box for this screen: 1 quit, 2 play again after a
    // won word, 3 new game, 4 two-player game, 5 play again after a lost word
    // or a completed game.
    void RaiseEndMessage(int kind);

    // Handlers
    void FormActivate();
    void Image6Click(); // Next: DrawNextWord
    void Image5Click(); // Play Again
    void Image3Click(); // close
    void Image2Click(); // minimise
    void Image1Click(); // to tray
    void TrayIcon1DblClick();
    void NewGClick();
    void HangClick();
    void ExitClick();
    void ScoreClick();
    void AboutClick();
    void Edit1KeyPress(unsigned char key);
    void DrawNextWord();

    Language language() const { return language_; }
    ScreenMenus& menus() const { return *menus_; }

    // Controls
    ui::PictureImage* Image0 = nullptr;  // background
    ui::PictureImage* BorderU = nullptr; // line along the top edge
    ui::EventLabel* Label1 = nullptr;    // outcome
    ui::EventLabel* Label3 = nullptr;    // game completion
    ui::PictureImage* Image4 = nullptr;  // the gallows of the round
    ui::EventLabel* Label2 = nullptr;    // the word
    ui::PictureImage* Image6 = nullptr;  // Next
    ui::PictureImage* Image5 = nullptr;  // Play Again
    ui::PictureImage* Image1 = nullptr;  // to tray
    ui::PictureImage* Image2 = nullptr;  // minimise
    ui::PictureImage* Image3 = nullptr;  // close
    ui::PictureImage* File = nullptr;
    ui::PictureImage* More = nullptr;
    ui::PictureImage* NewG = nullptr;
    ui::PictureImage* Hang = nullptr;
    ui::PictureImage* Exit = nullptr;
    ui::PictureImage* Score = nullptr;
    ui::PictureImage* Opts = nullptr;
    ui::PictureImage* About = nullptr;
    ui::KeyCatcher* Edit1 = nullptr;
    ui::TrayIcon* TrayIcon1 = nullptr;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    bool singlePlayer() const;
    void ShowGameWon();
    void ButtonPicture(ui::PictureImage* button, int state); // 0 normal, 1 over, 2 pressed

    Program& program_;
    Language language_ = Language::English;
    ScreenMenus* menus_ = nullptr;
    ui::TitleButtons* title_ = nullptr;
    // Set when the screen is shown for a round's end; the round's points are
    // added at the first activation after it only.
    bool arrival_ = true;
    bool toTray_ = false;
};

} // namespace zunt
