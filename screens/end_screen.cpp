// SPDX-License-Identifier: MIT
#include "screens/end_screen.h"

#include "rules/announce.h"
#include "rules/command_table.h"
#include "rules/highscore.h"
#include "rules/next_word.h"
#include "screens/about_screen.h"
#include "screens/high_score_screen.h"
#include "screens/message_box.h"
#include "screens/play_screen.h"
#include "screens/program.h"
#include "screens/screen_frame.h"
#include "screens/screen_menus.h"
#include "toolkit/accessibility.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/title_bar.h"

#include <QHideEvent>
#include <QMessageBox>
#include <iterator>

namespace zunt {

namespace {

// A left press at y from 0 to 25 on the background starts a drag; from 26 on it only closes the
// menus.
constexpr int TitleStripHeight = 26;

// Unlike a label sized to its text, this one keeps the full rectangle and centres the text in it,
// so the texts set later for each round need no new geometry.
ui::EventLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize) {
    auto* label = new ui::EventLabel(parent, name, geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(ui::LabelFont(pixelSize, true));
    ui::SetInk(label);
    return label;
}

// The box is modal: the caller goes on only after the player has closed it.
void ShowFailure(const std::string& error) {
    QMessageBox::critical(nullptr, QString::fromUtf8("ZUNT – Error"),
                          QString::fromStdString(error));
}

} // namespace

EndScreen::EndScreen(Program& program)
    : BorderlessForm("EndScreen", "ZUNT", QSize(680, 512)), program_(program) {
    background = new ui::PictureImage(this, "background", QRect(0, 0, 680, 512));
    background->copyFrame(ui::ImageList::Get("EndBackground"), 0);
    topLine = new ui::PictureImage(this, "topLine", QRect(0, 0, 680, 1));
    topLine->copyFrame(ui::ImageList::Get("Line"), 0);
    topLine->setMouseTransparent(true);

    outcomeLabel = MakeLabel(this, "outcomeLabel", QRect(88, 60, 481, 31), 20);
    completionLabel = MakeLabel(this, "completionLabel", QRect(88, 97, 481, 21), 15);
    completionLabel->hide();
    // A round's own line, where the completion line stands after a whole game.
    pointsLabel = MakeLabel(this, "pointsLabel", QRect(88, 97, 481, 21), 15);
    // completionLabel, pointsLabel and lostWordLabel share one rectangle, so at most one may be
    // visible. onActivated hides the first at every activation and the other two on arrival, and
    // ShowGameWon hides the points again before the completion line stands alone.
    pointsLabel->hide();
    lostWordLabel = MakeLabel(this, "lostWordLabel", QRect(88, 97, 481, 21), 15);
    lostWordLabel->hide();
    gallows = new ui::PictureImage(this, "gallows", QRect(252, 129, 144, 174));
    gallows->setStretched(false);
    wordLabel = MakeLabel(this, "wordLabel", QRect(88, 336, 481, 17), 14);
    QFont wordFont = wordLabel->font();
    wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    wordLabel->setFont(wordFont);
    // Read out place by place, as on the play screen.
    wordLabel->setSpellsWord(true);

    nextImage = new ui::PictureImage(this, "nextImage", QRect(257, 393, 139, 32));
    playAgainImage = new ui::PictureImage(this, "playAgainImage", QRect(257, 431, 139, 32));
    // Both buttons share the three picture states, and ButtonPicture tells them apart by pointer.
    // Each lambda copies b, since the loop variable is gone by the time a signal arrives.
    for (auto* b : {playAgainImage, nextImage}) {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &ui::PictureImage::mouseEnter, this, [this, b] { ButtonPicture(b, 1); });
        connect(b, &ui::PictureImage::mouseLeave, this, [this, b] { ButtonPicture(b, 0); });
        connect(b, &ui::PictureImage::mouseDown, this, [this, b] { ButtonPicture(b, 2); });
    }
    connect(nextImage, &ui::PictureImage::clicked, this, &EndScreen::onNextClicked);
    connect(playAgainImage, &ui::PictureImage::clicked, this, &EndScreen::onPlayAgainClicked);

