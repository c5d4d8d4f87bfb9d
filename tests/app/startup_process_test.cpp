// SPDX-License-Identifier: MIT
// Starts the real program in folders of its own on this test's X display and
// looks at its windows and files as a player (and the file system) would.
#include "rules/settings_file.h"
#include "site/site_process.h"
#include "support/desktop_process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <optional>

using namespace zunt;
using namespace zunt::test;

namespace {

QByteArray OptionsText(const QList<QByteArray>& lines, const QByteArray& breakAfterEach = "\r\n") {
    QByteArray text;
    for (const QByteArray& l : lines)
        text += l + breakAfterEach;
    return text;
}

QList<QByteArray> DefaultLines(const char* marker) {
    return {"Language :", "1", "", "Letters :", "1", "", "Password Char :", "*", "", marker};
}

// The visible window of that title, or 0.
QString FindWindow(const QString& title) {
    const QString out = Xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"});
    return out.split('\n', Qt::SkipEmptyParts).value(0);
}

// The window of that title once it has settled (its id stays the same).
QString WaitWindow(const QString& title, int ms = 15000) {
    QString id;
    (void)QTest::qWaitFor([&] { return !(id = FindWindow(title)).isEmpty(); }, ms);
    QElapsedTimer time;
    time.start();
    for (int settled = 0; !id.isEmpty() && settled < 4 && time.elapsed() < ms; ++settled) {
        QTest::qWait(250);
        QString now;
        (void)QTest::qWaitFor([&] { return !(now = FindWindow(title)).isEmpty(); }, ms);
        if (now != id) {
            id = now;
            settled = -1;
        }
    }
    return id;
}

QRect Geometry(const QString& id) {
    const QString out = Xdotool({"getwindowgeometry", "--shell", id});
    auto value = [&](const char* key) {
        QRegularExpression re(QString("%1=(-?\\d+)").arg(key));
        return re.match(out).captured(1).toInt();
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

// A key on the keyboard while the window is the active one.
void PressKey(const QString& window, const char* key) {
    Activate(window);
    Xdotool({"key", key});
}

// The reference site on a free port, so the account check has a page to show.
class Site {
public:
    explicit Site(const QString& dir) : process_({"--db", (dir + "/site.sqlite").toStdString()}) {}
    QString url() const { return QString("http://127.0.0.1:%1").arg(process_.port()); }

private:
    zunt::site::testing::SiteProcess process_;
};

class Game {
public:
    Game(const QString& dir, const QString& site,
         QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
        env.insert("ZUNT_SITE_BASE_URL", site);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir);
        process.start(ZUNT_BINARY, {});
        process.waitForStarted();
    }
    ~Game() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    bool ended(int ms = 15000) {
        return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
    }
    QProcess process;
};

// Whether the program has started the web engine's helper process.
bool EngineRuns(const QProcess& game) {
    const QString pid = QString::number(game.processId());
    const QList<QByteArray> children =
        ReadFile(QString("/proc/%1/task/%1/children").arg(pid)).split(' ');
    for (const QByteArray& child : children)
        if (!child.trimmed().isEmpty() &&
            ReadFile("/proc/" + QString::fromLatin1(child.trimmed()) + "/comm")
                .startsWith("QtWebEngine"))
            return true;
    return false;
}

} // namespace

class StartupProcessTest : public QObject {
    Q_OBJECT

private slots:
    void runsGuardsAndEndsInOrder() {
        QTemporaryDir dir;
        Site site(dir.path());
        const QString options = dir.filePath("Options.ini");
        WriteFile(options, OptionsText(DefaultLines(MarkerIdle)));

        // A player's session has a runtime folder of its own.
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        Game game(dir.path(), site.url(), env);
        const QString window = WaitWindow("ZUNT");
        QVERIFY2(!window.isEmpty(), "the main menu did not show");
        QCOMPARE(Geometry(window), QRect(150, 100, 680, 512));
        QTRY_COMPARE(ReadFile(options), OptionsText(DefaultLines(MarkerRunning)));

        // A second copy ends at once and leaves the file as it was.
        const QByteArray before = ReadFile(options);
        Game second(dir.path(), site.url());
        QVERIFY(second.ended());
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(ReadFile(options), before);
        QVERIFY(game.process.state() == QProcess::Running);

        // The account check runs in the web engine, which has started.
        QTRY_VERIFY_WITH_TIMEOUT(EngineRuns(game.process), 30000);
        QTest::qWait(2000);

        // The close image at (649, 0) of the window ends the program in order.
        ClickScreen(window, QPoint(150 + 649 + 14, 100 + 12));
        QVERIFY(game.ended());
        QCOMPARE(ReadFile(options), OptionsText(DefaultLines(MarkerIdle)));
        // Nothing went wrong, and the program (its engine included) said nothing.
        const QByteArray said = game.process.readAllStandardError();
        QVERIFY2(said.isEmpty(), said.constData());
    }

