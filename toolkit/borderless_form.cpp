// SPDX-License-Identifier: MIT
#include "toolkit/borderless_form.h"

#include "toolkit/accessibility.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace zunt::ui {

namespace {
// The screen whose activation was reported last and not yet ended.
QPointer<BorderlessForm> g_activeScreen;
// The window the program last asked the desktop to make the active one,
// when it asked, and how often the request has been sent again since.
QPointer<BorderlessForm> g_lastAsked;
QElapsedTimer g_askedAt;
int g_askedAgain = 0;
// How long after the program's request an activation lost on the way is
// still asked for again, and how often at most.
constexpr qint64 kAskAgainWithinMs = 5000;
constexpr int kAskAgainAtMost = 2;
// The windows the last minimising of the program took down, still to come
// back together.
QList<QPointer<BorderlessForm>> g_minimised;

Qt::WindowFlags FlagsFor(BorderlessForm::Kind kind) {
    const Qt::WindowFlags type =
        kind == BorderlessForm::Kind::Screen ? Qt::WindowFlags(Qt::Window) : Qt::Dialog;
    return type | Qt::FramelessWindowHint;
}

bool OnX11() {
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>() != nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The desktop's active window (_NET_ACTIVE_WINDOW), none when the window
// manager names none.
xcb_window_t DesktopActiveWindow(xcb_connection_t* c) {
    const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (active == XCB_ATOM_NONE || !screen)
        return XCB_WINDOW_NONE;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, screen->root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WINDOW &&
        xcb_get_property_value_length(reply) >= 4)
        window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return window;
}

// The X server's keyboard focus window.
xcb_window_t InputFocus(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
    std::free(reply);
    return window;
}

// A top-level window of this program (a screen or a window of its own).
bool OneOfOurs(xcb_window_t window) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() == window)
            return true;
    return false;
}
} // namespace

// What the X server says of the program's windows: mapped or not, as it
// happens (the toolkit's own idea of a window's exposure can lag behind a
// window hidden and shown again).
class BorderlessForm::MapWatch : public QObject, public QAbstractNativeEventFilter {
public:
    explicit MapWatch(QCoreApplication* app) : QObject(app) { app->installNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            NoteMapped(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window, true);
            break;
        case XCB_UNMAP_NOTIFY:
            NoteMapped(reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window, false);
            break;
        default:
            break;
        }
        return false;
    }
};

void BorderlessForm::NoteMapped(WId window, bool mapped) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<BorderlessForm*>(w);
        if (!form || form->internalWinId() != window)
            continue;
        form->mapped_ = mapped;
        // The activation asked for while the window was on its way, if it is
        // still shown and still the one the program wants. (The toolkit sends
        // it as it takes the news of the mapping, next.)
        if (mapped && std::exchange(form->wantActive_, false) && form->isVisible() &&
            g_lastAsked == form)
            form->activateWindow();
        return;
    }
}

BorderlessForm::BorderlessForm(const char* name, const char* title, QSize clientSize, Kind kind)
    : QWidget(nullptr, FlagsFor(kind)), kind_(kind) {
    setObjectName(QString::fromLatin1(name));
    setFixedSize(clientSize);
    setWindowTitle(QString::fromUtf8(title));
    InstallAccessibleFactory();
    // One watch for the application, made with its first window and going
    // with the application object (with the connections it holds).
    static QPointer<MapWatch> watch;
    if (!watch) {
        watch = new MapWatch(QCoreApplication::instance());
        // The toolkit's active window gone: with the focus window, or with
        // the focus widget when only the widgets' side lost it.
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, watch, [](QWindow* now) {
            if (!now)
                CheckActivationKept(100);
        });
        QObject::connect(qApp, &QApplication::focusChanged, watch, [](QWidget*, QWidget* now) {
            if (!now && !QApplication::activeWindow())
                CheckActivationKept(100);
        });
    }
}

