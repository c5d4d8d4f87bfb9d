// SPDX-License-Identifier: MIT
#include "screens/main_menu.h"

#include "rules/account.h"
#include "rules/command_table.h"
#include "rules/settings_file.h"
#include "rules/word_draw.h"
#include "screens/about_screen.h"
#include "screens/high_score_screen.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "screens/program.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"
#include "toolkit/title_bar.h"
#include "toolkit/tray_icon.h"
#include "toolkit/web_view.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QTimer>
#include <iterator>

namespace zunt {

namespace {

constexpr int TitleStripHeight = 26;
// A site that takes the connection and never answers ends the check as one
// that cannot be reached; once a page is there the player has all the time.
constexpr int AccountPageLimitMs = 20000;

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
    return {BoxText::UnusableOptionsFile, "terminate1"};
}

} // namespace

// Masks the second player's word with the settings' password character, which
// may be any Windows-1251 character that is not a letter or digit.
class PasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    QChar mask = QLatin1Char('*');
};

MainMenu::MainMenu(Program& program)
    : BorderlessForm("MainMenu", "ZUNT", QSize(680, 512)), program_(program) {
    // The settings file first: a refused second copy builds nothing.
    CreationStep();
    if (program_.refused())
        return;
    background = new ui::PictureImage(this, "background", QRect(0, 0, 680, 512));
    background->copyFrame(ui::ImageList::Get("MainBackground"), 0);
    topLine = new ui::PictureImage(this, "topLine", QRect(0, 0, 680, 1));
    topLine->copyFrame(ui::ImageList::Get("Line"), 0);
    topLine->setMouseTransparent(true);
    titleButtons_ = new ui::TitleButtons(this, 593);
    trayImage = titleButtons_->tray;
    minimiseImage = titleButtons_->minimise;
    closeImage = titleButtons_->close;

    const char* names[] = {"newGameImage",   "hangFriendImage", "optionsImage",
                           "highScoreImage", "aboutImage",      "exitImage"};
    ui::PictureImage** buttons[] = {&newGameImage,   &hangFriendImage, &optionsImage,
                                    &highScoreImage, &aboutImage,      &exitImage};
    for (int k = 0; k < 6; ++k) {
        auto* b = new ui::PictureImage(this, names[k], QRect(56, 99 + 33 * k, 135, 33));
        b->setCursor(Qt::PointingHandCursor);
        *buttons[k] = b;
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
    // The first frame shows before the other screens are made: a click that
    // comes before them does nothing (the screens it opens, the entry field
    // and the settings' holder are not there yet). Exit ends the program
    // in order at any time.
    auto onceReady = [this](void (MainMenu::*handler)()) {
        return [this, handler] {
            if (program_.screensCreated())
                (this->*handler)();
        };
    };
    connect(newGameImage, &ui::PictureImage::clicked, this, onceReady(&MainMenu::onNewGameClicked));
    connect(hangFriendImage, &ui::PictureImage::clicked, this,
            onceReady(&MainMenu::onHangFriendClicked));
    connect(optionsImage, &ui::PictureImage::clicked, this, onceReady(&MainMenu::onOptionsClicked));
    connect(highScoreImage, &ui::PictureImage::clicked, this,
            onceReady(&MainMenu::onHighScoreClicked));
    connect(aboutImage, &ui::PictureImage::clicked, this, onceReady(&MainMenu::onAboutClicked));
    connect(exitImage, &ui::PictureImage::clicked, this, &MainMenu::onExitClicked);

    enterImage = new ui::PictureImage(this, "enterImage", QRect(256, 228, 139, 32));
    enterImage->setCursor(Qt::PointingHandCursor);
    enterImage->hide();
    auto enterFrame = [this](int state) {
        enterImage->clearPicture();
        enterImage->copyFrame(ui::ImageList::Get("MainEnter"),
                              (language_ == Language::Bulgarian ? 3 : 0) + state);
    };
    connect(enterImage, &ui::PictureImage::mouseEnter, this, [enterFrame] { enterFrame(1); });
    connect(enterImage, &ui::PictureImage::mouseLeave, this, [enterFrame] { enterFrame(0); });
    connect(enterImage, &ui::PictureImage::mouseDown, this, [enterFrame] { enterFrame(2); });
    connect(enterImage, &ui::PictureImage::clicked, this, onceReady(&MainMenu::onEnterClicked));

    connect(trayImage, &ui::PictureImage::clicked, this, &MainMenu::onToTrayClicked);
    connect(minimiseImage, &ui::PictureImage::clicked, this, &MainMenu::onMinimiseClicked);
    connect(closeImage, &ui::PictureImage::clicked, this, &MainMenu::onCloseClicked);

    // Dragging by the title strip, with any mouse button.
    connect(background, &ui::PictureImage::mouseDown, this,
            [this](Qt::MouseButton, QPoint pos, QPoint global) {
                if (pos.y() < TitleStripHeight)
                    startDrag(global);
            });
    connect(background, &ui::PictureImage::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(background, &ui::PictureImage::mouseUp, this, [this](Qt::MouseButton, QPoint, QPoint) {
        endDrag();
        program_.windowPos = {left(), top()};
    });

    accountView = new ui::WebView(this, "accountView", QRect(800, 26, 710, 512));
    connect(accountView, &ui::WebView::downloadComplete, this, &MainMenu::onAccountPageLoaded);
    connect(accountView, &ui::WebView::navigateError, this, &MainMenu::onAccountCheckFailed);
    accountTimer = new QTimer(this);
    accountTimer->setObjectName("accountTimer");
    accountTimer->setSingleShot(true);
    accountTimer->setTimerType(Qt::PreciseTimer); // a coarse one may end a second early
    accountTimer->setInterval(AccountPageLimitMs);
    connect(accountTimer, &QTimer::timeout, this, &MainMenu::onAccountCheckTimedOut);

    trayIcon = new ui::TrayIcon(this);
    connect(trayIcon, &ui::TrayIcon::restoreRequested, this, &MainMenu::onRestoreRequested);
    connect(trayIcon, &ui::TrayIcon::exitRequested, this, [this] { program_.OrderlyExit(); });

    // The first frame shows the menu in the language of the settings file
    // (the activation applies the file again). The entry field, the one
    // control that needs the font database, is made with the other screens.
    LoadPictures(program_.settingsLines.size() >= 2 && program_.settingsLines[1] == "2"
                     ? Language::Bulgarian
                     : Language::English);
    for (ui::PictureImage* image : {background, topLine, trayImage, newGameImage})
        image->picture();
    winId();

    playingAsLabel = new QLabel(this);
    playingAsLabel->setObjectName("playingAsLabel");
    playingAsLabel->setGeometry(56, 318, 380, 22);
    playingAsLabel->setFont(ui::LabelFont(15));
    ui::SetInk(playingAsLabel);
    playingAsLabel->hide();

    enterImage->raise();
    // The keyboard's place when the menu first becomes active, marked from
    // the start, so that the first Space or Enter presses it.
    newGameImage->setFocus(Qt::OtherFocusReason);
    newGameImage->setFocusMarked(true);
    connect(this, &BorderlessForm::activated, this, &MainMenu::onActivated);
}

void MainMenu::CreationStep() {
    program_.windowPos = WindowPos{};
    placeAt(program_.windowPos.Left, program_.windowPos.Top);
    auto lines = ReadSettingsLines(program_.file(SettingsFileName));
    if (!lines)
        return; // the first activation reports the missing file
    program_.settingsLines = *lines;
    if (lines->size() != 10) {
        creationNotice_ = MainNotice::SettingsUnusable;
        return;
    }
    if (ReadMarker((*lines)[9]) == MarkerState::Other)
        return; // no marker in this run
    // Idle, or running: then another copy runs, unless the marker was left
    // behind by a run that did not end in order and no live copy holds the
    // lock. Only a live copy's lock ends this one silently; a folder where
    // neither the lock nor the marker can be written is reported.
    const auto startFailure = [this](int err) {
        return std::runtime_error(SettingsFolderError(program_.playerLanguage(), program_.workDir(),
                                                      err, SettingsMoment::Start));
    };
    const auto lockedAt = std::filesystem::file_time_type::clock::now();
    switch (program_.TakeInstanceLock()) {
    case Program::LockResult::Taken:
        break;
    case Program::LockResult::HeldByOther:
        program_.refused_ = true;
        return;
    case Program::LockResult::Failed:
        throw startFailure(program_.lockError());
    }
    // What a writer killed before this copy held the lock left behind.
    RemoveStaleTemporaryFiles(program_.file(SettingsFileName), lockedAt);
    WriteResult w =
        RewriteSettings(program_.file(SettingsFileName), program_.settingsLines, MarkerRunning);
    if (!w.Ok)
        throw startFailure(w.ErrorNumber);
}

void MainMenu::showEvent(QShowEvent* e) {
    BorderlessForm::showEvent(e);
    activatedSinceShown_ = false;
}

void MainMenu::hideEvent(QHideEvent* e) {
    BorderlessForm::hideEvent(e);
    skipNextActivation_ = false;
}

void MainMenu::CreateEntryField() {
    entryField = new QLineEdit(this);
    entryField->setObjectName("entryField");
    entryField->setGeometry(264, 170, 121, 26);
    entryField->setMaxLength(40);
    // Reached by a click or by Tab; it never takes the focus by itself.
    entryField->setFocusPolicy(Qt::StrongFocus);
    entryField->setToolTip(QString());
    // Only what the game's files can hold is entered.
    entryField->setValidator(new ui::Cp1251Validator(entryField));
    entryField->setFont(ui::LabelFont(15));
    ui::StyleField(entryField);
    passwordStyle_ = new PasswordStyle;
    passwordStyle_->setParent(entryField);
    entryField->setStyle(passwordStyle_);
    entryField->hide();
    connect(entryField, &QLineEdit::returnPressed, this, &MainMenu::onEnterClicked);
    // Above the field, while it shows: a name or the friend's word.
    entryCaption = new QLabel(this);
    entryCaption->setObjectName("entryCaption");
    entryCaption->setGeometry(204, 145, 241, 22);
    entryCaption->setAlignment(Qt::AlignCenter);
    entryCaption->setFont(ui::LabelFont(15, true));
    ui::SetInk(entryCaption);
    entryCaption->hide();
    entryField->installEventFilter(this);
    enterImage->raise();
    // Tab: New Game, then the field and its Enter image (while they are
    // shown), then the other menu images and the title bar.
    QWidget* order[] = {newGameImage, entryField,     enterImage, hangFriendImage,
                        optionsImage, highScoreImage, aboutImage, exitImage,
                        trayImage,    minimiseImage,  closeImage};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

bool MainMenu::eventFilter(QObject* watched, QEvent* e) {
    if (watched == entryField && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        entryCaption->setVisible(e->type() == QEvent::Show);
    return BorderlessForm::eventFilter(watched, e);
}

void MainMenu::ShowAccount() {
    const Bytes& name = program_.accountName;
    playingAsLabel->setVisible(!name.empty());
    if (name.empty())
        return;
    playingAsLabel->setText((language_ == Language::Bulgarian ? QString::fromUtf8("Играете като ")
                                                              : QStringLiteral("Playing as ")) +
                            ui::FromCp1251(name));
}

void MainMenu::ScreensCreated() {
    if (activationWaiting_ && holdsActivation()) {
        activationWaiting_ = false;
        RunActivation();
    }
}

void MainMenu::onActivated() {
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
    RunActivation();
}

void MainMenu::EnsureActivated() {
    if (!isVisible() || activatedSinceShown_ || !program_.screensCreated())
        return;
    RunActivation();
    skipNextActivation_ = true;
}

void MainMenu::RunActivation() {
    activatedSinceShown_ = true;
    if (creationNotice_) {
        MainNotice kind = *creationNotice_;
        creationNotice_.reset();
        RaiseNotice(kind);
    }
    ApplySettings();
}

void MainMenu::ApplySettings() {
    if (!program_.accountCheckDone)
        StartAccountCheck();
    const auto file = program_.file(SettingsFileName);
    auto lines = ReadSettingsLines(file);
    if (!lines) {
        RaiseNotice(MainNotice::SettingsMissing);
        return;
    }
    SettingsCheck check = CheckSettingsLines(*lines);
    if (!check.Usable) {
        RaiseNotice(MainNotice::SettingsUnusable);
        return;
    }
    language_ = check.Settings.Language;
    titleButtons_->reset(language_);
    program_.options->setLanguage(check.Settings.Language);
    if (check.RuleInvalid)
        RaiseNotice(MainNotice::SettingsUnusable);
    else
        program_.options->setEdgeLetterRule(check.Settings.EdgeLetterRule);
    program_.options->setPasswordChar(check.Settings.PasswordChar);
    program_.entryMode = EntryMode::None;
    entryField->clear();
    placeAt(program_.windowPos.Left, program_.windowPos.Top);
    enterImage->raise();
    LoadPictures(language_);
    ShowAccount();
}

ui::PictureImage* MainMenu::menuButton(int k) const {
    ui::PictureImage* const buttons[] = {newGameImage,   hangFriendImage, optionsImage,
                                         highScoreImage, aboutImage,      exitImage};
    return buttons[k];
}

void MainMenu::LoadPictures(Language language) {
    const int base = language == Language::Bulgarian ? 12 : 0;
    for (int k = 0; k < 6; ++k) {
        menuButton(k)->clearPicture();
        menuButton(k)->copyFrame(ui::ImageList::Get("MainMenu"), base + 2 * k);
    }
    enterImage->clearPicture();
    enterImage->copyFrame(ui::ImageList::Get("MainEnter"), language == Language::Bulgarian ? 3 : 0);
    titleButtons_->reset(language);
}

void MainMenu::RaiseNotice(MainNotice kind) {
    NoticeText n = NoticeFor(kind);
    RaiseText(BoxTextBytes(n.text, language_), n.code);
}

void MainMenu::RaiseText(const Bytes& text, const char* code) {
    program_.box->RaiseMessageBox(text, code, this, 150, 150, {this});
}

void MainMenu::setPasswordChar(std::uint8_t c) {
    passwordStyle_->mask = ui::FromCp1251Byte(c).at(0);
    // The field reads its mask from the style when the style changes.
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(entryField, &styleChange);
}

// The account check: the site's login page over the menu until the web view
// arrives at the user page, whose ninth line holds the account name. Without
// a site the player plays offline at once, as after the sign-in page's own
// offline choice.
void MainMenu::StartAccountCheck() {
    if (!program_.hasSite()) {
        EndAccountCheckOffline();
        return;
    }
    // A page on show keeps what the player has typed into it.
    if (accountView->left() == 0 && accountView->showsPage())
        return;
    accountView->setLeft(0);
    accountView->area()->raise();
    accountView->navigate(
        QString::fromStdString(LoginUrl(program_.build().siteBaseUrl.toStdString())));
    accountTimer->start();
}

void MainMenu::onAccountPageLoaded() {
    accountTimer->stop();
    if (program_.accountCheckDone) {
        accountView->setLeft(800);
        return;
    }
    const std::string base = program_.build().siteBaseUrl.toStdString();
    const QString url = accountView->currentUrl();
    if (url == QString::fromStdString(OfflineUrl(base))) {
        EndAccountCheckOffline();
        return;
    }
    if (url != QString::fromStdString(UserUrl(base)) || readingPage_)
        return;
    accountView->stop();
    readingPage_ = true;
    accountView->pageBytes([this](QByteArray bytes) {
        readingPage_ = false;
        if (program_.accountCheckDone)
            return; // a navigation error came first
        // A page without a name is no account: New Game asks for a name
        // instead of doing nothing for the rest of the run.
        program_.session.PlayerName =
            PlayerNameFromUserPage(Bytes(bytes.constData(), static_cast<size_t>(bytes.size())));
        program_.accountCheckDone = true;
        if (program_.session.PlayerName != OfflineUserName)
            program_.accountName = program_.session.PlayerName;
        accountView->setLeft(800);
        ShowAccount();
    });
}

void MainMenu::EndAccountCheckOffline() {
    program_.accountCheckDone = true;
    program_.session.PlayerName = OfflineUserName;
    accountView->setLeft(800);
}

void MainMenu::onAccountCheckFailed() {
    accountTimer->stop();
    program_.accountCheckDone = true;
    program_.session.PlayerName = OfflineUserName;
    program_.accountName.clear();
    ShowAccount();
    RaiseNotice(MainNotice::SiteUnreachable);
}

void MainMenu::onAccountCheckTimedOut() {
    if (program_.accountCheckDone || program_.ending())
        return;
    // No load ends after this one is stopped: the view leaves the window now.
    accountView->stop();
    accountView->setLeft(800);
    onAccountCheckFailed();
}

void MainMenu::onNewGameClicked() {
    EnsureActivated();
    // An account signed out of since the last game: a name is asked for, as
    // offline.
    if (program_.accountEnded())
        program_.ForgetEndedAccount();
    entryField->clear();
    SetEntryPassword(false);
    const QString caption = language_ == Language::Bulgarian ? QString::fromUtf8("Вашето име")
                                                             : QStringLiteral("Your name");
    entryField->setAccessibleName(caption);
    entryCaption->setText(caption);
    const bool askName = program_.session.PlayerName == OfflineUserName;
    if (askName) {
        entryField->show();
        enterImage->show();
    } else {
        entryField->setText(ui::FromCp1251(program_.session.PlayerName));
    }
    program_.entryMode = EntryMode::PlayerName;
    onEnterClicked();
    if (askName && entryField->isVisible())
        entryField->setFocus(Qt::OtherFocusReason); // the first letter typed goes in
}

void MainMenu::onHangFriendClicked() {
    EnsureActivated();
    entryField->clear();
    SetEntryPassword(true);
    if (const auto c = program_.currentPasswordChar())
        setPasswordChar(*c);
    program_.entryMode = EntryMode::SecretWord;
    const QString caption = language_ == Language::Bulgarian ? QString::fromUtf8("Тайна дума")
                                                             : QStringLiteral("Secret word");
    entryField->setAccessibleName(caption);
    entryCaption->setText(caption);
    entryField->show();
    enterImage->show();
    entryField->setFocus(Qt::OtherFocusReason);
}

void MainMenu::onEnterClicked() {
    if (entryField->text().isEmpty())
        return;
    // The menu was activated again while the field was shown: nothing to confirm.
    if (program_.entryMode == EntryMode::None)
        return;
    entryField->hide();
    enterImage->hide();
    const Bytes t = ui::ToCp1251(entryField->text());
    if (program_.entryMode == EntryMode::PlayerName) {
        if (ContainsDelimiter(t)) {
            RaiseNotice(MainNotice::NameHasDelimiter);
            return;
        }
        program_.session = GameSession{t, 0.0f, 0.0f};
        program_.gameAppended = false;
        FirstWordDraw draw = DrawFirstWord(program_.workDir(), language_, program_.now());
        program_.wordList = std::move(draw.WordList);
        switch (draw.Status) {
        case FirstWordStatus::Ok:
            break;
        case FirstWordStatus::Missing:
            RaiseNotice(MainNotice::WordListMissing);
            return;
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
        program_.pendingWord = draw.PendingWord;
        program_.remainingWords = draw.RemainingWords;
    } else {
        SecretWordCheck check = CheckSecretWord(t, language_);
        if (language_ == Language::Bulgarian)
            entryField->setText(ui::FromCp1251(check.Word));
        if (!check.Ok) {
            RaiseNotice(MainNotice::IllegalCharacter);
            return;
        }
        program_.pendingWord = check.Word;
    }
    HandOver();
}

// The friend's word is a password field for a screen reader too, which then
// speaks none of its characters: the change of kind is told to it.
void MainMenu::SetEntryPassword(bool on) {
    const auto mode = on ? QLineEdit::Password : QLineEdit::Normal;
    if (entryField->echoMode() == mode)
        return;
    entryField->setEchoMode(mode);
    QAccessible::State changed;
    changed.passwordEdit = true;
    QAccessibleStateChangeEvent event(entryField, changed);
    QAccessible::updateAccessibility(&event);
    // A reader keeps a control's kind as it first met it: the field is met
    // anew, as the kind it is now.
    if (QAccessible::isActive())
        QAccessible::deleteAccessibleInterface(
            QAccessible::uniqueId(QAccessible::queryAccessibleInterface(entryField)));
}

// The play screen takes over.
void MainMenu::HandOver() {
    program_.play->ShowFirstWord();
    hide();
}

void MainMenu::onOptionsClicked() {
    program_.options->Open(this);
}

void MainMenu::onHighScoreClicked() {
    if (program_.highScores)
        program_.highScores->Open(this, closeImage);
}

void MainMenu::onAboutClicked() {
    program_.about->Open(this, language_);
}

void MainMenu::onExitClicked() {
    program_.OrderlyExit();
}

void MainMenu::onCloseClicked() {
    program_.OrderlyExit();
}

void MainMenu::onToTrayClicked() {
    ui::HideToTray(this, trayIcon);
}

void MainMenu::onMinimiseClicked() {
    ui::MinimiseProgram();
}

void MainMenu::onRestoreRequested() {
    ui::RestoreFromTray(this, trayIcon);
}

} // namespace zunt
