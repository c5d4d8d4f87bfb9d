/*
 * Builds the settings window in code and keeps the language, the letter rule and the password
 * character in its own controls, with no second copy. Values come in through the setters and go
 * out through language() and edgeLetterRule(). Save checks the character, writes the settings
 * file, and after a successful write updates the program's settings lines and the main menu, then
 * hides the window. Cancel just hides it. Each activation redraws the two buttons and, once a
 * language is chosen, the captions.
 */
#include "dialogs/Options.h"

#include "app/Main.h"
#include "app/program.h"
#include "app/settings_file.h"
#include "core/cp1251.h"
#include "core/file_io.h"
#include "dialogs/Unit7.h"
#include "dialogs/command_table.h"
#include "dialogs/label_fit.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"
#include "toolkit/text.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringEncoder>
#include <QValidator>
#include <functional>
#include <stdexcept>

namespace zunt {

namespace {

// Frames 3, 4 and 5 are Image2 at rest, under the mouse and pressed. Image3 has the same three
// looks per language: 0, 1 and 2 in English, 6, 7 and 8 in Bulgarian.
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
    // Called without a test for emptiness, and an empty std::function throws, so it has to be set
    // before the box can receive input. The constructor of TForm3 does that right after making the
    // boxes.
    std::function<void()> choose;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        choose();
        QCheckBox::mousePressEvent(e);
    }
    // The base class goes first because its handling of the release may call nextCheckState. The
    // choice made on the press has already checked the box by then, so both later steps find
    // nothing to change.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QCheckBox::mouseReleaseEvent(e);
        choose();
    }
    // Replaces the plain toggle of QCheckBox. Setting a box from code with setChecked does not
    // pass through here, so ChooseRule can clear the other boxes without starting another choice.
    void nextCheckState() override {
        if (!isChecked())
            choose();
    }
};

// The password field takes only characters that Windows-1251 can hold.
class Cp1251Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        QStringEncoder encode("windows-1251", QStringConverter::Flag::Stateless);
        // The encoder converts when its result is turned into a QByteArray, so this variable is
        // needed although its content is not: without it hasError() would be asked before any
        // character was looked at. An empty field has no error and is accepted, which is why
        // Image2Click tests for it.
        const QByteArray bytes = encode(input);
        (void)bytes;
        return encode.hasError() ? Invalid : Acceptable;
    }
};

// One caption in both languages, as UTF-8. The label is a pointer to member, so the table can be
// constant and be applied to whichever form object is at hand.
struct Caption {
    QLabel* TForm3::*label;
    const char* english;
    const char* bulgarian;
};

const Caption Captions[] = {
    {&TForm3::Label8, "Choose a language :", "Изберете език :"},
    {&TForm3::Label1, "English", "Английски"},
    {&TForm3::Label2, "Bulgarian", "Български"},
    {&TForm3::Label3, "What to do with repeating first/last letter in a word?",
     "Какво да правя с повтаряща се първа/последна буква?"},
    {&TForm3::Label4, "Show them", "Показвай ги"},
    {&TForm3::Label5, "Don't show them, but don't count as mistake",
     "Не ги показвай, но не ги брой за грешки"},
    {&TForm3::Label6, "Don't show them", "Не ги показвай"},
    {&TForm3::Label7, "Choose your password character :", "Изберете си таен символ :"},
};

// The font is also stored as a property because SetCaptions may give the label another size. Each
// fit starts again from this font, so a long caption in one language does not leave the other one
// small.
QLabel* MakeLabel(QWidget* parent, const char* name, QPoint at, const QFont& font) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    l->setFont(font);
    l->setProperty("baseFont", font);
    ui::SetInk(l);
    return l;
}

} // namespace

