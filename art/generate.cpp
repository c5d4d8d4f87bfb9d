// SPDX-License-Identifier: MIT
// zunt-artgen OUTDIR [ICONDIR]: renders every picture list of the catalog into
// OUTDIR/<name>.jpg and, at twice the size, OUTDIR/<name>@2x.jpg, with the
// lettering of every frame in OUTDIR/captions.tsv; and writes contact sheets
// beside OUTDIR for looking the pictures over (art-preview.png, ...). Same pixels on every
// run: all randomness is seeded. ICONDIR gets the game's icon as <size>.png.
#include "art/catalog.h"
#include "art/kit.h"
#include "art/pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <cstdio>

using namespace zunt::art;

namespace {

// Renders the whole catalog into JPEG strips, first at 1x and then at 2x, and afterwards lays the
// frames out again on PNG sheets. main runs in a fixed order: application object, fonts, strips
// and captions, icons, sheets. A list that drew the right number of frames and was written at 1x
// is kept in this map under its name, and the sheet functions read it back, mostly through Frame.
// The 2x pass leaves the map alone, so the sheets work in 1x pixels. A counted failure ends the
// program with status 1 before a sheet is drawn.
QMap<QString, std::vector<QImage>> g_frames;

// A name or index that is not there gives a null image, and drawing a null image paints nothing,
// so a wrong number in the mock-ups shows as a gap.
QImage Frame(const char* name, int k) {
    const auto& v = g_frames[QString::fromLatin1(name)];
    return k >= 0 && k < int(v.size()) ? v[size_t(k)] : QImage();
}

// Every list, frame by frame, wrapped into rows.
QImage ContactSheet() {
    // Layout and painting are two passes, because the sheet's size is known only once every frame
    // has its place. maxW limits a row's right edge: frames 144 wide go nine to a row, since the
    // tenth would end at 8 + 9 * 150 + 144 = 1502.
    const int maxW = 1500, gap = 6, labelH = 16;
    struct Placed {
        QString label;
        QPoint at;
        QImage img;
    };
    std::vector<Placed> placed;
    int y = 8, sheetW = 0;
    for (const ListSpec& s : Catalog) {
        const auto& frames = g_frames[QString::fromLatin1(s.name)];
        // The null image marks this entry as a label; the painting loop tells the two kinds apart
        // by that alone.
        placed.push_back(
            {QStringLiteral("%1  %2x%3 x%4").arg(s.name).arg(s.width).arg(s.height).arg(s.count),
             QPoint(8, y), QImage()});
        y += labelH;
        int x = 8;
        for (const QImage& f : frames) {
            if (x + f.width() > maxW) {
                x = 8;
                y += s.height + gap;
            }
            placed.push_back({QString(), QPoint(x, y), f});
            x += f.width() + gap;
            sheetW = std::max(sheetW, x);
        }
        // y is still the top of the list's last row here, so one row height is due even when
        // nothing wrapped.
        y += s.height + 12;
    }
    QImage sheet(std::max(sheetW, 700) + 8, y, QImage::Format_RGB32);
    sheet.fill(QColor(0x50, 0x50, 0x58));
    QPainter p(&sheet);
    p.setFont(PtSerif(12, true));
    for (const Placed& pl : placed) {
        if (pl.img.isNull()) {
            p.setPen(Qt::white);
            // drawText takes the baseline, not the top, hence the 12 down into the 16 pixel label
            // row.
            p.drawText(pl.at + QPoint(0, 12), pl.label);
        } else {
            p.drawImage(pl.at, pl.img);
        }
    }
    return sheet;
}

// Mock-ups of the screens with their pictures at the controls' places.
QImage Screens() {
    // Two columns, one per language, and four rows. The origins below follow from this: columns
    // start at 10 and 700, rows at 10, 532, 1054 and 1576, a 680 x 512 screen plus 10 of margin
    // each time.
    QImage sheet(680 * 2 + 30, 512 * 4 + 50, QImage::Format_RGB32);
    sheet.fill(QColor(0x50, 0x50, 0x58));
    QPainter p(&sheet);
    auto at = [&](QPoint origin, int x, int y, const QImage& img) {
        p.drawImage(origin + QPoint(x, y), img);
    };
    auto line = [&](QPoint o, QRect r) { p.fillRect(r.translated(o), QColor(0x6B, 0x44, 0x20)); };
    auto titleBar = [&](QPoint o, int x0) {
        at(o, x0, 0, Frame("TitleBar", 3));
        at(o, x0 + 28, 0, Frame("TitleBar", 2));
        at(o, x0 + 56, 0, Frame("TitleBar", 6));
    };
    for (int lang = 0; lang < 2; ++lang) {
        const int bgBase = lang * 12;
        // Main menu.
        QPoint o(10 + lang * 690, 10);
        at(o, 0, 0, Frame("MainBackground", 0));
        line(o, QRect(0, 0, 680, 1));
        titleBar(o, 593);
        // The list is indexed as 12 frames per language, two for each of six items. Item 1 takes
        // the second of its pair; in the second column that is frame 12 + 2 + 1 = 15.
        for (int k = 0; k < 6; ++k)
            at(o, 56, 99 + 33 * k, Frame("MainMenu", bgBase + 2 * k + (k == 1 ? 1 : 0)));
        at(o, 256, 228, Frame("MainEnter", lang * 3 + 1));
        p.fillRect(QRect(264, 170, 121, 26).translated(o), Qt::white);
        // Play screen.
        o = QPoint(10 + lang * 690, 532);
        at(o, 0, 0, Frame("PlayBackground", 0));
        line(o, QRect(0, 0, 680, 1));
        titleBar(o, 594);
        at(o, 8, 3, Frame("MenuHeads", lang * 6 + 2));
        at(o, 75, 3, Frame("MenuHeads", lang * 6 + 4));
        at(o, 14, 26, Frame("FileStart", 0));
        at(o, 14, 39, Frame("FileItems", lang * 6 + 0));
        at(o, 14, 64, Frame("FileItems", lang * 6 + 4));
        at(o, 14, 89, Frame("FileItems", lang * 6 + 2));
        at(o, 14, 114, Frame("FileEnd", 0));
        at(o, 252, 129, Frame("Gallows", 9));
        // This pen serves all the text below, down to the dialogs; only the font changes from
        // there on.
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
        p.drawText(QRect(299, 64, 65, 33).translated(o), Qt::AlignCenter, QStringLiteral("01:23"));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        p.drawText(QRect(0, 310, 681, 49).translated(o), Qt::AlignCenter,
                   lang == 0 ? QStringLiteral("H _ N G _ A N") : QStringLiteral("Б _ С _ Л О"));
        if (lang == 0) {
            const char* lists[2][3] = {{"ENclear", "ENover", "ENused"},
                                       {"ENclear2", "ENover2", "ENused2"}};
            const int lefts[2] = {8, 55}, tops[2] = {372, 430}, counts[2] = {14, 12};
            // Rows of 14 and 12 keys make 26 letters, 47 apart. Each plate is as wide as its keys:
            // 14 * 47 = 658 and 12 * 47 = 564.
            for (int b = 0; b < 2; ++b) {
                p.fillRect(QRect(lefts[b], tops[b], b == 0 ? 658 : 564, 42).translated(o),
                           QColor(246, 212, 151));
                for (int i = 0; i < counts[b]; ++i) {
                    // st picks the list and i the frame in it: key 3 comes from the second list,
                    // keys 1, 6 and 11 from the third, the rest from the first.
                    const int st = (i == 3) ? 1 : (i % 5 == 1 ? 2 : 0);
                    at(o, lefts[b] + 47 * i + 4, tops[b] + 3, Frame(lists[b][st], i));
                }
            }
        } else {
            const char* lists[3][3] = {{"BGclear", "BGover", "BGused"},
                                       {"BGclear2", "BGover2", "BGused2"},
                                       {"BGclear3", "BGover3", "BGused3"}};
            // Three rows of ten keys, 50 apart on a plate 500 wide. Here key 4 comes from the
            // second list, keys 2 and 6 from the third.
            for (int b = 0; b < 3; ++b) {
                p.fillRect(QRect(87, 350 + 50 * b, 500, 42).translated(o), QColor(246, 212, 151));
                for (int i = 0; i < 10; ++i) {
                    const int st = (i == 4) ? 1 : (i % 4 == 2 ? 2 : 0);
                    at(o, 87 + 50 * i + 5, 350 + 50 * b + 3, Frame(lists[b][st], i));
                }
            }
        }
        // End screen.
        o = QPoint(10 + lang * 690, 1054);
        at(o, 0, 0, Frame("EndBackground", 0));
        line(o, QRect(0, 0, 680, 1));
        titleBar(o, 594);
        at(o, 8, 3, Frame("MenuHeads", lang * 6 + 0));
        at(o, 75, 3, Frame("MenuHeads", lang * 6 + 5));
        at(o, 75, 26, Frame("MoreStart", 0));
        at(o, 75, 38, Frame("MoreItems", lang * 6 + 1));
        at(o, 75, 63, Frame("MoreItems", lang * 6 + 2));
        at(o, 75, 88, Frame("MoreItems", lang * 6 + 4));
        at(o, 75, 113, Frame("MoreEnd", 0));
        at(o, 252, 129, Frame("Gallows", 4));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold));
        p.drawText(QRect(88, 60, 481, 31).translated(o), Qt::AlignCenter,
                   lang == 0 ? QStringLiteral("You Win!") : QStringLiteral("Печелиш!"));
        at(o, 257, 393, Frame("EndButtons", lang == 0 ? 4 : 9));
        at(o, 257, 431, Frame("EndButtons", lang == 0 ? 6 : 2));
        // Dialogs.
        o = QPoint(10 + lang * 690, 1576);
        at(o, 0, 0, Frame("BoxBackground", 0));
        line(o, QRect(387, 0, 2, 259));
        line(o, QRect(0, 257, 389, 2));
        at(o, 38, 191, Frame("BoxButtons", lang == 0 ? 0 : 13));
        at(o, 216, 191, Frame("BoxButtons", lang == 0 ? 5 : 15));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));
        p.drawText(QRect(0, 100, 389, 69).translated(o), Qt::AlignCenter,
                   lang == 0 ? QStringLiteral("Do you want to leave the game?")
                             : QStringLiteral("Искате ли да излезете?"));
        QPoint oo = o + QPoint(395, 0);
        at(oo, 0, 0, Frame("AboutBackground", 0));
        at(oo, 24, 48, Frame("AboutLogos", lang));
        at(oo, 128, 296, Frame("AboutClose", lang * 3 + 1));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold));
        p.drawText(QRect(0, 4, 394, 25).translated(oo), Qt::AlignCenter,
                   QStringLiteral("About ZUNT"));
        QPoint o3 = o + QPoint(0, 265);
        at(o3, 0, 0, Frame("OptionsBackground", 0));
        at(o3, 102, 216, Frame("OptionsButtons", 4));
        at(o3, 288, 216, Frame("OptionsButtons", lang == 0 ? 0 : 8));
        // Still in the 10 point bold font that was set for the about title.
        p.drawText(QRect(0, 2, 460, 23).translated(o3), Qt::AlignCenter,
                   lang == 0 ? QStringLiteral("Options") : QStringLiteral("Настройки"));
    }
    return sheet;
}

