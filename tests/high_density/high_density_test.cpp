// SPDX-License-Identifier: MIT
// The main menu on a screen of device pixel ratio 2 (QT_SCALE_FACTOR=2):
// the pictures come from the lists drawn at twice the size, so the lettering
// is as sharp as at ratio 1 instead of blown up, and every control keeps its
// place in logical pixels.
#include "support/ui_harness.h"

#include "screens/keyboard.h"
#include "screens/main_menu.h"
#include "screens/play_screen.h"
#include "toolkit/image_list.h"
#include "toolkit/picture_image.h"

#include <QImage>
#include <QTimer>
#include <cmath>

using namespace zunt;
using namespace zunt::test;

namespace {

// Sharpness of the lettering inside r (device pixels at ratio 2): the mean
// gradient magnitude between the device pixels of one logical pixel (the
// pixel to the right and the one below, within its 2 x 2 block), over the
// pixels within two of ink (grey below 140 in any of the pictures compared;
// parchment is near 210). Lettering drawn at the device's resolution has its
// edges inside the blocks; a picture of half the resolution blown up has
// flat blocks (nearest pixel) or only soft ramps across them (smooth).
double Sharpness(const QImage& img, const QList<QImage>& all, QRect r) {
    QList<QImage> grey;
    for (const QImage& i : all)
        grey << i.convertToFormat(QImage::Format_Grayscale8);
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    auto nearInk = [&](int x, int y) {
        for (const QImage& o : grey)
            for (int j = -2; j <= 2; ++j)
                for (int i = -2; i <= 2; ++i)
                    if (o.constScanLine(y + j)[x + i] < 140)
                        return true;
        return false;
    };
    double sum = 0;
    int n = 0;
    for (int y = r.top() & ~1; y < r.bottom(); y += 2) {
        const uchar* row = g.constScanLine(y);
        const uchar* below = g.constScanLine(y + 1);
        for (int x = r.left() & ~1; x < r.right(); x += 2) {
            if (!nearInk(x, y))
                continue;
            const double dx = row[x + 1] - row[x], dy = below[x] - row[x];
            sum += std::sqrt(dx * dx + dy * dy);
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// The menu's pictures drawn again in a bare window of the same size, each
// frame from the ratio-1 list: as the toolkit blows it up (nearest pixel), or
// scaled up smoothly beforehand.
QImage WithOneXPictures(MainMenu& m, bool smooth) {
    QWidget window;
    window.setFixedSize(m.size());
    for (ui::PictureImage* image : m.findChildren<ui::PictureImage*>()) {
        if (!image->isVisible() || image->parentWidget() != &m || !image->hasPicture())
            continue;
        auto* copy = new ui::PictureImage(&window, "copy", image->geometry());
        QPixmap pic =
            image->list() ? image->list()->frame(image->frameIndex(), 1.0) : image->picture();
        if (smooth && pic.devicePixelRatio() == 1.0) {
            pic = pic.scaled(pic.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            pic.setDevicePixelRatio(2.0);
        }
        copy->setPicture(pic);
    }
    return window.grab().toImage();
}

} // namespace

class HighDensityTest : public QObject {
    Q_OBJECT

private slots:
    void menuUsesTheTwiceSizedPictures() {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        MainMenu& m = *p.menu;
        // Logical places as at ratio 1.
        QCOMPARE(m.size(), QSize(680, 512));
        QCOMPARE(m.newGameImage->geometry(), QRect(56, 99, 135, 33));
        QCOMPARE(m.closeImage->geometry(), QRect(649, 0, 28, 26));

        QTest::qWait(100);
        const QImage shown = m.grab().toImage();
        QCOMPARE(shown.size(), QSize(1360, 1024));

        const QImage nearest = WithOneXPictures(m, false);
        const QImage smooth = WithOneXPictures(m, true);
        QCOMPARE(nearest.size(), shown.size());
        if (qEnvironmentVariableIsSet("ZUNT_SHOTS")) {
            shown.save("/tmp/hd-shown.png");
            nearest.save("/tmp/hd-nearest.png");
            smooth.save("/tmp/hd-smooth.png");
        }

        // The lettering of the six menu buttons.
        const QRect lettering(56 * 2, 99 * 2, 135 * 2, 6 * 33 * 2);
        const QList<QImage> all = {shown, nearest, smooth};
        const double sharp = Sharpness(shown, all, lettering);
        const double blocky = Sharpness(nearest, all, lettering);
        const double soft = Sharpness(smooth, all, lettering);
        qInfo("lettering sharpness at ratio 2: %.2f with the 2x pictures, %.2f with the 1x "
              "pictures blown up by the toolkit, %.2f with them scaled up smoothly",
              sharp, blocky, soft);
        QVERIFY2(sharp > 2 * blocky && sharp > 1.25 * soft,
                 qPrintable(QString("%1 vs %2 / %3").arg(sharp).arg(blocky).arg(soft)));
    }

    // A letter key shows its twice-sized picture pixel for pixel, centred in
    // the key as at ratio 1.
    void letterKeysUseTheTwiceSizedPictures() {
        Harness h;
        Program& p = h.create();
        h.start();
        QVERIFY(WaitActive(p.menu));
        p.session = GameSession{"Tester", 0.0f, 0.0f};
        p.entryMode = EntryMode::PlayerName;
        p.pendingWord = "SATURN";
        p.round.ElapsedSeconds = 0;
        p.play->showActive();
        p.menu->hide();
        QVERIFY(WaitActive(p.play));
        p.play->clockTimer->stop();
        LetterKey* key = p.play->keyboards().button('B');
        QVERIFY(key);
        QCOMPARE(key->size(), QSize(47, 42));
        const QImage shot = key->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage frame = ui::ImageList::Get("ENclear").frame(1, 2.0).toImage().convertToFormat(
            QImage::Format_RGB32);
        QCOMPARE(frame.size(), QSize(78, 70));
        // (47 - 39) / 2 = 4 and (42 - 35) / 2 = 3 logical pixels in.
        QImage inner = shot.copy(8, 6, 78, 70);
        inner.setDevicePixelRatio(frame.devicePixelRatio());
        QCOMPARE(inner, frame);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ui::LoadBundledFonts();
    HighDensityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "high_density_test.moc"
