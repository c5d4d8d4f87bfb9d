#include "toolkit/borderless_form.h"

#include <QEvent>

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
