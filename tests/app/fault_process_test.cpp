// SPDX-License-Identifier: MIT
// The real program on disks that fail: a read-only folder, a disk that is
// full at start or fills up while the game runs, and temporary files left by
// a killed settings writer. Runs in a mount namespace of its own, so its
// small disks vanish with it.
#include "rules/settings_file.h"
#include "site/site_process.h"
#include "support/desktop_process.h"
#include "support/small_disk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

using namespace zunt;
using namespace zunt::test;
namespace fs = std::filesystem;

namespace {

std::string g_noNamespace; // why the small disks cannot be had, if so

std::string Options(const char* language, const char* marker) {
    return std::string("Language :\r\n") + language +
           "\r\n\r\nLetters :\r\n1\r\n\r\nPassword Char :\r\n*\r\n\r\n" + marker + "\r\n";
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

QString FindWindow(const QString& title, qint64 pid) {
    return Xdotool({"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                    "^" + title + "$"})
        .split('\n', Qt::SkipEmptyParts)
        .value(0);
}

// The visible window of that title, of the given process, once it has
// settled: a window that takes a web view after it is shown is made anew.
QString WaitWindow(const QString& title, qint64 pid, int ms = 15000) {
    QString id;
    (void)QTest::qWaitFor([&] { return !(id = FindWindow(title, pid)).isEmpty(); }, ms);
    QElapsedTimer time;
    time.start();
    for (int settled = 0; !id.isEmpty() && settled < 4 && time.elapsed() < ms; ++settled) {
        QTest::qWait(250);
        QString now;
        (void)QTest::qWaitFor([&] { return !(now = FindWindow(title, pid)).isEmpty(); }, ms);
        if (now != id) {
            id = now;
            settled = -1;
        }
    }
    return id;
}

class Game {
public:
    // No site listens on the discard port: the account check fails at once.
    explicit Game(const fs::path& dir, const QString& site = QStringLiteral("http://127.0.0.1:9")) {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("ZUNT_SITE_BASE_URL", site);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QString::fromStdString(dir.string()));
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
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }
    qint64 pid() const { return process.processId(); }
    QProcess process;
};

// The error dialog is answered as the player would; the program then ends
// with a non-zero status, having said where and why.
void ExpectErrorAndEnd(Game& game, const fs::path& folder, const QString& reason) {
    QString dialog;
    QTRY_VERIFY_WITH_TIMEOUT(!(dialog = FindWindow("ZUNT .+ Error", game.pid())).isEmpty(), 15000);
    QString said;
    QTRY_VERIFY2_WITH_TIMEOUT((said += game.errors()).contains(reason), qPrintable(said), 5000);
    QVERIFY2(said.contains(QString::fromStdString(folder.string())), qPrintable(said));
    Activate(dialog, 2000);
    Xdotool({"key", "Return"});
    QVERIFY(game.ended());
    QCOMPARE(game.process.exitStatus(), QProcess::NormalExit);
    QVERIFY(game.process.exitCode() != 0);
}

} // namespace

class FaultProcessTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (!g_noNamespace.empty())
            QSKIP(g_noNamespace.c_str());
    }

