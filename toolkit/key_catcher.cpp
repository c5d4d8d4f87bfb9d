#include "toolkit/key_catcher.h"

#include "toolkit/accessibility.h"
#include "toolkit/text.h"

#include <QKeyEvent>

namespace zunt::ui {

KeyCatcher::KeyCatcher(QWidget* parent, const char* name, QPoint place, QSize size)
    : QLineEdit(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(QRect(place, size));
    setMaxLength(1);
    setText(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
    InstallAccessibleFactory();
}

void KeyCatcher::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit keyPress(13);
        return;
    case Qt::Key_Escape:
        emit keyPress(27);
        return;
    case Qt::Key_Backspace:
        emit keyPress(8);
        return;
    default:
        break;
    }
    const QString text = e->text();
    if (text.size() == 1 && text[0].unicode() >= 0x20) {
        const Bytes b = ToCp1251(text);
        if (b.size() == 1)
            emit keyPress(static_cast<unsigned char>(b[0]));
    }
}

void KeyCatcher::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        emit focusLeft(e->reason());
}

} // namespace zunt::ui
