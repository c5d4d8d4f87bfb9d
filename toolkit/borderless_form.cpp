#include "toolkit/borderless_form.h"

#include <QEvent>

namespace zunt::ui {

BorderlessForm::BorderlessForm(const char* name, QSize clientSize)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(clientSize);
    setWindowTitle(QStringLiteral("ZUNT"));
}

void BorderlessForm::showActive() {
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

void BorderlessForm::endDrag() { dragging_ = false; }

bool BorderlessForm::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::WindowActivate)
        emit activated();
    else if (e->type() == QEvent::WindowDeactivate)
        emit deactivated();
    return handled;
}

} // namespace zunt::ui
