#include "dialogs/Options.h"

#include "app/program.h"
#include "toolkit/text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace zunt {

TForm3::TForm3(Program& program) : BorderlessForm("TForm3", QSize(460, 256)), program_(program) {
    RadioButton1 = new QRadioButton(this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setGeometry(42, 80, 12, 12);
    RadioButton2 = new QRadioButton(this);
    RadioButton2->setObjectName("RadioButton2");
    RadioButton2->setGeometry(42, 99, 12, 12);
    CheckBox1 = new QCheckBox(this);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(186, 80, 12, 15);
    CheckBox2 = new QCheckBox(this);
    CheckBox2->setObjectName("CheckBox2");
    CheckBox2->setGeometry(186, 95, 12, 15);
    CheckBox3 = new QCheckBox(this);
    CheckBox3->setObjectName("CheckBox3");
    CheckBox3->setGeometry(186, 116, 12, 15);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(134, 166, 49, 21);
    Edit1->setMaxLength(1);
}

std::optional<Language> TForm3::language() const {
    if (RadioButton1->isChecked())
        return Language::English;
    if (RadioButton2->isChecked())
        return Language::Bulgarian;
    return std::nullopt;
}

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

void TForm3::setEdgeLetterRule(EdgeLetterRule rule) {
    CheckBox1->setChecked(rule == EdgeLetterRule::ShowRepeats);
    CheckBox2->setChecked(rule == EdgeLetterRule::HideRepeatsNoMistake);
    CheckBox3->setChecked(rule == EdgeLetterRule::HideRepeats);
}

void TForm3::setPasswordChar(std::uint8_t c) { Edit1->setText(ui::FromCp1251Byte(c)); }

} // namespace zunt