    void missingSettingsFileIsReportedAndNothingIsCreated() {
        QTemporaryDir dir;
        Site site(dir.path());
        Game game(dir.path(), site.url());
        const QString box = WaitWindow("ZUNT .+ Message");
        QVERIFY2(!box.isEmpty(), "no notice");
        QCOMPARE(Geometry(box), QRect(300, 250, 389, 259));
        PressKey(box, "Return");
        QVERIFY(game.ended());
        QVERIFY(!QFile::exists(dir.filePath("Options.ini")));
        // The game could not play: a failure, told on one line that names
        // the way to play in the player's own folder.
        QCOMPARE(game.process.exitStatus(), QProcess::NormalExit);
        QVERIFY(game.process.exitCode() != 0);
        QList<QByteArray> lines;
        for (const QByteArray& l : game.process.readAllStandardError().split('\n'))
            if (l.startsWith("zunt: "))
                lines.append(l);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains("zunt --user-folder") && lines[0].contains(dir.path().toUtf8()),
                 lines[0].constData());
    }

    void fileOfElevenLinesIsLeftAlone() {
        QTemporaryDir dir;
        Site site(dir.path());
        const QString options = dir.filePath("Options.ini");
        auto lines = DefaultLines(MarkerIdle);
        lines.append("extra");
        const QByteArray bytes = OptionsText(lines);
        WriteFile(options, bytes);
        Game game(dir.path(), site.url());
        const QString box = WaitWindow("ZUNT .+ Message");
        QVERIFY(!box.isEmpty());
        PressKey(box, "Return");
        QVERIFY(game.ended());
        QCOMPARE(ReadFile(options), bytes);
    }

    void markerLeftByAKilledCopyDoesNotLockThePlayerOut() {
        QTemporaryDir dir;
        Site site(dir.path());
        const QString options = dir.filePath("Options.ini");
        WriteFile(options, OptionsText(DefaultLines(MarkerIdle)));
        {
            Game game(dir.path(), site.url());
            QVERIFY(!WaitWindow("ZUNT").isEmpty());
            QTRY_COMPARE(ReadFile(options), OptionsText(DefaultLines(MarkerRunning)));
            ::kill(static_cast<pid_t>(game.process.processId()), SIGKILL);
            QVERIFY(game.ended());
        }
        QCOMPARE(ReadFile(options), OptionsText(DefaultLines(MarkerRunning)));
        Game again(dir.path(), site.url());
        const QString window = WaitWindow("ZUNT");
        QVERIFY2(!window.isEmpty(), "the next start did not run");
        ClickScreen(window, QPoint(150 + 649 + 14, 100 + 12));
        QVERIFY(again.ended());
        QCOMPARE(ReadFile(options), OptionsText(DefaultLines(MarkerIdle)));
    }

