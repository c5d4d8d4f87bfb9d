// SPDX-License-Identifier: MIT
// Puts the play and end screens into typical states and photographs the
// whole display with ImageMagick's import after each one.
#include "support/ui_harness.h"

#include "screens/end_screen.h"
#include "screens/main_menu.h"
#include "screens/options_screen.h"
#include "screens/play_screen.h"
#include "screens/screen_menus.h"
#include "toolkit/key_catcher.h"
#include "toolkit/picture_image.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTimer>

using namespace zunt;
using namespace zunt::test;

namespace {

// The target folder, set by main before the first round and read by Shot.
QString out;

// Waits up to 20 times 250 ms, about five seconds, and asks the window manager for the focus again
// after each failed wait.
bool Active(QWidget* w) {
    for (int k = 0; k < 20; ++k) {
        if (QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 250))
            return true;
        w->raise();
        w->activateWindow();
    }
    return false;
}

void Shot(QWidget* w, const char* name) {
    // Leaves time for painting and for the window manager before the picture is taken.
    QTest::qWait(300);
    const QString geometry =
        QStringLiteral("%1x%2+%3+%4").arg(w->width()).arg(w->height()).arg(w->x()).arg(w->y());
    // Blocks until import has finished, so the next step cannot change the screen during the
    // capture. The crop is taken from the root window and so includes anything lying over the
    // screen.
    QProcess::execute("import", {"-window", "root", "-crop", geometry, out + "/" + name + ".png"});
}

void Type(QWidget* target, const QString& text) {
    // Qt's letter key codes are upper case while the text keeps its own case: "a" is sent as key
    // 0x41 with text "a".
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

void Press(QWidget* w) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

void Play(Program& p, const QString& word, EntryMode mode = EntryMode::PlayerName) {
    // The state must be set before the screen is shown, since its activation starts the round from
    // it. The timer is stopped last, leaving Round to make the ticks itself.
    p.entryMode = mode;
    p.pendingWord = ui::ToCp1251(word);
    p.round.ElapsedSeconds = 0;
    p.play->showActive();
    p.menu->hide();
    Active(p.play);
    p.play->clockTimer->stop();
}

void Round(const char* language, const QString& word, const QString& letters, const char* name,
           const char* endName, const QString& finish, int ticks, bool openFile, bool openMore) {
    Harness h(DefaultOptions(language));
    Program& p = h.create();
    h.start();
    Active(p.menu);
    Play(p, word);
    // The first tick still shows 00:00, so n ticks show n - 1 seconds: 84 give 01:23.
    for (int k = 0; k < ticks; ++k)
        p.play->onClockTick();
    Type(p.play->keyCatcher, letters);
    if (openFile)
        Press(p.play->fileHead);
    if (openMore)
        Press(p.play->moreHead);
    Shot(p.play, name);
    if (!endName)
        return;
    // An open menu is closed before the finishing letters are typed.
    p.play->menus().CloseBoth();
    Type(p.play->keyCatcher, finish);
    Active(p.end);
    Shot(p.end, endName);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::LoadBundledFonts();
    out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // English: three misses, a few hits, the clock at 01:23, then the win.
    Round("1", "hangman", "aqzx", "play-en", "end-en-won", "gm", 84, false, false);
    // Bulgarian: six misses and the File menu open, then the loss.
    Round("2", QString::fromUtf8("бесилка"), QString::fromUtf8("ефгхцч"), "play-bg-file",
          "end-bg-lost", QString::fromUtf8("шщъюь"), 10, true, false);
    // Nine misses and the More menu open.
    Round("1", "gallows", "bcdefhijkl", "play-en-more", nullptr, QString(), 0, false, true);
    // Four misses, the first on a letter that has no button, with the clock at 03:19 after 200
    // ticks.
    Round("2", QString::fromUtf8("котка"), QString::fromUtf8("ыбвг"), "play-bg", nullptr, QString(),
          200, false, false);
    return 0;
}
