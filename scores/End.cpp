/*
 * Runs the screen between rounds: it adds the points of a won word, recognises the completed game
 * and leads on to the next word, the main menu or the exit. FormActivate sets the screen up from
 * the shared state in program_ each time the window becomes active, and arrival_ keeps a round
 * from being scored twice. Button, menu, tray and key handlers meet in a few methods. In a
 * single-player game the ways out go through RaiseEndMessage, while a two-player game acts at
 * once.
 */
#include "scores/End.h"

#include "app/Main.h"
#include "app/program.h"
#include "dialogs/About.h"
#include "dialogs/Unit7.h"
#include "dialogs/command_table.h"
#include "game/Play.h"
#include "scores/highscore.h"
#include "scores/next_word.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/title_bar.h"
#include "toolkit/tray_icon.h"

#include <QHideEvent>
#include <QMessageBox>

namespace zunt {

namespace {

constexpr int TitleStripHeight = 26;

ui::EventLabel* MakeLabel(QWidget* parent, const char* name, QRect geometry, int pixelSize) {
    auto* label = new ui::EventLabel(parent, name, geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(ui::LabelFont(pixelSize, true));
    ui::SetInk(label);
    return label;
}

void ShowFailure(const std::string& error) {
    QMessageBox::critical(nullptr, QStringLiteral("ZUNT"), QString::fromStdString(error));
}

} // namespace

// The handlers use the controls without null checks, so all of them are created here, and the
// activated signal is connected last. Texts and button pictures that depend on the language are
// left to FormActivate.
TForm4::TForm4(Program& program) : BorderlessForm("TForm4", QSize(680, 512)), program_(program) {
    Image0 = new ui::PictureImage(this, "Image0", QRect(0, 0, 680, 512));
    Image0->copyFrame(ui::ImageList::Get("EndBackground"), 0);
    BorderU = new ui::PictureImage(this, "BorderU", QRect(0, 0, 680, 1));
    BorderU->copyFrame(ui::ImageList::Get("Line"), 0);
    BorderU->setMouseTransparent(true);

    Label1 = MakeLabel(this, "Label1", QRect(88, 60, 481, 31), 20);
    Label3 = MakeLabel(this, "Label3", QRect(88, 97, 481, 21), 15);
    Label3->hide();
    Image4 = new ui::PictureImage(this, "Image4", QRect(252, 129, 144, 174));
    Image4->setStretched(false);
    Label2 = MakeLabel(this, "Label2", QRect(88, 336, 481, 17), 14);
    // Starts from the font MakeLabel has set, so that only the letter spacing changes.
    QFont wordFont = Label2->font();
    wordFont.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    Label2->setFont(wordFont);

    Image6 = new ui::PictureImage(this, "Image6", QRect(257, 393, 139, 32));
    Image5 = new ui::PictureImage(this, "Image5", QRect(257, 431, 139, 32));
    // Both buttons share the picture handlers. A release has no handler of its own here, so the
    // pressed picture stays until the pointer enters or leaves or FormActivate draws the button
    // again.
    for (auto* b : {Image5, Image6}) {
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &ui::PictureImage::mouseEnter, this, [this, b] { ButtonPicture(b, 1); });
        connect(b, &ui::PictureImage::mouseLeave, this, [this, b] { ButtonPicture(b, 0); });
        connect(b, &ui::PictureImage::mouseDown, this, [this, b] { ButtonPicture(b, 2); });
    }
    connect(Image6, &ui::PictureImage::clicked, this, &TForm4::Image6Click);
    connect(Image5, &ui::PictureImage::clicked, this, &TForm4::Image5Click);

    // The form is 680 wide, so at x = 700 this control lies outside the visible area. It is there
    // to hold the focus and receive the keys.
    Edit1 = new ui::KeyCatcher(this, "Edit1", QPoint(700, 288));
    connect(Edit1, &ui::KeyCatcher::keyPress, this, &TForm4::Edit1KeyPress);
    // Edit1Exit is called by the message box's answers only: the screen has
    // no other control that could take the focus from Edit1.