void BorderlessForm::showActive() {
    const bool onDesktop = isVisible() && !isMinimized() && mapped_;
    if (isMinimized())
        showNormal();
    show();
    raise();
    RequestActivation(onDesktop);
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
    const bool onDesktop = isVisible() && !isMinimized() && mapped_;
    if (isMinimized())
        showNormal();
    raise();
    RequestActivation(onDesktop);
}

// The window manager takes an activation request only for a mapped window.
// The toolkit keeps a request made before and sends it once the window is
// mapped, even when the window has been hidden again by then or another
// window has been asked for since: a late request of a screen shown in
// passing would take the activation from the screen the player sees. So the
// request waits here for the window to be mapped, and is dropped when the
// window is hidden or another window is asked for.
void BorderlessForm::RequestActivation(bool onDesktop) {
    g_lastAsked = this;
    g_askedAt.start();
    g_askedAgain = 0;
    // Looked at once the desktop has had the time to answer, in case no
    // news of a lost activation comes at all.
    CheckActivationKept(1000);
    wantActive_ = false;
    if (onDesktop || !OnX11())
        activateWindow();
    else
        wantActive_ = true;
}

void BorderlessForm::stayAbove(const QWidget* opener) {
    if (!opener)
        return;
    winId();
    QWindow* parent = opener->window()->windowHandle();
    if (windowHandle() && parent && parent != windowHandle())
        windowHandle()->setTransientParent(parent);
}

// A dialog has no task-bar entry of its own: the desktop's skip-taskbar state
// is set before the window is mapped (the toolkit keeps states it finds).
void BorderlessForm::MarkSkipTaskbar() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const xcb_window_t w = static_cast<xcb_window_t>(winId());
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = Atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    for (xcb_atom_t a : atoms)
        if (a == skip)
            return;
    atoms.push_back(skip);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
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

void BorderlessForm::MinimiseAll() {
    g_minimised.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<BorderlessForm*>(w); form && form->isVisible())
            g_minimised.push_back(form);
    for (const QPointer<BorderlessForm>& form : QList(g_minimised))
        if (form)
            form->showMinimized();
}

// One window of a minimised program came back: so do the others, below it.
void BorderlessForm::RestoreOthers() {
    const QList<QPointer<BorderlessForm>> others = std::exchange(g_minimised, {});
    if (!others.contains(QPointer<BorderlessForm>(this)))
        return;
    for (const QPointer<BorderlessForm>& form : others)
        if (form && form != this && form->isVisible() && form->isMinimized())
            form->showNormal();
    g_lastAsked = this;
    g_askedAt.start();
    g_askedAgain = 0;
    raise();
    activateWindow();
}

void BorderlessForm::disableFor(BorderlessForm* holder) {
    // Disabling a window takes the focus from its controls.
    if (isEnabled())
        focusBeforeDisabled_ = focusWidget();
    setInputHolder(holder);
    setEnabled(false);
}

void BorderlessForm::setKeyCatcher(KeyCatcher* catcher) {
    keyCatcher_ = catcher;
}

void BorderlessForm::keyPressEvent(QKeyEvent* e) {
    if (keyCatcher_ && focusWidget() != keyCatcher_) {
        keyCatcher_->takeKey(e);
        return;
    }
    QWidget::keyPressEvent(e);
}

