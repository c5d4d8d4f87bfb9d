#pragma once
// The play screen: the gallows, the masked word, the clock, the letter
// keyboards, the File and More menus and the title-bar images. Also the
// drop-down menus and title-bar images that the end-of-round screen shares.
#include "core/types.h"
#include "game/round.h"
#include "toolkit/borderless_form.h"

#include <functional>

class QTimer;

namespace zunt {

class Program;
class Keyboards;
namespace ui {
class PictureImage;
class EventLabel;
class KeyCatcher;
class TrayIcon;
class TitleButtons;
} // namespace ui

// The File and More drop-down menus of a large screen, made of pictures:
// heads File (8,3) and More (75,3), each with a top edge, three items and a
// bottom edge. The tag of a head is 1 while its menu is open.
class ScreenMenus : public QObject {
    Q_OBJECT
public:
    // language: the screen's copy, read at every picture change.
    ScreenMenus(QWidget* screen, std::function<Language()> language);

    void OpenFileMenu();
    void CloseFileMenu();
    void OpenMoreMenu();
    void CloseMoreMenu();
    void CloseBoth() {
        CloseFileMenu();
        CloseMoreMenu();
    }
    bool fileOpen() const;
    bool moreOpen() const;
    // Clears the pictures of the six items (heads keep theirs).
    void ClearItemPictures();
    // Keeps the menus above every other control of the screen.
    void raise();

    ui::PictureImage* File = nullptr;
    ui::PictureImage* More = nullptr;
    ui::PictureImage* FileStart = nullptr;
    ui::PictureImage* NewG = nullptr;
    ui::PictureImage* Hang = nullptr;
    ui::PictureImage* Exit = nullptr;
    ui::PictureImage* FileEnd = nullptr;
    ui::PictureImage* MoreStart = nullptr;
    ui::PictureImage* Score = nullptr;
    ui::PictureImage* Opts = nullptr;
    ui::PictureImage* About = nullptr;
    ui::PictureImage* MoreEnd = nullptr;

signals:
    void newGameClicked();
    void hangClicked();
    void exitClicked();
    void scoreClicked();
    void aboutClicked();

private:
    void headPicture(ui::PictureImage* head, int state); // 0 normal, 1 hover, 2 open
    void FileMouseDown();
    void MoreMouseDown();
    void FileMouseEnter();
    void MoreMouseEnter();
    int base() const;

    std::function<Language()> language_;
};

// The three title-bar images of a large screen: to tray, minimise, close.

class TForm2 : public ui::BorderlessForm, private RoundObserver {
    Q_OBJECT
public:
    explicit TForm2(Program& program);

    enum class LeaveKind { Close, NewGame, TwoPlayerGame };

    // Handlers
    void FormActivate();
    void Timer1Timer();
    void ConfirmLeave(LeaveKind kind);
    void LetterClick(std::uint8_t letter);
    void Edit1KeyPress(unsigned char key);
    void Image1Click(); // minimise
    void Image2Click(); // close
    void Image3Click(); // hide to the tray
    void TrayIcon1DblClick();
    void NewGClick();
    void HangClick();
    void ExitClick();
    void ScoreClick();
    void AboutClick();

    Keyboards& keyboards() const { return *keyboards_; }
    ScreenMenus& menus() const { return *menus_; }
    // Whether the next activation sets up a round (the screen was shown for a
    // new word) rather than resuming the one on screen.
    bool roundPending() const { return roundPending_; }

    // Controls
    ui::PictureImage* Image0 = nullptr;  // background
    ui::PictureImage* BorderU = nullptr; // line along the top edge
    ui::PictureImage* ImageBesilo = nullptr;
    ui::EventLabel* Label1 = nullptr;   // masked word
    ui::EventLabel* Label2 = nullptr;   // clock
    ui::PictureImage* Image1 = nullptr; // minimise
    ui::PictureImage* Image2 = nullptr; // close
    ui::PictureImage* Image3 = nullptr; // to tray
    ui::PictureImage* File = nullptr;
    ui::PictureImage* More = nullptr;
    ui::PictureImage* NewG = nullptr;
    ui::PictureImage* Hang = nullptr;
    ui::PictureImage* Exit = nullptr;
    ui::PictureImage* Score = nullptr;
    ui::PictureImage* Opts = nullptr;
    ui::PictureImage* About = nullptr;
    QWidget* ToolBar1 = nullptr;
    QWidget* ToolBar2 = nullptr;
    QWidget* ToolBar3 = nullptr;
    QWidget* ToolBar4 = nullptr;
    QWidget* ToolBar5 = nullptr;
    ui::KeyCatcher* Edit1 = nullptr;
    ui::TrayIcon* TrayIcon1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void SetUpRound();
    void Background(Qt::MouseButton button, QPoint pos, QPoint global);
    EdgeLetterRule rule() const;

    // RoundObserver
    void ResetKeyboards() override;
    void ShowPattern(const Bytes& text) override;
    void ShowGallows(int frame) override;
    void RoundWon() override;
    void RoundLost() override;
    void StopClock();
    void HandOverToEnd();

    Program& program_;
    Keyboards* keyboards_ = nullptr;
    ScreenMenus* menus_ = nullptr;
    ui::TitleButtons* title_ = nullptr;
    bool roundPending_ = true;
    bool toTray_ = false;
};

// The clock text for n seconds: "mm:ss", minutes in plain decimal from 600 on.
Bytes ClockText(std::int32_t n);

} // namespace zunt
