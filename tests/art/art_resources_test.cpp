// SPDX-License-Identifier: MIT
// The pictures and fonts built into the program: every list of the catalog
// is present with its strip size, at 1x and 2x, the fonts cover Bulgarian, and the
// generator draws the same pixels on every run.
#include "art/catalog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using zunt::art::Catalog;
using zunt::art::CellWidth;

// Checks the pictures and fonts in the program's resources, then runs the art generator and
// compares its files with those in ZUNT_ART_DIR. A strip is one row of frames: CellWidth gives the
// step from one frame to the next, while the catalog width is the part compared as a picture. Qt
// Test calls a slot ending in _data first and runs the matching test once per row, so QFETCH names
// and types must agree with addColumn.
class ArtResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void stripMatchesCatalog_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("count");
        // Rows come from Catalog itself, so a new entry is tested without a change here, and fails
        // until both its strips are built in.
        for (const auto& s : Catalog)
            QTest::newRow(s.name) << QString::fromLatin1(s.name) << s.width << s.height << s.count;
    }

    void stripMatchesCatalog() {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, count);
        const QImage strip(QStringLiteral(":/art/%1.jpg").arg(name));
        QVERIFY2(!strip.isNull(),
                 qPrintable(name + QStringLiteral(" is missing or does not decode")));
        // With 3 frames, a CellWidth of 20 and a height of 10, the strip must be 60 by 10 and its
        // @2x version 120 by 20.
        QCOMPARE(strip.size(), QSize(count * CellWidth(width), height));
        // The same list for high-density screens, at twice the size.
        const QImage twice(QStringLiteral(":/art/%1@2x.jpg").arg(name));
        QVERIFY2(!twice.isNull(), qPrintable(name + QStringLiteral("@2x is missing")));
        QCOMPARE(twice.size(), strip.size() * 2);
    }

    // Frames that stand for different states must not be the same picture.
    void statesDiffer_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("main menu normal/over") << "MainMenu" << 0 << 1;
        QTest::newRow("enter over/pressed") << "MainEnter" << 1 << 2;
        QTest::newRow("box Yes/Да") << "BoxButtons" << 0 << 12;
        QTest::newRow("title bar min/tray") << "TitleBar" << 0 << 3;
        // Frames count from 0, so the picture for 9 mistakes is frame 8.
        QTest::newRow("gallows 9/10 mistakes") << "Gallows" << 8 << 9;
        QTest::newRow("key A clear/used") << "ENclear" << 0 << -1;
        QTest::newRow("file head normal/open") << "MenuHeads" << 0 << 2;
    }

    void statesDiffer() {
        QFETCH(QString, name);
        QFETCH(int, a);
        QFETCH(int, b);
        const auto* entry = zunt::art::Find(name.toLatin1().constData());
        QVERIFY(entry);
        const QImage strip(QStringLiteral(":/art/%1.jpg").arg(name));
        // The cut starts at a whole cell but is entry->width wide, so any gap between cells stays
        // out of the comparison.
        const QImage fa = strip.copy(a * CellWidth(entry->width), 0, entry->width, entry->height);
        QImage fb;
        // The used key is cut from frame 0 whatever a holds, so a row with a negative b needs a =
        // 0 to compare the same key.
        if (b < 0) // the same index in the list of used keys
            fb = QImage(QStringLiteral(":/art/ENused.jpg")).copy(0, 0, entry->width, entry->height);
        else
            fb = strip.copy(b * CellWidth(entry->width), 0, entry->width, entry->height);
        QVERIFY(fa != fb);
    }

    void fontsCoverBulgarian() {
        QSet<QString> families;
        int files = 0;
        QDirIterator it(QStringLiteral(":/fonts"), QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const int id = QFontDatabase::addApplicationFont(path);
            QVERIFY2(id >= 0, qPrintable(path));
            ++files;
            // One file can bring several families, and several files can share one; the set keeps
            // each name once.
            for (const QString& f : QFontDatabase::applicationFontFamilies(id)) {
                families.insert(f);
                QVERIFY2(QFontDatabase::writingSystems(f).contains(QFontDatabase::Cyrillic),
                         qPrintable(f));
            }
        }
        // The count is exact: adding or removing a font file means changing this number too.
        QCOMPARE(files, 7);
        for (const char* f : {"PT Serif", "Vollkorn", "Yanone Kaffeesatz"})
            QVERIFY2(families.contains(QString::fromLatin1(f)), f);
    }

    void generatorIsDeterministic() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The "art" folder does not exist yet, so the generator has to create it.
        const QString out = dir.filePath(QStringLiteral("art"));
        QProcess gen;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the generator draw without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        gen.setProcessEnvironment(env);
        gen.start(QStringLiteral(ZUNT_ARTGEN), {out});
        // This is also false when the generator could not be started, so the exit checks below see
        // a process that ran.
        QVERIFY(gen.waitForFinished(120000));
        QCOMPARE(gen.exitStatus(), QProcess::NormalExit);
        QCOMPARE(gen.exitCode(), 0);
        QStringList files = {QStringLiteral("captions.tsv")};
        for (const auto& s : Catalog)
            files << QString::fromLatin1(s.name) + QStringLiteral(".jpg")
                  << QString::fromLatin1(s.name) + QStringLiteral("@2x.jpg");
        // The list is the captions file plus two pictures per catalog entry; other files the
        // generator may write are not compared.
        for (const QString& file : files) {
            QFile fresh(out + QLatin1Char('/') + file),
                built(QStringLiteral(ZUNT_ART_DIR "/") + file);
            QVERIFY2(fresh.open(QIODevice::ReadOnly), qPrintable(file));
            QVERIFY2(built.open(QIODevice::ReadOnly), qPrintable(file));
            // Whole files are compared byte by byte, so a change in the JPEG encoding fails even
            // where the decoded pixels look alike.
            QVERIFY2(fresh.readAll() == built.readAll(),
                     qPrintable(file + QStringLiteral(" differs between runs")));
        }
    }
};

// QTEST_MAIN creates the application object before the tests run, which QFontDatabase needs.
QTEST_MAIN(ArtResourcesTest)
#include "art_resources_test.moc"
