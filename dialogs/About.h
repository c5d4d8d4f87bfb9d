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

class TForm6 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm6(Program& program);

    // The openers of the main menu, the play screen and the end screen, each
    // with its own copy of the language. A visible screen only comes to the
    // front; otherwise the captions follow the opener's language and the
    // screen opens at the opener's left + 120, top + 80 with the maker's logo.
    void Open(const QWidget* opener, Language openerLanguage);

    enum class Logo { Maker, Designer };
    Logo logo() const { return logo_; }

    // Handlers
    void FormActivate();
    void Image2MouseEnter(); // logo switch
    void Image2Click();
    void Label6Click();
    void Label10Click();
    void Image3Click(); // Close
    void Edit1KeyPress(unsigned char key);

    ui::PictureImage* Image1 = nullptr; // background
    ui::PictureImage* Image2 = nullptr; // logo
    ui::PictureImage* Image3 = nullptr; // Close
    ui::EventLabel* Label1 = nullptr;   // title; drags the window
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    ui::EventLabel* Label6 = nullptr; // the designer's link
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    ui::EventLabel* Label10 = nullptr; // the feedback link
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    ui::KeyCatcher* Edit1 = nullptr;

private:
    void SetCloseFrame(int english, int bulgarian);
    void ShowLogo(Logo logo);

    Program& program_;
    Logo logo_ = Logo::Maker;
};

} // namespace zunt
