// SPDX-License-Identifier: MIT
// Screenshots of the main menu and its notices for looking at them (not a
// test): run-under-x menu_shots OUTPUT_FOLDER.
#include "support/ui_harness.h"

#include "screens/about_screen.h"
#include "screens/main_menu.h"
#include "screens/message_box.h"
#include "screens/options_screen.h"
#include "toolkit/picture_image.h"

#include <QLineEdit>
#include <QScreen>

using namespace zunt;
using namespace zunt::test;

namespace {

void Save(QWidget* w, const QString& path) {
    QTest::qWait(300);
    w->grab().save(path);
}

// The whole screen area around the menu, so that a box over it shows too.
void SaveScreen(const QString& path) {
    QTest::qWait(300);
    QApplication::primaryScreen()->grabWindow(0, 140, 90, 700, 540).save(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::LoadBundledFonts();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const char* lang : {"1", "2"}) {
        const QString tag = QString::fromLatin1(lang[0] == '1' ? "en" : "bg");
        Harness h(DefaultOptions(lang));
        Program& p = h.create();
        h.start();
        WaitActive(p.menu);
        p.accountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        Save(p.menu, out + "/menu-" + tag + ".png");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // the first Tab shows the focus
        Save(p.menu, out + "/menu-focus-" + tag + ".png");
        QTest::mouseMove(p.menu->hangFriendImage);
        Save(p.menu, out + "/menu-hover-" + tag + ".png");
        p.menu->onNewGameClicked();
        p.menu->entryField->setText(lang[0] == '1' ? "Ann" : QString::fromUtf8("Мария"));
        QTest::mouseMove(p.menu->enterImage);
        Save(p.menu, out + "/menu-entry-" + tag + ".png");
        p.menu->RaiseNotice(MainNotice::SiteUnreachable);
        SaveScreen(out + "/menu-notice-" + tag + ".png");
        p.box->hide();
        p.menu->setEnabled(true);
        p.menu->onOptionsClicked();
        WaitActive(p.options);
        Save(p.options, out + "/options-" + tag + ".png");
        p.options->saveImage->setFocus(Qt::TabFocusReason); // as Tab leaves it
        Save(p.options, out + "/options-focus-" + tag + ".png");
        p.options->hide();
        p.menu->onAboutClicked();
        WaitActive(p.about);
        Save(p.about, out + "/about-" + tag + ".png");
        p.about->hide();
    }
    return 0;
}
