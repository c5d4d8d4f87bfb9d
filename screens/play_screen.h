// SPDX-License-Identifier: MIT
#pragma once
// The play screen: the gallows, the masked word, the clock, the letter
// keyboards, the File and More menus and the title-bar images.
#include "core/types.h"
#include "rules/round.h"
#include "toolkit/borderless_form.h"

#include <array>
#include <functional>

class QTimer;

namespace zunt {

class Program;
class Keyboards;
class ScreenMenus;
class ScreenFrame;
namespace ui {
class PictureImage;
class EventLabel;
class KeyCatcher;
class TrayIcon;
} // namespace ui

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
    // The gallows as the round left it, and its name.
    const QPixmap& gallowsPicture() const;
    QString gallowsName() const;
    // Shown by the main menu for a game's first word: the clock starts from zero.
    void ShowFirstWord();

    // Controls
    ui::PictureImage* background = nullptr;
    ui::PictureImage* topLine = nullptr; // line along the top edge
    ui::PictureImage* gallows = nullptr;
    ui::EventLabel* wordLabel = nullptr; // masked word
    ui::EventLabel* clockLabel = nullptr;
    ui::EventLabel* mistakesLabel = nullptr; // "Mistakes left: N"
    ui::EventLabel* scoreLabel = nullptr;    // the game's points and words so far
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
    // The gallows named with the mistakes so far, for a screen reader.
    void NameGallows();
    // The mistakes left, and in a game against the computer the running score.
    void ShowStanding();
    // A tried letter's key tells a screen reader whether it is in the word.
    void NoteTried(std::uint8_t letter);
    // A letter tried: the rule decides, a screen reader is told the result.
    void Guess(std::uint8_t letter);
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
    ScreenFrame* frame_ = nullptr;
    bool roundPending_ = true;
};

// The clock text for n seconds: "mm:ss", minutes in plain decimal from 600 on.
Bytes ClockText(std::int32_t n);

} // namespace zunt
