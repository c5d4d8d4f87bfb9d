// SPDX-License-Identifier: MIT
#pragma once
// The message box: every notice and question of the program. A screen raises
// it with a text and a command code; the box shows the buttons the code calls
// for and carries out what the answer means.
#include "core/types.h"
#include "rules/command_table.h"
#include "toolkit/borderless_form.h"

#include <QPointer>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace zunt {

class Program;
namespace ui {
class PictureImage;
class KeyCatcher;
class WebView;
} // namespace ui

class MessageBox : public ui::BorderlessForm {
    Q_OBJECT
public:
    explicit MessageBox(Program& program);

    // Sets the text and the code, the raiser mark when given, places the box
    // at the raiser's left + dx and top + dy, shows it above the raiser and
    // disables the screens, whose input it keeps. A notice that ends the
    // program is never replaced: one raised while another notice is up
    // follows it, and any other raised while it is up is dropped.
    void RaiseMessageBox(const Bytes& text, const std::string& code, const QWidget* raiser, int dx,
                         int dy, std::initializer_list<QWidget*> disable,
                         std::optional<int> raiserMark = std::nullopt);

    const std::string& code() const { return code_; }
    Bytes text() const;
    void setText(const Bytes& text);

    MessageBoxState state() const { return state_; }

    void onYesClicked();
    void onNoClicked();
    void onCloseClicked();
    // The page of the upload request has finished loading, whatever it says.
    void onUploadPageLoaded();

    ui::PictureImage* background = nullptr; // background; its tag is the raiser mark
    ui::PictureImage* yesImage = nullptr;
    ui::PictureImage* noImage = nullptr;
    ui::PictureImage* closeImage = nullptr;
    QLabel* textLabel = nullptr;
    ui::KeyCatcher* keyCatcher = nullptr;
    ui::WebView* uploadView = nullptr; // outside the visible area; the upload only

private:
    void onActivated();
    void onDeactivated();
    void onKeyPressed(unsigned char key);
    int languageBase(int english, int bulgarian) const;
    void Answer(BoxButton button);
    void Carry(BoxAction action);
    void UploadScore();
    void Present(const Bytes& text, const std::string& code, const QWidget* raiser, int dx, int dy,
                 const std::vector<QWidget*>& disable, std::optional<int> raiserMark);
    void ShowNextNotice();
    // The key catcher stands for the button Enter presses.
    void ShowDefaultButton();
    // A text changed while the box is up is told, with the button Enter presses.
    void TellChange();

    Program& program_;
    // The screen that raised the question; it takes the focus back when it is
    // still up after the answer.
    const QWidget* raiser_ = nullptr;
    std::string code_;
    Language language_ = Language::English;
    MessageBoxState state_ = MessageBoxState::Asking;
    // The upload of the current question has started (cleared by every raise).
    bool uploadStarted_ = false;
    // A notice that ends the program, raised while another was up.
    struct Pending {
        Bytes text;
        std::string code;
        QPointer<const QWidget> raiser;
        int dx = 0, dy = 0;
        std::vector<QPointer<QWidget>> disable;
        std::optional<int> raiserMark;
    };
    std::optional<Pending> pending_;
};

} // namespace zunt
