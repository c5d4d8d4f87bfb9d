// SPDX-License-Identifier: MIT
#include "screens/options_screen.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "rules/command_table.h"
#include "rules/settings_file.h"
#include "screens/label_fit.h"
#include "screens/message_box.h"
#include "screens/program.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace zunt {

namespace {

// Shows the settings for language, repeated edge letters and password character, and writes them
// to the settings file. The controls themselves hold the choices: language(), edgeLetterRule() and
// passwordChar() read them back and return nothing when none is made. Each activation redraws the
// buttons and, once a language is chosen, the captions in it. onSaveClicked checks the character,
// writes the file and only then passes the new lines and the character on to the program;
// onCancelClicked merely hides the screen.
const char* const Buttons = "OptionsButtons";

// One of the three rule boxes. A mouse button going down and coming up, any
// button, runs the three-way choice; its own toggle never unchecks the box, so
// the space key keeps exactly one box checked as well.
class RuleBox : public QCheckBox {
public:
    RuleBox(QWidget* parent, const char* name, QRect geometry) : QCheckBox(parent) {
        setObjectName(QString::fromLatin1(name));
        setGeometry(geometry);
    }
    // Has to be set before the box gets any input, since calling an empty std::function throws.
    // The screen's constructor does so right after making the boxes.
    std::function<void()> choose;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Choosing comes first on a press, so the box is already checked when the base class
        // handles the release and calls nextCheckState, which then does nothing.
        choose();
        QCheckBox::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QCheckBox::mouseReleaseEvent(e);
        choose();
    }
    // Replaces the checkbox's own toggle, which the space key reaches as well. A checked box stays
    // checked; an unchecked one takes the choice over from the others.
    void nextCheckState() override {
        if (!isChecked())
            choose();
    }
};

// The label is given as a pointer to member because the table exists before any screen does;
// SetCaptions applies it to its own object.
struct Caption {
    QLabel* OptionsScreen::*label;
    const char* english;
    const char* bulgarian;
};

const Caption Captions[] = {
    {&OptionsScreen::languageLabel, "Choose a language :", "Изберете език :"},
    {&OptionsScreen::englishLabel, "English", "Английски"},
    {&OptionsScreen::bulgarianLabel, "Bulgarian", "Български"},
    {&OptionsScreen::ruleLabel, "What to do with repeating first/last letter in a word?",
     "Какво да правя с повтаряща се първа/последна буква?"},
    {&OptionsScreen::showRepeatsLabel, "Show them", "Показвай ги"},
    {&OptionsScreen::hideRepeatsNoMistakeLabel, "Don't show them, but don't count as mistake",
     "Не ги показвай, но не ги брой за грешки"},
    {&OptionsScreen::hideRepeatsLabel, "Don't show them", "Не ги показвай"},
    {&OptionsScreen::passwordCharLabel,
     "Choose your password character :", "Изберете си таен символ :"},
};

QLabel* MakeLabel(QWidget* parent, const char* name, QPoint at, const QFont& font) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    l->setFont(font);
    // Keeps the font the label was designed with. SetCaptions fits every caption starting from
    // this one, so a fit made for a long text in one language does not carry over to the other.
    l->setProperty("baseFont", font);
    ui::SetInk(l);
    return l;
}

} // namespace

