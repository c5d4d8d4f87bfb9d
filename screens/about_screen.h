// SPDX-License-Identifier: MIT
#pragma once
// The about screen: name, version, credits, the feedback link and a logo
// that switches between the maker's and the designer's. Modeless.
#include "core/types.h"
#include "toolkit/borderless_form.h"

class QLabel;

namespace zunt {

class Program;
namespace ui {
class PictureImage;
class EventLabel;
class KeyCatcher;
} // namespace ui

class AboutScreen : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit AboutScreen(Program& program);

    // The openers of the main menu, the play screen and the end screen, each
    // with its own copy of the language. A visible screen only comes to the
    // front; otherwise the captions follow the opener's language and the
    // screen opens at the opener's left + 120, top + 80 with the maker's logo.
    void Open(const QWidget* opener, Language openerLanguage);

    enum class Logo { Maker, Designer };
    Logo logo() const { return logo_; }

    // Handlers
    void onActivated();
    void onLogoEntered(); // logo switch
    void onLogoClicked();
    void onDesignerLinkClicked();
    void onFeedbackLinkClicked();
    void onCloseClicked();
    void onKeyPressed(unsigned char key);

    ui::PictureImage* background = nullptr;
    ui::PictureImage* logoImage = nullptr;
    ui::PictureImage* closeImage = nullptr;
    ui::EventLabel* titleLabel = nullptr; // title; drags the window
    QLabel* nameLabel = nullptr;
    QLabel* versionLabel = nullptr;
    QLabel* makerLabel = nullptr;
    QLabel* designByLabel = nullptr;
    ui::EventLabel* designerLink = nullptr; // the designer's link
    QLabel* codedByLabel = nullptr;
    QLabel* coderLabel = nullptr;
    QLabel* feedbackLabel = nullptr;
    ui::EventLabel* feedbackLink = nullptr;
    QLabel* thanksLabel = nullptr;
    QLabel* thankedLabel = nullptr;
    ui::KeyCatcher* keyCatcher = nullptr;

private:
    void SetCloseFrame(int english, int bulgarian);
    void ShowLogo(Logo logo);

    Program& program_;
    Logo logo_ = Logo::Maker;
    bool bulgarian_ = false; // the language of the last opening
};

} // namespace zunt