    // Placed at x = 700, beyond the 680 pixel wide form, so it holds the focus without being seen.
    keyCatcher = new ui::KeyCatcher(this, "keyCatcher", QPoint(700, 288));
    connect(keyCatcher, &ui::KeyCatcher::keyPress, this, &EndScreen::onKeyPressed);
    setKeyCatcher(keyCatcher);
    // AppendGame is called by the message box's answers only: the screen has
    // no other control that could take the focus from the key catcher.

    frame_ = new ScreenFrame(this, [this] { return language_; });
    // A shortcut to the frame's own menus. The handlers below use it without a null check, so it
    // is set before any of them is connected.
    menus_ = frame_->menus;
    frame_->Wire(this);

    // Dragging by the title strip with the left button; a left press on the
    // background, the labels or the gallows closes the menus.
    connect(background, &ui::PictureImage::mouseDown, this,
            [this](Qt::MouseButton button, QPoint pos, QPoint global) {
                if (button != Qt::LeftButton)
                    return;
                // No return follows the start of a drag: a press on the title strip closes open
                // menus as well.
                if (pos.y() < TitleStripHeight)
                    startDrag(global);
                menus_->CloseBoth();
            });
    connect(background, &ui::PictureImage::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(background, &ui::PictureImage::mouseUp, this, [this](Qt::MouseButton, QPoint, QPoint) {
        endDrag();
        // onActivated moves the window to windowPos each time, so without this the dragged window
        // would jump back at the next activation.
        program_.windowPos = {left(), top()};
    });
    auto closeOnLeft = [this](Qt::MouseButton button, QPoint, QPoint) {
        if (button == Qt::LeftButton)
            menus_->CloseBoth();
    };
    for (auto* label : {outcomeLabel, wordLabel, completionLabel, pointsLabel, lostWordLabel})
        connect(label, &ui::EventLabel::mouseDown, this, closeOnLeft);
    connect(gallows, &ui::PictureImage::mouseDown, this, closeOnLeft);

    // Tab: Next, Play Again, the File and More menus with their items, the
    // title bar.
    QWidget* order[] = {keyCatcher,     nextImage,     playAgainImage, fileHead,      newGameItem,
                        hangFriendItem, exitItem,      moreHead,       highScoreItem, aboutItem,
                        trayImage,      minimiseImage, closeImage};
    // Each step links two neighbours, hence the bound i + 1: 13 controls give 12 links.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    connect(this, &BorderlessForm::activated, this, &EndScreen::onActivated);
}

// Decides much of this screen: only a single-player game earns points, offers Next and asks before
// it is left.
bool EndScreen::singlePlayer() const {
    return program_.entryMode == EntryMode::PlayerName;
}

// EndButtons: Играй отново 0/1/2, Next 3/4/5, Play Again 6/7/8, Следваща 9/10/11.
void EndScreen::ButtonPicture(ui::PictureImage* button, int state) {
    const bool bg = language_ == Language::Bulgarian;
    // The base is the button's resting frame and state is added to it: Next in Bulgarian, pressed,
    // is 9 + 2 = 11. A state above 2 would run into the frames of another button.
    const int base = button == nextImage ? (bg ? 9 : 3) : (bg ? 0 : 6);
    button->clearPicture();
    button->copyFrame(ui::ImageList::Get("EndButtons"), base + state);
}

// Sets arrival_ again for the next round. A spontaneous hide comes from the window system, and a
// hide to the tray keeps the same round on screen; if either counted, the return would add the
// word's points a second time.
void EndScreen::hideEvent(QHideEvent* e) {
    BorderlessForm::hideEvent(e);
    if (!e->spontaneous() && !frame_->hidingToTray())
        arrival_ = true;
}

// Only fills the controls and does not show the window. Call it before the screen is activated:
// onActivated reads the outcome text for the screen reader but sets it only when the whole game is
// won.
void EndScreen::ShowRoundEnd(const QPixmap& gallowsPicture, const QString& outcome,
                             const QString& word) {
    gallows->clearPicture();
    gallows->setPicture(gallowsPicture);
    outcomeLabel->setText(outcome);
    wordLabel->setText(word);
}

// Runs at every activation, also when the player comes back from a message box or another program.
// What may happen once per round, the points and the announcement, therefore depends on arrived;
// the rest can be repeated without changing the game.
void EndScreen::onActivated() {
    keyCatcher->setFocus(Qt::ActiveWindowFocusReason);
    placeAt(program_.windowPos.Left, program_.windowPos.Top);

    completionLabel->hide();
    playAgainImage->clearPicture();
    nextImage->clearPicture();
    menus_->ClearItemPictures();

    // Comes before the buttons are drawn, since ButtonPicture chooses frames by language_. If the
    // program has no current language, the last one is kept.
    language_ = program_.currentLanguageOr(language_);
    frame_->reset(language_);
    ButtonPicture(playAgainImage, 0);
    ButtonPicture(nextImage, 0);
    menus_->CloseBoth();

    // A reference, not a copy: setting GameWon below changes the program's round, which later
    // activations and onPlayAgainClicked read.
    Outcome& outcome = program_.round.Outcome;
    nextImage->setVisible(outcome == Outcome::Won && singlePlayer());
    gallows->clearPicture();
    gallows->setPicture(program_.play->gallowsPicture());
    gallows->setAccessibleName(program_.play->gallowsName());

    // Read and cleared at once, ahead of the early returns below; otherwise one of them could
    // leave the flag set and a later activation would count as an arrival again.
    const bool arrived = arrival_;
    arrival_ = false;
    const bool bg = language_ == Language::Bulgarian;
    // On a mere return to the screen both lines stay, so the points of the round are still there
    // after a question was answered with No.
    if (arrived) {
        pointsLabel->hide();
        lostWordLabel->hide();
    }
    // After a loss the player learns the word.
    if (arrived && outcome == Outcome::Lost) {
        lostWordLabel->setText(
            (bg ? QString::fromUtf8("Думата беше: ") : QStringLiteral("The word was: ")) +
            ui::FromCp1251(program_.round.SecretWord));
        lostWordLabel->show();
    }
    // The focus is reported on the key catcher: it reads the outcome.
    keyCatcher->setAccessibleName(outcomeLabel->text());
    // This can run only once per game: it needs Won and leaves GameWon behind, so the next
    // activation falls through to the branch after it. Returning here also skips the points.
    if (program_.remainingWords == 2 && singlePlayer() && outcome == Outcome::Won) {
        // The last word of the list: the game is won and this word adds no points.
        outcome = Outcome::GameWon;
        ShowGameWon();
        if (arrived)
            TellRoundEnd(std::nullopt);
        return;
    }
    if (outcome == Outcome::GameWon) {
        completionLabel->show(); // back from a question: the completion line stays
        return;
    }
    // Stays empty for a lost word and for a two-player game, and the announcement then gets no
    // points.
    std::optional<int> wordPoints;
    if (arrived && singlePlayer() && outcome == Outcome::Won) {
        // The points come from the time taken and the mistakes. They are added to the session here
        // and nowhere else in this screen, so the conditions above are what keeps the total right.
        const int points = RoundPoints(program_.round.ElapsedSeconds, program_.round.Mistakes);
        program_.session.Points += static_cast<float>(points);
        pointsLabel->setText(QStringLiteral("+%1").arg(points) +
                             (bg ? QString::fromUtf8(" точки") : QStringLiteral(" points")));
        pointsLabel->show();
        wordPoints = points;
    }
    if (arrived)
        TellRoundEnd(wordPoints);
}

// The focus on the button Enter presses (the key catcher stands for Next;
// without Next, Play Again itself), and a screen reader told the outcome,
// the whole word and the word's points.
void EndScreen::TellRoundEnd(std::optional<int> points) {
    // isHidden tells whether the button itself was hidden; isVisible would also be false while the
    // form is not on screen.
    keyCatcher->setStandsFor(nextImage->isHidden() ? nullptr : nextImage);
    if (nextImage->isHidden())
        playAgainImage->setFocus(Qt::TabFocusReason);
    QString outcome = outcomeLabel->text();
    if (!completionLabel->isHidden())
        outcome += QLatin1Char(' ') + completionLabel->text();
    // The rule works on CP1251 bytes, as SecretWord is stored, so the outcome is converted on the
    // way in and the whole sentence on the way back.
    ui::Announce(this, ui::FromCp1251(RoundEndAnnouncement(language_, ui::ToCp1251(outcome),
                                                           program_.round.SecretWord, points)));
}

// Changes only the controls; both callers set round.Outcome to GameWon themselves. Hiding Next
// also turns off Enter and Space in onKeyPressed.
void EndScreen::ShowGameWon() {
    const bool bg = language_ == Language::Bulgarian;
    // GuessedWords is a floating-point count; the cast makes it print as a whole number, 12 and
    // not 12.0.
    const QString n = QString::number(static_cast<long long>(program_.session.GuessedWords));
    outcomeLabel->setText(bg ? QString::fromUtf8("Поздравления! Печелиш!")
                             : QStringLiteral("Congratulations! You Win!"));
    completionLabel->setText(bg ? QString::fromUtf8("с ") + n + QString::fromUtf8(" познати думи")
                                : QStringLiteral("with ") + n + QStringLiteral(" guessed words"));
    completionLabel->show();
    pointsLabel->hide();
    nextImage->hide();
    // onActivated has already set this name to the outcome alone, or an older one stands; the
    // number of words has to be added here.
    keyCatcher->setAccessibleName(outcomeLabel->text() + QLatin1Char(' ') +
                                  completionLabel->text());
}

void EndScreen::onNextClicked() {
    DrawNextWord();
}

void EndScreen::DrawNextWord() {
    outcomeLabel->setText(QString());
    wordLabel->setText(QString());
    // The zunt:: is needed: inside the class the plain name means this method, which takes no
    // arguments.
    DrawResult draw = zunt::DrawNextWord(program_.wordList, program_.remainingWords,
                                         NextWordSeed(program_.now()));
    switch (draw.Status) {
    case DrawStatus::Ok:
        break;
    // Here and for TooLong the round stays Won and the screen stays open, so Next and the ways out
    // can still be used.
    case DrawStatus::ConversionError:
        ShowFailure(draw.Error);
        return;
    case DrawStatus::TooLong: {
        // The same notice as a damaged line met by the first draw; the screen
        // stays as it is behind it.
        const QString text = language_ == Language::Bulgarian
                                 ? QString::fromUtf8("Файлът с думи \"Words2.zunt\" е повреден!")
                                 : QStringLiteral("The word list \"Words1.zunt\" is damaged!");
        program_.box->RaiseMessageBox(ui::ToCp1251(text), std::string(code::MainNotice), this, 150,
                                      150, {});
        return;
    }
    case DrawStatus::GameOver:
        // No word is left to draw: the game is complete.
        program_.round.Outcome = Outcome::GameWon;
        // With GameWon set, later activations only keep the completion line, and Play Again raises
        // message 5 instead of 2.
        ShowGameWon();
        return;
    }
    // The word reaches the play screen through the program, so it is stored before that screen is
    // shown.
    program_.pendingWord = std::move(draw.PendingWord);
    program_.round.Outcome = Outcome::None;
    // An ordinary hide, so hideEvent arms arrival_ for the end of the next round.
    hide();
    program_.play->showActive();
}

void EndScreen::onPlayAgainClicked() {
    if (!singlePlayer()) {
        program_.ShowMainMenu();
        hide();
        return;
    }
    if (program_.round.Outcome != Outcome::Won && program_.accountEnded()) {
        // Signed out during this game: the score is not offered for sending
        // under that name; the game goes into the table as after a No.
        AppendGame();
        program_.ShowMainMenu();
        hide();
        return;
    }
    // 2 follows a won word with the game still running; 5 covers both a lost word and a completed
    // game.
    RaiseEndMessage(program_.round.Outcome == Outcome::Won ? 2 : 5);
}

void EndScreen::onCloseClicked() {
    // A two-player game has no score to lose, so it ends without a question.
    if (singlePlayer())
        RaiseEndMessage(1);
    else
        program_.OrderlyExit();
}

void EndScreen::onExitClicked() {
    menus_->CloseFileMenu();
    onCloseClicked();
}

// In a two-player game the main menu's actions run at once, on the main menu.
void EndScreen::onNewGameClicked() {
    menus_->CloseFileMenu();
    // In a single-player game the progress would be lost, so only the question is raised here and
    // the new game waits for its answer.
    if (singlePlayer()) {
        RaiseEndMessage(3);
        return;
    }
    program_.ShowMainMenu();
    hide();
    program_.MenuNewGame();
}

void EndScreen::onHangFriendClicked() {
    menus_->CloseFileMenu();
    if (singlePlayer()) {
        RaiseEndMessage(4);
        return;
    }
    program_.ShowMainMenu();
    hide();
    program_.MenuHangFriend();
}

void EndScreen::onHighScoreClicked() {
    menus_->CloseMoreMenu();
    program_.highScores->Open(this, closeImage);
}

void EndScreen::onAboutClicked() {
    // Taken before Open, which makes the screen visible. The More menu is closed only when the
    // about screen was really opened, not when it just came to the front.
    const bool wasVisible = program_.about->isVisible();
    program_.about->Open(this, language_);
    if (!wasVisible)
        menus_->CloseMoreMenu();
}

void EndScreen::onMinimiseClicked() {
    ui::MinimiseProgram();
}

void EndScreen::onToTrayClicked() {
    // hideEvent asks the frame about this kind of hide and leaves arrival_ alone, so restoring the
    // screen scores nothing again.
    frame_->HideToTray();
}

void EndScreen::onRestoreRequested() {
    frame_->RestoreFromTray();
}

void EndScreen::onKeyPressed(unsigned char key) {
    // 13 is Enter and 32 is Space. Without Next neither does anything here; TellRoundEnd has then
    // given the focus to Play Again.
    if ((key == 13 || key == 32) && !nextImage->isHidden())
        DrawNextWord();
    else if (key == 27 && !frame_->CloseOpenMenu()) // an open menu closes first
        onCloseClicked();
}

void EndScreen::RaiseEndMessage(int kind) {
    struct Message {
        BoxText text;
        std::string_view code;
    };
    // The order is that of the kinds 1 to 5. Kinds 2, 3 and 4 ask the same question and differ in
    // the code alone, which goes to the message box with the text; kind 4 is messages[3], with
    // EndHangFriend.
    static const Message messages[] = {
        {BoxText::QuitQuestion, code::Terminate4},
        {BoxText::ProgressLostQuitGame, code::NewGame},
        {BoxText::ProgressLostQuitGame, code::EndNewGame},
        {BoxText::ProgressLostQuitGame, code::EndHangFriend},
        {BoxText::UploadQuestion, code::PlayAgain},
    };
    // Guards the index kind - 1; an unknown kind raises nothing.
    if (kind < 1 || kind > 5)
        return;
    const Message& m = messages[kind - 1];
    program_.box->RaiseMessageBox(BoxTextBytes(m.text, language_), std::string(m.code), this, 150,
                                  150, {this}, RaisedByEnd);
}

void EndScreen::AppendGame() {
    // Several ways out of a game may end here, and this flag keeps the game from entering the
    // table twice.
    if (program_.gameAppended)
        return;
    const AppendResult result =
        AppendHighScore(program_.workDir(), program_.currentLanguageOr(language_), program_.session,
                        program_.decimalSeparator());
    switch (result.Status) {
    case AppendStatus::Written:
        // Set after a successful write only, so a call after a failure tries again.
        program_.gameAppended = true;
        break;
    case AppendStatus::Skipped:
        break; // no word guessed: nothing goes into the table
    case AppendStatus::Failed:
        ShowFailure(result.Error);
        break;
    }
}

} // namespace zunt
