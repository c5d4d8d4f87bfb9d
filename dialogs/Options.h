#pragma once
// The options screen. Its controls are the live store of the three settings
// that every other screen reads.
#include "core/types.h"
#include "toolkit/borderless_form.h"

#include <optional>

class QRadioButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace zunt {

class Program;
namespace ui {
class PictureImage;
class EventLabel;
} // namespace ui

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

    // The main menu's opener: a visible screen only comes to the front,
    // otherwise it opens at the opener's left + 100, top + 100.
    void Open(const QWidget* opener);

    // Handlers
    void FormActivate();
    void Image2Click(); // Save
    void Image3Click(); // Cancel
    // Raises the "F3" notice: kind 1 for an empty field, 2 for a letter or digit.
    void PasswordCharNotice(int kind);

    ui::PictureImage* Image1 = nullptr; // background
    ui::PictureImage* Image2 = nullptr; // Save ("O K")
    ui::PictureImage* Image3 = nullptr; // Cancel
    ui::EventLabel* Label14 = nullptr;  // title; drags the window
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* Edit1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override; // FormKeyPress
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ChooseRule(QCheckBox* box); // the three-way choice
    void SetCancelFrame(int english, int bulgarian);
    void SetCaptions(Language language);

    Program& program_;
};

} // namespace zunt