// One table per language, side by side. The fifteen rows are 25 apart, from baseline 92 to 92 + 25
// * 14 = 442, which keeps them above the buttons at 472.
QImage ScoreScreens() {
    QImage sheet(466 * 2 + 30, 522, QImage::Format_RGB32);
    sheet.fill(QColor(0x50, 0x50, 0x58));
    QPainter p(&sheet);
    for (int lang = 0; lang < 2; ++lang) {
        const QPoint o(10 + lang * 476, 5);
        p.drawImage(o, Frame("ScoreBackground", 0));
        p.drawImage(o + QPoint(19, 472), Frame("ScoreButtons", lang == 0 ? 16 : 18));
        p.drawImage(o + QPoint(164, 472), Frame("ScoreButtons", lang == 0 ? 0 : 5));
        p.drawImage(o + QPoint(309, 472), Frame("ScoreButtons", lang == 0 ? 9 : 7));
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold));
        p.drawText(QRect(0, 1, 466, 24).translated(o), Qt::AlignCenter,
                   lang == 0 ? QStringLiteral("High Score") : QStringLiteral("Класация"));
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        for (int i = 0; i < 15; ++i) {
            p.drawText(o + QPoint(72, 92 + 25 * i), QStringLiteral("%1.").arg(i + 1));
            p.drawText(o + QPoint(103, 92 + 25 * i), QStringLiteral("player"));
        }
    }
    return sheet;
}

