// Hiding the main menu to the notification area and bringing it back from
// the icon, on a desktop that has a notification area (run-under-x --tray).
#include "support/ui_harness.h"

#include "app/main_menu.h"
#include "toolkit/picture_image.h"
#include "toolkit/tray_icon.h"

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
    QProcess p;
    p.start(QStringLiteral("xwininfo"), args);
    p.waitForFinished(5000);
    return QString::fromLatin1(p.readAllStandardOutput());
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
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--window"),
                       QString::number(IconWindow()->winId()), QStringLiteral("4"),
                       QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("--repeat"),
                       QString::number(times), QStringLiteral("--delay"), QStringLiteral("60"),
                       QString::number(button)});
}

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private slots:
    void hideToTheTrayAndRestoreFromTheIcon() {
        QTRY_VERIFY2_WITH_TIMEOUT(ui::TrayIcon::Available(), "no notification area", 10000);
        Harness h;
        Program& p = h.create();
        h.start();
        ZUNT_VERIFY_ACTIVE(p.menu);
        const QPoint place = p.menu->pos();

        // The tray image: the menu goes, the icon comes.
        Click(p.menu->trayImage);
        QTRY_VERIFY(!p.menu->isVisible());
        QTRY_VERIFY(IconShown());

        // A double click on the icon: the same window at the same place, the
        // icon gone.
        ClickIcon(1, 2);
        QTRY_VERIFY(p.menu->isVisible());
        ZUNT_VERIFY_ACTIVE(p.menu);
        QCOMPARE(p.menu->pos(), place);
        QTRY_VERIFY(!IconShown());

        // Hidden again, the icon is back; its menu's "Restore" brings the
        // menu back too.
        Click(p.menu->trayImage);
        QTRY_VERIFY(!p.menu->isVisible());
        QTRY_VERIFY(IconShown());
        ClickIcon(3, 1);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QAction* restore = p.menu->trayIcon->restoreItem();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(restore).center());
        QTRY_VERIFY(p.menu->isVisible());
        ZUNT_VERIFY_ACTIVE(p.menu);
        QCOMPARE(p.menu->pos(), place);
        QTRY_VERIFY(!IconShown());
        QVERIFY(!h.endCode);
    }
};

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
