// SPDX-License-Identifier: MIT
#include "toolkit/key_catcher.h"

#include "toolkit/accessibility.h"
#include "toolkit/text.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QStyleHints>
#include <utility>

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

void KeyCatcher::setStandsFor(QWidget* button) {
    if (standsFor_ == button)
        return;
    standsFor_ = button;
    if (!QAccessible::isActive())
        return;
    // A reader keeps a control's kind as it first met it: the catcher is met
    // anew as what it stands for now, and where it has the focus, the reader
    // hears of it again.
    QAccessible::deleteAccessibleInterface(
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(this)));
    if (hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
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

namespace {
// The desktop's cursor flash time while no key catcher holds the focus; -1
// while none does.
int g_flashTime = -1;
} // namespace

// A key catcher lies outside its screen, so its cursor is never seen: while
// it holds the focus no cursor blinks, and the idle screen is not woken twice
// a second for it. Any other field blinks as the desktop says.
void KeyCatcher::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    QStyleHints* hints = QGuiApplication::styleHints();
    if (g_flashTime < 0)
        g_flashTime = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
}

void KeyCatcher::focusOutEvent(QFocusEvent* e) {
    if (g_flashTime >= 0)
        QGuiApplication::styleHints()->setCursorFlashTime(std::exchange(g_flashTime, -1));
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        emit focusLeft(e->reason());
}

} // namespace zunt::ui
