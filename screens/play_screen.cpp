// SPDX-License-Identifier: MIT
#include "screens/play_screen.h"

#include "rules/announce.h"
#include "rules/command_table.h"
#include "rules/keymap.h"
#include "screens/about_screen.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/keyboard.h"
#include "screens/message_box.h"
#include "screens/program.h"
#include "screens/screen_frame.h"
#include "screens/screen_menus.h"
#include "toolkit/accessibility.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/title_bar.h"

#include <QApplication>
#include <QHideEvent>
#include <QTimer>
#include <iterator>

namespace zunt {

namespace {

constexpr int TitleStripHeight = 26;

} // namespace

// Minutes get a leading zero below 600 seconds, that is below ten minutes, and there are no hours:
// 65 gives "01:05", 600 gives "10:00" and 6000 gives "100:00". Expects a count that is not
// negative.
Bytes ClockText(std::int32_t n) {
    const std::int32_t minutes = n / 60;
    const std::int32_t seconds = n % 60;
    Bytes text = (n < 600 ? "0" : "") + std::to_string(minutes) + ":";
    if (seconds < 10)
        text += "0";
    return text + std::to_string(seconds);
}

PlayScreen::PlayScreen(Program& program)
    : BorderlessForm("PlayScreen", "ZUNT", QSize(680, 512)), program_(program) {
    background = new ui::PictureImage(this, "background", QRect(0, 0, 680, 512));
    background->copyFrame(ui::ImageList::Get("PlayBackground"), 0);
    topLine = new ui::PictureImage(this, "topLine", QRect(0, 0, 680, 1));
    topLine->copyFrame(ui::ImageList::Get("Line"), 0);
    topLine->setMouseTransparent(true);

    gallows = new ui::PictureImage(this, "gallows", QRect(252, 129, 144, 174));
    gallows->setStretched(false);

    wordLabel = new ui::EventLabel(this, "wordLabel", QRect(0, 310, 681, 49));
    wordLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    wordLabel->setWordWrap(true);
    wordLabel->setSpellsWord(true);
    // A little air between the letters keeps neighbouring "_" apart.
    QFont wordFont = ui::LabelFont(19);
    wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    wordLabel->setFont(wordFont);
    ui::SetInk(wordLabel);

    clockLabel = new ui::EventLabel(this, "clockLabel", QRect(299, 64, 65, 33));
    clockLabel->setAlignment(Qt::AlignCenter);
    clockLabel->setFont(ui::LabelFont(16, true));
    ui::SetInk(clockLabel);

    // What the player has left and has won so far, between the clock and
    // the gallows and at the right under the title strip.
    mistakesLabel = new ui::EventLabel(this, "mistakesLabel", QRect(190, 104, 300, 22));
    mistakesLabel->setAlignment(Qt::AlignCenter);
    mistakesLabel->setFont(ui::LabelFont(15, true));
    ui::SetInk(mistakesLabel);
    scoreLabel = new ui::EventLabel(this, "scoreLabel", QRect(376, 34, 290, 22));
    scoreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scoreLabel->setFont(ui::LabelFont(14));
    ui::SetInk(scoreLabel);
    scoreLabel->hide();

    keyboards_ = new Keyboards(this);
    for (int k = 0; k < 5; ++k)
        letterBars[static_cast<std::size_t>(k)] = keyboards_->bar(k + 1);
    connect(keyboards_, &Keyboards::letterClicked, this, &PlayScreen::onLetterClicked);

    keyCatcher = new ui::KeyCatcher(this, "keyCatcher", QPoint(764, 272));
    connect(keyCatcher, &ui::KeyCatcher::keyPress, this, &PlayScreen::onKeyPressed);
    // Typed letters reach the round whatever control has the focus.
    setKeyCatcher(keyCatcher);

    frame_ = new ScreenFrame(this, [this] { return program_.round.Language; });
    menus_ = frame_->menus;
    frame_->Wire(this);

    connect(background, &ui::PictureImage::mouseDown, this, &PlayScreen::onBackgroundPressed);
    connect(background, &ui::PictureImage::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(background, &ui::PictureImage::mouseUp, this, [this](Qt::MouseButton, QPoint, QPoint) {
        endDrag();
        program_.windowPos = {left(), top()};
    });
    // A press on the gallows or the masked word closes the menus.
    connect(gallows, &ui::PictureImage::mouseDown, menus_, &ScreenMenus::CloseBoth);
    connect(wordLabel, &ui::EventLabel::mouseDown, menus_, &ScreenMenus::CloseBoth);

    // The clock ticks once a second; a tick counts only in a running
    // single-player round, so the clock sleeps while none runs (an idle
    // program is woken by nothing) and a round's set-up wakes it.
    clockTimer = new QTimer(this);
    clockTimer->setObjectName("clockTimer");
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, &PlayScreen::onClockTick);

    program_.round.ElapsedSeconds = 0;
    clockLabel->hide();
    // Tab: the File menu and its items, the More menu and its, the title bar.
    QWidget* order[] = {keyCatcher,    fileHead,  newGameItem, hangFriendItem, exitItem,  moreHead,
                        highScoreItem, aboutItem, trayImage,   minimiseImage,  closeImage};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    connect(this, &BorderlessForm::activated, this, &PlayScreen::onActivated);
}

// Gives screen readers what the picture shows, for example "Gallows: 3 of 10 mistakes". The count
// comes from the round, so this must run again after Mistakes or the language changes.
void PlayScreen::NameGallows() {
    const Language language = program_.round.Language;
    const QString n = QString::number(program_.round.Mistakes);
    gallows->setAccessibleName(
        language == Language::Bulgarian
            ? QString::fromUtf8("Бесилка: ") + n + QString::fromUtf8(" от 10 грешки")
            : QStringLiteral("Gallows: ") + n + QStringLiteral(" of 10 mistakes"));
}

void PlayScreen::ShowStanding() {
    const bool bg = program_.round.Language == Language::Bulgarian;
    const QString left = QString::number(10 - program_.round.Mistakes);
    mistakesLabel->setText(bg ? QString::fromUtf8("Оставащи грешки: ") + left
                              : QStringLiteral("Mistakes left: ") + left);
    if (program_.entryMode != EntryMode::PlayerName) {
        scoreLabel->hide();
        return;
    }
    // The figures the game's high-score line will hold.
    const QString points = QString::number(static_cast<long long>(program_.session.Points));
    const QString words = QString::number(static_cast<long long>(program_.session.GuessedWords));
    scoreLabel->setText(
        bg ? QString::fromUtf8("Точки: ") + points + QString::fromUtf8(" · Думи: ") + words
           : QStringLiteral("Points: ") + points + QString::fromUtf8(" · Words: ") + words);
    scoreLabel->show();
}

// Marks the letter's button as tried and tells it whether the secret word contains the letter.
// Letters without a button are skipped. The cast back to char makes the search compare the same
// CP1251 byte that the word stores.
void PlayScreen::NoteTried(std::uint8_t letter) {
    if (LetterKey* b = keyboards_->button(letter)) {
        const Bytes& word = program_.round.SecretWord;
        b->setTried(word.find(static_cast<char>(letter)) != Bytes::npos, program_.round.Language);
    }
}

const QPixmap& PlayScreen::gallowsPicture() const {
    return gallows->picture();
}

QString PlayScreen::gallowsName() const {
    return gallows->accessibleName();
}

// Only resets the clock and shows the window. The round itself starts from onActivated, provided
// roundPending_ is set.
void PlayScreen::ShowFirstWord() {
    program_.round.ElapsedSeconds = 0;
    clockLabel->setText("00:00");
    showActive();
}

// Asked anew at the start of a round and at each guess instead of being stored. Without a chosen
// rule, repeated letters are shown.
EdgeLetterRule PlayScreen::rule() const {
    return program_.currentEdgeLetterRule().value_or(EdgeLetterRule::ShowRepeats);
}

// Every activation gives the focus to the key catcher. A round is set up when
// the screen was shown for a new word; when the focus only comes back (after
// the leave question, the about or high-score screen, or a restore) the round
// goes on as it stands.
void PlayScreen::onActivated() {
    keyCatcher->setFocus(Qt::ActiveWindowFocusReason);
    if (!roundPending_) {
        frame_->reset(program_.round.Language);
        return;
    }
    roundPending_ = false;
    SetUpRound();
}

void PlayScreen::hideEvent(QHideEvent* e) {
    BorderlessForm::hideEvent(e);
    // Hidden by the program (not minimised, not to the tray): the next showing
    // is for a new word.
    if (!e->spontaneous() && !frame_->hidingToTray())
        roundPending_ = true;
}

void PlayScreen::SetUpRound() {
    RoundState& r = program_.round;
    if (!r.ClockStarted) {
        r.ElapsedSeconds = 0;
        r.ClockStarted = true;
        clockLabel->setText("00:00");
        clockLabel->show();
        clockTimer->start();
    }
    if (program_.entryMode == EntryMode::SecretWord)
        clockLabel->hide();
    else if (!clockTimer->isActive())
        clockTimer->start(); // the clock of a round left earlier goes on
    placeAt(program_.windowPos.Left, program_.windowPos.Top);
    // A two-player round has no clock, nor the clock's frame.
    background->copyFrame(ui::ImageList::Get("PlayBackground"),
                          program_.entryMode == EntryMode::SecretWord ? 1 : 0);

    menus_->ClearItemPictures();
    fileHead->clearPicture();
    moreHead->clearPicture();
    keyboards_->PaintBars();

    const Language language = program_.currentLanguageOr(r.Language);
    r.Language = language;
    menus_->CloseBoth();
    gallows->clearPicture();
    frame_->reset(language);
    wordLabel->setText(QString());
    keyCatcher->setAccessibleName(language == Language::Bulgarian
                                      ? QString::fromUtf8("Напишете буква")
                                      : QStringLiteral("Type a letter"));

    // No word of this game has been guessed yet: nothing of it can be in the
    // high-score file, so its append is still to come.
    if (program_.session.GuessedWords == 0.0f)
        program_.gameAppended = false;

    StartRound(r, program_.pendingWord, language, rule(), *this);
    NameGallows();
    ShowStanding();
    ui::Announce(this, ui::FromCp1251(RoundStartAnnouncement(r)));
}

void PlayScreen::Guess(std::uint8_t letter) {
    RoundState& r = program_.round;
    NoteTried(letter);
    EvaluateGuess(r, letter, rule(), program_.session, *this);
    // A guess that ends the round is told by the end screen.
    if (r.Outcome == Outcome::None)
        ui::Announce(this, ui::FromCp1251(GuessAnnouncement(r, letter)));
}

void PlayScreen::onClockTick() {
    RoundState& r = program_.round;
    if (program_.entryMode != EntryMode::PlayerName) {
        clockTimer->stop(); // no single-player round runs: the clock sleeps
        return;
    }
    // The first tick only moves the counter to 1 and leaves "00:00" standing. The second shows
    // "00:01" and stores 2, so the counter runs one ahead of the label.
    if (r.ElapsedSeconds == 0) {
        r.ElapsedSeconds = 1;
        return;
    }
    const Bytes text = ClockText(r.ElapsedSeconds);
    ++r.ElapsedSeconds;
    clockLabel->setText(QString::fromLatin1(text.c_str()));
    // StopClock hides the label at the end of a round, so in a following round it reappears with
    // the first tick that gets here.
    clockLabel->show();
}

void PlayScreen::onLetterClicked(std::uint8_t letter) {
    RoundState& r = program_.round;
    if (r.Outcome != Outcome::None)
        return; // the round has ended; the screen is on its way out
    r.CurrentLetter = letter;
    Guess(letter);
}

void PlayScreen::onKeyPressed(unsigned char key) {
    // Esc closes an open menu first; with none open it asks to leave.
    if (key == 27 && !frame_->CloseOpenMenu())
        ConfirmLeave(LeaveKind::Close);
    keyCatcher->clear();
    RoundState& r = program_.round;
    r.CurrentLetter = key;
    const std::optional<std::uint8_t> letter = MapTypedKey(key, r.Language);
    if (!letter)
        return;
    r.CurrentLetter = *letter;
    if (WasTried(r, *letter) || r.Outcome != Outcome::None)
        return;
    // Ы and Э have no button.
    if (LetterKey* b = keyboards_->button(*letter))
        b->setEnabled(false);
    Guess(*letter);
}

// In the title strip, y 0 to 25, any button starts a drag and closes the menus. Below it only the
// left button closes them, and other buttons do nothing.
void PlayScreen::onBackgroundPressed(Qt::MouseButton button, QPoint pos, QPoint global) {
    if (pos.y() < TitleStripHeight)
        startDrag(global);
    else if (button != Qt::LeftButton)
        return;
    menus_->CloseBoth();
}

// The question reads the same for all three ways of leaving; the code alone tells the box what to
// carry out on the answer. Nothing in the round changes here, so it can go on if the player stays.
void PlayScreen::ConfirmLeave(LeaveKind kind) {
    std::string_view code = kind == LeaveKind::Close     ? code::Terminate2
                            : kind == LeaveKind::NewGame ? code::PlayNewGame
                                                         : code::PlayHangFriend;
    program_.box->RaiseMessageBox(BoxTextBytes(BoxText::ProgressLostExit, program_.round.Language),
                                  std::string(code), this, 150, 150, {this}, RaisedByPlay);
}

void PlayScreen::onNewGameClicked() {
    menus_->CloseFileMenu();
    ConfirmLeave(LeaveKind::NewGame);
}

void PlayScreen::onHangFriendClicked() {
    menus_->CloseFileMenu();
    ConfirmLeave(LeaveKind::TwoPlayerGame);
}

void PlayScreen::onExitClicked() {
    menus_->CloseFileMenu();
    ConfirmLeave(LeaveKind::Close);
}

void PlayScreen::onHighScoreClicked() {
    menus_->CloseMoreMenu();
    program_.highScores->Open(this, closeImage);
}

// A visible about screen only comes to the front; otherwise it opens at
// left + 120, top + 80 in the round's language.
void PlayScreen::onAboutClicked() {
    // Must be read before Open, which makes the screen visible and would hide the difference.
    const bool wasVisible = program_.about->isVisible();
    program_.about->Open(this, program_.round.Language);
    if (!wasVisible)
        menus_->CloseMoreMenu();
}

void PlayScreen::onMinimiseClicked() {
    ui::MinimiseProgram();
}

void PlayScreen::onCloseClicked() {
    ConfirmLeave(LeaveKind::Close);
}

void PlayScreen::onToTrayClicked() {
    frame_->HideToTray();
}

void PlayScreen::onRestoreRequested() {
    frame_->RestoreFromTray();
}

// ---------------------------------------------------------------------------
// The round's reports

void PlayScreen::ResetKeyboards() {
    keyboards_->ResetKeyboards(program_.round.Language);
}

void PlayScreen::ShowPattern(const Bytes& text) {
    wordLabel->setText(ui::FromCp1251(text));
}

void PlayScreen::ShowGallows(int frame) {
    gallows->clearPicture();
    gallows->copyFrame(ui::ImageList::Get("Gallows"), frame);
    NameGallows();
    ShowStanding();
}

// ElapsedSeconds and ClockStarted are left alone, which lets SetUpRound resume the count in the
// next round.
void PlayScreen::StopClock() {
    clockTimer->stop();
    clockLabel->hide();
}

void PlayScreen::RoundWon() {
    StopClock();
    // The word is rendered afresh from the round, so the last guessed letter is included whatever
    // the label showed before.
    const QString word = ui::FromCp1251(RenderPattern(program_.round));
    wordLabel->setText(word);
    program_.end->ShowRoundEnd(gallows->picture(),
                               program_.round.Language == Language::Bulgarian
                                   ? QString::fromUtf8("Позна!")
                                   : QStringLiteral("You Win!"),
                               word);
    HandOverToEnd();
}

// Unlike a win, the end screen gets the text the word label already holds, as the last report left
// it.
void PlayScreen::RoundLost() {
    StopClock();
    program_.end->ShowRoundEnd(gallows->picture(),
                               program_.round.Language == Language::Bulgarian
                                   ? QString::fromUtf8("Губиш :P")
                                   : QStringLiteral("You Lose! :P"),
                               wordLabel->text());
    HandOverToEnd();
}

void PlayScreen::HandOverToEnd() {
    hide();
    program_.end->showActive();
}

} // namespace zunt
