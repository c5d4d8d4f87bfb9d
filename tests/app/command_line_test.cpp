// SPDX-License-Identifier: MIT
// The program's options, as a player or the menu entry uses them: help and
// version, wrong options, and the player's own play folder.
#include "rules/settings_file.h"
#include "support/desktop_process.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace zunt;
using namespace zunt::test;

namespace {

struct Run {
    int exitCode = -1;
    QString out, err;
};

Run Start(const QStringList& args, const QProcessEnvironment& env, const QString& dir = QString()) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.start(ZUNT_BINARY, args);
    Run r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The game's environment with a home of the test's own and no site.
QProcessEnvironment GameEnv(const QString& home) {
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.remove("XDG_DATA_HOME");
    env.insert("ZUNT_SITE_BASE_URL", "http://127.0.0.1:9");
    env.insert("ZUNT_EXIT_AFTER_FIRST_FRAME", "1");
    return env;
}

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void options_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{"--help"} << 0 << "^Usage: zunt .*--user-folder"
                              << "";
        QTest::newRow("short help") << QStringList{"-h"} << 0 << "^Usage: zunt"
                                    << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "^zunt \\d+\\.\\d+\n$"
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << ""
                                        << "^zunt: [^\n]*frobnicate[^\n]*\n$";
        QTest::newRow("stray argument") << QStringList{"words.txt"} << 2 << ""
                                        << "^zunt: [^\n]*words.txt[^\n]*\n$";
        QTest::newRow("toolkit option with a wrong one")
            << QStringList{"-platform", "offscreen", "--nope"} << 2 << ""
            << "^zunt: [^\n]*nope";
    }
    void options() {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QTemporaryDir home;
        const Run r = Start(args, GameEnv(home.path()), home.path());
        QCOMPARE(r.exitCode, exitCode);
        auto matches = [](const QString& text, const QString& pattern) {
            return pattern.isEmpty()
                       ? text.isEmpty()
                       : QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption)
                             .match(text)
                             .hasMatch();
        };
        QVERIFY2(matches(r.out, out), qPrintable("stdout: " + r.out));
        QVERIFY2(matches(r.err, err), qPrintable("stderr: " + r.err));
        // Nothing is started: no settings file appears where it was asked.
        QVERIFY(!QFile::exists(home.filePath("Options.ini")));
    }

    // The first start makes the folder from the defaults and plays there (the
    // creation step marks the copy there as running); a later start keeps
    // what the player has changed.
    void userFolderIsMadeOnceAndThenKept() {
        QTemporaryDir home;
        const QString folder = home.filePath(".local/share/zunt");
        Run r = Start({"--user-folder"}, GameEnv(home.path()), home.path());
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(ReadFile(folder + "/Options.ini").contains(MarkerRunning), r.err.toLocal8Bit());
        QVERIFY(!ReadFile(folder + "/Words1.zunt").isEmpty());
        QVERIFY(!ReadFile(folder + "/Words2.zunt").isEmpty());
        QVERIFY(!QFile::exists(home.filePath("Options.ini")));

        const QByteArray bulgarian =
            "Language :\r\n2\r\n\r\nLetters :\r\n3\r\n\r\nPassword Char :\r\n#"
            "\r\n\r\n" +
            QByteArray(MarkerIdle) + "\r\n";
        WriteFile(folder + "/Options.ini", bulgarian);
        WriteFile(folder + "/Class1.zunt", "scores of the player\r\n");
        QFile::remove(folder + "/Words1.zunt");
        r = Start({"--user-folder"}, GameEnv(home.path()), home.path());
        QCOMPARE(r.exitCode, 0);
        QByteArray expected = bulgarian;
        expected.replace(MarkerIdle, MarkerRunning);
        QCOMPARE(ReadFile(folder + "/Options.ini"), expected);
        QCOMPARE(ReadFile(folder + "/Class1.zunt"), QByteArray("scores of the player\r\n"));
        QVERIFY(!ReadFile(folder + "/Words1.zunt").isEmpty());
    }

    // An address the game will not take is said once, on standard error, and
    // the game starts without a site; one it takes, or none, is not remarked.
    void refusedSiteAddressIsSaidOnceAtStart_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("refused");
        QTest::newRow("not http") << "ftp://127.0.0.1:9" << true;
        QTest::newRow("no host") << "https://:8443" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:9" << false;
        QTest::newRow("none") << "" << false;
    }
    void refusedSiteAddressIsSaidOnceAtStart() {
        QFETCH(QString, address);
        QFETCH(bool, refused);
        QTemporaryDir home;
        auto env = GameEnv(home.path());
        env.insert("ZUNT_SITE_BASE_URL", address);
        const Run r = Start({"--user-folder"}, env, home.path());
        QCOMPARE(r.exitCode, 0);
        const int said = r.err.count("the site address ");
        QVERIFY2(said == (refused ? 1 : 0), qPrintable(r.err));
        if (refused)
            QVERIFY2(r.err.contains(address) && r.err.contains("without its site"),
                     qPrintable(r.err));
    }

    void userFolderThatCannotBeMadeEndsWithAMessage_data() {
        QTest::addColumn<bool>("withHome");
        QTest::addColumn<QString>("dataHome"); // relative to the test folder; "-" leaves it unset
        QTest::addColumn<QString>("message");
        QTest::newRow("no HOME, no XDG_DATA_HOME") << false << "-"
                                                   << "HOME";
        // Being root, mode bits would not stop the game: a folder under a
        // regular file cannot be made by anyone.
        QTest::newRow("data folder under a file") << true << "file/data"
                                                  << "file/data/zunt";
    }
    void userFolderThatCannotBeMadeEndsWithAMessage() {
        QFETCH(bool, withHome);
        QFETCH(QString, dataHome);
        QFETCH(QString, message);
        QTemporaryDir dir;
        WriteFile(dir.filePath("file"), "x");
        auto env = GameEnv(dir.path());
        if (!withHome)
            env.remove("HOME");
        if (dataHome != "-")
            env.insert("XDG_DATA_HOME", dir.filePath(dataHome));
        // Without a display the message goes to standard error only.
        env.remove("DISPLAY");
        const Run r = Start({"--user-folder"}, env, dir.path());
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith("zunt: ") && r.err.contains(message), qPrintable(r.err));
        QCOMPARE(r.err.count('\n'), 1);
    }

    // Started from the desktop's menu there is no terminal: the reason shows
    // in the standard error dialog too, and the start ends once it is closed.
    void userFolderFailureIsShownOnTheDesktop() {
        QTemporaryDir dir;
        WriteFile(dir.filePath("file"), "x");
        auto env = GameEnv(dir.path());
        env.insert("XDG_DATA_HOME", dir.filePath("file/data"));
        QProcess game;
        game.setProcessEnvironment(env);
        game.start(ZUNT_BINARY, {"--user-folder"});
        QVERIFY(game.waitForStarted());
        QString window;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return !(window = Xdotool(
                                      {"search", "--onlyvisible", "--name", "^ZUNT .+ Error$"}))
                                     .isEmpty();
                     },
                     15000),
                 "no error dialog");
        window = window.split('\n').first();
        Xdotool({"windowactivate", "--sync", window});
        Xdotool({"key", "--window", window, "Return"});
        QVERIFY(game.waitForFinished(15000));
        QCOMPARE(game.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(game.readAllStandardError()).contains("file/data/zunt"));
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "command_line_test.moc"
