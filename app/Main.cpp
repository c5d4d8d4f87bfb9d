/*
 * Builds and runs the main menu window, from which rounds are started and the other screens
 * opened. The constructor reads the settings file first and stops there when a live copy holds the
 * instance lock; otherwise it makes the pictures, web view and tray icon and wires them. An
 * activation re-reads the settings and resets the entry state, but waits until the other screens
 * exist. NewGClick and HangClick set entryMode and prepare one shared entry field, Image9Click
 * checks its text by that mode, and HandOver passes control to the play screen.
 */
#include "app/Main.h"

#include "app/account.h"
#include "app/program.h"
#include "app/settings_file.h"
#include "app/word_draw.h"
#include "dialogs/About.h"
#include "dialogs/Options.h"
#include "dialogs/Unit7.h"
#include "dialogs/command_table.h"
#include "game/Play.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/title_bar.h"
#include "toolkit/tray_icon.h"
#include "toolkit/web_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>

namespace zunt {

namespace {

// A press at y 25 starts a drag, one at y 26 does not. The web view's top is also at 26, so the
// strip stays free while the login page covers the menu.
constexpr int TitleStripHeight = 26;

// What the message box needs for one notice. The code points at a string literal, so nobody has to
// free it.
struct NoticeText {
    BoxText text;
    const char* code;
};

NoticeText NoticeFor(MainNotice kind) {
    switch (kind) {
    case MainNotice::SettingsUnusable:
        return {BoxText::UnusableOptionsFile, "terminate1"};
    case MainNotice::SettingsMissing:
        return {BoxText::MissingOptionsFile, "terminate0"};
    case MainNotice::NameHasDelimiter:
        return {BoxText::NameHasDelimiter, "F1;1B"};
    case MainNotice::WordListMissing:
        return {BoxText::WordListMissing, "F1;1B"};
    case MainNotice::IllegalCharacter:
        return {BoxText::IllegalCharacter, "F1;1B"};
    case MainNotice::SiteUnreachable:
        return {BoxText::NoNet, "NoNet"};
    }
    // Serves a value outside the enumerators, such as 1. With no default in the switch, the
    // compiler can warn when a new kind has no case.
    return {BoxText::UnusableOptionsFile, "terminate1"};
}

} // namespace

// Masks the second player's word with the settings' password character, which
// may be any Windows-1251 character that is not a letter or digit.
class PasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Qt takes the mask as a character code from this hint; every other hint goes to the base
        // style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    QChar mask = QLatin1Char('*');
};

