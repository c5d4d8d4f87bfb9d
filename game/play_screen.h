#pragma once
// The play screen: the gallows, the masked word, the clock, the letter
// keyboards, the fileHead and moreHead menus and the title-bar images. Also the
// drop-down menus and title-bar images that the end-of-round screen shares.
#include "core/types.h"
#include "game/round.h"
#include "toolkit/borderless_form.h"

#include <array>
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

// The fileHead and moreHead drop-down menus of a large screen, made of pictures:
// heads fileHead (8,3) and moreHead (75,3), each with a top edge, three items and a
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

    ui::PictureImage* fileHead = nullptr;
    ui::PictureImage* moreHead = nullptr;
    ui::PictureImage* fileTopEdge = nullptr;
    ui::PictureImage* newGameItem = nullptr;
    ui::PictureImage* hangFriendItem = nullptr;
    ui::PictureImage* exitItem = nullptr;
    ui::PictureImage* fileBottomEdge = nullptr;
    ui::PictureImage* moreTopEdge = nullptr;
    ui::PictureImage* highScoreItem = nullptr;
    ui::PictureImage* optionsItem = nullptr;
    ui::PictureImage* aboutItem = nullptr;
    ui::PictureImage* moreBottomEdge = nullptr;

signals:
    void newGameClicked();
    void hangFriendClicked();
    void exitClicked();
    void highScoreClicked();
    void aboutClicked();

private:
    void headPicture(ui::PictureImage* head, int state); // 0 normal, 1 hover, 2 open
    void onFileHeadPressed();
    void onMoreHeadPressed();
    void onFileHeadEntered();
    void onMoreHeadEntered();
    int base() const;

    std::function<Language()> language_;
};

// The three title-bar images of a large screen: to tray, minimise, close.

class PlayScreen : public ui::BorderlessForm, private RoundObserver {
    Q_OBJECT
public:
    explicit PlayScreen(Program& program);

    enum class LeaveKind { Close, NewGame, TwoPlayerGame };

    // Handlers
    void onActivated();
    void onClockTick();
    void ConfirmLeave(LeaveKind kind);
    void onLetterClicked(std::uint8_t letter);
    void onKeyPressed(unsigned char key);
    void onMinimiseClicked();
    void onCloseClicked();
    void onToTrayClicked();
    void onRestoreRequested();
    void onNewGameClicked();
    void onHangFriendClicked();
    void onExitClicked();
    void onHighScoreClicked();
    void onAboutClicked();

    Keyboards& keyboards() const { return *keyboards_; }
    ScreenMenus& menus() const { return *menus_; }
    // Whether the next activation sets up a round (the screen was shown for a
    // new word) rather than resuming the one on screen.
    bool roundPending() const { return roundPending_; }

    // Controls
    ui::PictureImage* background = nullptr;
    ui::PictureImage* topLine = nullptr; // line along the top edge
    ui::PictureImage* gallows = nullptr;
    ui::EventLabel* wordLabel = nullptr; // masked word
    ui::EventLabel* clockLabel = nullptr;
    ui::PictureImage* minimiseImage = nullptr;
    ui::PictureImage* closeImage = nullptr;
    ui::PictureImage* trayImage = nullptr;
    ui::PictureImage* fileHead = nullptr;
    ui::PictureImage* moreHead = nullptr;
    ui::PictureImage* newGameItem = nullptr;
    ui::PictureImage* hangFriendItem = nullptr;
    ui::PictureImage* exitItem = nullptr;
    ui::PictureImage* highScoreItem = nullptr;
    ui::PictureImage* optionsItem = nullptr;
    ui::PictureImage* aboutItem = nullptr;
    // The five letter bars: two English, then three Bulgarian.
    std::array<QWidget*, 5> letterBars{};
    ui::KeyCatcher* keyCatcher = nullptr;
    ui::TrayIcon* trayIcon = nullptr;
    QTimer* clockTimer = nullptr;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void SetUpRound();
    void onBackgroundPressed(Qt::MouseButton button, QPoint pos, QPoint global);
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
    ui::TitleButtons* titleButtons_ = nullptr;
    bool roundPending_ = true;
    bool toTray_ = false;
};

// The clock text for n seconds: "mm:ss", minutes in plain decimal from 600 on.
Bytes ClockText(std::int32_t n);

} // namespace zunt
