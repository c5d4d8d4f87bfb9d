#pragma once
// The message box: every notice and question of the program. A screen raises
// it with a text and a command code; the box shows the buttons the code calls
// for and carries out what the answer means.
#include "core/types.h"
#include "dialogs/command_table.h"
#include "toolkit/borderless_form.h"

#include <initializer_list>
#include <optional>
#include <string>

class QLabel;

namespace zunt {

class Program;
namespace ui {
class PictureImage;
class KeyCatcher;
class WebView;
} // namespace ui

class TForm7 : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit TForm7(Program& program);

    // Sets the text and the code, the raiser mark when given, places the box
    // at the raiser's left + dx and top + dy, shows it and disables the screens.
    void RaiseMessageBox(const Bytes& text, const std::string& code, const QWidget* raiser, int dx,
                         int dy, std::initializer_list<QWidget*> disable,
                         std::optional<int> raiserMark = std::nullopt);

    const std::string& code() const { return code_; }
    Bytes text() const;
    void setText(const Bytes& text);

    MessageBoxState state() const { return state_; }

    void Image1Click(); // Yes
    void Image2Click(); // No
    void Image3Click(); // Close
    // The page of the upload request has finished loading, whatever it says.
    void WebBrowser1DocumentComplete();

    ui::PictureImage* Image0 = nullptr; // background; its tag is the raiser mark
    ui::PictureImage* Image1 = nullptr; // Yes
    ui::PictureImage* Image2 = nullptr; // No
    ui::PictureImage* Image3 = nullptr; // Close
    QLabel* Label1 = nullptr;
    ui::KeyCatcher* Edit1 = nullptr;
    ui::WebView* WebBrowser1 = nullptr; // outside the visible area; the upload only

private:
    void FormActivate();
    void FormDeactivate();
    void Edit1KeyPress(unsigned char key);
    int languageBase(int english, int bulgarian) const;
    void Answer(BoxButton button);
    void Carry(BoxAction action);
    void UploadScore();

    Program& program_;
    std::string code_;
    Language language_ = Language::English;
    MessageBoxState state_ = MessageBoxState::Asking;
    // The upload of the current question has started (cleared by every raise).
    bool uploadStarted_ = false;
};

} // namespace zunt