OptionsScreen::OptionsScreen(Program& program)
    : BorderlessForm("OptionsScreen", "ZUNT – Options", QSize(460, 256), Kind::Dialog),
      program_(program) {
    background = new ui::PictureImage(this, "background", QRect(0, 0, 460, 256));
    background->copyFrame(ui::ImageList::Get("OptionsBackground"), 0);
    // The border: one pixel at the top, two at the left, right and bottom.
    const QRect lines[] = {{0, 0, 460, 1}, {0, 0, 2, 256}, {458, 0, 2, 256}, {0, 254, 460, 2}};
    const char* lineNames[] = {"topEdge", "leftEdge", "rightEdge", "bottomEdge"};
    for (int i = 0; i < 4; ++i) {
        auto* line = new ui::PictureImage(this, lineNames[i], lines[i]);
        line->copyFrame(ui::ImageList::Get("Line"), 0);
        line->setMouseTransparent(true);
    }

    titleLabel = new ui::EventLabel(this, "titleLabel", QRect(0, 2, 460, 23));
    titleLabel->setFont(ui::TitleFont(19));
    titleLabel->setAlignment(Qt::AlignCenter);
    ui::SetInk(titleLabel);
    dragBy(titleLabel);

    const QFont text = ui::LabelFont(13);
    const QFont small = ui::LabelFont(12);
    languageLabel = MakeLabel(this, "languageLabel", {24, 61}, ui::LabelFont(13, true));
    englishLabel = MakeLabel(this, "englishLabel", {58, 80}, text);
    bulgarianLabel = MakeLabel(this, "bulgarianLabel", {58, 99}, text);
    ruleLabel = MakeLabel(this, "ruleLabel", {162, 61}, ui::LabelFont(12, true));
    showRepeatsLabel = MakeLabel(this, "showRepeatsLabel", {204, 79}, small);
    hideRepeatsNoMistakeLabel = MakeLabel(this, "hideRepeatsNoMistakeLabel", {204, 97}, small);
    hideRepeatsLabel = MakeLabel(this, "hideRepeatsLabel", {204, 116}, small);
    passwordCharLabel = MakeLabel(this, "passwordCharLabel", {92, 147}, ui::LabelFont(13, true));

    englishButton = new QRadioButton(this);
    englishButton->setObjectName("englishButton");
    englishButton->setGeometry(42, 80, 12, 12);
    bulgarianButton = new QRadioButton(this);
    bulgarianButton->setObjectName("bulgarianButton");
    bulgarianButton->setGeometry(42, 99, 12, 12);
    // The circle is drawn whole: the button is at least as large as the
    // style's circle at the screen's scale.
    for (QRadioButton* b : {englishButton, bulgarianButton}) {
        const int w = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, b);
        const int h = b->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, b);
        // A style with a 20 pixel circle gives a button of 20 by 20, while one with a 10 pixel
        // circle leaves it at 12 by 12.
        b->resize(std::max(12, w), std::max(12, h));
    }
    auto* box1 = new RuleBox(this, "showRepeatsBox", QRect(186, 80, 12, 15));
    auto* box2 = new RuleBox(this, "hideRepeatsNoMistakeBox", QRect(186, 95, 12, 15));
    auto* box3 = new RuleBox(this, "hideRepeatsBox", QRect(186, 116, 12, 15));
    showRepeatsBox = box1;
    hideRepeatsNoMistakeBox = box2;
    hideRepeatsBox = box3;
    // RuleBox is known only inside this source's unnamed namespace, so choose is set through the
    // local pointers and not through the members.
    for (RuleBox* b : {box1, box2, box3})
        b->choose = [this, b] { ChooseRule(b); };

    passwordCharField = new QLineEdit(this);
    passwordCharField->setObjectName("passwordCharField");
    passwordCharField->setGeometry(134, 166, 49, 21);
    // At most one character, which passwordChar and onSaveClicked turn into a single CP1251 byte.
    passwordCharField->setMaxLength(1);
    passwordCharField->setAlignment(Qt::AlignCenter);
    passwordCharField->setFont(ui::LabelFont(14, true));
    passwordCharField->setValidator(new ui::Cp1251Validator(passwordCharField));
    ui::StyleField(passwordCharField);
    // Lets eventFilter see Enter and Esc before the field handles them.
    passwordCharField->installEventFilter(this);

    saveImage = new ui::PictureImage(this, "saveImage", QRect(102, 216, 139, 32));
    cancelImage = new ui::PictureImage(this, "cancelImage", QRect(288, 216, 139, 32));
    const auto& list = ui::ImageList::Get(Buttons);
    // Save uses frames 3 to 5 in both languages. Cancel has a set for each, 0 to 2 in English and
    // 6 to 8 in Bulgarian, so its handlers pass both numbers and SetCancelFrame picks one.
    connect(saveImage, &ui::PictureImage::mouseEnter, this,
            [this, &list] { saveImage->copyFrame(list, 4); });
    connect(saveImage, &ui::PictureImage::mouseLeave, this,
            [this, &list] { saveImage->copyFrame(list, 3); });
    connect(saveImage, &ui::PictureImage::mouseDown, this,
            [this, &list] { saveImage->copyFrame(list, 5); });
    connect(cancelImage, &ui::PictureImage::mouseEnter, this, [this] { SetCancelFrame(1, 7); });
    connect(cancelImage, &ui::PictureImage::mouseLeave, this, [this] { SetCancelFrame(0, 6); });
    connect(cancelImage, &ui::PictureImage::mouseDown, this, [this] { SetCancelFrame(2, 8); });
    for (auto* b : {saveImage, cancelImage})
        b->setCursor(Qt::PointingHandCursor);
    connect(saveImage, &ui::PictureImage::clicked, this, &OptionsScreen::onSaveClicked);
    connect(cancelImage, &ui::PictureImage::clicked, this, &OptionsScreen::onCancelClicked);

    // Comes after all controls are made, because it writes to every label and names every control.
    // English stands until an activation finds a chosen language.
    SetCaptions(Language::English);
    connect(this, &BorderlessForm::activated, this, &OptionsScreen::onActivated);
}