    // The web engine runs without OpenGL: once it has made the account
    // check, no OpenGL driver is loaded into the game. A program the player
    // opens from the game (the browser behind the about screen's links) gets
    // the player's environment, not the settings the game gave its engine.
    void engineNeedsNoOpenGLAndOpenedProgramsGetThePlayersEnvironment() {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Options.ini"), OptionsText(DefaultLines(MarkerIdle)));
        QDir(dir.path()).mkdir("bin");
        const QString opener = dir.filePath("bin/xdg-open");
        const QByteArray opened = dir.filePath("opened.txt").toLocal8Bit();
        WriteFile(opener, "#!/bin/sh\n{ echo \"url=$1\"; env; } > '" + opened + ".part' && mv '" +
                              opened + ".part' '" + opened + "'\n");
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", dir.filePath("bin") + ":" + env.value("PATH"));
        for (const char* browser : {"BROWSER", "DEFAULT_BROWSER"})
            env.remove(browser);

        // A site that takes connections but serves no page: the engine is
        // loaded for it, and the account check ends with the message box's
        // notice.
        QTcpServer noPage;
        QVERIFY(noPage.listen(QHostAddress::LocalHost));
        connect(&noPage, &QTcpServer::newConnection, &noPage, [&noPage] {
            while (QTcpSocket* s = noPage.nextPendingConnection()) {
                s->close();
                s->deleteLater();
            }
        });
        Game game(dir.path(), QString("http://127.0.0.1:%1").arg(noPage.serverPort()), env);
        const QString menu = WaitWindow("ZUNT");
        QVERIFY2(!menu.isEmpty(), "the main menu did not show");
        const QString box = WaitWindow("ZUNT .+ Message", 30000);
        QVERIFY2(!box.isEmpty(), "the account check's notice did not show");
        const QByteArray mapped = ReadFile(QString("/proc/%1/maps").arg(game.process.processId()));
        QVERIFY(mapped.contains("libQt6WebEngineCore"));
        for (const char* driver : {"_dri.so", "libGLX_mesa", "libLLVM"})
            QVERIFY2(!mapped.contains(driver), driver);

        ClickScreen(box, Geometry(box).topLeft() + QPoint(197, 206)); // Close
        QTRY_VERIFY(FindWindow("ZUNT .+ Message").isEmpty());
        ClickScreen(menu, QPoint(150 + 56 + 67, 100 + 99 + 33 * 4 + 16)); // About
        const QString about = WaitWindow("ZUNT .+ About");
        QVERIFY2(!about.isEmpty(), "the about screen did not show");
        ClickScreen(about, Geometry(about).topLeft() + QPoint(249 + 8, 127 + 6)); // designer's link
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QString::fromLocal8Bit(opened)), 15000);
        const QList<QByteArray> lines = ReadFile(QString::fromLocal8Bit(opened)).split('\n');
        QVERIFY2(lines.value(0).startsWith("url=http"), lines.value(0).constData());
        for (const QByteArray& line : lines)
            for (const char* setting : {"QT_XCB_GL_INTEGRATION=", "QTWEBENGINE_CHROMIUM_FLAGS="})
                QVERIFY2(!line.startsWith(setting), line.constData());
    }

    // Nothing answers at the site's address: the check ends offline, and the
    // web engine is never loaded (none of its memory, no helper process).
    void offlineStartLoadsNoWebEngine() {
        QTemporaryDir dir;
        WriteFile(dir.filePath("Options.ini"), OptionsText(DefaultLines(MarkerIdle)));
        Game game(dir.path(), "http://127.0.0.1:9");
        QVERIFY2(!WaitWindow("ZUNT").isEmpty(), "the main menu did not show");
        QVERIFY2(!WaitWindow("ZUNT .+ Message", 30000).isEmpty(),
                 "the account check's notice did not show");
        const qint64 pid = game.process.processId();
        QVERIFY(!ReadFile(QString("/proc/%1/maps").arg(pid)).contains("libQt6WebEngineCore"));
        QCOMPARE(ReadFile(QString("/proc/%1/task/%1/children").arg(pid)).trimmed(), QByteArray());
    }

    // The menu's first frame shows before the other screens are made. Clicks
    // on the menu images and keys from the launch on, online and offline,
    // many starts: no start ends or crashes.
    void clicksFromTheFirstFrameOnDoNoHarm() {
        const int starts = qEnvironmentVariableIntValue("ZUNT_EARLY_CLICK_STARTS") > 0
                               ? qEnvironmentVariableIntValue("ZUNT_EARLY_CLICK_STARTS")
                               : 4;
        // One call of xdotool: it waits for the menu to map, then clicks a
        // few milliseconds apart, so the first clicks are queued before the
        // menu's first frame is painted.
        QStringList storm;
        for (int round = 0; round < 3; ++round) {
            for (int k = 0; k < 5; ++k) // New Game ... About; not Exit
                storm << "mousemove" << QString::number(150 + 56 + 67)
                      << QString::number(100 + 99 + 33 * k + 16) << "click"
                      << "1";
            storm << "key"
                  << "--delay"
                  << "1"
                  << "a"
                  << "Escape"
                  << "space";
        }
        for (int start = 0; start < starts; ++start) {
            QTemporaryDir dir;
            WriteFile(dir.filePath("Options.ini"), OptionsText(DefaultLines(MarkerIdle)));
            std::optional<Site> site;
            if (start % 2)
                site.emplace(dir.path());
            Game game(dir.path(), site ? site->url() : QString("http://127.0.0.1:9"));
            QElapsedTimer time;
            time.start();
            qint64 seenAt = -1;
            // From the launch until a while after the menu has shown.
            {
                // Looks for the menu as fast as a shell can, then clicks at once
                // (status 3: the menu never showed).
                QProcess first;
                first.start("sh", QStringList{"-c",
                                              "i=0; while [ $i -lt 3000 ] && ! xdotool search "
                                              "--onlyvisible --name '^ZUNT$' >/dev/null; do "
                                              "i=$((i+1)); done; [ $i -lt 3000 ] || exit 3; "
                                              "exec xdotool \"$@\"",
                                              "sh"} +
                                      QStringList(storm));
                QVERIFY(first.waitForFinished(20000));
                QVERIFY2(first.exitStatus() == QProcess::NormalExit &&
                             (first.exitCode() == 0 || first.exitCode() == 3),
                         first.readAllStandardError().constData());
                if (first.exitCode() == 0)
                    seenAt = time.elapsed();
            }
            while ((seenAt < 0 ? time.elapsed() < 10000 : time.elapsed() < seenAt + 1000) &&
                   game.process.state() == QProcess::Running) {
                if (seenAt < 0 && !FindWindow("ZUNT").isEmpty())
                    seenAt = time.elapsed();
                Xdotool(storm);
            }
            QVERIFY2(seenAt >= 0, "the main menu did not show");
            QVERIFY2(game.process.state() == QProcess::Running,
                     qPrintable(QString("start %1 ended: exit status %2, code %3")
                                    .arg(start)
                                    .arg(game.process.exitStatus())
                                    .arg(game.process.exitCode())));
        }
    }
};

QTEST_GUILESS_MAIN(StartupProcessTest)
#include "startup_process_test.moc"