    title_ = new ui::TitleButtons(this, 594, "Image1", "Image2", "Image3");
    // These pointers, like the menu ones below, are second names for controls that belong to the
    // helper objects; they must not be deleted or replaced here.
    Image1 = title_->tray;
    Image2 = title_->minimise;
    Image3 = title_->close;
    connect(Image1, &ui::PictureImage::clicked, this, &TForm4::Image1Click);
    connect(Image2, &ui::PictureImage::clicked, this, &TForm4::Image2Click);
    connect(Image3, &ui::PictureImage::clicked, this, &TForm4::Image3Click);

    // The menus get a function instead of a value, because language_ can change at each
    // activation.
    menus_ = new ScreenMenus(this, [this] { return language_; });
    File = menus_->File;
    More = menus_->More;
    NewG = menus_->NewG;
    Hang = menus_->Hang;
    Exit = menus_->Exit;
    Score = menus_->Score;
    Opts = menus_->Opts;
    About = menus_->About;
    connect(menus_, &ScreenMenus::newGameClicked, this, &TForm4::NewGClick);
    connect(menus_, &ScreenMenus::hangClicked, this, &TForm4::HangClick);
    connect(menus_, &ScreenMenus::exitClicked, this, &TForm4::ExitClick);
    connect(menus_, &ScreenMenus::scoreClicked, this, &TForm4::ScoreClick);
    connect(menus_, &ScreenMenus::aboutClicked, this, &TForm4::AboutClick);

