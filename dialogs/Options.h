#pragma once
// The options screen. Its controls are the live store of the three settings
// that every other screen reads.
#include "core/types.h"
#include "toolkit/borderless_form.h"

#include <optional>

class QRadioButton;
class QCheckBox;
class QLineEdit;

namespace zunt {

class Program;

class TForm3 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm3(Program& program);

    // The settings as the controls hold them. Language is empty until the
    // settings are first applied; the rule is the first checked box.
    std::optional<Language> language() const;
    std::optional<EdgeLetterRule> edgeLetterRule() const;

    // Applied by the main menu at every activation.
    void setLanguage(Language language);
    void setEdgeLetterRule(EdgeLetterRule rule);
    void setPasswordChar(std::uint8_t c);

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;

private:
    Program& program_;
};

} // namespace zunt
