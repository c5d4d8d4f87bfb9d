/*
 * Builds the play screen and its drop-down menus and carries each word from set-up to the
 * end-of-round screen. Guesses arrive from the on-screen keyboards or from typed keys, go to
 * EvaluateGuess, and their effects come back through the RoundObserver overrides at the end, which
 * repaint the labels and the gallows. Round state is kept in program_.round, so menus, title bar
 * and clock read one shared copy. Showing, hiding and activation must be read together: a plain
 * hide marks a new round as due, and the next activation sets it up.
 */
#include "game/Play.h"

#include "toolkit/title_bar.h"

#include "app/program.h"
#include "dialogs/About.h"
#include "dialogs/Unit7.h"
#include "dialogs/command_table.h"
#include "game/keyboard.h"
#include "game/keymap.h"
#include "scores/End.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/tray_icon.h"

#include <QApplication>
#include <QHideEvent>
#include <QTimer>

namespace zunt {

namespace {

// A press at y 0 to 25 drags the window and one at y 26 does not. The menu heads end at the same
// height (3 + 23 = 26).
constexpr int TitleStripHeight = 26;

// k counts frames within the named list. Callers add the language offset from base() before they
// pass it.
void Show(ui::PictureImage* image, const char* list, int k) {
    image->clearPicture();
    image->copyFrame(ui::ImageList::Get(list), k);
}

} // namespace

// ---------------------------------------------------------------------------
// Drop-down menus

ScreenMenus::ScreenMenus(QWidget* screen, std::function<Language()> language)
    : QObject(screen), language_(std::move(language)) {
    // The pieces of each menu stack without gaps: in the File column 26 + 13 = 39, then 64, 89,
    // 114, ending at 128. The two columns overlap between x 75 and 149, so both menus cannot be
    // open at once without covering each other.
    File = new ui::PictureImage(screen, "File", QRect(8, 3, 56, 23));
    More = new ui::PictureImage(screen, "More", QRect(75, 3, 56, 23));
    FileStart = new ui::PictureImage(screen, "FileStart", QRect(14, 26, 135, 13));
    NewG = new ui::PictureImage(screen, "NewG", QRect(14, 39, 135, 25));
    Hang = new ui::PictureImage(screen, "Hang", QRect(14, 64, 135, 25));
    Exit = new ui::PictureImage(screen, "Exit", QRect(14, 89, 135, 25));
    FileEnd = new ui::PictureImage(screen, "FileEnd", QRect(14, 114, 135, 14));
    MoreStart = new ui::PictureImage(screen, "MoreStart", QRect(75, 26, 135, 12));
    Score = new ui::PictureImage(screen, "Score", QRect(75, 38, 135, 25));
    Opts = new ui::PictureImage(screen, "Opts", QRect(75, 63, 135, 25));
    About = new ui::PictureImage(screen, "About", QRect(75, 88, 135, 25));
    MoreEnd = new ui::PictureImage(screen, "MoreEnd", QRect(75, 113, 135, 15));
    FileStart->copyFrame(ui::ImageList::Get("FileStart"), 0);
    FileEnd->copyFrame(ui::ImageList::Get("FileEnd"), 0);
    MoreStart->copyFrame(ui::ImageList::Get("MoreStart"), 0);
    MoreEnd->copyFrame(ui::ImageList::Get("MoreEnd"), 0);
    for (auto* piece :
         {FileStart, NewG, Hang, Exit, FileEnd, MoreStart, Score, Opts, About, MoreEnd})
        piece->hide();
    for (auto* item : {File, More, NewG, Hang, Exit, Score, About})
        item->setCursor(Qt::PointingHandCursor);

    connect(File, &ui::PictureImage::mouseDown, this, &ScreenMenus::FileMouseDown);
    connect(More, &ui::PictureImage::mouseDown, this, &ScreenMenus::MoreMouseDown);
    connect(File, &ui::PictureImage::mouseEnter, this, &ScreenMenus::FileMouseEnter);
    connect(More, &ui::PictureImage::mouseEnter, this, &ScreenMenus::MoreMouseEnter);
    // An open head keeps its open picture when the pointer leaves; only a closed one drops back
    // from hover to normal.
    connect(File, &ui::PictureImage::mouseLeave, this, [this] {
        if (!fileOpen())
            headPicture(File, 0);
    });
    connect(More, &ui::PictureImage::mouseLeave, this, [this] {
        if (!moreOpen())
            headPicture(More, 0);
    });

    // Items: list, normal and hover pictures (English; Bulgarian + 6).
    struct Item {
        ui::PictureImage* image;
        const char* list;
        int normal, hover;
    };
    // FileItems holds three normal frames and then three hover frames, while MoreItems pairs
    // normal and hover. Hang under the pointer in Bulgarian is thus frame 6 + 4 = 10.
    for (Item it : {Item{NewG, "FileItems", 0, 3}, Item{Hang, "FileItems", 1, 4},
                    Item{Exit, "FileItems", 2, 5}, Item{Score, "MoreItems", 0, 1},
                    Item{About, "MoreItems", 4, 5}}) {
        // The lambda copies the item because the loop variable is gone when the event fires.
        // base() runs at that later moment, so a language change needs no new connections.
        connect(it.image, &ui::PictureImage::mouseEnter, this,
                [this, it] { Show(it.image, it.list, base() + it.hover); });
        connect(it.image, &ui::PictureImage::mouseLeave, this,
                [this, it] { Show(it.image, it.list, base() + it.normal); });
    }
    // The options item has no hover picture and no action here.
    connect(NewG, &ui::PictureImage::clicked, this, &ScreenMenus::newGameClicked);
    // Clicks are only passed on as signals; the screen that owns the menus decides what they do.
    connect(Hang, &ui::PictureImage::clicked, this, &ScreenMenus::hangClicked);
    connect(Exit, &ui::PictureImage::clicked, this, &ScreenMenus::exitClicked);
    connect(Score, &ui::PictureImage::clicked, this, &ScreenMenus::scoreClicked);
    connect(About, &ui::PictureImage::clicked, this, &ScreenMenus::aboutClicked);
}

// Offset of the language's frames, the same for the heads and both item lists. It is asked for
// anew at each use and not stored.
int ScreenMenus::base() const {
    return language_() == Language::Bulgarian ? 6 : 0;
}

// The tag is the only record of an open menu, so nothing but the open and close methods should
// change it.
bool ScreenMenus::fileOpen() const {
    return File->tag == 1;
}
bool ScreenMenus::moreOpen() const {
    return More->tag == 1;
}

// A head has three frames per language, File before More. More open in Bulgarian is 6 + 3 + 2 =
// 11.
void ScreenMenus::headPicture(ui::PictureImage* head, int state) {
    Show(head, "MenuHeads", base() + (head == More ? 3 : 0) + state);
}

// Leaves two things to the caller: closing the other menu and painting the items, whose pictures
// may have been cleared since the last opening. The pieces are raised because they drop over other
// controls.
void ScreenMenus::OpenFileMenu() {
    File->tag = 1;
    headPicture(File, 2);
    for (auto* piece : {FileStart, NewG, Hang, Exit, FileEnd}) {
        piece->show();
        piece->raise();
    }
}

// Also works on a closed menu: the tag stays 0 and the head is painted again in the current
// language. SetUpRound relies on this to bring back the heads it has cleared.
void ScreenMenus::CloseFileMenu() {
    File->tag = 0;
    headPicture(File, 0);
    for (auto* piece : {FileStart, NewG, Hang, Exit, FileEnd})
        piece->hide();
}

void ScreenMenus::OpenMoreMenu() {
    More->tag = 1;
    headPicture(More, 2);
    for (auto* piece : {MoreStart, Score, Opts, About, MoreEnd}) {
        piece->show();
        piece->raise();
    }
}

void ScreenMenus::CloseMoreMenu() {
    More->tag = 0;
    headPicture(More, 0);
    for (auto* piece : {MoreStart, Score, Opts, About, MoreEnd})
        piece->hide();
}

// The File menu opens with its items at their normal pictures.
static void FileItemsNormal(ScreenMenus& m, int base) {
    Show(m.NewG, "FileItems", base + 0);
    Show(m.Hang, "FileItems", base + 1);
    Show(m.Exit, "FileItems", base + 2);
}

// Steps by two, because each normal frame in this list is followed by the place of its hover
// frame.
static void MoreItemsNormal(ScreenMenus& m, int base) {
    Show(m.Score, "MoreItems", base + 0);
    Show(m.Opts, "MoreItems", base + 2);
    Show(m.About, "MoreItems", base + 4);
}

// A press on the head of an open menu closes it and stops there. Otherwise this menu opens and the
// other closes, so one at most stays open.
void ScreenMenus::FileMouseDown() {
    if (fileOpen()) {
        CloseFileMenu();
        return;
    }
    OpenFileMenu();
    CloseMoreMenu();
    FileItemsNormal(*this, base());
}

void ScreenMenus::MoreMouseDown() {
    if (moreOpen()) {
        CloseMoreMenu();
        return;
    }
    OpenMoreMenu();
    CloseFileMenu();
    MoreItemsNormal(*this, base());
}

// Moving from one open menu's head onto the other switches menus.
void ScreenMenus::FileMouseEnter() {
    // Without this test the hover picture would replace the open one while the menu is down.
    if (!fileOpen())
        headPicture(File, 1);
    // With More open, File first gets its hover picture; then More closes and OpenFileMenu paints
    // File as open over it.
    if (moreOpen()) {
        CloseMoreMenu();
        OpenFileMenu();
        FileItemsNormal(*this, base());
    }
}

void ScreenMenus::MoreMouseEnter() {
    if (!moreOpen())
        headPicture(More, 1);
    if (fileOpen()) {
        CloseFileMenu();
        OpenMoreMenu();
        MoreItemsNormal(*this, base());
    }
}

void ScreenMenus::ClearItemPictures() {
    for (auto* item : {NewG, Hang, Exit, Score, Opts, About})
        item->clearPicture();
}

void ScreenMenus::raise() {
    for (auto* piece :
         {File, More, FileStart, NewG, Hang, Exit, FileEnd, MoreStart, Score, Opts, About, MoreEnd})
        piece->raise();
}

// ---------------------------------------------------------------------------
// Title-bar images

// ---------------------------------------------------------------------------
// The play screen

Bytes ClockText(std::int32_t n) {
    // Expects n of 0 or more. Below 600 the minutes have one digit and get a leading zero: 65
    // gives "01:05", 600 gives "10:00" and 6000 gives "100:00".
    const std::int32_t minutes = n / 60;
    const std::int32_t seconds = n % 60;
    Bytes text = (n < 600 ? "0" : "") + std::to_string(minutes) + ":";
    if (seconds < 10)
        text += "0";
    return text + std::to_string(seconds);
}

// The order of creation matters, since Qt stacks a later child above an earlier one: the full-size
// background comes first, and the menus come after the controls they drop over.
TForm2::TForm2(Program& program) : BorderlessForm("TForm2", QSize(680, 512)), program_(program) {
    Image0 = new ui::PictureImage(this, "Image0", QRect(0, 0, 680, 512));
    Image0->copyFrame(ui::ImageList::Get("PlayBackground"), 0);
    BorderU = new ui::PictureImage(this, "BorderU", QRect(0, 0, 680, 1));
    BorderU->copyFrame(ui::ImageList::Get("Line"), 0);
    BorderU->setMouseTransparent(true);

    ImageBesilo = new ui::PictureImage(this, "ImageBesilo", QRect(252, 129, 144, 174));
    ImageBesilo->setStretched(false);

    Label1 = new ui::EventLabel(this, "Label1", QRect(0, 310, 681, 49));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    // A little air between the letters keeps neighbouring "_" apart.
    QFont wordFont = ui::LabelFont(19);
    wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    Label1->setFont(wordFont);
    ui::SetInk(Label1);

    Label2 = new ui::EventLabel(this, "Label2", QRect(299, 64, 65, 33));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(ui::LabelFont(16, true));
    ui::SetInk(Label2);

    keyboards_ = new Keyboards(this);
    ToolBar1 = keyboards_->toolBar(1);
    ToolBar2 = keyboards_->toolBar(2);
    ToolBar3 = keyboards_->toolBar(3);
    ToolBar4 = keyboards_->toolBar(4);
    ToolBar5 = keyboards_->toolBar(5);
    connect(keyboards_, &Keyboards::letterClicked, this, &TForm2::LetterClick);

    // Placed at x 764, outside the 680 wide screen: it is never seen, but it holds the focus and
    // receives the typed keys.
    Edit1 = new ui::KeyCatcher(this, "Edit1", QPoint(764, 272));
    connect(Edit1, &ui::KeyCatcher::keyPress, this, &TForm2::Edit1KeyPress);

    title_ = new ui::TitleButtons(this, 594, "Image3", "Image1", "Image2");
    Image3 = title_->tray;
    Image1 = title_->minimise;
    Image2 = title_->close;
    connect(Image1, &ui::PictureImage::clicked, this, &TForm2::Image1Click);
    connect(Image2, &ui::PictureImage::clicked, this, &TForm2::Image2Click);
    connect(Image3, &ui::PictureImage::clicked, this, &TForm2::Image3Click);

    // The lambda reads the round's language at each call, so the menus follow a change made in
    // SetUpRound.
    menus_ = new ScreenMenus(this, [this] { return program_.round.Language; });
    File = menus_->File;
    More = menus_->More;
    NewG = menus_->NewG;
    Hang = menus_->Hang;
    Exit = menus_->Exit;
    Score = menus_->Score;
    Opts = menus_->Opts;
    About = menus_->About;
    connect(menus_, &ScreenMenus::newGameClicked, this, &TForm2::NewGClick);
    connect(menus_, &ScreenMenus::hangClicked, this, &TForm2::HangClick);
    connect(menus_, &ScreenMenus::exitClicked, this, &TForm2::ExitClick);
    connect(menus_, &ScreenMenus::scoreClicked, this, &TForm2::ScoreClick);
    connect(menus_, &ScreenMenus::aboutClicked, this, &TForm2::AboutClick);

    connect(Image0, &ui::PictureImage::mouseDown, this, &TForm2::Background);
    connect(Image0, &ui::PictureImage::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    // The position is stored when the drag ends, because SetUpRound places the screen from
    // windowPos.
    connect(Image0, &ui::PictureImage::mouseUp, this, [this](Qt::MouseButton, QPoint, QPoint) {
        endDrag();
        program_.windowPos = {left(), top()};
    });
    // A press on the gallows or the masked word closes the menus.
    connect(ImageBesilo, &ui::PictureImage::mouseDown, menus_, &ScreenMenus::CloseBoth);
    connect(Label1, &ui::EventLabel::mouseDown, menus_, &ScreenMenus::CloseBoth);

    TrayIcon1 = new ui::TrayIcon(this);
    connect(TrayIcon1, &ui::TrayIcon::restoreRequested, this, &TForm2::TrayIcon1DblClick);
    connect(TrayIcon1, &ui::TrayIcon::exitRequested, this, &TForm2::ExitClick);

    // The clock ticks from the screen's creation; ticks count only in a
    // running single-player round.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
    Timer1->start();

    program_.round.ElapsedSeconds = 0;
    Label2->hide();
    connect(this, &BorderlessForm::activated, this, &TForm2::FormActivate);
}

// Falls back to ShowRepeats when the program has no current rule. It is asked for again at each
// guess.
EdgeLetterRule TForm2::rule() const {
    return program_.CurrentEdgeLetterRule().value_or(EdgeLetterRule::ShowRepeats);
}

// Every activation gives the focus to the key catcher. A round is set up when
// the screen was shown for a new word; when the focus only comes back (after
// the leave question, the about or high-score screen, or a restore) the round
// goes on as it stands.
void TForm2::FormActivate() {
    // Comes before the branch, as typed keys are needed both in a new round and in a resumed one.
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    if (!roundPending_) {
        title_->Reset(program_.round.Language);
        return;
    }
    // Cleared before the set-up, so that an activation arriving during it would resume the round
    // and not start the word twice.
    roundPending_ = false;
    SetUpRound();
}

// The one place that makes a round due again after construction. The hide() in HandOverToEnd ends
// up here, which is how the next word gets its set-up.
void TForm2::hideEvent(QHideEvent* e) {
    BorderlessForm::hideEvent(e);
    // Hidden by the program (not minimised, not to the tray): the next showing
    // is for a new word.
    if (!e->spontaneous() && !toTray_)
        roundPending_ = true;
}

// The order counts: the language is settled before the heads and title bar are painted from it,
// and the old word and gallows are cleared before StartRound, whose reports fill them again.
void TForm2::SetUpRound() {
    RoundState& r = program_.round;
    if (!r.ClockStarted) {
        r.ElapsedSeconds = 0;
        r.ClockStarted = true;
        Label2->setText("00:00");
        Label2->show();
        Timer1->start();
    }
    // Timer1Timer counts only in PlayerName mode, so here the clock would stand still; it is
    // hidden instead.
    if (program_.entryMode == EntryMode::SecretWord)
        Label2->hide();
    placeAt(program_.windowPos.Left, program_.windowPos.Top);

    menus_->ClearItemPictures();
    File->clearPicture();
    More->clearPicture();
    keyboards_->PaintBars();

    // The round's own language serves as the fallback, and the result is written back because the
    // menus read it from there.
    const Language language = program_.CurrentLanguageOr(r.Language);
    r.Language = language;
    menus_->CloseBoth();
    ImageBesilo->clearPicture();
    title_->Reset(language);
    Label1->setText(QString());

    // No word of this game has been guessed yet: nothing of it can be in the
    // high-score file, so its append is still to come.
    if (program_.session.GuessedWords == 0.0f)
        program_.GameAppended = false;

    StartRound(r, program_.PendingWord, language, rule(), *this);
}

void TForm2::Timer1Timer() {
    RoundState& r = program_.round;
    if (program_.entryMode != EntryMode::PlayerName)
        return;
    // The first tick only moves the count from 0 to 1 and leaves "00:00" on screen; the second
    // shows "00:01" and moves it to 2.
    if (r.ElapsedSeconds == 0) {
        r.ElapsedSeconds = 1;
        return;
    }
    const Bytes text = ClockText(r.ElapsedSeconds);
    ++r.ElapsedSeconds;
    Label2->setText(QString::fromLatin1(text.c_str()));
    Label2->show();
}

void TForm2::LetterClick(std::uint8_t letter) {
    RoundState& r = program_.round;
    if (r.Outcome != Outcome::None)
        return; // the round has ended; the screen is on its way out
    r.CurrentLetter = letter;
    EvaluateGuess(r, letter, rule(), program_.session, *this);
}

// CurrentLetter first takes the raw key and then the mapped letter, so a key that maps to nothing
// still leaves its code there.
void TForm2::Edit1KeyPress(unsigned char key) {
    if (key == 27)
        ConfirmLeave(LeaveKind::Close);
    Edit1->clear();
    RoundState& r = program_.round;
    r.CurrentLetter = key;
    const std::optional<std::uint8_t> letter = MapTypedKey(key, r.Language);
    if (!letter)
        return;
    r.CurrentLetter = *letter;
    // A letter already tried is dropped here, so typing it again is not judged as a second guess.
    if (WasTried(r, *letter) || r.Outcome != Outcome::None)
        return;
    // Ы and Э have no button.
    if (LetterKey* b = keyboards_->button(*letter))
        b->setEnabled(false);
    EvaluateGuess(r, *letter, rule(), program_.session, *this);
}

// In the title strip any button starts a drag and closes the menus; below it only the left button
// closes them.
void TForm2::Background(Qt::MouseButton button, QPoint pos, QPoint global) {
    if (pos.y() < TitleStripHeight)
        startDrag(global);
    else if (button != Qt::LeftButton)
        return;
    menus_->CloseBoth();
}

// Only asks the question. The command code handed to the box names the action that belongs to it,
// so each kind of leaving needs its own code.
void TForm2::ConfirmLeave(LeaveKind kind) {
    std::string_view code = kind == LeaveKind::Close     ? code::Terminate2
                            : kind == LeaveKind::NewGame ? code::PlayNewGame
                                                         : code::PlayHangFriend;
    program_.form7->RaiseMessageBox(
        BoxTextBytes(BoxText::ProgressLostExit, program_.round.Language), std::string(code), this,
        150, 150, {this}, RaisedByPlay);
}

void TForm2::NewGClick() {
    menus_->CloseFileMenu();
    ConfirmLeave(LeaveKind::NewGame);
}

void TForm2::HangClick() {
    menus_->CloseFileMenu();
    ConfirmLeave(LeaveKind::TwoPlayerGame);
}

// Serves the tray icon's exit request too, where the menu may already be closed.
void TForm2::ExitClick() {
    menus_->CloseFileMenu();
    ConfirmLeave(LeaveKind::Close);
}

void TForm2::ScoreClick() {
    menus_->CloseMoreMenu();
    // SEAM(high-score screen): open TForm5 at left + 100, same top, and disable Image2 until it
    // closes.
}

// A visible about screen only comes to the front; otherwise it opens at
// left + 120, top + 80 in the round's language.
void TForm2::AboutClick() {
    // Read before Open, which would make the answer true in every case. The menu closes only when
    // the about screen was not yet up.
    const bool wasVisible = program_.form6->isVisible();
    program_.form6->Open(this, program_.round.Language);
    if (!wasVisible)
        menus_->CloseMoreMenu();
}

void TForm2::Image1Click() {
    ui::MinimiseProgram();
}

void TForm2::Image2Click() {
    ConfirmLeave(LeaveKind::Close);
}

void TForm2::Image3Click() {
    // Set around the call because Qt delivers the hide event inside hide(). hideEvent then sees
    // the flag, and the round resumes after a restore.
    toTray_ = true;
    ui::HideToTray(this, TrayIcon1);
    toTray_ = false;
}

void TForm2::TrayIcon1DblClick() {
    ui::RestoreFromTray(this, TrayIcon1);
}

// ---------------------------------------------------------------------------
// The round's reports

void TForm2::ResetKeyboards() {
    keyboards_->ResetKeyboards(program_.round.Language);
}

// The pattern comes as code page 1251 bytes and must be converted before Qt can show Cyrillic
// letters.
void TForm2::ShowPattern(const Bytes& text) {
    Label1->setText(ui::FromCp1251(text));
}

void TForm2::ShowGallows(int frame) {
    ImageBesilo->clearPicture();
    ImageBesilo->copyFrame(ui::ImageList::Get("Gallows"), frame);
}

// ElapsedSeconds keeps its value; only the ticking and the label stop.
void TForm2::StopClock() {
    Timer1->stop();
    Label2->hide();
}

// Fills the end screen completely before it is shown. The word is rendered from the round again
// and given to both screens.
void TForm2::RoundWon() {
    TForm4& end = *program_.form4;
    end.Image4->clearPicture();
    end.Image4->setPicture(ImageBesilo->picture());
    end.Label1->setText(program_.round.Language == Language::Bulgarian
                            ? QString::fromUtf8("Позна!")
                            : QStringLiteral("You Win!"));
    StopClock();
    const QString word = ui::FromCp1251(RenderPattern(program_.round));
    Label1->setText(word);
    end.Label2->setText(word);
    HandOverToEnd();
}

void TForm2::RoundLost() {
    TForm4& end = *program_.form4;
    end.Image4->clearPicture();
    end.Image4->setPicture(ImageBesilo->picture());
    end.Label1->setText(program_.round.Language == Language::Bulgarian
                            ? QString::fromUtf8("Губиш :P")
                            : QStringLiteral("You Lose! :P"));
    StopClock();
    // Takes the pattern as last shown here, where RoundWon renders it anew.
    end.Label2->setText(Label1->text());
    HandOverToEnd();
}

// Hiding comes from the program and not through the tray, so it also marks the next showing as a
// new round.
void TForm2::HandOverToEnd() {
    hide();
    program_.form4->showActive();
}

} // namespace zunt