TForm3::TForm3(Program& program) : BorderlessForm("TForm3", QSize(460, 256)), program_(program) {
    // Sibling widgets stack in the order they are created, so the background has to come first;
    // made later, it would cover the controls.
    Image1 = new ui::PictureImage(this, "Image1", QRect(0, 0, 460, 256));
    Image1->copyFrame(ui::ImageList::Get("OptionsBackground"), 0);
    // The border: one pixel at the top, two at the left, right and bottom.
    const QRect lines[] = {{0, 0, 460, 1}, {0, 0, 2, 256}, {458, 0, 2, 256}, {0, 254, 460, 2}};
    const char* lineNames[] = {"Image4", "Image5", "Image6", "Image7"};
    for (int i = 0; i < 4; ++i) {
        auto* line = new ui::PictureImage(this, lineNames[i], lines[i]);
        line->copyFrame(ui::ImageList::Get("Line"), 0);
        line->setMouseTransparent(true);
    }

    Label14 = new ui::EventLabel(this, "Label14", QRect(0, 2, 460, 23));
    Label14->setFont(ui::TitleFont(19));
    Label14->setAlignment(Qt::AlignCenter);
    ui::SetInk(Label14);
    // Dragging works with global positions. The label moves along with the window, so a position
    // relative to the label would shift under the mouse during the drag.
    connect(Label14, &ui::EventLabel::mouseDown, this,
            [this](Qt::MouseButton, QPoint, QPoint global) { startDrag(global); });
    connect(Label14, &ui::EventLabel::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(Label14, &ui::EventLabel::mouseUp, this, [this] { endDrag(); });

    const QFont text = ui::LabelFont(13);
    const QFont small = ui::LabelFont(12);
    Label8 = MakeLabel(this, "Label8", {24, 61}, ui::LabelFont(13, true));
    Label1 = MakeLabel(this, "Label1", {58, 80}, text);
    Label2 = MakeLabel(this, "Label2", {58, 99}, text);
    Label3 = MakeLabel(this, "Label3", {162, 61}, ui::LabelFont(12, true));
    Label4 = MakeLabel(this, "Label4", {204, 79}, small);
    Label5 = MakeLabel(this, "Label5", {204, 97}, small);
    Label6 = MakeLabel(this, "Label6", {204, 116}, small);
    Label7 = MakeLabel(this, "Label7", {92, 147}, ui::LabelFont(13, true));

    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setGeometry(42, 80, 12, 12);
    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(42, 99, 12, 12);
    auto* box1 = new RuleBox(this, "CheckBox1", QRect(186, 80, 12, 15));
    auto* box2 = new RuleBox(this, "CheckBox2", QRect(186, 95, 12, 15));
    auto* box3 = new RuleBox(this, "CheckBox3", QRect(186, 116, 12, 15));
    // The members have the plain QCheckBox type, which knows nothing of choose. The local RuleBox
    // pointers are kept for the loop that sets it.
    CheckBox1 = box1;
    CheckBox2 = box2;
    CheckBox3 = box3;
    for (RuleBox* b : {box1, box2, box3})
        b->choose = [this, b] { ChooseRule(b); };

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(134, 166, 49, 21);
    Edit1->setMaxLength(1);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setFont(ui::LabelFont(14, true));
    // The field is the validator's parent and deletes it. Input that the validator calls Invalid
    // is refused as it is typed.
    Edit1->setValidator(new Cp1251Validator(Edit1));
    ui::StyleField(Edit1);
    // The key presses of the field reach eventFilter before the field itself sees them.
    Edit1->installEventFilter(this);

    Image2 = new ui::PictureImage(this, "Image2", QRect(102, 216, 139, 32));
    Image3 = new ui::PictureImage(this, "Image3", QRect(288, 216, 139, 32));
    // The handlers below refer to this list and do not copy it, so it has to live as long as the
    // form.
    const auto& list = ui::ImageList::Get(Buttons);
    connect(Image2, &ui::PictureImage::mouseEnter, this,
            [this, &list] { Image2->copyFrame(list, 4); });
    connect(Image2, &ui::PictureImage::mouseLeave, this,
            [this, &list] { Image2->copyFrame(list, 3); });
    connect(Image2, &ui::PictureImage::mouseDown, this,
            [this, &list] { Image2->copyFrame(list, 5); });
    connect(Image3, &ui::PictureImage::mouseEnter, this, [this] { SetCancelFrame(1, 7); });
    connect(Image3, &ui::PictureImage::mouseLeave, this, [this] { SetCancelFrame(0, 6); });
    connect(Image3, &ui::PictureImage::mouseDown, this, [this] { SetCancelFrame(2, 8); });
    for (auto* b : {Image2, Image3})
        b->setCursor(Qt::PointingHandCursor);
    connect(Image2, &ui::PictureImage::clicked, this, &TForm3::Image2Click);
    connect(Image3, &ui::PictureImage::clicked, this, &TForm3::Image3Click);

    // Neither radio button is checked yet, so FormActivate would leave the captions empty if the
    // settings had not been applied by then. English fills them from the start.
    SetCaptions(Language::English);
    connect(this, &BorderlessForm::activated, this, &TForm3::FormActivate);
}

// Radio buttons with the same parent exclude each other, so at most one of the two is checked and
// the order of the tests does not matter.
std::optional<Language> TForm3::language() const {
    if (RadioButton1->isChecked())
        return Language::English;
    if (RadioButton2->isChecked())
        return Language::Bulgarian;
    return std::nullopt;
}

// With all three boxes clear the result is empty. Image2Click passes that on as it is, whereas it
// replaces a missing language by English.
std::optional<EdgeLetterRule> TForm3::edgeLetterRule() const {
    if (CheckBox1->isChecked())
        return EdgeLetterRule::ShowRepeats;
    if (CheckBox2->isChecked())
        return EdgeLetterRule::HideRepeatsNoMistake;
    if (CheckBox3->isChecked())
        return EdgeLetterRule::HideRepeats;
    return std::nullopt;
}

void TForm3::setLanguage(Language language) {
    (language == Language::English ? RadioButton1 : RadioButton2)->setChecked(true);
}

// Sets all three boxes, not just the chosen one, because check boxes do not exclude each other the
// way the radio buttons do.
void TForm3::setEdgeLetterRule(EdgeLetterRule rule) {
    CheckBox1->setChecked(rule == EdgeLetterRule::ShowRepeats);
    CheckBox2->setChecked(rule == EdgeLetterRule::HideRepeatsNoMistake);
    CheckBox3->setChecked(rule == EdgeLetterRule::HideRepeats);
}

void TForm3::setPasswordChar(std::uint8_t c) {
    Edit1->setText(ui::FromCp1251Byte(c));
}

void TForm3::Open(const QWidget* opener) {
    if (isVisible()) {
        bringToFront();
        return;
    }
    placeAt(opener->x() + 100, opener->y() + 100);
    showActive();
}

void TForm3::SetCaptions(Language language) {
    const bool bg = language == Language::Bulgarian;
    Label14->setText(QString::fromUtf8(bg ? "Настройки" : "Options"));
    // A caption gets the width from its left edge to the window's right edge, less 6 pixels:
    // Label3 at x = 162 has 460 - 162 - 6 = 292, Label5 at x = 204 has 250.
    for (const Caption& c : Captions) {
        QLabel* label = this->*c.label;
        // Kept inside the border on the right.
        SetFittedText(label, QString::fromUtf8(bg ? c.bulgarian : c.english),
                      label->property("baseFont").value<QFont>(), width() - label->x() - 6);
    }
}

// Takes the frame for either language and picks by the checked radio button: (1, 7) draws 7 when
// Bulgarian is chosen. With no language chosen the picture stays cleared.
void TForm3::SetCancelFrame(int english, int bulgarian) {
    Image3->clearPicture();
    if (auto l = language())
        Image3->copyFrame(ui::ImageList::Get(Buttons),
                          *l == Language::Bulgarian ? bulgarian : english);
}

// Puts both buttons back to their resting frames, so a hover or pressed look left from the last
// time does not show again.
void TForm3::FormActivate() {
    Image2->clearPicture();
    Image3->clearPicture();
    Image2->copyFrame(ui::ImageList::Get(Buttons), 3);
    // A language chosen on screen but not saved shows at the next activation.
    if (auto l = language()) {
        SetCancelFrame(0, 6);
        SetCaptions(*l);
    }
}

// Runs on both the press and the release of one click; the early return makes the second run
// harmless. With CheckBox1 checked, a click on CheckBox2 sets the three to off, on, off.
void TForm3::ChooseRule(QCheckBox* box) {
    if (box->isChecked())
        return;
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3})
        b->setChecked(b == box);
}

