// SPDX-License-Identifier: MIT
#pragma once
// A whole program in a temporary working folder, for the screen tests: its
// own settings file and word lists, a fixed clock, and an end that is
// recorded instead of leaving the test process.
#include "core/line_scramble.h"
#include "rules/settings_file.h"
#include "screens/program.h"
#include "support/desktop_tool.h"
#include "toolkit/text.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <memory>
#include <optional>

namespace zunt::test {

inline std::string DefaultOptions(const char* language = "1", const char* rule = "1",
                                  const char* passwordChar = "*", const char* marker = MarkerIdle) {
    return std::string("Language :\r\n") + language + "\r\n\r\nLetters :\r\n" + rule +
           "\r\n\r\nPassword Char :\r\n" + passwordChar + "\r\n\r\n" + marker + "\r\n";
}

// A folder the test has made (and keeps), for a program to play in.
struct InFolder {
    std::filesystem::path path;
};

class Harness {
public:
    explicit Harness(const std::string& options = DefaultOptions()) {
        dir_ = std::make_unique<QTemporaryDir>();
        if (!options.empty())
            write("Options.ini", options);
    }
    explicit Harness(InFolder folder) : folder_(std::move(folder.path)) {}

    std::filesystem::path path() const {
        return dir_ ? std::filesystem::path(dir_->path().toStdString()) : folder_;
    }

    void write(const char* name, const std::string& bytes) {
        std::ofstream f(path() / name, std::ios::binary);
        f << bytes;
    }
    std::optional<std::string> read(const char* name) const {
        std::ifstream f(path() / name, std::ios::binary);
        if (!f)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    bool exists(const char* name) const { return std::filesystem::exists(path() / name); }

    // A word list of plain Windows-1251 words, scrambled as the game stores them.
    void writeWords(const char* name, const std::vector<Bytes>& words) {
        std::string text;
        for (const Bytes& w : words)
            text += ScrambleLine(w) + "\r\n";
        write(name, text);
    }

    // Creates the program and its screens; start() shows the main menu.
    Program& create(UtcTime time = UtcTime{}) {
        time_ = time;
        program_ = std::make_unique<Program>(
            path(), [this] { return time_; }, build);
        program_->quit = [this](int code) { endCode = code; };
        program_->CreateForms();
        return *program_;
    }
    // The main menu alone, as the program shows it before it makes the
    // other screens (Program::CreateOtherScreens makes them).
    Program& createMenuOnly() {
        program_ = std::make_unique<Program>(
            path(), [this] { return time_; }, build);
        program_->quit = [this](int code) { endCode = code; };
        program_->CreateMainMenu();
        return *program_;
    }
    void start() { program_->Start(); }
    Program& program() { return *program_; }
    void setTime(UtcTime t) { time_ = t; }
    void destroy() { program_.reset(); }

    std::optional<int> endCode; // set when the program asked to end
    // The build settings the next create() hands to the program (a test
    // points the site base URL at its own copy of the site).
    BuildSettings build = BuildSettings::Defaults();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::filesystem::path folder_;
    std::unique_ptr<Program> program_;
    UtcTime time_;
};

template <class T> T* Child(QWidget* form, const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
}

// A left click at a point of a window, delivered to the widget that lies there.
inline void ClickAt(QWidget* window, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* target = window->childAt(pos);
    if (!target)
        target = window;
    const QPoint local = target->mapFrom(window, pos);
    QTest::mouseMove(target, local);
    QTest::mouseClick(target, button, Qt::NoModifier, local);
}

inline void Click(QWidget* w, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseMove(w, QPoint(w->width() / 2, w->height() / 2));
    QTest::mouseClick(w, button, Qt::NoModifier, QPoint(w->width() / 2, w->height() / 2));
}

// Types text character by character, Cyrillic included (QTest::keyClicks
// takes Latin-1 only).
inline void TypeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

inline QString WindowName(const QWidget* w) {
    if (!w)
        return QStringLiteral("none");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

// The desktop's side of the focus: the window manager's active window and
// the X server's focus window, by their ids.
inline QString DesktopFocus() {
    const QString active = RunTool(QStringLiteral("xprop"),
                                   {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const qulonglong focus =
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).toULongLong();
    return QStringLiteral("%1; X focus 0x%2").arg(active, QString::number(focus, 16));
}

// Which window has the focus instead of the one a test waits for.
inline QString FocusReport(const QWidget* wanted) {
    return QStringLiteral("%1 (0x%2) did not become active (visible %3, enabled %4, "
                          "minimised %5); the active window is %6; desktop: %7")
        .arg(WindowName(wanted))
        .arg(wanted ? QString::number(wanted->internalWinId(), 16) : QStringLiteral("0"))
        .arg(int(wanted && wanted->isVisible()))
        .arg(int(wanted && wanted->isEnabled()))
        .arg(int(wanted && wanted->isMinimized()))
        .arg(QApplication::activeWindow() ? WindowName(QApplication::activeWindow())
                                          : QStringLiteral("none of the program's"))
        .arg(DesktopFocus());
}

// Waits until the program has made the window the desktop's active window.
// It never asks for the activation itself: a screen that the program shows
// without activating it fails here, as the player's keys would go nowhere.
// On a timeout it reports which window has the focus.
inline bool WaitActive(QWidget* window, int ms = 15000) {
    if (QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }, ms))
        return true;
    qWarning("%s", qPrintable(FocusReport(window)));
    return false;
}
#define ZUNT_VERIFY_ACTIVE(window)                                                                 \
    QVERIFY2(::zunt::test::WaitActive(window), qPrintable(::zunt::test::FocusReport(window)))

// Waits until the X server has handled everything the program asked of it so
// far and the answers are in: a condition to wait for before saying that an
// event (an activation, a move) did not come.
inline void XRoundTrip() {
    QCoreApplication::processEvents(); // sends the program's requests
    RunTool(QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    QCoreApplication::processEvents(); // takes what came back meanwhile
}

// The player activates a window of the program, as a click on it in the
// window manager does (the program does not ask for it here).
inline void PlayerActivates(QWidget* window) {
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowactivate"), QString::number(window->winId())});
}

} // namespace zunt::test
