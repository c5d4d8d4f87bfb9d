// SPDX-License-Identifier: MIT
#pragma once
// A frameless top-level window of a fixed client size, with an activation
// hook, placement helpers and dragging.
#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace zunt::ui {

class EventLabel;
class KeyCatcher;

class BorderlessForm : public QWidget {
    Q_OBJECT
public:
    // A screen of its own (a task-bar entry), a dialog that stays above the
    // screen that opened it, or the message box, an alert of that kind.
    enum class Kind { Screen, Dialog, Alert };

    // name: the objectName; title: the window title the desktop shows (task
    // bar, window list), which a screen reader reads as the window's name.
    BorderlessForm(const char* name, const char* title, QSize clientSize, Kind kind = Kind::Screen);

    Kind kind() const { return kind_; }

    int left() const { return pos().x(); }
    int top() const { return pos().y(); }
    void placeAt(int left, int top) { move(left, top); }

    // Shows the window and asks the window manager to make it the active one.
    void showActive();
    // Brings the window to the front without moving it; a minimised window
    // is restored first.
    void bringToFront();

    // A dialog stays above the window that opened it (the desktop's
    // transient-for), so that no click on the opener hides it. Set before
    // the dialog shows.
    void stayAbove(const QWidget* opener);
    // While this window is disabled, the desktop's activation of it (a click
    // on it) goes on to holder, which keeps the input: the window itself
    // does not count as activated and the holder not as deactivated.
    void setInputHolder(BorderlessForm* holder) { inputHolder_ = holder; }
    // Disables the window for holder (above); enabled again, the window
    // gives the keyboard focus back to the control that had it.
    void disableFor(BorderlessForm* holder);
    // Keys that no control of the window takes (a picture button in the
    // keyboard focus lets letters, Esc and the like through) reach this key
    // catcher, as when it holds the focus itself.
    void setKeyCatcher(KeyCatcher* catcher);

    // Dragging: the window follows the pointer while a drag runs; the grabbed
    // point stays under the pointer.
    void startDrag(QPoint globalPos);
    void dragTo(QPoint globalPos);
    void endDrag();
    bool dragging() const { return dragging_; }
    // A label the window is dragged by, with any mouse button.
    void dragBy(EventLabel* handle);

    // The screen a window belongs to: the screen itself, or the screen under
    // whose window a window of its own (a web view's carrier) was made.
    static BorderlessForm* OwnerOf(QWidget* window);
    // This screen, or a window of its own, is the desktop's active window.
    bool holdsActivation() const;
    // A window of a screen became active or lost the activation. Moving the
    // activation between a screen and its own windows neither activates nor
    // deactivates the screen.
    static void NoteActivation(QWidget* window, bool active);

    // Minimises every visible window of the program; restoring any of them
    // afterwards brings all of them back.
    static void MinimiseAll();

signals:
    // The window (or one of its own) became the active window of the desktop.
    void activated();
    void deactivated();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void MarkSkipTaskbar();
    void RestoreOthers();
    void HandActivationOn();
    void RequestActivation(bool onDesktop);
    class MapWatch;
    static void NoteMapped(WId window, bool mapped);
    static void CheckActivationKept(int afterMs);

    Kind kind_;
    // An activation asked for before the window was mapped.
    bool wantActive_ = false;
    // Mapped, as the X server last said.
    bool mapped_ = false;
    bool dragging_ = false;
    QPoint dragStartGlobal_;
    QPoint dragStartWindow_;
    QPointer<BorderlessForm> inputHolder_;
    QPointer<QWidget> focusBeforeDisabled_;
    KeyCatcher* keyCatcher_ = nullptr; // a child of the window
};

} // namespace zunt::ui