    void startWhereNothingCanBeWrittenIsReported_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only folder, English")
            << true << QByteArray("1") << QStringLiteral("the disk is read-only");
        QTest::newRow("read-only folder, Bulgarian")
            << true << QByteArray("2") << QString::fromUtf8("дискът е само за четене");
        QTest::newRow("full disk, English")
            << false << QByteArray("1") << QStringLiteral("the disk is full");
        QTest::newRow("full disk, Bulgarian")
            << false << QByteArray("2") << QString::fromUtf8("дискът е пълен");
    }

    // Neither the lock nor the running marker can be written: not a second
    // copy, so the start is not ended in silence.
    void startWhereNothingCanBeWrittenIsReported() {
        QFETCH(bool, readOnly);
        QFETCH(QByteArray, language);
        QFETCH(QString, reason);
        const std::string options = Options(language.constData(), MarkerIdle);
        std::unique_ptr<zunt::testing::MountedFolder> disk;
        if (readOnly) {
            auto folder = std::make_unique<zunt::testing::ReadOnlyFolder>();
            QVERIFY2(folder->ok(), folder->error().c_str());
            WriteFile(folder->path() / "Options.ini", options);
            QVERIFY(folder->MakeReadOnly());
            disk = std::move(folder);
        } else {
            auto small = std::make_unique<zunt::testing::SmallDisk>(4);
            QVERIFY2(small->ok(), small->error().c_str());
            WriteFile(small->path() / "Options.ini", options);
            small->Fill();
            disk = std::move(small);
        }
        Game game(disk->path());
        ExpectErrorAndEnd(game, disk->path(), reason);
        QCOMPARE(ReadFile(disk->path() / "Options.ini"), options);
    }

    // The disk fills up while the game runs: the close image shows why the
    // settings could not be saved, once, and the program ends. The marker
    // left running does not lock the player out once there is room again.
    void closeOnAFullDiskEnds() {
        zunt::testing::SmallDisk disk(8);
        QVERIFY2(disk.ok(), disk.error().c_str());
        // The site's login page keeps the main menu free of notices.
        QTemporaryDir siteDir;
        zunt::site::testing::SiteProcess site(
            {"--db", (siteDir.path() + "/site.sqlite").toStdString()});
        const QString url = QString("http://127.0.0.1:%1").arg(site.port());
        const fs::path options = disk.path() / "Options.ini";
        WriteFile(options, Options("1", MarkerIdle));
        {
            Game game(disk.path(), url);
            const QString window = WaitWindow("ZUNT", game.pid());
            QVERIFY2(!window.isEmpty(), "the main menu did not show");
            QTRY_COMPARE(ReadFile(options), Options("1", MarkerRunning));
            disk.Fill();
            ClickScreen(window, QPoint(150 + 649 + 14, 100 + 12), 2000);
            ExpectErrorAndEnd(game, disk.path(), QStringLiteral("the disk is full"));
        }
        QCOMPARE(ReadFile(options), Options("1", MarkerRunning));
        disk.Free();
        Game again(disk.path(), url);
        const QString window = WaitWindow("ZUNT", again.pid());
        QVERIFY2(!window.isEmpty(), "the next start did not run");
        ClickScreen(window, QPoint(150 + 649 + 14, 100 + 12), 2000);
        QVERIFY2(again.ended(), qPrintable(again.errors()));
        QCOMPARE(again.process.exitCode(), 0);
        QCOMPARE(ReadFile(options), Options("1", MarkerIdle));
    }

    // Temporary files of a settings writer killed in an earlier run go at
    // the next start; files that only look alike stay.
    void staleSettingsTemporariesAreRemovedAtStart() {
        zunt::testing::SmallDisk disk(64);
        QVERIFY2(disk.ok(), disk.error().c_str());
        WriteFile(disk.path() / "Options.ini", Options("1", MarkerIdle));
        const char* stale[] = {".Options.ini.a1B2c3", ".Options.ini.XXXXXX"};
        const char* kept[] = {".Options.ini.abc", "Options.ini.a1B2c3", ".Words1.zunt.a1B2c3"};
        const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
        for (const char* name : stale) {
            WriteFile(disk.path() / name, "Language :\r\n");
            fs::last_write_time(disk.path() / name, past);
        }
        for (const char* name : kept) {
            WriteFile(disk.path() / name, "x");
            fs::last_write_time(disk.path() / name, past);
        }
        Game game(disk.path());
        QVERIFY(!WaitWindow("ZUNT", game.pid()).isEmpty());
        QTRY_COMPARE(ReadFile(disk.path() / "Options.ini"), Options("1", MarkerRunning));
        for (const char* name : stale)
            QVERIFY2(!fs::exists(disk.path() / name), name);
        for (const char* name : kept)
            QVERIFY2(fs::exists(disk.path() / name), name);
    }
};

int main(int argc, char** argv) {
    // Before Qt starts any thread.
    g_noNamespace = zunt::testing::EnterOwnMountNamespace();
    QCoreApplication app(argc, argv);
    FaultProcessTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "fault_process_test.moc"
