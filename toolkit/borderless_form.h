#pragma once
// A frameless top-level window of a fixed client size, with an activation
// hook, placement helpers and dragging.
#include <QPoint>
#include <QWidget>

namespace zunt::ui {

class EventLabel;

class BorderlessForm : public QWidget {
    Q_OBJECT
public:
    // name: the objectName; title: the window title, which no screen shows.
    BorderlessForm(const char* name, const char* title, QSize clientSize);

    int left() const { return pos().x(); }
    int top() const { return pos().y(); }
    void placeAt(int left, int top) { move(left, top); }

    // Shows the window and asks the window manager to make it the active one.
    void showActive();
    // Brings a visible window to the front without moving it.
    void bringToFront();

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

signals:
    // The window (or one of its own) became the active window of the desktop.
    void activated();
    void deactivated();

protected:
    bool event(QEvent* e) override;

private:
    bool wantActive_ = false;
    bool dragging_ = false;
    QPoint dragStartGlobal_;
    QPoint dragStartWindow_;
};

} // namespace zunt::ui