    // Dragging by the title strip with the left button; a left press on the
    // background, the labels or the gallows closes the menus.
    connect(Image0, &ui::PictureImage::mouseDown, this,
            [this](Qt::MouseButton button, QPoint pos, QPoint global) {
                if (button != Qt::LeftButton)
                    return;
                // Rows 0 to 25 start a drag. The menus close on a left press anywhere on the
                // background, the strip included.
                if (pos.y() < TitleStripHeight)
                    startDrag(global);
                menus_->CloseBoth();
            });
    connect(Image0, &ui::PictureImage::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(Image0, &ui::PictureImage::mouseUp, this, [this](Qt::MouseButton, QPoint, QPoint) {
        endDrag();
        // FormActivate places the window from this shared position, so without saving it the next
        // activation would move the window back to where it was before the drag.
        program_.windowPos = {left(), top()};
    });
    auto closeOnLeft = [this](Qt::MouseButton button, QPoint, QPoint) {
        if (button == Qt::LeftButton)
            menus_->CloseBoth();
    };
    for (auto* label : {Label1, Label2, Label3})
        connect(label, &ui::EventLabel::mouseDown, this, closeOnLeft);
    connect(Image4, &ui::PictureImage::mouseDown, this, closeOnLeft);

    TrayIcon1 = new ui::TrayIcon(this);
    connect(TrayIcon1, &ui::TrayIcon::restoreRequested, this, &TForm4::TrayIcon1DblClick);
    connect(TrayIcon1, &ui::TrayIcon::exitRequested, this, &TForm4::ExitClick);

    // Activation also happens on the return from a message box or from the tray, so FormActivate
    // must bear being run several times for one round.
    connect(this, &BorderlessForm::activated, this, &TForm4::FormActivate);
}

bool TForm4::singlePlayer() const {
    return program_.entryMode == EntryMode::PlayerName;
}

// EndButtons: Играй отново 0/1/2, Next 3/4/5, Play Again 6/7/8, Следваща 9/10/11.
void TForm4::ButtonPicture(ui::PictureImage* button, int state) {
    const bool bg = language_ == Language::Bulgarian;
    // Each button has three frames in a row per language. Image6 pressed in Bulgarian is 9 + 2 =
    // 11, and Image5 under the pointer in English is 6 + 1 = 7.
    const int base = button == Image6 ? (bg ? 9 : 3) : (bg ? 0 : 6);
    button->clearPicture();
    button->copyFrame(ui::ImageList::Get("EndButtons"), base + state);
}

void TForm4::hideEvent(QHideEvent* e) {
    BorderlessForm::hideEvent(e);
    // Only a hide by the program itself, such as the one in DrawNextWord, marks the next
    // activation as a new round. Spontaneous hides come from the window system, and toTray_ covers
    // the way to the tray; counting either would add the same points again.
    if (!e->spontaneous() && !toTray_)
        arrival_ = true;
}

void TForm4::FormActivate() {
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    placeAt(program_.windowPos.Left, program_.windowPos.Top);

    Label3->hide();
    Image5->clearPicture();
    Image6->clearPicture();
    menus_->ClearItemPictures();

    // The language must be settled before the title and the buttons are drawn, since ButtonPicture
    // reads language_.
    language_ = program_.CurrentLanguageOr(language_);
    title_->Reset(language_);
    ButtonPicture(Image5, 0);
    ButtonPicture(Image6, 0);
    menus_->CloseBoth();

    // This is a reference, so the assignment of GameWon below changes the shared round and is seen
    // by Image5Click and by later activations.
    Outcome& outcome = program_.round.Outcome;
    Image6->setVisible(outcome == Outcome::Won && singlePlayer());
    Image4->clearPicture();
    Image4->setPicture(program_.form2->ImageBesilo->picture());

    // The flag is taken and cleared before the early returns, so one arrival is used up whichever
    // branch follows.
    const bool arrived = arrival_;
    arrival_ = false;
    if (program_.RemainingWords == 2 && singlePlayer() && outcome == Outcome::Won) {
        // The last word of the list: the game is won and this word adds no points.
        outcome = Outcome::GameWon;
        ShowGameWon();
        return;
    }
    if (outcome == Outcome::GameWon) {
        Label3->show(); // back from a question: the completion line stays
        return;
    }
    // A second activation for the same round finds arrived false and leaves the points alone. Lost
    // rounds and two-player games add none.
    if (arrived && singlePlayer() && outcome == Outcome::Won)
        program_.session.Points +=
            static_cast<float>(RoundPoints(program_.round.ElapsedSeconds, program_.round.Mistakes));
}

void TForm4::ShowGameWon() {
    const bool bg = language_ == Language::Bulgarian;
    // GuessedWords goes through a whole number so that the text shows no decimals: 12.0 becomes
    // "12".
    const QString n = QString::number(static_cast<long long>(program_.session.GuessedWords));
    Label1->setText(bg ? QString::fromUtf8("Поздравления! Печелиш!")
                       : QStringLiteral("Congratulations! You Win!"));
    Label3->setText(bg ? QString::fromUtf8("с ") + n + QString::fromUtf8(" познати думи")
                       : QStringLiteral("with ") + n + QStringLiteral(" guessed words"));
    Label3->show();
    // With Next hidden, Edit1KeyPress also stops drawing words on Enter or blank. Callers set the
    // outcome to GameWon themselves before they come here.
    Image6->hide();
}

void TForm4::Image6Click() {
    DrawNextWord();
}

void TForm4::DrawNextWord() {
    Label1->setText(QString());
    Label2->setText(QString());
    // The qualifier is needed: inside the class the plain name finds this member function, which
    // hides the free one.
    DrawResult draw = zunt::DrawNextWord(program_.WordList, program_.RemainingWords,
                                         NextWordSeed(program_.now()));
    switch (draw.Status) {
    case DrawStatus::Ok:
        break;
    case DrawStatus::ConversionError:
        // The outcome stays as it was and this screen stays open, so the player can press Next
        // again or leave.
        ShowFailure(draw.Error);
        return;
    case DrawStatus::GameOver:
        // No word is left to draw: the game is complete.
        program_.round.Outcome = Outcome::GameWon;
        ShowGameWon();
        return;
    }
    // The word and the cleared outcome are stored before the game screen is shown, so that it
    // finds the new round ready. The hide that follows sets arrival_ through hideEvent, which lets
    // the next won word score.
    program_.PendingWord = std::move(draw.PendingWord);
    program_.round.Outcome = Outcome::None;
    hide();
    program_.form2->showActive();
}

void TForm4::Image5Click() {
    if (!singlePlayer()) {
        program_.form1->showActive();
        hide();
        return;
    }
    // Only an outcome of Won gives kind 2; a lost word and a completed game both give kind 5.
    RaiseEndMessage(program_.round.Outcome == Outcome::Won ? 2 : 5);
}

void TForm4::Image3Click() {
    if (singlePlayer())
        RaiseEndMessage(1);
    else
        program_.OrderlyExit();
}

void TForm4::ExitClick() {
    // The tray icon's exit request arrives here as well as the menu item, and both then take the
    // same way as the close button.
    menus_->CloseFileMenu();
    Image3Click();
}

// In a two-player game the main menu's actions run at once, on the main menu.
void TForm4::NewGClick() {
    menus_->CloseFileMenu();
    // In a single-player game the main menu is not touched here: the question is raised and this
    // screen stays.
    if (singlePlayer()) {
        RaiseEndMessage(3);
        return;
    }
    program_.form1->showActive();
    hide();
    program_.form1->NewGClick();
}

void TForm4::HangClick() {
    menus_->CloseFileMenu();
    if (singlePlayer()) {
        RaiseEndMessage(4);
        return;
    }
    program_.form1->showActive();
    hide();
    program_.form1->HangClick();
}

void TForm4::ScoreClick() {
    menus_->CloseMoreMenu();
    // SEAM(high-score screen): open TForm5 at left + 100, same top, and disable Image3 until it
    // closes.
}

void TForm4::AboutClick() {
    // Read before Open, which may change it. The menu is closed only when the window was not yet
    // showing.
    const bool wasVisible = program_.form6->isVisible();
    program_.form6->Open(this, language_);
    if (!wasVisible)
        menus_->CloseMoreMenu();
}

void TForm4::Image2Click() {
    ui::MinimiseProgram();
}

void TForm4::Image1Click() {
    // The flag must surround the call, because Qt delivers the hide event while the widget is
    // being hidden. Without it hideEvent would set arrival_, and restoring the window after a won
    // word would add its points again.
    toTray_ = true;
    ui::HideToTray(this, TrayIcon1);
    toTray_ = false;
}

void TForm4::TrayIcon1DblClick() {
    ui::RestoreFromTray(this, TrayIcon1);
}

void TForm4::Edit1KeyPress(unsigned char key) {
    // Enter and blank stand for Next and work only while that button is offered; Escape (27) acts
    // like the close button.
    if ((key == 13 || key == 32) && !Image6->isHidden())
        DrawNextWord();
    else if (key == 27)
        Image3Click();
}

void TForm4::RaiseEndMessage(int kind) {
    struct Message {
        BoxText text;
        std::string_view code;
    };
    // The order of the entries is the numbering of kind, shifted by one: kind 4 takes messages[3],
    // the two-player entry. A new message needs its place here and a wider range check below.
    static const Message messages[] = {
        {BoxText::QuitQuestion, code::Terminate4},
        {BoxText::ProgressLostQuitGame, code::NewGame},
        {BoxText::ProgressLostQuitGame, code::EndNewGame},
        {BoxText::ProgressLostQuitGame, code::EndHangFriend},
        {BoxText::UploadQuestion, code::PlayAgain},
    };
    if (kind < 1 || kind > 5)
        return;
    // The box gets the text in the current language, and the code as a string of its own because
    // the table holds only views.
    const Message& m = messages[kind - 1];
    program_.form7->RaiseMessageBox(BoxTextBytes(m.text, language_), std::string(m.code), this, 150,
                                    150, {this}, RaisedByEnd);
}

void TForm4::Edit1Exit() {
    // The flag is set only after a successful write. A skipped or failed append leaves it false,
    // so a later call tries again, while a written game returns here at once.
    if (program_.GameAppended)
        return;
    const AppendResult result =
        AppendHighScore(program_.workDir(), program_.CurrentLanguageOr(language_), program_.session,
                        program_.decimalSeparator());
    switch (result.Status) {
    case AppendStatus::Written:
        program_.GameAppended = true;
        break;
    case AppendStatus::Skipped:
        break; // no word guessed: nothing goes into the table
    case AppendStatus::Failed:
        ShowFailure(result.Error);
        break;
    }
}

} // namespace zunt
