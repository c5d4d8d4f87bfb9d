// SPDX-License-Identifier: MIT
// Hiding the main menu to the notification area and bringing it back from
// the icon, on a desktop that has a notification area (run-under-x --tray).
#include "support/ui_harness.h"

#include "screens/end_screen.h"
#include "screens/main_menu.h"
#include "screens/play_screen.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"
#include "toolkit/tray_icon.h"

#include <QKeyEvent>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>

using namespace zunt;
using namespace zunt::test;

namespace {

// The window that the notification area holds for the program's icon.
QWidget* IconWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), "QSystemTrayIconSys") == 0)
            return w;
    return nullptr;
}

QString X(const QStringList& args) {
    return RunTool(QStringLiteral("xwininfo"), args);
}

// Whether the icon stands in the notification area: its window is mapped
// inside the host's window, not on the root window.
bool IconShown() {
    QWidget* icon = IconWindow();
    if (!icon || !icon->isVisible())
        return false;
    const QString info =
        X({QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(icon->winId())});
    const auto root =
        QRegularExpression(QStringLiteral("Root window id: (0x[0-9a-f]+)")).match(info);
    const auto parent =
        QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(info);
    if (!root.hasMatch() || !parent.hasMatch() || root.captured(1) == parent.captured(1))
        return false;
    return X({QStringLiteral("-id"), QString::number(icon->winId())})
        .contains(QStringLiteral("Map State: IsViewable"));
}

// A real pointer action on the icon, through the X server.
void ClickIcon(int button, int times) {
    RunTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"),
             QString::number(IconWindow()->winId()), QStringLiteral("4"), QStringLiteral("4"),
             QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
             QStringLiteral("--delay"), QStringLiteral("60"), QString::number(button)});
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void hideToTheTrayAndRestoreFromTheIcon_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("main menu") << "menu";
        QTest::newRow("play screen") << "play";
        QTest::newRow("end screen") << "end";
    }

    // The tray image of each large screen, and the icon's double click and
    // "Restore" item.
    void hideToTheTrayAndRestoreFromTheIcon() {
        QFETCH(QString, screen);
        QTRY_VERIFY2_WITH_TIMEOUT(ui::TrayIcon::Available(), "no notification area", 10000);
        Harness h;
        Program& p = h.create();
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        ui::BorderlessForm* form = p.menu;
        ui::PictureImage* trayImage = p.menu->trayImage;
        ui::TrayIcon* trayIcon = p.menu->trayIcon;
        if (screen != "menu") {
            // A two-player round handed over as the main menu does.
            p.entryMode = EntryMode::SecretWord;
            p.pendingWord = "cat";
            p.play->showActive();
            p.menu->hide();
            ZUNT_VERIFY_ACTIVE(p.play);
            form = p.play;
            trayImage = p.play->trayImage;
            trayIcon = p.play->trayIcon;
        }
        if (screen == "end") {
            for (char c : {'c', 'a', 't'}) {
                QKeyEvent press(QEvent::KeyPress, QChar(c).toUpper().unicode(), Qt::NoModifier,
                                QString(QChar(c)));
                QApplication::sendEvent(p.play->keyCatcher, &press);
            }
            ZUNT_VERIFY_ACTIVE(p.end);
            form = p.end;
            trayImage = p.end->trayImage;
            trayIcon = p.end->trayIcon;
        }
        const QPoint place = form->pos();

        // The tray image: the screen goes, the icon comes.
        Click(trayImage);
        QTRY_VERIFY(!form->isVisible());
        QTRY_VERIFY(IconShown());

        // A double click on the icon: the same window at the same place, the
        // icon gone.
        ClickIcon(1, 2);
        QTRY_VERIFY(form->isVisible());
        ZUNT_VERIFY_ACTIVE(form);
        QCOMPARE(form->pos(), place);
        QTRY_VERIFY(!IconShown());

        // Hidden again, the icon is back; its menu's "Restore" brings the
        // screen back too.
        Click(trayImage);
        QTRY_VERIFY(!form->isVisible());
        QTRY_VERIFY(IconShown());
        ClickIcon(3, 1);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(trayIcon->restoreItem()).center());
        QTRY_VERIFY(form->isVisible());
        ZUNT_VERIFY_ACTIVE(form);
        QCOMPARE(form->pos(), place);
        QTRY_VERIFY(!IconShown());
        QVERIFY(!h.endCode);
    }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