// The game's icon at one size: the shapes of the hand-written SVG beside the
// desktop entry (an ink Z on a parchment plate), drawn on a 256 grid.
QImage Icon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on all numbers are in the 256 grid, pen widths included: at 16 pixels the factor
    // is 0.0625, and the 28 wide stroke of the Z comes out 1.75 pixels wide.
    p.scale(size / 256.0, size / 256.0);
    p.setPen(QPen(ink::Border, 8));
    p.setBrush(ink::Parchment);
    p.drawRoundedRect(QRectF(16, 16, 224, 224), 36, 36);
    p.setPen(QPen(ink::Shade, 6));
    // drawPath fills open paths too, so the brush stays off until the Z has been drawn as a bare
    // stroke.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(28, 28, 200, 200), 28, 28);
    QPainterPath z(QPointF(74, 68));
    z.lineTo(182, 66);
    z.lineTo(76, 188);
    z.lineTo(184, 186);
    p.setPen(QPen(ink::Normal, 28, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(z);
    // With the pen of the Z still active the dot would grow by 14 all round, from radius 7 to 21.
    p.setPen(Qt::NoPen);
    p.setBrush(ink::Normal);
    p.drawEllipse(QPointF(196, 202), 7, 7);
    return img;
}

bool Save(const QImage& img, const QString& path) {
    QImageWriter w(path, "jpg");
    w.setQuality(92);
    w.setOptimizedWrite(true);
    return w.write(img);
}

} // namespace

