#include "toolkit/borderless_form.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>

namespace zunt::ui {

BorderlessForm::BorderlessForm(const char* name, const char* title, QSize clientSize)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(clientSize);
    setWindowTitle(QString::fromLatin1(title));
}

void BorderlessForm::showActive() {
    // The window manager takes an activation request only for a mapped
    // window: ask again once the window is exposed.
    wantActive_ = true;
    show();
    raise();
    activateWindow();
    // A window hidden while it had the focus stays the toolkit's focus window
    // until another one takes it; the window manager's focus on showing it
    // again then changes nothing there, and the window would never count as
    // active (keys to nowhere). It is made the active one here.
    if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(this);
        QT_WARNING_POP
    }
}

void BorderlessForm::bringToFront() {
    raise();
    activateWindow();
}

void BorderlessForm::startDrag(QPoint globalPos) {
    dragging_ = true;
    dragStartGlobal_ = globalPos;
    dragStartWindow_ = pos();
}

void BorderlessForm::dragTo(QPoint globalPos) {
    if (!dragging_)
        return;
    move(dragStartWindow_ + (globalPos - dragStartGlobal_));
}

void BorderlessForm::endDrag() {
    dragging_ = false;
}

bool BorderlessForm::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Expose && wantActive_ && isVisible()) {
        wantActive_ = false;
        raise();
        activateWindow();
    } else if (e->type() == QEvent::Hide) {
        wantActive_ = false;
    }
    // The window manager's activation can arrive after the program has hidden
    // the window again (a screen that hands over at once); a hidden screen
    // does not set itself up.
    if (e->type() == QEvent::WindowActivate && isVisible())
        emit activated();
    else if (e->type() == QEvent::WindowDeactivate)
        emit deactivated();
    return handled;
}

} // namespace zunt::ui
