/*
 * Shows a text with up to three buttons and turns the answer into a list of actions on the
 * program's screens. RaiseMessageBox stores the text and the command code, and activation picks
 * the buttons from that code. A click or a key ends in Answer, which gets the actions from
 * CommandActions and hands them one by one to Carry. An upload keeps the same box open through
 * several steps, told apart by state_ and uploadStarted_. The raiser gets no result back; whatever
 * follows from the answer happens in Carry.
 */
#include "dialogs/Unit7.h"

#include "app/Main.h"
#include "app/program.h"
#include "dialogs/Options.h"
#include "dialogs/upload_url.h"
#include "game/Play.h"
#include "scores/End.h"
#include "scores/Score.h"
#include "scores/highscore.h"
#include "toolkit/image_list.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/web_view.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <algorithm>
#include <stdexcept>

namespace zunt {

namespace {
// Each button has three frames in a row: at rest, under the mouse, pressed. The rows start at 0, 3
// and 6 for Yes, No and Close in English, and at 12, 15 and 9 in Bulgarian.
const char* const Buttons = "BoxButtons";
} // namespace

TForm7::TForm7(Program& program) : BorderlessForm("TForm7", QSize(389, 259)), program_(program) {
    Image0 = new ui::PictureImage(this, "Image0", QRect(0, 0, 389, 259));
    Image0->copyFrame(ui::ImageList::Get("BoxBackground"), 0);
    auto* right = new ui::PictureImage(this, "Image4", QRect(387, 0, 2, 259));
    right->copyFrame(ui::ImageList::Get("Line"), 0);
    right->setMouseTransparent(true);
    auto* bottom = new ui::PictureImage(this, "Image5", QRect(0, 257, 389, 2));
    bottom->copyFrame(ui::ImageList::Get("Line"), 0);
    bottom->setMouseTransparent(true);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(0, 100, 392, 69);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(false);
    Label1->setFont(ui::LabelFont(13, true));
    ui::SetInk(Label1);

    Image1 = new ui::PictureImage(this, "Image1", QRect(38, 191, 139, 32));
    Image2 = new ui::PictureImage(this, "Image2", QRect(216, 191, 139, 32));
    // Covers x 128 to 266 and so overlaps both Image1 (38 to 176) and Image2 (216 to 354).
    // UploadScore hides those two before the end of the upload shows this one.
    Image3 = new ui::PictureImage(this, "Image3", QRect(128, 191, 139, 32));
    for (auto* b : {Image1, Image2, Image3})
        b->setCursor(Qt::PointingHandCursor);

    const auto& list = ui::ImageList::Get(Buttons);
    struct Frames {
        ui::PictureImage* image;
        int english, bulgarian;
    };
    // The handlers copy f, which ends with each pass of the loop, but refer to the list, which has
    // to outlive the box. The language is looked up at the time of the event: Image2 under the
    // mouse in Bulgarian shows 15 + 1 = 16.
    for (Frames f : {Frames{Image1, 0, 12}, Frames{Image2, 3, 15}, Frames{Image3, 6, 9}}) {
        connect(f.image, &ui::PictureImage::mouseEnter, this, [this, f, &list] {
            f.image->copyFrame(list, languageBase(f.english, f.bulgarian) + 1);
        });
        connect(f.image, &ui::PictureImage::mouseLeave, this, [this, f, &list] {
            f.image->copyFrame(list, languageBase(f.english, f.bulgarian));
        });
        connect(f.image, &ui::PictureImage::mouseDown, this, [this, f, &list] {
            f.image->copyFrame(list, languageBase(f.english, f.bulgarian) + 2);
        });
    }
    connect(Image1, &ui::PictureImage::clicked, this, &TForm7::Image1Click);
    connect(Image2, &ui::PictureImage::clicked, this, &TForm7::Image2Click);
    connect(Image3, &ui::PictureImage::clicked, this, &TForm7::Image3Click);

    // At x = 700 it lies outside the box, which is 389 wide: it takes the keyboard focus without
    // being seen.
    Edit1 = new ui::KeyCatcher(this, "Edit1", QPoint(700, 232));
    connect(Edit1, &ui::KeyCatcher::keyPress, this, &TForm7::Edit1KeyPress);

    WebBrowser1 = new ui::WebView(this, "WebBrowser1", QRect(8, 301, 441, 220));
    connect(WebBrowser1, &ui::WebView::documentComplete, this,
            &TForm7::WebBrowser1DocumentComplete);

    connect(this, &BorderlessForm::activated, this, &TForm7::FormActivate);
    connect(this, &BorderlessForm::deactivated, this, &TForm7::FormDeactivate);
}

// Uses the language noted at the last activation, so a box that is already up does not change its
// buttons halfway.
int TForm7::languageBase(int english, int bulgarian) const {
    return language_ == Language::Bulgarian ? bulgarian : english;
}

// The label is the one place where the text is kept, so this converts back what is on show.
Bytes TForm7::text() const {
    return ui::ToCp1251(Label1->text());
}

void TForm7::setText(const Bytes& text) {
    const QString shown = ui::FromCp1251(text);
    // The longest line stays clear of the box's edges: a long one is set a
    // little smaller.
    QFont font = ui::LabelFont(13, true);
    // The label does not wrap, so the line breaks in the text are the final ones and the widest
    // single line decides the size.
    const auto widest = [&shown](const QFont& f) {
        int w = 0;
        for (const QString& line : shown.split(QLatin1Char('\n')))
            w = std::max(w, QFontMetrics(f).horizontalAdvance(line));
        return w;
    };
    // The limit is 389 - 16 = 373 pixels. The size falls one pixel at a time and stops at 10, even
    // if the line is still too wide. Each text starts from the full size again, so a short one
    // after a long one is not left small.
    while (font.pixelSize() > 10 && widest(font) > width() - 16)
        font.setPixelSize(font.pixelSize() - 1);
    Label1->setFont(font);
    Label1->setText(shown);
}

void TForm7::RaiseMessageBox(const Bytes& text, const std::string& code, const QWidget* raiser,
                             int dx, int dy, std::initializer_list<QWidget*> disable,
                             std::optional<int> raiserMark) {
    setText(text);
    // Has to be set before the box is shown, because FormActivate takes the buttons from it.
    // Answer reads it again later.
    code_ = code;
    // From here on, a page still loading for an earlier question is ignored when it completes.
    uploadStarted_ = false;
    // Without a mark the tag keeps its value; FormDeactivate is what sets it back to 0.
    if (raiserMark)
        Image0->tag = *raiserMark;
    placeAt(raiser->x() + dx, raiser->y() + dy);
    // A box that is up already keeps the buttons of its earlier code: it is
    // not activated again.
    if (isVisible())
        raise();
    else
        showActive();
    // Nothing here enables these screens again. The answer's actions have to do it, so a new code
    // needs an Enable or Return action for each screen its raiser disables.
    for (QWidget* w : disable)
        w->setEnabled(false);
}

void TForm7::FormActivate() {
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    state_ = MessageBoxState::Asking;
    Image1->clearPicture();
    Image2->clearPicture();
    Image3->clearPicture();
    // With no language set, the box keeps the one it used last, at first English.
    if (auto l = program_.CurrentLanguage())
        language_ = *l;
    const auto& list = ui::ImageList::Get(Buttons);
    Image1->copyFrame(list, languageBase(0, 12));
    Image2->copyFrame(list, languageBase(3, 15));
    Image3->copyFrame(list, languageBase(6, 9));
    // A code outside the table leaves the buttons as they are.
    if (auto shown = ButtonsForCode(code_)) {
        Image1->setVisible(shown->yes);
        Image2->setVisible(shown->no);
        Image3->setVisible(shown->close);
    }
}

void TForm7::FormDeactivate() {
    // Only another window of this program resets the box; a look at another
    // program's window (the active window is then none of ours) does not.
    if (!QApplication::activeWindow())
        return;
    state_ = MessageBoxState::Asking;
    // The mark belongs to one question. Left in place, it would be passed to CommandActions with
    // the answer to the next question raised without a mark.
    Image0->tag = 0;
}

void TForm7::Edit1KeyPress(unsigned char key) {
    // The meaning of a key depends on whether Close is on show. isHidden() asks about the button
    // itself, while isVisible() would also be false with the whole box off screen. A key that
    // stands for no button is dropped.
    if (auto button = ButtonForKey(key, !Image3->isHidden()))
        Answer(*button);
}

void TForm7::Image1Click() {
    Answer(BoxButton::Yes);
}

void TForm7::Image2Click() {
    Answer(BoxButton::No);
}

void TForm7::Image3Click() {
    Answer(BoxButton::Close);
}

void TForm7::Answer(BoxButton button) {
    // Filled before the first action runs. An action may bring another window to the front, and
    // FormDeactivate then resets state_ and the tag, but the list of actions was already chosen
    // from the earlier values.
    BoxContext ctx;
    ctx.state = state_;
    ctx.hasOnlineAccount = program_.HasOnlineAccount();
    ctx.raiserMark = Image0->tag;
    ctx.uploadStarted = uploadStarted_;
    ctx.twoPlayerGame = program_.entryMode == EntryMode::SecretWord;
    for (BoxAction action : CommandActions(code_, button, ctx)) {
        Carry(action);
        // Nothing that follows the end of the program may show anything.
        if (program_.ending())
            return;
    }
}

// Carries out one step; the order of the steps comes from CommandActions. There is no default
// label, so an action added to BoxAction without a case here does nothing.
void TForm7::Carry(BoxAction action) {
    switch (action) {
    case BoxAction::EndProgramWithoutWriting:
        program_.EndWithoutWriting();
        break;
    case BoxAction::OrderlyExit:
        program_.OrderlyExit();
        break;
    case BoxAction::AppendGame:
        program_.form4->Edit1Exit();
        break;
    case BoxAction::ReturnFromPlay:
        program_.form1->showActive();
        // Hiding a window does not lift its disabling, so without this the play screen would come
        // back deaf to input. The main menu is shown first, so a screen is up before this one
        // goes.
        program_.form2->setEnabled(true);
        program_.form2->hide();
        hide();
        break;
    case BoxAction::ReturnFromEnd:
        program_.form1->showActive();
        program_.form4->setEnabled(true);
        program_.form4->hide();
        hide();
        break;
    case BoxAction::NewGClick:
        program_.form1->NewGClick();
        break;
    case BoxAction::HangClick:
        program_.form1->HangClick();
        break;
    case BoxAction::EnableMain:
        program_.form1->setEnabled(true);
        break;
    case BoxAction::EnablePlay:
        program_.form2->setEnabled(true);
        break;
    case BoxAction::EnableEnd:
        program_.form4->setEnabled(true);
        break;
    case BoxAction::EnableOptions:
        program_.form3->setEnabled(true);
        break;
    case BoxAction::EnableScore:
        program_.form5->setEnabled(true);
        break;
    case BoxAction::FrontScore:
        program_.form5->bringToFront();
        break;
    case BoxAction::ShowMain:
        program_.form1->showActive();
        break;
    case BoxAction::HideEnd:
        program_.form4->hide();
        break;
    case BoxAction::HideBox:
        hide();
        break;
    // The box stays open with a second question. The code does not change, so the next answer is
    // looked up under the same code but with the state UploadOffered.
    case BoxAction::OfferUpload:
        setText(BoxTextBytes(BoxText::UploadQuestion, program_.CurrentLanguageOr(language_)));
        state_ = MessageBoxState::UploadOffered;
        break;
    case BoxAction::UploadScore:
        UploadScore();
        break;
    case BoxAction::SetUploading:
        state_ = MessageBoxState::Uploading;
        break;
    case BoxAction::Erase: {
        // The scores are kept in one file per language, and just the one of the current language
        // is erased. If the deletion fails, the throw leaves the rows and the screens as they
        // were.
        const Language language = program_.CurrentLanguageOr(language_);
        if (!EraseHighScores(program_.workDir(), language))
            throw std::runtime_error(std::string(HighScoreFileName(language)) +
                                     " could not be deleted.");
        program_.form5->ReleaseRows();
        program_.form1->setEnabled(true);
        program_.form5->setEnabled(true);
        program_.form5->repaint();
        hide();
        // Shown anew, so that its activation builds the empty table.
        program_.form5->hide();
        program_.form5->showActive();
        break;
    }
    }
}

// Sends the running game to the site's top list. The request runs in the
// hidden web view; its completion arrives as WebBrowser1DocumentComplete.
void TForm7::UploadScore() {
    const BuildSettings& b = program_.build();
    const std::string url =
        UploadUrl(b.SiteBaseUrl.toStdString(), b.UploadKey.toStdString(), program_.session);
    // With Yes and No gone, a click cannot answer the question again while the request runs.
    Image1->hide();
    Image2->hide();
    setText(BoxTextBytes(BoxText::PleaseWait, Language::English));
    // Set before the request starts, because WebBrowser1DocumentComplete ignores a page that
    // arrives while this is false.
    uploadStarted_ = true;
    WebBrowser1->navigate(QString::fromStdString(url));
}

void TForm7::WebBrowser1DocumentComplete() {
    // A page that a question answered long ago finishes is no concern of the
    // question on show now.
    if (!uploadStarted_)
        return;
    // The flag stays set until the next raise, so a page that reports completion twice just sets
    // the same text, button and state again.
    setText(BoxTextBytes(BoxText::Done, Language::English));
    // Besides giving the mouse a button, this changes the keys: Edit1KeyPress now tells
    // ButtonForKey that Close is on show.
    Image3->show();
    state_ = MessageBoxState::UploadDone;
}

} // namespace zunt
