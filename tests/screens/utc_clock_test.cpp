// SPDX-License-Identifier: MIT
// The program's clock, which seeds the word draws, reads UTC whatever time
// zone the player's desktop is set to: in zones whose offsets move the hour,
// the minutes and the day of the month, it gives what the system clock gives
// as UTC.
#include "screens/program.h"

#include <QTest>
#include <chrono>
#include <cstdlib>
#include <ctime>

using namespace zunt;

namespace {

struct Expected {
    int day, hour, minute, second;
};

// UTC from the clock's count alone, through no time zone function.
Expected UtcFromCount(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    const auto day = floor<days>(t);
    const year_month_day date{day};
    const hh_mm_ss time{floor<seconds>(t - day)};
    return {static_cast<int>(static_cast<unsigned>(date.day())),
            static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
            static_cast<int>(time.seconds().count())};
}

} // namespace

class UtcClockTest : public QObject {
    Q_OBJECT

private slots:
    void readsUtcInEveryZone_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("UTC") << QByteArray("UTC0");
        QTest::newRow("UTC+05:45") << QByteArray("NPT-5:45");
        QTest::newRow("UTC-03:30") << QByteArray("NST+3:30");
        QTest::newRow("UTC+14") << QByteArray("LINT-14");
        QTest::newRow("UTC-11") << QByteArray("SST+11");
    }

    void readsUtcInEveryZone() {
        QFETCH(QByteArray, zone);
        qputenv("TZ", zone);
        tzset();
        // A second that ticks over between the readings is read again.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const auto before = std::chrono::system_clock::now();
            const UtcTime u = SystemUtcNow();
            const auto after = std::chrono::system_clock::now();
            const Expected a = UtcFromCount(before);
            const Expected b = UtcFromCount(after);
            if (a.second != b.second || a.minute != b.minute)
                continue;
            QCOMPARE(u.Day, a.day);
            QCOMPARE(u.Hour, a.hour);
            QCOMPARE(u.Minute, a.minute);
            QCOMPARE(u.Second, a.second);
            QVERIFY(u.Millisecond >= 0 && u.Millisecond < 1000);
            return;
        }
        QFAIL("the clock's second never held still");
    }

    void cleanupTestCase() {
        qunsetenv("TZ");
        tzset();
    }
};

QTEST_APPLESS_MAIN(UtcClockTest)
#include "utc_clock_test.moc"
