// SPDX-License-Identifier: MIT
#include "screens/message_box.h"

#include "rules/highscore.h"
#include "rules/upload_url.h"
#include "screens/end_screen.h"
#include "screens/high_score_screen.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "screens/program.h"
#include "toolkit/accessibility.h"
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
// Builds the box that shows notices and questions, and carries out the answers. RaiseMessageBox
// drops a notice, parks it in pending_ or hands it to Present, which stores text, code and raiser
// and shows the box; the activation that follows picks language and buttons. A click or a key ends
// in Answer, which gets a list of actions from CommandActions for the code, the button and the
// current state, and runs them in order through Carry. An upload spans several steps: state_ goes
// from Asking to UploadOffered, Uploading and UploadDone, while uploadStarted_ ties the loaded
// page to the question on show.
const char* const Buttons = "BoxButtons";
} // namespace

MessageBox::MessageBox(Program& program)
    : BorderlessForm("MessageBox", "ZUNT – Message", QSize(389, 259), Kind::Alert),
      program_(program) {
    // Sibling widgets stack in the order they are made, so the background comes first and
    // everything made later lies over it.
    background = new ui::PictureImage(this, "background", QRect(0, 0, 389, 259));
    background->copyFrame(ui::ImageList::Get("BoxBackground"), 0);
    auto* right = new ui::PictureImage(this, "rightEdge", QRect(387, 0, 2, 259));
    right->copyFrame(ui::ImageList::Get("Line"), 0);
    right->setMouseTransparent(true);
    auto* bottom = new ui::PictureImage(this, "bottomEdge", QRect(0, 257, 389, 2));
    bottom->copyFrame(ui::ImageList::Get("Line"), 0);
    bottom->setMouseTransparent(true);

    textLabel = new QLabel(this);
    textLabel->setObjectName("textLabel");
    textLabel->setGeometry(0, 100, 392, 69);
    textLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Lines break only at the newlines in the text, which is what setText counts on when it
    // measures line by line.
    textLabel->setWordWrap(false);
    textLabel->setFont(ui::LabelFont(13, true));
    ui::SetInk(textLabel);

    yesImage = new ui::PictureImage(this, "yesImage", QRect(38, 191, 139, 32));
    noImage = new ui::PictureImage(this, "noImage", QRect(216, 191, 139, 32));
    // Close spans x 128 to 267 and so overlaps Yes (38 to 177) and No (216 to 355). It is meant to
    // stand alone: UploadScore hides the other two before onUploadPageLoaded shows it.
    closeImage = new ui::PictureImage(this, "closeImage", QRect(128, 191, 139, 32));
    for (auto* b : {yesImage, noImage, closeImage})
        b->setCursor(Qt::PointingHandCursor);

    const auto& list = ui::ImageList::Get(Buttons);
    // The first of a button's three frames in each language: at rest, under the mouse, pressed. No
    // in Bulgarian starts at 15, so it shows 16 under the mouse and 17 while pressed.
    struct Frames {
        ui::PictureImage* image;
        int english, bulgarian;
    };
    for (Frames f : {Frames{yesImage, 0, 12}, Frames{noImage, 3, 15}, Frames{closeImage, 6, 9}}) {
        // f is copied because the loop variable is gone when the signal comes; list is held by
        // reference, so the image list must outlive the box. The language is looked up at each
        // signal, so a change of language needs no new connections.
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
    connect(yesImage, &ui::PictureImage::clicked, this, &MessageBox::onYesClicked);
    connect(noImage, &ui::PictureImage::clicked, this, &MessageBox::onNoClicked);
    connect(closeImage, &ui::PictureImage::clicked, this, &MessageBox::onCloseClicked);

    // At x 700 the key catcher lies outside the 389 pixel wide box: it holds the focus and takes
    // the keys without being seen.
    keyCatcher = new ui::KeyCatcher(this, "keyCatcher", QPoint(700, 232));
    connect(keyCatcher, &ui::KeyCatcher::keyPress, this, &MessageBox::onKeyPressed);
    setKeyCatcher(keyCatcher);

    uploadView = new ui::WebView(this, "uploadView", QRect(8, 301, 441, 220));
    connect(uploadView, &ui::WebView::documentComplete, this, &MessageBox::onUploadPageLoaded);

    connect(this, &BorderlessForm::activated, this, &MessageBox::onActivated);
    connect(this, &BorderlessForm::deactivated, this, &MessageBox::onDeactivated);
}

// Any language other than Bulgarian gets the English frames: languageBase(3, 15) is 15 in
// Bulgarian and 3 otherwise.
int MessageBox::languageBase(int english, int bulgarian) const {
    return language_ == Language::Bulgarian ? bulgarian : english;
}

Bytes MessageBox::text() const {
    return ui::ToCp1251(textLabel->text());
}

void MessageBox::setText(const Bytes& text) {
    const QString shown = ui::FromCp1251(text);
    // The longest line stays clear of the box's edges: a long one is set a
    // little smaller.
    QFont font = ui::LabelFont(13, true);
    // horizontalAdvance measures a single line, so the text is split at its newlines and the
    // widest line decides.
    const auto widest = [&shown](const QFont& f) {
        int w = 0;
        for (const QString& line : shown.split(QLatin1Char('\n')))
            w = std::max(w, QFontMetrics(f).horizontalAdvance(line));
        return w;
    };
    // For a box 389 pixels wide the limit is 373. At 10 pixels the loop stops even if the line is
    // still too wide. Each call starts again from the full size, so a short text after a long one
    // is not left small.
    while (font.pixelSize() > 10 && widest(font) > width() - 16)
        font.setPixelSize(font.pixelSize() - 1);
    textLabel->setFont(font);
    textLabel->setText(shown);
    // A screen reader reads the box's text once, from its label, as the box
    // shows; the focus is the button Enter presses. A text that changes
    // while the box is up is told.
    keyCatcher->setAccessibleName(shown.simplified());
}

// Speaks what setText left as the key catcher's name, so the new text has to be set first, and so
// does the default button when that changes. With no default button the cast gives null and the
// text is told alone.
void MessageBox::TellChange() {
    if (!isVisible())
        return;
    QString told = keyCatcher->accessibleName();
    if (auto* button = qobject_cast<ui::PictureImage*>(keyCatcher->standsFor()))
        told += QLatin1Char(' ') + button->spokenName();
    ui::Announce(this, told);
}

// Close goes before Yes, and with neither shown Enter has no button. isHidden looks at the
// button's own flag, whereas isVisible would also be false for as long as the box itself is not on
// screen.
void MessageBox::ShowDefaultButton() {
    keyCatcher->setStandsFor(!closeImage->isHidden() ? closeImage
                             : !yesImage->isHidden() ? yesImage
                                                     : nullptr);
}

void MessageBox::RaiseMessageBox(const Bytes& text, const std::string& code, const QWidget* raiser,
                                 int dx, int dy, std::initializer_list<QWidget*> disable,
                                 std::optional<int> raiserMark) {
    if (isVisible() && EndsProgram(code_))
        return; // the notice on show ends the program; nothing takes its place
    if (isVisible() && EndsProgram(code)) {
        // Shown once the notice on show has been answered.
        Pending p{text, code, raiser, dx, dy, {}, raiserMark};
        // The screens are disabled at once, although the notice itself has to wait, so they take
        // no input in the meantime. They are kept as QPointers because a widget may be destroyed
        // before its turn comes.
        for (QWidget* w : disable) {
            p.disable.emplace_back(w);
            if (auto* form = qobject_cast<ui::BorderlessForm*>(w))
                form->disableFor(this);
            else
                w->setEnabled(false);
        }
        pending_ = std::move(p);
        return;
    }
    // An ordinary notice takes over a box that is already up, without waiting for the earlier
    // question to be answered.
    Present(text, code, raiser, dx, dy, std::vector<QWidget*>(disable), raiserMark);
}

// The code, the raiser and the mark are stored before the box is shown, because onActivated
// chooses the buttons from code_ as soon as the box becomes active.
void MessageBox::Present(const Bytes& text, const std::string& code, const QWidget* raiser, int dx,
                         int dy, const std::vector<QWidget*>& disable,
                         std::optional<int> raiserMark) {
    setText(text);
    const bool bg = program_.currentLanguageOr(language_) == Language::Bulgarian;
    setWindowTitle(bg ? QString::fromUtf8("ZUNT – Съобщение")
                      : QString::fromUtf8("ZUNT – Message"));
    code_ = code;
    raiser_ = raiser;
    uploadStarted_ = false;
    // Without a mark the background keeps the tag it has, which is 0 once onDeactivated has
    // cleared it.
    if (raiserMark)
        background->tag = *raiserMark;
    placeAt(raiser->x() + dx, raiser->y() + dy);
    // A box that is up already keeps the buttons of its earlier code: it is
    // not activated again.
    if (isVisible()) {
        raise();
    } else {
        stayAbove(raiser);
        showActive();
    }
    for (QWidget* w : disable) {
        if (auto* form = qobject_cast<ui::BorderlessForm*>(w))
            form->disableFor(this);
        else
            w->setEnabled(false);
    }
}

void MessageBox::ShowNextNotice() {
    if (!pending_ || isVisible() || program_.ending())
        return;
    // The slot is emptied before Present runs, so the same notice cannot come up a second time.
    Pending p = std::move(*pending_);
    pending_.reset();
    std::vector<QWidget*> disable;
    // Widgets destroyed while the notice waited drop out here, and a raiser that is gone is
    // replaced by the main window, since Present needs one to place the box.
    for (const QPointer<QWidget>& w : p.disable)
        if (w)
            disable.push_back(w);
    Present(p.text, p.code, p.raiser ? p.raiser.data() : program_.mainWindow(), p.dx, p.dy, disable,
            p.raiserMark);
}

void MessageBox::onActivated() {
    keyCatcher->setFocus(Qt::ActiveWindowFocusReason);
    state_ = MessageBoxState::Asking;
    yesImage->clearPicture();
    noImage->clearPicture();
    closeImage->clearPicture();
    if (auto l = program_.currentLanguage())
        language_ = *l;
    setWindowTitle(language_ == Language::Bulgarian ? QString::fromUtf8("ZUNT – Съобщение")
                                                    : QString::fromUtf8("ZUNT – Message"));
    const auto& list = ui::ImageList::Get(Buttons);
    yesImage->copyFrame(list, languageBase(0, 12));
    noImage->copyFrame(list, languageBase(3, 15));
    closeImage->copyFrame(list, languageBase(6, 9));
    // A code outside the table leaves the buttons as they are.
    if (auto shown = ButtonsForCode(code_)) {
        yesImage->setVisible(shown->Yes);
        noImage->setVisible(shown->No);
        closeImage->setVisible(shown->Close);
    }
    // Has to follow the visibility changes above, as it picks the default from the buttons now
    // shown.
    ShowDefaultButton();
}

void MessageBox::onDeactivated() {
    // Only another window of this program resets the box; a look at another
    // program's window (the active window is then none of ours) does not.
    if (!QApplication::activeWindow())
        return;
    state_ = MessageBoxState::Asking;
    // The mark belongs to one question. Left standing, it would reach CommandActions with the next
    // question raised without a mark.
    background->tag = 0;
}

// The meaning of a key depends on whether Close is shown; a key that stands for no button is
// ignored.
void MessageBox::onKeyPressed(unsigned char key) {
    if (auto button = ButtonForKey(key, !closeImage->isHidden()))
        Answer(*button);
}

void MessageBox::onYesClicked() {
    Answer(BoxButton::Yes);
}

void MessageBox::onNoClicked() {
    Answer(BoxButton::No);
}

void MessageBox::onCloseClicked() {
    Answer(BoxButton::Close);
}

void MessageBox::Answer(BoxButton button) {
    // The context is filled once, before any action runs: the actions change state_, and bringing
    // up another window can clear the mark through onDeactivated.
    BoxContext ctx;
    ctx.State = state_;
    ctx.HasOnlineAccount = program_.hasOnlineAccount();
    ctx.RaiserMark = background->tag;
    ctx.UploadStarted = uploadStarted_;
    ctx.TwoPlayerGame = program_.entryMode == EntryMode::SecretWord;
    for (BoxAction action : CommandActions(code_, button, ctx)) {
        Carry(action);
        // Nothing that follows the end of the program may show anything.
        if (program_.ending())
            return;
    }
    // A waiting notice comes up only when the answer has taken the box down. After OfferUpload,
    // for one, the box is still asking, so the notice goes on waiting.
    if (pending_ && !isVisible()) {
        ShowNextNotice();
        return;
    }
    // The player goes on where the question was asked: a window manager may
    // leave the focus nowhere when the box goes.
    if (!isVisible() && raiser_ && raiser_->isVisible() && raiser_->isEnabled()) {
        if (auto* form = qobject_cast<ui::BorderlessForm*>(const_cast<QWidget*>(raiser_)))
            form->bringToFront();
    }
}

void MessageBox::Carry(BoxAction action) {
    switch (action) {
    case BoxAction::EndProgramWithoutWriting:
        program_.EndWithoutWriting();
        break;
    case BoxAction::OrderlyExit:
        program_.OrderlyExit();
        break;
    case BoxAction::AppendGame:
        program_.end->AppendGame();
        break;
    // The game screen is enabled before it is hidden; if it was disabled for the question, it
    // would otherwise still be dead to input when next shown. ReturnFromEnd does the same for the
    // end screen.
    case BoxAction::ReturnFromPlay:
        program_.ShowMainMenu();
        program_.play->setEnabled(true);
        program_.play->hide();
        hide();
        break;
    case BoxAction::ReturnFromEnd:
        program_.ShowMainMenu();
        program_.end->setEnabled(true);
        program_.end->hide();
        hide();
        break;
    case BoxAction::StartNewGame:
        program_.MenuNewGame();
        break;
    case BoxAction::StartHangFriend:
        program_.MenuHangFriend();
        break;
    case BoxAction::EnableMain:
        program_.mainWindow()->setEnabled(true);
        break;
    case BoxAction::EnablePlay:
        program_.play->setEnabled(true);
        break;
    case BoxAction::EnableEnd:
        program_.end->setEnabled(true);
        break;
    case BoxAction::EnableOptions:
        program_.options->setEnabled(true);
        break;
    case BoxAction::EnableScore:
        program_.highScores->setEnabled(true);
        break;
    case BoxAction::FrontScore:
        program_.highScores->bringToFront();
        break;
    case BoxAction::ShowMain:
        program_.ShowMainMenu();
        break;
    case BoxAction::HideEnd:
        program_.end->hide();
        break;
    case BoxAction::HideBox:
        hide();
        break;
    // The box stays up with the same code and buttons. Only state_ tells CommandActions that the
    // next Yes or No answers the upload question and not the first one.
    case BoxAction::OfferUpload:
        setText(BoxTextBytes(BoxText::UploadQuestion, program_.currentLanguageOr(language_)));
        TellChange();
        state_ = MessageBoxState::UploadOffered;
        break;
    case BoxAction::UploadScore:
        UploadScore();
        break;
    case BoxAction::SetUploading:
        state_ = MessageBoxState::Uploading;
        break;
    case BoxAction::Erase: {
        const Language language = program_.currentLanguageOr(language_);
        // A failed deletion throws before anything else is touched: the rows stay, the screens are
        // not enabled and the box remains up.
        if (!EraseHighScores(program_.workDir(), language))
            throw std::runtime_error(std::string(HighScoreFileName(language)) +
                                     " could not be deleted.");
        program_.highScores->ReleaseRows();
        program_.mainWindow()->setEnabled(true);
        program_.highScores->setEnabled(true);
        program_.highScores->repaint();
        hide();
        // Shown anew, so that its activation builds the empty table.
        program_.highScores->hide();
        program_.highScores->showActive();
        break;
    }
    }
}

// Sends the running game to the site's top list. The request runs in the
// hidden web view; its completion arrives as onUploadPageLoaded.
void MessageBox::UploadScore() {
    const BuildSettings& b = program_.build();
    const std::string url =
        UploadUrl(b.siteBaseUrl.toStdString(), b.uploadKey.toStdString(), program_.session);
    yesImage->hide();
    noImage->hide();
    setText(BoxTextBytes(BoxText::PleaseWait, Language::English));
    ShowDefaultButton();
    TellChange();
    // Set before navigate, so that a page completing at once is not taken for a leftover of an
    // earlier question.
    uploadStarted_ = true;
    uploadView->navigate(QString::fromStdString(url));
}

void MessageBox::onUploadPageLoaded() {
    // A page that a question answered long ago finishes is no concern of the
    // question on show now.
    if (!uploadStarted_)
        return;
    setText(BoxTextBytes(BoxText::Done, Language::English));
    // Close is shown first, so that ShowDefaultButton makes it the button for Enter and TellChange
    // can then speak the text together with that button.
    closeImage->show();
    ShowDefaultButton();
    TellChange();
    state_ = MessageBoxState::UploadDone;
}

} // namespace zunt