// Empty until one of the two buttons has been checked; callers that need a language fall back to
// English.
std::optional<Language> OptionsScreen::language() const {
    if (englishButton->isChecked())
        return Language::English;
    if (bulgarianButton->isChecked())
        return Language::Bulgarian;
    return std::nullopt;
}

// The boxes do not exclude each other by themselves as radio buttons do; ChooseRule and
// setEdgeLetterRule keep one checked. Were several checked, the first in this order would count.
std::optional<EdgeLetterRule> OptionsScreen::edgeLetterRule() const {
    if (showRepeatsBox->isChecked())
        return EdgeLetterRule::ShowRepeats;
    if (hideRepeatsNoMistakeBox->isChecked())
        return EdgeLetterRule::HideRepeatsNoMistake;
    if (hideRepeatsBox->isChecked())
        return EdgeLetterRule::HideRepeats;
    return std::nullopt;
}

std::optional<std::uint8_t> OptionsScreen::passwordChar() const {
    // An empty field has to be caught here, since the conversion below would have no first byte to
    // take.
    if (passwordCharField->text().isEmpty())
        return std::nullopt;
    return static_cast<std::uint8_t>(ui::ToCp1251(passwordCharField->text().left(1))[0]);
}

// Checking one button unchecks the other, as Qt makes radio buttons with the same parent
// exclusive.
void OptionsScreen::setLanguage(Language language) {
    (language == Language::English ? englishButton : bulgarianButton)->setChecked(true);
}

// All three boxes are set, so an earlier choice is cleared too. setChecked does not pass through
// nextCheckState, so choose is not run.
void OptionsScreen::setEdgeLetterRule(EdgeLetterRule rule) {
    showRepeatsBox->setChecked(rule == EdgeLetterRule::ShowRepeats);
    hideRepeatsNoMistakeBox->setChecked(rule == EdgeLetterRule::HideRepeatsNoMistake);
    hideRepeatsBox->setChecked(rule == EdgeLetterRule::HideRepeats);
}

void OptionsScreen::setPasswordChar(std::uint8_t c) {
    passwordCharField->setText(ui::FromCp1251Byte(c));
}

// A screen that is already up is only brought to the front and not moved. The controls are not
// filled here: they show what the setters or the player last put in them.
void OptionsScreen::Open(const QWidget* opener) {
    if (isVisible()) {
        bringToFront();
        return;
    }
    placeAt(opener->x() + 100, opener->y() + 100);
    stayAbove(opener);
    showActive();
}

void OptionsScreen::SetCaptions(Language language) {
    const bool bg = language == Language::Bulgarian;
    titleLabel->setText(QString::fromUtf8(bg ? "Настройки" : "Options"));
    setWindowTitle(QString::fromUtf8(bg ? "ZUNT – Настройки" : "ZUNT – Options"));
    for (const Caption& c : Captions) {
        // The space left runs from the label to 6 pixels short of the right edge: on a form 460
        // wide, ruleLabel at x 162 gets 292 pixels.
        QLabel* label = this->*c.label;
        // Kept inside the border on the right.
        SetFittedText(label, QString::fromUtf8(bg ? c.bulgarian : c.english),
                      label->property("baseFont").value<QFont>(), width() - label->x() - 6);
    }
    // Each control is named by the caption beside it.
    const std::pair<QWidget*, QLabel*> named[] = {
        {englishButton, englishLabel},      {bulgarianButton, bulgarianLabel},
        {showRepeatsBox, showRepeatsLabel}, {hideRepeatsNoMistakeBox, hideRepeatsNoMistakeLabel},
        {hideRepeatsBox, hideRepeatsLabel}, {passwordCharField, passwordCharLabel},
    };
    // Runs after the captions are set, as the names are read from the labels. The closing " :" is
    // cut off, so a screen reader gets "Choose your password character" without it.
    for (const auto& [control, label] : named) {
        QString name = label->text();
        if (name.endsWith(QLatin1String(" :")))
            name.chop(2);
        control->setAccessibleName(name);
    }
}