bool BorderlessForm::event(QEvent* e) {
    if (e->type() == QEvent::Show && kind_ != Kind::Screen)
        MarkSkipTaskbar();
    // A click on a window that a box has disabled activates the box instead.
    if (e->type() == QEvent::WindowActivate && isVisible() && !isEnabled() && inputHolder_ &&
        inputHolder_->isVisible()) {
        const bool handled = QWidget::event(e);
        QTimer::singleShot(0, inputHolder_, [holder = inputHolder_] {
            if (holder && holder->isVisible())
                holder->bringToFront();
        });
        return handled;
    }
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Hide) {
        // Unmapped by the toolkit at once (a minimised window by the window
        // manager: its unmapping is reported).
        if (!e->spontaneous())
            mapped_ = false;
        wantActive_ = false;
        // Shown again, the screen's next activation is a new one.
        if (g_activeScreen == this)
            g_activeScreen = nullptr;
    } else if (e->type() == QEvent::EnabledChange && isEnabled() && focusBeforeDisabled_) {
        QWidget* focus = std::exchange(focusBeforeDisabled_, nullptr);
        // As when the window comes back to the front: a mark shown stays.
        if (focus->isVisible() && focus->isEnabled() && !focusWidget())
            focus->setFocus(Qt::ActiveWindowFocusReason);
    } else if (e->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized())
            RestoreOthers();
    }
    // The window manager's activation can arrive after the program has hidden
    // the window again (a screen that hands over at once); a hidden screen
    // does not set itself up.
    if (e->type() == QEvent::WindowActivate && isVisible())
        NoteActivation(this, true);
    else if (e->type() == QEvent::WindowActivate)
        HandActivationOn();
    else if (e->type() == QEvent::WindowDeactivate)
        NoteActivation(this, false);
    return handled;
}

// A window that is shown and hidden again at once (the main menu on the way
// from one game to the next) can still be counted the active one after it has
// gone: the toolkit sends the activation it was asked for once the window is
// mapped, even when it has been hidden since, and takes that request as the
// activation itself. The keys would then go to a window nobody sees: the
// window the program asked for last, still shown, is made active again.
void BorderlessForm::HandActivationOn() {
    BorderlessForm* wanted = g_lastAsked;
    if (wanted && wanted != this && wanted->isVisible() && !wanted->isMinimized()) {
        wanted->raise();
        wanted->activateWindow();
    }
}

// When a window of the program loses the focus, the toolkit waits a moment
// for the next one to gain it before it counts none of the program's windows
// active. A window manager slow to hand the focus over (a busy machine) can
// miss that moment: the toolkit then keeps no active window, the screen the
// program asked for stays up, and the player's keys go nowhere. If the
// desktop's active window is one of the program's or none, the activation
// was lost on the way, not taken by another program: the window asked for
// last is made active once more, shortly after the program's request and a
// bounded number of times (each looked at again a while later).
void BorderlessForm::CheckActivationKept(int afterMs) {
    if (!OnX11())
        return;
    QTimer::singleShot(afterMs, qGuiApp, [] {
        BorderlessForm* wanted = g_lastAsked;
        if (QApplication::activeWindow() || !wanted || !wanted->isVisible() ||
            wanted->isMinimized() || !wanted->isEnabled() || !wanted->mapped_ ||
            !g_askedAt.isValid() || g_askedAt.elapsed() > kAskAgainWithinMs ||
            g_askedAgain >= kAskAgainAtMost)
            return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection())
            return;
        xcb_connection_t* c = x11->connection();
        const xcb_window_t desktopActive = DesktopActiveWindow(c);
        if (desktopActive != XCB_WINDOW_NONE && !OneOfOurs(desktopActive))
            return;
        ++g_askedAgain;
        // Looked at again once the desktop has had the time to answer.
        CheckActivationKept(500);
        const auto own = static_cast<xcb_window_t>(wanted->internalWinId());
        const xcb_window_t focus = InputFocus(c);
        if (focus == own || QGuiApplication::focusWindow() == wanted->windowHandle()) {
            // The window has the focus already (its news of it did not
            // count, or reached the window but not its widgets): the
            // toolkit takes it as the active window.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(wanted);
            QT_WARNING_POP
            return;
        }
        if (desktopActive == own) {
            // The window manager counts it active and will not hand it the
            // focus again; the window takes the focus itself.
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, own, XCB_CURRENT_TIME);
            xcb_flush(c);
            return;
        }
        wanted->raise();
        wanted->activateWindow();
    });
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
    BorderlessForm* now = OwnerOf(QApplication::activeWindow());
    if (now == screen)
        return;
    // A disabled window that hands its activation back to this one.
    if (now && !now->isEnabled() && now->inputHolder_ == screen && screen->isVisible())
        return;
    if (g_activeScreen == screen)
        g_activeScreen = nullptr;
    emit screen->deactivated();
}

} // namespace zunt::ui
