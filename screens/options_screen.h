// SPDX-License-Identifier: MIT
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

class OptionsScreen : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit OptionsScreen(Program& program);

    // The settings as the controls hold them. Language is empty until the
    // settings are first applied; the rule is the first checked box.
    std::optional<Language> language() const;
    std::optional<EdgeLetterRule> edgeLetterRule() const;
    // The first character of the password field; empty while the field is.
    std::optional<std::uint8_t> passwordChar() const;

    // Applied by the main menu at every activation.
    void setLanguage(Language language);
    void setEdgeLetterRule(EdgeLetterRule rule);
    void setPasswordChar(std::uint8_t c);

    // The main menu's opener: a visible screen only comes to the front,
    // otherwise it opens at the opener's left + 100, top + 100.
    void Open(const QWidget* opener);

    // Handlers
    void onActivated();
    void onSaveClicked();
    void onCancelClicked();
    // Raises the "F3" notice: kind 1 for an empty field, 2 for a letter or digit.
    void PasswordCharNotice(int kind);

    ui::PictureImage* background = nullptr;
    ui::PictureImage* saveImage = nullptr; // Save ("O K")
    ui::PictureImage* cancelImage = nullptr;
    ui::EventLabel* titleLabel = nullptr; // title; drags the window
    QLabel* englishLabel = nullptr;
    QLabel* bulgarianLabel = nullptr;
    QLabel* ruleLabel = nullptr;
    QLabel* showRepeatsLabel = nullptr;
    QLabel* hideRepeatsNoMistakeLabel = nullptr;
    QLabel* hideRepeatsLabel = nullptr;
    QLabel* passwordCharLabel = nullptr;
    QLabel* languageLabel = nullptr;
    QRadioButton* englishButton = nullptr;
    QRadioButton* bulgarianButton = nullptr;
    QCheckBox* showRepeatsBox = nullptr;
    QCheckBox* hideRepeatsNoMistakeBox = nullptr;
    QCheckBox* hideRepeatsBox = nullptr;
    QLineEdit* passwordCharField = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override; // Enter saves, Esc cancels
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ChooseRule(QCheckBox* box); // the three-way choice
    void SetCancelFrame(int english, int bulgarian);
    void SetCaptions(Language language);

    Program& program_;
};

} // namespace zunt
