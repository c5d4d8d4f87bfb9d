// SPDX-License-Identifier: MIT
#pragma once
// The desktop's own tools (xdotool, xprop, xwininfo) run from a test. A tool
// that cannot be started, crashes, runs past its time or ends with a status
// it gives only on a fault fails the test, with what it said: a display the
// tool could not reach is then told from a window in the wrong state.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>
#include <initializer_list>

namespace zunt::test {

// Runs the tool and hands back what it printed, trimmed. allowed: the exit
// statuses that are answers (xdotool search gives 1 when no window matches).
inline QString RunTool(const QString& tool, const QStringList& args,
                       std::initializer_list<int> allowed = {0}, int ms = 5000) {
    QProcess p;
    p.start(tool, args);
    const bool started = p.waitForStarted(ms);
    const bool finished = started && p.waitForFinished(ms);
    if (!finished && p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    bool ok = finished && p.exitStatus() == QProcess::NormalExit;
    if (ok) {
        ok = false;
        for (int status : allowed)
            ok = ok || p.exitCode() == status;
    }
    if (!ok) {
        const QString what =
            QStringLiteral("%1 %2: %3, status %4: %5")
                .arg(tool, args.join(QLatin1Char(' ')),
                     !started    ? QStringLiteral("not started")
                     : !finished ? QStringLiteral("still running after %1 ms").arg(ms)
                     : p.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                             : QStringLiteral("ended"))
                .arg(p.exitCode())
                .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Moves the pointer to a point of the desktop and waits until it is there.
// (xdotool mousemove --sync waits for a move forever when the pointer is
// there already.)
inline void MovePointer(int x, int y) {
    const QString at = RunTool(QStringLiteral("xdotool"),
                               {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (at.contains(QStringLiteral("X=%1\n").arg(x)) &&
        at.contains(QStringLiteral("Y=%1\n").arg(y)))
        return;
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                        QString::number(x), QString::number(y)});
}

} // namespace zunt::test
