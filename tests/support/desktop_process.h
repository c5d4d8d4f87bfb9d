// SPDX-License-Identifier: MIT
#pragma once
// Small helpers for the tests that drive the real program as a process on
// its own display: xdotool for what a hand does, whole-file reads and writes.
#include <QByteArray>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include "support/desktop_tool.h"

namespace zunt::test {

// Runs xdotool with args and returns what it printed, trimmed (a search that
// finds no window is an answer; any other failure fails the test).
inline QString Xdotool(const QStringList& args) {
    if (!args.isEmpty() && args.first() == QLatin1String("search"))
        return RunTool(QStringLiteral("xdotool"), args, {0, 1});
    return RunTool(QStringLiteral("xdotool"), args);
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Makes the window the active one, as a click on it would (a window made
// anew a moment ago may not report itself active; a click lands all the same).
inline void Activate(const QString& window, int ms = 10000) {
    Xdotool({"windowactivate", window});
    (void)QTest::qWaitFor([&] { return Xdotool({"getactivewindow"}) == window; }, ms);
    QTest::qWait(200);
}

// A click as a hand makes it: onto the window, a short rest, press, release.
inline void ClickScreen(const QString& window, QPoint p, int activationMs = 10000) {
    Activate(window, activationMs);
    MovePointer(p.x(), p.y());
    QTest::qWait(300);
    Xdotool({"mousedown", "1"});
    QTest::qWait(80);
    Xdotool({"mouseup", "1"});
}

} // namespace zunt::test