// With no language chosen the picture stays cleared, so Cancel has no image until there is one.
void OptionsScreen::SetCancelFrame(int english, int bulgarian) {
    cancelImage->clearPicture();
    if (auto l = language())
        cancelImage->copyFrame(ui::ImageList::Get(Buttons),
                               *l == Language::Bulgarian ? bulgarian : english);
}

void OptionsScreen::onActivated() {
    saveImage->clearPicture();
    cancelImage->clearPicture();
    saveImage->copyFrame(ui::ImageList::Get(Buttons), 3);
    // A language chosen on screen but not saved shows at the next activation.
    if (auto l = language()) {
        SetCancelFrame(0, 6);
        SetCaptions(*l);
    }
}

// A click calls this on both press and release; the second call finds the box checked and returns.
// With the first box checked, choosing the second sets the three to off, on, off.
void OptionsScreen::ChooseRule(QCheckBox* box) {
    if (box->isChecked())
        return;
    for (QCheckBox* b : {showRepeatsBox, hideRepeatsNoMistakeBox, hideRepeatsBox})
        b->setChecked(b == box);
}

// Kind 1 reports an empty field, any other value a character that is not allowed. The box opens 15
// pixels to the right of this screen's corner and 25 above it, and both this screen and the main
// window are disabled for it.
void OptionsScreen::PasswordCharNotice(int kind) {
    const Language l = language().value_or(Language::English);
    const BoxText text = kind == 1 ? BoxText::EmptyPasswordChar : BoxText::LetterPasswordChar;
    program_.box->RaiseMessageBox(BoxTextBytes(text, l), std::string(code::OptionsNotice), this, 15,
                                  -25, {program_.mainWindow(), this});
}

void OptionsScreen::onSaveClicked() {
    if (passwordCharField->text().isEmpty()) {
        PasswordCharNotice(1);
        return;
    }
    // The check above guarantees a character here, so at(0) has a byte to return.
    const auto c = static_cast<std::uint8_t>(ui::ToCp1251(passwordCharField->text().left(1)).at(0));
    if (!cp1251::IsAllowedPasswordChar(c)) {
        PasswordCharNotice(2);
        return;
    }
    // A missing language is saved as English, while a missing rule is passed on as empty for
    // OptionsSaveLines to deal with.
    std::vector<Bytes> lines =
        OptionsSaveLines(language().value_or(Language::English), edgeLetterRule(), c);
    const WriteResult w =
        WriteFileAtomically(program_.file(SettingsFileName), OptionsSaveText(lines));
    if (!w.Ok) {
        // Shown by the standard error display; the screen stays open, nothing
        // else changes.
        throw std::runtime_error("Options.ini could not be written: " + w.Error);
    }
    // The program takes the new lines only after the file is written, so a failed write leaves its
    // settings as they were. They are in place before SettingsSaved runs, and the move comes last
    // because OptionsSaveText still needed them.
    program_.settingsLines = std::move(lines);
    program_.SettingsSaved(c);
    hide();
}

void OptionsScreen::onCancelClicked() {
    hide();
}

bool OptionsScreen::eventFilter(QObject* watched, QEvent* e) {
    // Enter saves, Esc cancels.
    if (watched == passwordCharField && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onSaveClicked();
            // Returning true ends the key here, so neither the field nor the screen acts on it a
            // second time.
            return true;
        }
        if (key == Qt::Key_Escape) {
            onCancelClicked();
            return true;
        }
    }
    return BorderlessForm::eventFilter(watched, e);
}

void OptionsScreen::keyPressEvent(QKeyEvent* e) {
    // Esc while no control of the screen holds the focus.
    QWidget* focus = focusWidget();
    // Esc typed in the password field is already used up by eventFilter. With another control in
    // focus the key goes to the base class.
    if (e->key() == Qt::Key_Escape && (!focus || focus == this)) {
        onCancelClicked();
        return;
    }
    BorderlessForm::keyPressEvent(e);
}

} // namespace zunt
