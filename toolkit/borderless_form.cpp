#include "toolkit/borderless_form.h"

#include "toolkit/picture_image.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>

namespace zunt::ui {

namespace {
// The screen whose activation was reported last and not yet ended.
QPointer<BorderlessForm> g_activeScreen;
} // namespace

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

void BorderlessForm::dragBy(EventLabel* handle) {
    connect(handle, &EventLabel::mouseDown, this,
            [this](Qt::MouseButton, QPoint, QPoint global) { startDrag(global); });
    connect(handle, &EventLabel::mouseMove, this,
            [this](QPoint, QPoint global) { dragTo(global); });
    connect(handle, &EventLabel::mouseUp, this, [this] { endDrag(); });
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
        // Shown again, the screen's next activation is a new one.
        if (g_activeScreen == this)
            g_activeScreen = nullptr;
    }
    // The window manager's activation can arrive after the program has hidden
    // the window again (a screen that hands over at once); a hidden screen
    // does not set itself up.
    if (e->type() == QEvent::WindowActivate && isVisible())
        NoteActivation(this, true);
    else if (e->type() == QEvent::WindowDeactivate)
        NoteActivation(this, false);
    return handled;
}

BorderlessForm* BorderlessForm::OwnerOf(QWidget* window) {
    for (QWidget* w = window; w; w = w->parentWidget())
        if (auto* form = qobject_cast<BorderlessForm*>(w))
            return form;
    return nullptr;
}

bool BorderlessForm::holdsActivation() const {
    return OwnerOf(QApplication::activeWindow()) == this;
}

void BorderlessForm::NoteActivation(QWidget* window, bool active) {
    BorderlessForm* screen = OwnerOf(window);
    if (!screen)
        return;
    if (active) {
        if (g_activeScreen == screen)
            return; // from one of its own windows
        g_activeScreen = screen;
        emit screen->activated();
        return;
    }
    // The new active window is known by now (none when another program's is).
    if (OwnerOf(QApplication::activeWindow()) == screen)
        return;
    if (g_activeScreen == screen)
        g_activeScreen = nullptr;
    emit screen->deactivated();
}

} // namespace zunt::ui
