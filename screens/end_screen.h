// SPDX-License-Identifier: MIT
#pragma once
// The end-of-round screen: scores a won word, detects a completed game and
// offers the next word (Next) or the ways to leave the game.
#include "core/types.h"
#include "toolkit/borderless_form.h"

#include <optional>

namespace zunt {

class Program;
class ScreenMenus;
class ScreenFrame;
namespace ui {
class PictureImage;
class EventLabel;
class KeyCatcher;
class TrayIcon;
} // namespace ui

class EndScreen : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit EndScreen(Program& program);

    // Appends the running game to the high-score file of the current language
    // (once per game, however often it is called). A failed write is shown to
    // the player.
    void AppendGame();

    // What the play screen hands over at a round's end: its gallows, the
    // outcome and the word as it stood.
    void ShowRoundEnd(const QPixmap& gallowsPicture, const QString& outcome, const QString& word);

    // Raises the message box for this screen: 1 quit, 2 play again after a
    // won word, 3 new game, 4 two-player game, 5 play again after a lost word
    // or a completed game.
    void RaiseEndMessage(int kind);

    // Handlers
    void onActivated();
    void onNextClicked(); // Next: DrawNextWord
    void onPlayAgainClicked();
    void onCloseClicked();
    void onMinimiseClicked();
    void onToTrayClicked();
    void onRestoreRequested();
    void onNewGameClicked();
    void onHangFriendClicked();
    void onExitClicked();
    void onHighScoreClicked();
    void onAboutClicked();
    void onKeyPressed(unsigned char key);
    void DrawNextWord();

    Language language() const { return language_; }
    ScreenMenus& menus() const { return *menus_; }

    // Controls
    ui::PictureImage* background = nullptr;
    ui::PictureImage* topLine = nullptr; // line along the top edge
    ui::EventLabel* outcomeLabel = nullptr;
    ui::EventLabel* completionLabel = nullptr; // game completion
    ui::EventLabel* pointsLabel = nullptr;     // "+N points" of a won word
    ui::EventLabel* lostWordLabel = nullptr;   // the whole word after a loss
    ui::PictureImage* gallows = nullptr;       // the gallows of the round
    ui::EventLabel* wordLabel = nullptr;
    ui::PictureImage* nextImage = nullptr;
    ui::PictureImage* playAgainImage = nullptr;
    ui::PictureImage* trayImage = nullptr;
    ui::PictureImage* minimiseImage = nullptr;
    ui::PictureImage* closeImage = nullptr;
    ui::PictureImage* fileHead = nullptr;
    ui::PictureImage* moreHead = nullptr;
    ui::PictureImage* newGameItem = nullptr;
    ui::PictureImage* hangFriendItem = nullptr;
    ui::PictureImage* exitItem = nullptr;
    ui::PictureImage* highScoreItem = nullptr;
    ui::PictureImage* optionsItem = nullptr;
    ui::PictureImage* aboutItem = nullptr;
    ui::KeyCatcher* keyCatcher = nullptr;
    ui::TrayIcon* trayIcon = nullptr;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    bool singlePlayer() const;
    void ShowGameWon();
    void TellRoundEnd(std::optional<int> points);
    void ButtonPicture(ui::PictureImage* button, int state); // 0 normal, 1 over, 2 pressed

    Program& program_;
    Language language_ = Language::English;
    ScreenMenus* menus_ = nullptr;
    ScreenFrame* frame_ = nullptr;
    // Set when the screen is shown for a round's end; the round's points are
    // added at the first activation after it only.
    bool arrival_ = true;
};

} // namespace zunt