TForm1::TForm1(Program& program) : BorderlessForm("TForm1", QSize(680, 512)), program_(program) {
    // The settings file first: a refused second copy builds nothing.
    FormCreate();
    // After this return the control pointers are still null, so whoever made the form must check
    // refused() before using it.
    if (program_.refused())
        return;
    Image1 = new ui::PictureImage(this, "Image1", QRect(0, 0, 680, 512));
    Image1->copyFrame(ui::ImageList::Get("MainBackground"), 0);
    Image21 = new ui::PictureImage(this, "Image21", QRect(0, 0, 680, 1));
    Image21->copyFrame(ui::ImageList::Get("Line"), 0);
    // The line lies over the top pixel row of the background; letting the mouse through keeps
    // drags that start at y 0 working.
    Image21->setMouseTransparent(true);
    titles_ = new ui::TitleButtons(this, 593, "Image10", "Image11", "Image12");
    Image10 = titles_->tray;
    Image11 = titles_->minimise;
    Image12 = titles_->close;

    // The two arrays run in parallel, and the index also picks the picture frame. The order must
    // match menuButton, which LoadPictures uses.
    const char* names[] = {"NewG", "Hang", "Opts", "Score", "About", "Exit"};
    ui::PictureImage** buttons[] = {&NewG, &Hang, &Opts, &Score, &About, &Exit};
    for (int k = 0; k < 6; ++k) {
        // Each row starts 33 pixels below the one before: Hang, with k = 1, is at y 132.
        auto* b = new ui::PictureImage(this, names[k], QRect(56, 99 + 33 * k, 135, 33));
        b->setCursor(Qt::PointingHandCursor);
        *buttons[k] = b;
        // Each button has a normal frame at 2k and a hover frame after it, with the Bulgarian set
        // starting at 12: Opts (k = 2) hovered in Bulgarian is 12 + 4 + 1 = 17. The language is
        // read when the mouse enters, so a change of language needs no new connections.
        connect(b, &ui::PictureImage::mouseEnter, this, [this, b, k] {
            b->clearPicture();
            b->copyFrame(ui::ImageList::Get("MainMenu"),
                         (language_ == Language::Bulgarian ? 12 : 0) + 2 * k + 1);
        });
        connect(b, &ui::PictureImage::mouseLeave, this, [this, b, k] {
            b->clearPicture();
            b->copyFrame(ui::ImageList::Get("MainMenu"),
                         (language_ == Language::Bulgarian ? 12 : 0) + 2 * k);
        });
    }
    connect(NewG, &ui::PictureImage::clicked, this, &TForm1::NewGClick);
    connect(Hang, &ui::PictureImage::clicked, this, &TForm1::HangClick);
    connect(Opts, &ui::PictureImage::clicked, this, &TForm1::OptsClick);
    connect(Score, &ui::PictureImage::clicked, this, &TForm1::ScoreClick);
    connect(About, &ui::PictureImage::clicked, this, &TForm1::AboutClick);
    connect(Exit, &ui::PictureImage::clicked, this, &TForm1::ExitClick);

    Image9 = new ui::PictureImage(this, "Image9", QRect(256, 228, 139, 32));
    Image9->setCursor(Qt::PointingHandCursor);
    Image9->hide();
    // Three states for each language: 0 normal, 1 hover, 2 pressed. Bulgarian starts at 3, so its
    // pressed frame is 5.
    auto enterFrame = [this](int state) {
        Image9->clearPicture();
        Image9->copyFrame(ui::ImageList::Get("MainEnter"),
                          (language_ == Language::Bulgarian ? 3 : 0) + state);
    };
    connect(Image9, &ui::PictureImage::mouseEnter, this, [enterFrame] { enterFrame(1); });
    connect(Image9, &ui::PictureImage::mouseLeave, this, [enterFrame] { enterFrame(0); });
    connect(Image9, &ui::PictureImage::mouseDown, this, [enterFrame] { enterFrame(2); });
    connect(Image9, &ui::PictureImage::clicked, this, &TForm1::Image9Click);

    connect(Image10, &ui::PictureImage::clicked, this, &TForm1::Image10Click);
    connect(Image11, &ui::PictureImage::clicked, this, &TForm1::Image11Click);
    connect(Image12, &ui::PictureImage::clicked, this, &TForm1::Image12Click);

    // Dragging by the title strip, with any mouse button.
    connect(Image1, &ui::PictureImage::mouseDown, this,
            [this](Qt::MouseButton, QPoint pos, QPoint global) {
                if (pos.y() < TitleStripHeight)
                    startDrag(global);
            });
    connect(Image1, &ui::PictureImage::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(Image1, &ui::PictureImage::mouseUp, this, [this](Qt::MouseButton, QPoint, QPoint) {
        endDrag();
        // ApplySettings places the window at windowPos on each activation; without this the window
        // would jump back after a drag.
        program_.windowPos = {left(), top()};
    });

    // At x 800 the view lies outside the 680 pixel wide window. StartAccountCheck brings it to x
    // 0, and the download handler puts it back.
    WebBrowser1 = new ui::WebView(this, "WebBrowser1", QRect(800, 26, 710, 512));
    connect(WebBrowser1, &ui::WebView::downloadComplete, this,
            &TForm1::WebBrowser1DownloadComplete);
    connect(WebBrowser1, &ui::WebView::navigateError, this, &TForm1::WebBrowser1NavigateError);

    TrayIcon1 = new ui::TrayIcon(this);
    connect(TrayIcon1, &ui::TrayIcon::restoreRequested, this, &TForm1::TrayIcon1DblClick);
    connect(TrayIcon1, &ui::TrayIcon::exitRequested, this, [this] { program_.OrderlyExit(); });

    // The first frame shows the menu in the language of the settings file
    // (the activation applies the file again). The entry field, the one
    // control that needs the font database, is made with the other screens.
    LoadPictures(program_.SettingsLines.size() >= 2 && program_.SettingsLines[1] == "2"
                     ? Language::Bulgarian
                     : Language::English);
    for (ui::PictureImage* image : {Image1, Image21, Image10, NewG})
        image->picture();
    // Asking for the id makes Qt create the native window now instead of at the first show.
    winId();

    Image9->raise();
    connect(this, &BorderlessForm::activated, this, &TForm1::OnActivated);
}

// Loads the settings lines, takes the instance lock and writes the running marker. A missing file
// leaves SettingsLines empty; a count other than ten keeps the lines and remembers a notice. In
// both cases no lock is taken and nothing is written.
void TForm1::FormCreate() {
    program_.windowPos = WindowPos{};
    placeAt(program_.windowPos.Left, program_.windowPos.Top);
    auto lines = ReadSettingsLines(program_.file(SettingsFileName));
    if (!lines)
        return; // the first activation reports the missing file
    program_.SettingsLines = *lines;
    if (lines->size() != 10) {
        creationNotice_ = MainNotice::SettingsUnusable;
        return;
    }
    // The tenth line, index 9, holds the marker; the count check above makes this index valid.
    switch (ReadMarker((*lines)[9])) {
    case MarkerState::Idle:
        if (!program_.TakeInstanceLock()) {
            program_.refused_ = true; // a live copy started at the same instant
            return;
        }
        break;
    case MarkerState::Running:
        // Another copy is running, unless the marker was left behind by a run
        // that did not end in order: then no live copy holds the lock.
        if (!program_.TakeInstanceLock()) {
            program_.refused_ = true;
            return;
        }
        break;
    case MarkerState::Other:
        return; // no marker in this run
    }
    // Written only once the lock is held, so a refused copy never touches the file. A failed write
    // throws out of the constructor, and no menu comes into being.
    WriteResult w =
        RewriteSettings(program_.file(SettingsFileName), program_.SettingsLines, MarkerRunning);
    if (!w.ok)
        throw std::runtime_error("Options.ini could not be written: " + w.error);
}

void TForm1::showEvent(QShowEvent* e) {
    BorderlessForm::showEvent(e);
    // EnsureActivated reads this flag to tell whether the activation steps have run for the
    // present showing.
    activatedSinceShown_ = false;
}

void TForm1::hideEvent(QHideEvent* e) {
    BorderlessForm::hideEvent(e);
    // A skip whose activation never came would otherwise swallow the first activation of the next
    // showing.
    skipNextActivation_ = false;
}

// Must run before ApplySettings, which clears the field; OnActivated's test for the other screens
// keeps that order.
void TForm1::CreateEntryField() {
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(264, 170, 121, 26);
    Edit1->setMaxLength(40);
    Edit1->setFocusPolicy(Qt::ClickFocus);
    Edit1->setToolTip(QString());
    Edit1->setFont(ui::LabelFont(15));
    ui::StyleField(Edit1);
    passwordStyle_ = new PasswordStyle;
    // setStyle does not take ownership, so the field is made the parent and deletes the style with
    // itself.
    passwordStyle_->setParent(Edit1);
    Edit1->setStyle(passwordStyle_);
    Edit1->hide();
    connect(Edit1, &QLineEdit::returnPressed, this, &TForm1::Image9Click); // Edit1KeyDown: Enter
    Image9->raise();
}

void TForm1::ScreensCreated() {
    // If the window has lost the activation meanwhile, nothing runs here, and the next activation
    // signal does the work through OnActivated.
    if (activationWaiting_ && isActiveWindow()) {
        activationWaiting_ = false;
        FormActivate();
    }
}

void TForm1::OnActivated() {
    // The settings are applied to the other screens, and the notices need
    // the message box: an activation before they exist waits for them.
    if (!program_.screensCreated()) {
        activationWaiting_ = true;
        return;
    }
    if (skipNextActivation_) {
        skipNextActivation_ = false;
        return;
    }
    FormActivate();
}

void TForm1::EnsureActivated() {
    if (!isVisible() || activatedSinceShown_)
        return;
    FormActivate();
    // Without the skip, the late activation would clear the field and set entryMode back to None
    // just after NewGClick or HangClick had prepared them.
    skipNextActivation_ = true;
}

void TForm1::FormActivate() {
    activatedSinceShown_ = true;
    if (creationNotice_) {
        // Taken out before it is raised, so a further activation finds nothing and the notice is
        // shown once.
        MainNotice kind = *creationNotice_;
        creationNotice_.reset();
        RaiseNotice(kind);
    }
    ApplySettings();
}

// Works from the file on disk, not from SettingsLines. A missing or unusable file ends it early,
// and the language, window place and entry state remain as they were.
void TForm1::ApplySettings() {
    // Until the check has ended, each run of this method sends the web view to the login page
    // again.
    if (!program_.AccountCheckDone)
        StartAccountCheck();
    const auto file = program_.file(SettingsFileName);
    auto lines = ReadSettingsLines(file);
    if (!lines) {
        RaiseNotice(MainNotice::SettingsMissing);
        return;
    }
    SettingsCheck check = CheckSettingsLines(*lines);
    if (!check.usable) {
        RaiseNotice(MainNotice::SettingsUnusable);
        return;
    }
    language_ = check.settings.Language;
    titles_->Reset(language_);
    program_.form3->setLanguage(check.settings.Language);
    // A wrong edge-letter rule alone does not stop the rest: the notice is raised, form3 keeps the
    // rule it had, and the other settings still apply.
    if (check.ruleInvalid)
        RaiseNotice(MainNotice::SettingsUnusable);
    else
        program_.form3->setEdgeLetterRule(check.settings.EdgeLetterRule);
    program_.form3->setPasswordChar(check.settings.PasswordChar);
    // With None, Image9Click does nothing, so text typed before this activation cannot start a
    // round.
    program_.entryMode = EntryMode::None;
    Edit1->clear();
    placeAt(program_.windowPos.Left, program_.windowPos.Top);
    Image9->raise();
    LoadPictures(language_);
}

// k must be 0 to 5, in the order of the constructor's arrays.
ui::PictureImage* TForm1::menuButton(int k) const {
    ui::PictureImage* const buttons[] = {NewG, Hang, Opts, Score, About, Exit};
    return buttons[k];
}

// Puts every button back to its normal frame, hovered or not. Score (k = 3) gets frame 6 in
// English and 18 in Bulgarian.
void TForm1::LoadPictures(Language language) {
    const int base = language == Language::Bulgarian ? 12 : 0;
    for (int k = 0; k < 6; ++k) {
        menuButton(k)->clearPicture();
        menuButton(k)->copyFrame(ui::ImageList::Get("MainMenu"), base + 2 * k);
    }
    Image9->clearPicture();
    Image9->copyFrame(ui::ImageList::Get("MainEnter"), language == Language::Bulgarian ? 3 : 0);
    titles_->Reset(language);
}

// Uses the language in force now. A notice kept from the creation step comes before ApplySettings
// has set one, so it appears in English.
void TForm1::RaiseNotice(MainNotice kind) {
    NoticeText n = NoticeFor(kind);
    RaiseText(BoxTextBytes(n.text, language_), n.code);
}

// Needs form7, so it can run only after the other screens are made.
void TForm1::RaiseText(const Bytes& text, const char* code) {
    program_.form7->RaiseMessageBox(text, code, this, 150, 150, {this});
}

void TForm1::SetPasswordChar(std::uint8_t c) {
    // The settings hold the mask as a Windows-1251 byte, while Qt wants a UTF-16 character.
    passwordStyle_->mask = ui::FromCp1251Byte(c).at(0);
    // The field reads its mask from the style when the style changes.
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(Edit1, &styleChange);
}

// The account check: the site's login page over the menu until the web view
// arrives at the user page, whose ninth line holds the account name.
void TForm1::StartAccountCheck() {
    WebBrowser1->setLeft(0);
    WebBrowser1->area()->raise();
    WebBrowser1->navigate(
        QString::fromStdString(LoginUrl(program_.build().SiteBaseUrl.toStdString())));
}

// Runs for every page the view finishes. Before the check is done only the user page counts, so
// the login page and other stops on the way are ignored; afterwards a finished page just moves the
// view out of sight.
void TForm1::WebBrowser1DownloadComplete() {
    if (program_.AccountCheckDone) {
        WebBrowser1->setLeft(800);
        return;
    }
    const QString userUrl =
        QString::fromStdString(UserUrl(program_.build().SiteBaseUrl.toStdString()));
    if (WebBrowser1->currentUrl() != userUrl || readingPage_)
        return;
    WebBrowser1->stop();
    // The bytes come through a callback; the flag keeps another finished download from starting a
    // second read meanwhile.
    readingPage_ = true;
    WebBrowser1->pageBytes([this](QByteArray bytes) {
        readingPage_ = false;
        if (program_.AccountCheckDone)
            return; // a navigation error came first
        program_.session.PlayerName =
            ReadAccountName(SplitPage(Bytes(bytes.constData(), static_cast<size_t>(bytes.size()))));
        program_.AccountCheckDone = true;
        WebBrowser1->setLeft(800);
    });
}

void TForm1::WebBrowser1NavigateError() {
    // Ends the check for good: a page read still under way is dropped, and later activations do
    // not start another. The offline name then makes NewGClick ask for a name.
    program_.AccountCheckDone = true;
    program_.session.PlayerName = OfflineUserName;
    RaiseNotice(MainNotice::SiteUnreachable);
}

// Offline, the field is empty, so the closing call to Image9Click returns at once and the player
// types a name and confirms it. With a known name the field is filled and the same call starts the
// round without asking. Image9Click stores a typed name in the session, so later games skip the
// question while that name stands.
void TForm1::NewGClick() {
    EnsureActivated();
    Edit1->clear();
    Edit1->setEchoMode(QLineEdit::Normal);
    if (program_.session.PlayerName == OfflineUserName) {
        Edit1->show();
        Image9->show();
    } else {
        Edit1->setText(ui::FromCp1251(program_.session.PlayerName));
    }
    program_.entryMode = EntryMode::PlayerName;
    Image9Click();
}

void TForm1::HangClick() {
    EnsureActivated();
    Edit1->clear();
    Edit1->show();
    Image9->show();
    Edit1->setEchoMode(QLineEdit::Password);
    // The mask is the first character of the password field in form3; when that field is empty the
    // present mask stays.
    if (auto* pw = program_.form3->Edit1; !pw->text().isEmpty())
        SetPasswordChar(static_cast<std::uint8_t>(ui::ToCp1251(pw->text().left(1))[0]));
    program_.entryMode = EntryMode::SecretWord;
    Edit1->setFocus(Qt::OtherFocusReason);
}

// Confirms the entry for both kinds of game, called by the button, by the Enter key and directly
// by NewGClick.
void TForm1::Image9Click() {
    if (Edit1->text().isEmpty())
        return;
    // The menu was activated again while the field was shown: nothing to confirm.
    if (program_.entryMode == EntryMode::None)
        return;
    // Hidden before the checks, so after a refused entry the player starts again from the menu
    // buttons.
    Edit1->hide();
    Image9->hide();
    const Bytes t = ui::ToCp1251(Edit1->text());
    if (program_.entryMode == EntryMode::PlayerName) {
        // Tested before the session is replaced, so a refused name leaves the former session
        // whole.
        if (ContainsDelimiter(t)) {
            RaiseNotice(MainNotice::NameHasDelimiter);
            return;
        }
        // From here the new name stands, with zeroed figures, even if the draw below fails.
        program_.session = GameSession{t, 0.0f, 0.0f};
        program_.GameAppended = false;
        // The draw's word and remaining words are taken over only on Ok, but its word list is
        // stored whatever the status.
        FirstWordDraw draw = DrawFirstWord(program_.workDir(), language_, program_.now());
        program_.WordList = std::move(draw.WordList);
        switch (draw.Status) {
        case FirstWordStatus::Ok:
            break;
        case FirstWordStatus::Missing:
            RaiseNotice(MainNotice::WordListMissing);
            return;
        // An empty list and a bad line share one text, which names the word file of the present
        // language. It is turned into Windows-1251 because RaiseText takes bytes.
        case FirstWordStatus::EmptyList:
        case FirstWordStatus::BadLine: {
            const QString text =
                language_ == Language::Bulgarian
                    ? QString::fromUtf8("Файлът с думи \"Words2.zunt\" е повреден!")
                    : QStringLiteral("The word list \"Words1.zunt\" is damaged!");
            RaiseText(ui::ToCp1251(text), "F1;1B");
            return;
        }
        }
        program_.PendingWord = draw.PendingWord;
        program_.RemainingWords = draw.RemainingWords;
    } else {
        SecretWordCheck check = CheckSecretWord(t, language_);
        if (language_ == Language::Bulgarian)
            Edit1->setText(ui::FromCp1251(check.word));
        if (!check.ok) {
            RaiseNotice(MainNotice::IllegalCharacter);
            return;
        }
        // The round takes the word the check gives back, not the typed bytes.
        program_.PendingWord = check.word;
    }
    HandOver();
}

// The play screen takes over: its clock starts from zero.
void TForm1::HandOver() {
    // Time and label are both reset here, so the last round's time does not show when the play
    // screen appears. A missing label is passed over.
    program_.round.ElapsedSeconds = 0;
    if (auto* clock = program_.form2->findChild<QLabel*>("Label2"))
        clock->setText("00:00");
    // Shown before the menu hides, so the program has a window on screen throughout.
    program_.form2->showActive();
    hide();
}

void TForm1::OptsClick() {
    program_.form3->Open(this);
}

void TForm1::ScoreClick() {
    // The high-score screen opens here once it is built.
}

void TForm1::AboutClick() {
    program_.form6->Open(this, language_);
}

// Takes the same way out as the close button and the tray's exit, which puts the marker back to
// idle.
void TForm1::ExitClick() {
    program_.OrderlyExit();
}

void TForm1::Image12Click() {
    program_.OrderlyExit();
}

void TForm1::Image10Click() {
    ui::HideToTray(this, TrayIcon1);
}

void TForm1::Image11Click() {
    ui::MinimiseProgram();
}

void TForm1::TrayIcon1DblClick() {
    ui::RestoreFromTray(this, TrayIcon1);
}

} // namespace zunt