// Any kind other than 1 gives the text for a letter. The main menu and this screen are disabled
// while the box is up; the box's EnableMain and EnableOptions actions are what enable them again.
// For a screen at (300, 200) the box opens at (315, 175).
void TForm3::PasswordCharNotice(int kind) {
    const Language l = language().value_or(Language::English);
    const BoxText text = kind == 1 ? BoxText::EmptyPasswordChar : BoxText::LetterPasswordChar;
    program_.form7->RaiseMessageBox(BoxTextBytes(text, l), std::string(code::OptionsNotice), this,
                                    15, -25, {program_.form1, this});
}

void TForm3::Image2Click() {
    // Has to come before the conversion below, where at(0) throws on an empty text.
    if (Edit1->text().isEmpty()) {
        PasswordCharNotice(1);
        return;
    }
    // The cast keeps bytes above 127 positive where char is signed: the Cyrillic capital А is byte
    // 192 in Windows-1251 and would otherwise be -64.
    const auto c = static_cast<std::uint8_t>(ui::ToCp1251(Edit1->text().left(1)).at(0));
    if (!cp1251::IsAllowedPasswordChar(c)) {
        PasswordCharNotice(2);
        return;
    }
    // Kept in a variable because the same lines are used twice: for the text of the file and,
    // after the write, as the program's settings in memory.
    std::vector<Bytes> lines =
        OptionsSaveLines(language().value_or(Language::English), edgeLetterRule(), c);
    const WriteResult w =
        WriteFileAtomically(program_.file(SettingsFileName), OptionsSaveText(lines));
    if (!w.ok) {
        // Shown by the standard error display; the screen stays open, nothing
        // else changes.
        throw std::runtime_error("Options.ini could not be written: " + w.error);
    }
    // Reached after a successful write, so the settings in memory do not run ahead of the file.
    // The lines are moved here because this is their last use.
    program_.SettingsLines = std::move(lines);
    program_.form1->SetPasswordChar(c);
    hide();
}

// Does not put the controls back: they hold the unsaved choices until the setters are called
// again.
void TForm3::Image3Click() {
    hide();
}

bool TForm3::eventFilter(QObject* watched, QEvent* e) {
    // Edit1KeyDown: Enter saves, Esc cancels.
    if (watched == Edit1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return is the key of the main block, Enter the one of the number pad. Returning true
        // ends the event here, so neither the field nor the form handles the key a second time.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Image2Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            Image3Click();
            return true;
        }
    }
    return BorderlessForm::eventFilter(watched, e);
}

void TForm3::keyPressEvent(QKeyEvent* e) {
    // Esc while no control of the screen holds the focus.
    QWidget* focus = focusWidget();
    // A key that a focused child ignores travels up to the form. The test on the focus leaves such
    // an Esc to the base class; the one typed in Edit1 is taken by eventFilter.
    if (e->key() == Qt::Key_Escape && (!focus || focus == this)) {
        Image3Click();
        return;
    }
    BorderlessForm::keyPressEvent(e);
}

} // namespace zunt