int main(int argc, char** argv) {
    // Font loading and text painting need the application object, so it comes before everything
    // else.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zunt-artgen OUTDIR [ICONDIR]\n");
        return 2;
    }
    QString error;
    // Has to come before the first RenderList: until the fonts are registered, the kit has no
    // family names to build fonts from.
    if (!LoadFonts(&error)) {
        std::fprintf(stderr, "zunt-artgen: %s\n", qPrintable(error));
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "zunt-artgen: cannot create %s\n", argv[1]);
        return 1;
    }
    // Failures are counted instead of ending the run, so that one run reports every list or icon
    // that went wrong.
    int failures = 0;
    QByteArray captions; // list<TAB>frame<TAB>lettering, for screen readers
    // Every list at 1x (<name>.jpg) and at 2x for high-density screens
    // (<name>@2x.jpg, twice the width and height).
    for (int scale : {1, 2}) {
        // The scale is global to the kit, and both Canvas and Strip read it, so a list has to be
        // drawn and joined within the same pass.
        SetScale(scale);
        const QString suffix = scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale);
        for (const ListSpec& s : Catalog) {
            std::vector<QString> said;
            std::vector<QImage> frames = RenderList(s, &said);
            // Collected at 1x only, or every caption would be listed twice. Frames without
            // lettering get no row but still count, so the frame numbers in the file can have
            // gaps.
            if (scale == 1)
                for (size_t k = 0; k < said.size(); ++k)
                    if (!said[k].isEmpty())
                        captions += QByteArray(s.name) + '\t' + QByteArray::number(qsizetype(k)) +
                                    '\t' + said[k].toUtf8() + '\n';
            // A list with the wrong number of frames is not written and does not enter g_frames.
            if (int(frames.size()) != s.count) {
                std::fprintf(stderr, "zunt-artgen: %s: %d frames drawn, %d in the catalog\n",
                             s.name, int(frames.size()), s.count);
                ++failures;
                continue;
            }
            for (QImage& f : frames)
                if (LogicalSize(f) != QSize(s.width, s.height) || f.devicePixelRatio() != scale)
                    f = Cut(f, 0, 0, s.width, s.height);
            const QString path =
                out.filePath(QString::fromLatin1(s.name) + suffix + QStringLiteral(".jpg"));
            if (!Save(Strip(frames, s.width, s.height), path)) {
                std::fprintf(stderr, "zunt-artgen: cannot write %s\n", qPrintable(path));
                ++failures;
                continue;
            }
            if (scale == 1)
                g_frames.insert(QString::fromLatin1(s.name), frames);
        }
    }
    SetScale(1);
    QFile captionFile(out.filePath(QStringLiteral("captions.tsv")));
    // A short write counts as a failure too, hence the comparison with the full size.
    if (!captionFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        captionFile.write(captions) != captions.size()) {
        std::fprintf(stderr, "zunt-artgen: cannot write captions.tsv\n");
        ++failures;
    }
    captionFile.close();
    if (argc > 2) {
        const QDir icons(QString::fromLocal8Bit(argv[2]));
        // A directory that cannot be made shows up as failed saves in the loop below.
        QDir().mkpath(icons.path());
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            if (!Icon(size).save(icons.filePath(QStringLiteral("%1.png").arg(size)))) {
                std::fprintf(stderr, "zunt-artgen: cannot write the %d px icon\n", size);
                ++failures;
            }
    }
    // Past this point every list has been stored in g_frames, so the sheets have the whole catalog
    // to draw from.
    if (failures)
        return 1;
    // Contact sheets for looking the pictures over; not resources.
    const QString parent = QFileInfo(out.absolutePath()).absolutePath();
    // For an OUTDIR of build/art the parent is build, and this sheet becomes
    // build/art-preview.png, outside the folder with the strips.
    ContactSheet().save(parent + QStringLiteral("/art-preview.png"));
    Screens().save(parent + QStringLiteral("/art-screens.png"));
    ScoreScreens().save(parent + QStringLiteral("/art-score.png"));
    return 0;
}
