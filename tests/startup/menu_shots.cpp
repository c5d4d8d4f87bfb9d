// Screenshots of the main menu and its notices for looking at them (not a
// test): run-under-x menu_shots OUTPUT_FOLDER.
#include "support/ui_harness.h"

#include "app/Main.h"
#include "dialogs/About.h"
#include "dialogs/Options.h"
#include "dialogs/Unit7.h"
#include "toolkit/picture_image.h"

#include <QLineEdit>
#include <QScreen>

using namespace zunt;
using namespace zunt::test;

namespace {

// The pause lets the window finish painting. grab() renders only this widget and its children, so
// a box in front of it would not appear.
void Save(QWidget* w, const QString& path) {
    QTest::qWait(300);
    w->grab().save(path);
}

// The whole screen area around the menu, so that a box over it shows too.
void SaveScreen(const QString& path) {
    // The fixed area starts at (140, 90), ten pixels left of and above the menu's usual place at
    // (150, 100); a menu placed elsewhere would be cut off.
    QTest::qWait(300);
    QApplication::primaryScreen()->grabWindow(0, 140, 90, 700, 540).save(path);
}

} // namespace

// Walks one program per language through its screens in a fixed order. The harness lives inside
// the loop, so the second language starts with a fresh folder and new windows.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::LoadBundledFonts();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    for (const char* lang : {"1", "2"}) {
        const QString tag = QString::fromLatin1(lang[0] == '1' ? "en" : "bg");
        Harness h(DefaultOptions(lang));
        Program& p = h.create();
        h.start();
        WaitActive(p.form1);
        p.AccountCheckDone = true;
        p.session.PlayerName = OfflineUserName;
        Save(p.form1, out + "/menu-" + tag + ".png");
        QTest::mouseMove(p.form1->Hang);
        Save(p.form1, out + "/menu-hover-" + tag + ".png");
        p.form1->NewGClick();
        p.form1->Edit1->setText(lang[0] == '1' ? "Ann" : QString::fromUtf8("Мария"));
        QTest::mouseMove(p.form1->Image9);
        Save(p.form1, out + "/menu-entry-" + tag + ".png");
        p.form1->RaiseNotice(MainNotice::SiteUnreachable);
        SaveScreen(out + "/menu-notice-" + tag + ".png");
        // The notice is hidden rather than answered, so the menu it disabled has to be enabled
        // again by hand before the next screens are opened.
        p.form7->hide();
        p.form1->setEnabled(true);
        p.form1->OptsClick();
        WaitActive(p.form3);
        Save(p.form3, out + "/options-" + tag + ".png");
        p.form3->hide();
        p.form1->AboutClick();
        WaitActive(p.form6);
        Save(p.form6, out + "/about-" + tag + ".png");
        p.form6->hide();
    }
    return 0;
}
