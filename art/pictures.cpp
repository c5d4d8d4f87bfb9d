// SPDX-License-Identifier: MIT
#include "art/pictures.h"

#include "art/drawings.h"
#include "art/kit.h"

#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <cmath>
#include <functional>

namespace zunt::art {

namespace {

// The lettering of each frame drawn, in order, while RenderList collects it:
// what a screen reader says for the frame.
std::vector<QString>* g_captions = nullptr;
// Appends the text once per frame, so a button with three states calls it with 3. Captions are
// matched to frames by position alone: a renderer must call it in the order in which it pushes its
// frames. With no list to collect into, it does nothing.
void Say(const QString& text, int frames = 1) {
    if (g_captions)
        g_captions->insert(g_captions->end(), size_t(frames), text);
}

// ---------------------------------------------------------------- backgrounds

// Every background is drawn once and reused: buttons and drawings that sit on
// a background start from the piece of it they cover, so their corners and
// edges blend into the screen.
const QImage& Background(const QString& name);

// The three large screens share one title strip, so the title-bar pictures
// and the menu heads fit all of them.
constexpr std::uint32_t LargeStripSeed = 26;

QImage PlayBase() {
    // The play and end screens share this parchment so that the gallows
    // picture fits both; the band of the keyboards is kept plain because
    // the bars are painted in the plain surface colour.
    ParchmentLook look;
    // Rows 350 to 494 stay near the surface colour. Key fills its whole tile with ink::Parchment
    // instead of cutting a piece of this picture, so a strongly stained band here would show a box
    // around each key.
    look.flatTop = 350;
    look.flatBottom = 494;
    QImage img = Parchment(680, 512, 2002, look);
    PaintTitleBand(img, 26, LargeStripSeed);
    return img;
}

// MainMenu and MainEnter cut their pieces out of the finished picture, so whatever is painted here
// under a button also appears in that button's frames. The rule at x = 44 stays left of the menu
// pieces, which begin at x = 56.
QImage MainBackground() {
    QImage img = Parchment(680, 512, 1001);
    PaintTitleBand(img, 26, LargeStripSeed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The game's name above the menu.
    QFont title = Vollkorn(58, QFont::Black);
    // Absolute spacing adds 5 pixels after each letter, the last one included. The width taken
    // further down subtracts those 5 again, so the underline ends at the T and not in the gap
    // behind it.
    title.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    Letter(p, QRectF(56, 40, 300, 44), QStringLiteral("ZUNT"), title, ink::Normal, 0, true,
           Qt::AlignLeft);
    QFontMetricsF fm(title);
    const double tw = fm.horizontalAdvance(QStringLiteral("ZUNT")) - 5;
    InkLine(p, QPointF(58, 88), QPointF(56 + tw, 87.5), 1.6, 1101, ink::Normal, 0.3);
    InkBlot(p, QPointF(56 + tw + 8, 87.6), 2.0, 1102, ink::Normal);
    // A thin rule beside the menu.
    QColor rule = ink::Normal;
    rule.setAlpha(120);
    InkLine(p, QPointF(44, 104), QPointF(44.5, 292), 1.0, 1103, rule, 0.5);
    InkBlot(p, QPointF(44.5, 298), 1.6, 1104, rule);
    // The hanged rag doll on the right.
    p.save();
    // Translating before scaling keeps the offset itself unscaled: a point (100, 100) of the
    // gallows drawing lands at (432 + 160, 156 + 160) = (592, 316).
    p.translate(432, 156);
    p.scale(1.6, 1.6);
    DrawGallows(p, 10);
    // Without the restore, the coffee ring and the blots below would be shifted and enlarged along
    // with the gallows.
    p.restore();
    // A coffee ring and a stray blot, as on a sheet that has been used.
    Rng rng(1107);
    // The 26 arcs start about 0.25 radians apart and each spans 0.3. The last starts near 6.25 and
    // ends near 6.55, past a full turn of 6.28, so the ring closes. The jitter can open a gap of
    // up to 0.05 between neighbours, which makes the stain look uneven.
    for (int i = 0; i < 26; ++i) {
        // The generator is drawn from in a fixed order: angle, radius, opacity, pen width. An
        // extra draw or a changed order alters the rest of the ring.
        const double a0 = i * 0.25 + rng.Uniform(-0.05, 0.05), a1 = a0 + 0.3;
        const double rr = 33 + rng.Uniform(-1.2, 1.2);
        QColor ring = ink::Fibre;
        ring.setAlpha(int(rng.Uniform(25, 85)));
        p.setPen(QPen(ring, rng.Uniform(1.2, 3.4), Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // drawArc counts in sixteenths of a degree: 0.3 radians is about 17.19 degrees, so the
        // span is 275. The factor 0.97 flattens the ring slightly.
        p.drawArc(QRectF(112 - rr, 420 - rr, 2 * rr, 2 * rr * 0.97), int(a0 * 180 / 3.14159 * 16),
                  int((a1 - a0) * 180 / 3.14159 * 16));
    }
    QColor blot = ink::Normal;
    blot.setAlpha(150);
    InkBlot(p, QPointF(318, 462), 2.6, 1105, blot);
    InkBlot(p, QPointF(327, 468), 1.2, 1106, blot);
    return img;
}

QImage PlayScreenBackground(bool clockFrame) {
    QImage img = Background(QStringLiteral("PlayBase"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor faint = ink::Normal;
    faint.setAlpha(90);
    // A faint cartouche for the clock, which only a game against the
    // computer has.
    if (clockFrame) {
        QPainterPath clock;
        clock.addRoundedRect(QRectF(291, 61, 81, 39), 12, 12);
        InkOutline(p, clock, 1.0, 2101, faint, 0.3);
    }
    DrawFlourish(p, QPointF(340, 496), 60, 2102, faint);
    return img;
}

QImage PlayBackground() {
    return PlayScreenBackground(true);
}

QImage PlayTwoPlayerBackground() {
    return PlayScreenBackground(false);
}

// A screen's background as the screen shows it: the bare hill where the
// gallows stand, seen while no mistake has been made (a gallows picture
// covers it).
QImage WithHill(QImage img) {
    QPainter p(&img);
    p.translate(252, 129);
    DrawGallows(p, 0);
    return img;
}

// Uses the same parchment as PlayBackground and differs only in the ink on top. Changing PlayBase
// therefore changes both screens, together with the pieces cut from them.
QImage EndBackground() {
    QImage img = Background(QStringLiteral("PlayBase"));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor faint = ink::Normal;
    faint.setAlpha(110);
    DrawFlourish(p, QPointF(340, 126), 70, 2201, faint);
    DrawFlourish(p, QPointF(340, 374), 90, 2202, faint);
    DrawFlourish(p, QPointF(340, 490), 60, 2203, faint);
    return img;
}

// A band of 0 leaves out the title band, as the message box does. Width and height are logical
// pixels, and one seed fixes both the paper and the band.
QImage DialogBase(int w, int h, std::uint32_t seed, int band) {
    QImage img = Parchment(w, h, seed);
    if (band > 0)
        PaintTitleBand(img, band, seed, false);
    return img;
}

QImage OptionsBackground() {
    QImage img = DialogBase(460, 256, 3003, 25);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor faint = ink::Normal;
    faint.setAlpha(80);
    // Each stroke has its own seed; two strokes with the same seed would be given the same noise.
    // The end points differ by half a pixel, so the rules lean a little, as if drawn by hand.
    InkLine(p, QPointF(151, 62), QPointF(151.5, 132), 0.9, 3011, faint, 0.3);
    InkLine(p, QPointF(24, 139), QPointF(436, 139.5), 0.9, 3012, faint, 0.4);
    InkLine(p, QPointF(24, 202), QPointF(436, 202.5), 0.9, 3013, faint, 0.4);
    return img;
}

// AboutLogos cuts its base at (24, 48) and AboutClose at (128, 296), so ink added at those places
// also ends up behind the logos or the button.
QImage AboutBackground() {
    QImage img = DialogBase(394, 349, 4004, 28);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QColor faint = ink::Normal;
    faint.setAlpha(90);
    InkLine(p, QPointF(24, 216), QPointF(370, 216.5), 0.9, 4011, faint, 0.4);
    DrawFlourish(p, QPointF(197, 276), 60, 4012, faint);
    return img;
}

QImage ScoreBackground() {
    QImage img = DialogBase(466, 512, 5005, 25);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A ledger: a rule under the headers, a faint line under each row and
    // a margin line after the row numbers.
    QColor head = ink::Normal;
    head.setAlpha(150);
    InkLine(p, QPointF(60, 76), QPointF(440, 76.5), 1.2, 5011, head, 0.4);
    QColor faint = ink::Fibre;
    faint.setAlpha(150);
    // Fifteen row lines, 25 pixels apart, run from y = 99.5 to 99.5 + 25 * 14 = 449.5, just above
    // the end of the margin line at 452. Their seeds 5020 to 5034 stay clear of 5011 and 5012, and
    // the lines end above the buttons, which start at y = 472.
    for (int i = 0; i < 15; ++i) {
        const double y = 99.5 + 25 * i;
        InkLine(p, QPointF(64, y), QPointF(438, y + 0.3), 0.8, 5020 + unsigned(i), faint, 0.3);
    }
    QColor margin = ink::Over;
    margin.setAlpha(60);
    InkLine(p, QPointF(96, 58), QPointF(96.5, 452), 0.9, 5012, margin, 0.4);
    return img;
}

QImage BoxBackground() {
    QImage img = DialogBase(389, 259, 6006, 0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The doll peeking over the message.
    DrawDollHead(p, QPointF(194.5, 52), 24, 6011);
    QColor faint = ink::Normal;
    faint.setAlpha(120);
    DrawFlourish(p, QPointF(112, 56), 52, 6012, faint);
    DrawFlourish(p, QPointF(277, 56), 52, 6013, faint);
    return img;
}

const QImage& Background(const QString& name) {
    // One cache per scale: the same names are drawn at 1x and at 2x.
    static QMap<QString, QImage> cache;
    const QString key = name + QLatin1Char('@') + QString::number(Scale());
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    static const QMap<QString, std::function<QImage()>> makers = {
        {QStringLiteral("PlayBase"), PlayBase},
        {QStringLiteral("MainBackground"), MainBackground},
        {QStringLiteral("PlayBackground"), PlayBackground},
        {QStringLiteral("PlayTwoPlayerBackground"), PlayTwoPlayerBackground},
        {QStringLiteral("EndBackground"), EndBackground},
        {QStringLiteral("OptionsBackground"), OptionsBackground},
        {QStringLiteral("AboutBackground"), AboutBackground},
        {QStringLiteral("ScoreBackground"), ScoreBackground},
        {QStringLiteral("BoxBackground"), BoxBackground},
    };
    return *cache.insert(key, makers.value(name)());
}

// The coordinates are logical and must match the place where the frame is shown on that screen;
// otherwise blotches and rules do not line up around its edges.
QImage Piece(const QString& background, int x, int y, int w, int h) {
    return Cut(Background(background), x, y, w, h);
}

// ---------------------------------------------------------------- buttons

struct Caption {
    QString text;
    QString background; // the screen the button sits on
    // Top left corner in logical pixels. The size is not kept here, since all buttons of a list
    // share the width and height of its ListSpec.
    QPoint at;          // its place there
};

// A parchment plate with a thin ink outline: lifted with a lighter top edge
// while the pointer is over it, sunk and darker while pressed.
QImage Plate(QImage base, const QString& text, const QFont& font, State state, std::uint32_t seed) {
    // The logical size is needed because the painter works in logical pixels, while
    // QImage::width() counts device pixels and would be twice as large at 2x.
    const int w = LogicalSize(base).width(), h = LogicalSize(base).height();
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    const double lift = state == State::Over ? -0.6 : 0.0;
    // For a button of 100 x 30 the plate covers x 2.5 to 97 and y 2.5 to 26.5. The free strip at
    // the right and bottom holds the shadow: while lifted, its lower edge is at 26.5 - 0.6 + 2.0 =
    // 27.9, still inside the frame.
    const QRectF plate(2.5, 2.5 + lift, w - 5.5, h - 6.0);
    QPainterPath shape;
    shape.addRoundedRect(plate, 6, 6);
    // A pressed plate casts no shadow, which makes it look level with the sheet. For the other
    // states the shadow has to be painted before the paper, so that the plate covers all but its
    // lower right rim.
    if (state != State::Pressed) {
        QColor sh = ink::Fibre;
        sh.setAlpha(state == State::Over ? 150 : 115);
        const double off = state == State::Over ? 2.0 : 1.4;
        QPainterPath shadow;
        shadow.addRoundedRect(plate.translated(0.8, off), 6, 6);
        p.setPen(Qt::NoPen);
        p.setBrush(sh);
        p.drawPath(shadow);
    }
    ParchmentLook look;
    look.edges = 0.35;
    look.vignette = 0.2;
    look.blotches = 0.5;
    // The paper is made for the full frame and then clipped to the rounded plate; outside the clip
    // the corners keep the background that came in with the base.
    QImage paper = Parchment(w, h, seed, look);
    p.save();
    p.setClipPath(shape);
    p.drawImage(0, 0, paper);
    QColor tint = state == State::Over      ? QColor(0xFB, 0xE2, 0xAC, 110)
                  : state == State::Pressed ? QColor(0xD8, 0xAA, 0x68, 150)
                                            : QColor(0xF9, 0xDD, 0xA6, 60);
    // base.rect() is in device pixels, so at 2x it is larger than the logical frame; the clip
    // still holds the tint to the plate.
    p.fillRect(base.rect(), tint);
    if (state == State::Over) {
        p.setPen(QPen(QColor(0xFF, 0xF1, 0xD2, 210), 1.2));
        p.drawLine(QPointF(plate.left() + 4, plate.top() + 1.2),
                   QPointF(plate.right() - 4, plate.top() + 1.2));
    } else if (state == State::Pressed) {
        // Three lines with alpha 60, 40 and 20, each a pixel lower, fade into an inner shadow
        // under the top edge.
        for (int i = 0; i < 3; ++i) {
            QColor c = ink::Normal;
            c.setAlpha(60 - i * 20);
            p.setPen(QPen(c, 1.0));
            p.drawLine(QPointF(plate.left(), plate.top() + 0.8 + i),
                       QPointF(plate.right(), plate.top() + 0.8 + i));
        }
    }
    // Lifts the clip before the outline is drawn. The stroke is centred on the plate's edge, so
    // its outer half would otherwise be cut off.
    p.restore();
    QColor outline = ink::Normal;
    outline.setAlpha(state == State::Pressed ? 240 : 205);
    InkOutline(p, shape, 1.25, seed + 7, outline, 0.25);
    Letter(p, plate, text, font, InkFor(state), state == State::Pressed ? 1.0 : lift, true);
    return base;
}

// Frames normal, over, pressed for each caption, in order.
std::vector<QImage> PlateButtons(const ListSpec& s, const std::vector<Caption>& caps,
                                 std::uint32_t seed) {
    std::vector<QString> texts;
    for (const Caption& c : caps)
        texts.push_back(c.text);
    QFont font = Vollkorn(20, QFont::Bold);
    // One size is chosen for all captions together, so the longest one sets it for the whole list.
    // The text may take the width less 24 pixels; the size lies between 12 and 19.
    font.setPixelSize(FitPixelSize(font, texts, s.width - 24, 19, 12));
    std::vector<QImage> out;
    for (size_t i = 0; i < caps.size(); ++i) {
        const Caption& c = caps[i];
        // The piece is cut once per caption and serves all three states. The caption's index is
        // added to the seed, so neighbouring buttons get different paper.
        const QImage base = Piece(c.background, c.at.x(), c.at.y(), s.width, s.height);
        for (State st : {State::Normal, State::Over, State::Pressed})
            out.push_back(Plate(base, c.text, font, st, seed + std::uint32_t(i)));
        Say(c.text, 3);
    }
    return out;
}

// Gives 24 frames: six English items, then six Bulgarian, each normal and then over. The index is
// 12 * lang + 2 * k, plus 1 for over, so "Настройки" under the pointer is 12 + 4 + 1 = 17.
std::vector<QImage> MainMenu(const ListSpec& s) {
    // Both arrays must keep the same order, since k picks the text as well as the row on the
    // screen.
    const QString en[] = {"New Game", "Hang a Friend", "Options", "High Score", "About", "Exit"};
    const QString bg[] = {"Нова игра", "Обеси приятел", "Настройки", "Класация", "Автор", "Изход"};
    std::vector<QString> all(std::begin(en), std::end(en));
    all.insert(all.end(), std::begin(bg), std::end(bg));
    QFont font = Vollkorn(22, QFont::Bold);
    font.setPixelSize(FitPixelSize(font, all, s.width - 12, 21, 12));
    std::vector<QImage> out;
    for (int lang = 0; lang < 2; ++lang) {
        for (int k = 0; k < 6; ++k) {
            const QString text = lang == 0 ? en[k] : bg[k];
            // Rows are 33 pixels apart, from y = 99 for the first item to 99 + 165 = 264 for the
            // last.
            const QImage base =
                Piece(QStringLiteral("MainBackground"), 56, 99 + 33 * k, s.width, s.height);
            // Normal: lettered straight on the sheet.
            QImage normal = base;
            {
                QPainter p(&normal);
                Letter(p, QRectF(0, 0, s.width, s.height), text, font, ink::Normal);
            }
            out.push_back(normal);
            // Pointer over: a lifted plate in red ink.
            out.push_back(Plate(base, text, font, State::Over, 7100 + std::uint32_t(k)));
            // Two captions, because a menu item has a normal and an over frame but no pressed one.
            Say(text, 2);
        }
    }
    return out;
}

std::vector<QImage> MainEnter(const ListSpec& s) {
    const QString m = QStringLiteral("MainBackground");
    return PlateButtons(s, {{"Enter", m, {256, 228}}, {"Въведи", m, {256, 228}}}, 7200);
}

// Three frames per caption, in the order written: "Yes" is 0 to 2, "Close" 6 to 8, "Да" 12 to 14.
// The languages are not in matching order, so a translated frame can't be found by adding a fixed
// offset. Reordering the captions renumbers the frames.
std::vector<QImage> BoxButtons(const ListSpec& s) {
    const QString b = QStringLiteral("BoxBackground");
    return PlateButtons(s,
                        {{"Yes", b, {38, 191}},
                         {"No", b, {216, 191}},
                         {"Close", b, {128, 191}},
                         {"Затвори", b, {128, 191}},
                         {"Да", b, {38, 191}},
                         {"Не", b, {216, 191}}},
                        7300);
}

// Nine frames. "O K" stands for both languages here; only "Cancel" has a second caption, cut from
// the same place.
std::vector<QImage> OptionsButtons(const ListSpec& s) {
    const QString o = QStringLiteral("OptionsBackground");
    return PlateButtons(
        s, {{"Cancel", o, {288, 216}}, {"O K", o, {102, 216}}, {"Отказ", o, {288, 216}}}, 7400);
}

std::vector<QImage> AboutClose(const ListSpec& s) {
    const QString a = QStringLiteral("AboutBackground");
    return PlateButtons(s, {{"Close", a, {128, 296}}, {"Затвори", a, {128, 296}}}, 7500);
}

// The order mixes languages and places: "Играй отново" starts at frame 0 and its English
// counterpart at frame 6. Captions for the same button must keep the same position, or the
// background would jump when the language changes.
std::vector<QImage> EndButtons(const ListSpec& s) {
    const QString e = QStringLiteral("EndBackground");
    return PlateButtons(s,
                        {{"Играй отново", e, {257, 431}},
                         {"Next", e, {257, 393}},
                         {"Play Again", e, {257, 431}},
                         {"Следваща", e, {257, 393}}},
                        7600);
}

// 24 frames on three places, at x = 19, 164 and 309. The captions at 19 are four texts for one
// button: offline and online, in each language.
std::vector<QImage> ScoreButtons(const ListSpec& s) {
    const QString c = QStringLiteral("ScoreBackground");
    return PlateButtons(s,
                        {{"Close", c, {164, 472}},
                         {"Затвори", c, {164, 472}},
                         {"Изчисти", c, {309, 472}},
                         {"Reset", c, {309, 472}},
                         {"View Offline", c, {19, 472}},
                         {"View Online", c, {19, 472}},
                         {"Виж Офлайн", c, {19, 472}},
                         {"Виж Онлайн", c, {19, 472}}},
                        7700);
}

// ---------------------------------------------------------------- title bar

std::vector<QImage> TitleBar(const ListSpec& s) {
    struct F {
        Glyph g;
        State st;
    };
    // The order of states is not the same for each glyph: minimise and close go normal, pressed,
    // over, while tray goes normal, over, pressed. The state therefore has to be read from this
    // table and can't be worked out from the frame number.
    const F frames[] = {{Glyph::Minimise, State::Normal}, {Glyph::Minimise, State::Pressed},
                        {Glyph::Minimise, State::Over},   {Glyph::Tray, State::Normal},
                        {Glyph::Tray, State::Over},       {Glyph::Tray, State::Pressed},
                        {Glyph::Close, State::Normal},    {Glyph::Close, State::Pressed},
                        {Glyph::Close, State::Over}};
    // Runs parallel to the frames above, three entries per glyph. On the screen the tray button is
    // leftmost, then minimise, then close, 28 pixels apart. A change in one table needs the same
    // change in the other, and in the loop bound of 9.
    const int xs[] = {622, 622, 622, 594, 594, 594, 650, 650, 650};
    std::vector<QImage> out;
    for (int i = 0; i < 9; ++i) {
        QImage img = Piece(QStringLiteral("PlayBackground"), xs[i], 0, s.width, s.height);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const State st = frames[i].st;
        const QColor fill = st == State::Normal ? ink::FrameLight
                            : st == State::Over ? ink::FrameMedium
                                                : ink::FrameDark;
        // On a press the box stays where it is; only the glyph moves down a pixel, while the
        // shadow and the light top line are left out.
        const double down = st == State::Pressed ? 1.0 : 0.0;
        const QRectF box(2.5, 2.5, 23, 20);
        QPainterPath shape;
        shape.addRoundedRect(box, 3.5, 3.5);
        if (st != State::Pressed) {
            QPainterPath shadow;
            shadow.addRoundedRect(box.translated(0.6, 1.2), 3.5, 3.5);
            QColor sh = ink::Normal;
            sh.setAlpha(70);
            p.setPen(Qt::NoPen);
            p.setBrush(sh);
            p.drawPath(shadow);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(shape);
        if (st == State::Over) {
            p.setPen(QPen(QColor(0xF3, 0xDC, 0xAE, 200), 1.0));
            p.drawLine(QPointF(5, 3.6), QPointF(23, 3.6));
        } else if (st == State::Normal) {
            p.setPen(QPen(QColor(0xFA, 0xE8, 0xC4, 190), 1.0));
            p.drawLine(QPointF(5, 3.6), QPointF(23, 3.6));
        }
        QColor outline = ink::Normal;
        outline.setAlpha(220);
        InkOutline(p, shape, 1.1, 8000 + std::uint32_t(i), outline, 0.15);
        const QColor glyph = st == State::Pressed ? ink::Pressed : ink::Normal;
        // The seed depends on the glyph and not on the frame, so the strokes keep their shape
        // between states. The outline above uses the frame number and wobbles differently in each
        // one.
        DrawGlyph(p, frames[i].g, box.translated(0, down), glyph,
                  8100 + std::uint32_t(frames[i].g) * 10);
        out.push_back(img);
    }
    return out;
}

// A single frame in the solid border colour, with no texture and no caption.
std::vector<QImage> Line(const ListSpec& s) {
    QImage img = Canvas(s.width, s.height);
    img.fill(ink::Border);
    return {img};
}

std::vector<QImage> TrayIcon(const ListSpec& s) {
    ParchmentLook look;
    look.edges = 2.0;
    look.fibres = 0.3;
    QImage img = Parchment(s.width, s.height, 8201, look);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lettered without the emboss. Say is not called, so RenderList leaves this frame an empty
    // caption.
    Letter(p, QRectF(0, 0, s.width, s.height), QStringLiteral("Z"), Vollkorn(28, QFont::Black),
           ink::Normal, 0.5, false);
    return {img};
}

// ---------------------------------------------------------------- play screen

std::vector<QImage> Gallows(const ListSpec& s) {
    // All stages share one piece of the screen, cut at (252, 129).
    const QImage base = Piece(QStringLiteral("PlayBackground"), 252, 129, s.width, s.height);
    std::vector<QImage> out;
    // Stages count from 1, so stage n is frame n - 1. Each frame starts again from the bare base,
    // which means DrawGallows has to draw everything up to its stage and not just the newest part.
    for (int stage = 1; stage <= s.count; ++stage) {
        QImage img = base;
        QPainter p(&img);
        DrawGallows(p, stage);
        out.push_back(img);
    }
    return out;
}

// What a tried key says of its letter: nothing (used), in the word, or not.
enum class Mark { None, Right, Wrong };

// A small tile with the capital letter, on the plain colour of the bars. A
// tried letter's tile carries a green tick (in the word) or a red cross (not
// in it) in its upper right corner, so the two read apart without colour too.
QImage Key(const QString& letter, State st, std::uint32_t seed, const QFont& font,
           Mark mark = Mark::None) {
    QImage img = Canvas(39, 35);
    img.fill(ink::Parchment);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double lift = st == State::Over ? -0.5 : 0.0;
    const QRectF tile(3.5, 2.5 + lift, 31.5, 29);
    QPainterPath shape;
    shape.addRoundedRect(tile, 5, 5);
    if (st != State::Used) {
        QPainterPath shadow;
        shadow.addRoundedRect(tile.translated(0.8, st == State::Over ? 1.8 : 1.3), 5, 5);
        QColor sh = ink::Fibre;
        sh.setAlpha(st == State::Over ? 160 : 120);
        p.setPen(Qt::NoPen);
        p.setBrush(sh);
        p.drawPath(shadow);
    }
    ParchmentLook look;
    look.edges = 0.5;
    look.vignette = 0.3;
    look.blotches = 0.4;
    look.fibres = 0.6;
    const QImage paper = Parchment(39, 35, seed, look);
    p.save();
    p.setClipPath(shape);
    p.drawImage(0, 0, paper);
    const QColor tint = st == State::Over   ? QColor(0xF6, 0xBE, 0x6E, 120)
                        : st == State::Used ? QColor(0xF6, 0xD4, 0x97, 150)
                                            : QColor(0xFB, 0xE4, 0xB4, 90);
    p.fillRect(img.rect(), tint);
    if (st == State::Over) {
        p.setPen(QPen(QColor(0xFF, 0xEE, 0xC8, 210), 1.0));
        p.drawLine(QPointF(tile.left() + 4, tile.top() + 1.1),
                   QPointF(tile.right() - 4, tile.top() + 1.1));
    }
    p.restore();
    QColor outline = st == State::Used ? ink::Faded : ink::Normal;
    outline.setAlpha(st == State::Used ? 150 : 200);
    InkOutline(p, shape, 1.1, seed + 3, outline, 0.2);
    Letter(p, tile, letter, font, st == State::Used ? ink::Faded : InkFor(st), lift,
           st != State::Used);
    if (st == State::Used && mark != Mark::Right) {
        QColor stroke = ink::Normal;
        stroke.setAlpha(215);
        InkLine(p, QPointF(9, 26.5), QPointF(30, 8.5), 2.0, seed + 5, stroke, 0.4);
    }
    if (mark != Mark::None) {
        // A parchment spot under the mark keeps it clear of the letter.
        const QPointF c(30.5, 8.0);
        QColor spot = ink::Parchment;
        spot.setAlpha(230);
        p.setPen(Qt::NoPen);
        p.setBrush(spot);
        p.drawEllipse(c, 6.2, 6.2);
        if (mark == Mark::Right) {
            const QColor green(0x2E, 0x6B, 0x2F);
            QPainterPath tick(QPointF(c.x() - 4.2, c.y() + 0.2));
            tick.lineTo(QPointF(c.x() - 1.2, c.y() + 3.6));
            tick.lineTo(QPointF(c.x() + 4.6, c.y() - 4.4));
            InkPath(p, tick, 2.2, seed + 7, green, 0.15);
        } else {
            InkLine(p, QPointF(c.x() - 3.8, c.y() - 3.8), QPointF(c.x() + 3.8, c.y() + 3.8), 2.1,
                    seed + 7, ink::Over, 0.15);
            InkLine(p, QPointF(c.x() + 3.8, c.y() - 3.8), QPointF(c.x() - 3.8, c.y() + 3.8), 2.1,
                    seed + 8, ink::Over, 0.15);
        }
    }
    return img;
}

std::vector<QImage> Keys(const ListSpec& s, const QString& letters, State st, std::uint32_t seed,
                         Mark mark = Mark::None) {
    std::vector<QImage> out;
    QFont font = Vollkorn(22, QFont::Bold);
    std::vector<QString> each;
    for (QChar c : letters)
        each.push_back(QString(c));
    font.setPixelSize(FitPixelSize(font, each, 26, 22, 14));
    const bool cyrillic = letters[0].script() == QChar::Script_Cyrillic;
    for (int i = 0; i < s.count && i < letters.size(); ++i) {
        out.push_back(Key(letters.mid(i, 1), st, seed + std::uint32_t(i) * 13, font, mark));
        Say((cyrillic ? QString::fromUtf8("буква ") : QStringLiteral("letter ")) +
            letters.mid(i, 1));
    }
    return out;
}

// Heads of the drop-down menus, on the title strip.
std::vector<QImage> MenuHeads(const ListSpec& s) {
    // Twelve frames, by language, then menu, then normal, over and open. The index is 6 * lang + 3
    // * m + state, so "Още" open is 6 + 3 + 2 = 11.
    const QString names[2][2] = {{"File", "More"}, {"Файл", "Още"}};
    std::vector<QString> all = {names[0][0], names[0][1], names[1][0], names[1][1]};
    QFont font = Vollkorn(17, QFont::Bold);
    font.setPixelSize(FitPixelSize(font, all, s.width - 12, 16, 11));
    std::vector<QImage> out;
    for (int lang = 0; lang < 2; ++lang) {
        for (int m = 0; m < 2; ++m) {
            const int x = m == 0 ? 8 : 75;
            const QImage base = Piece(QStringLiteral("PlayBackground"), x, 3, s.width, s.height);
            const QString text = names[lang][m];
            Say(text, 3);
            const QRectF r(0, 0, s.width, s.height - 1);
            {
                // Each state paints its own copy of the base, so nothing from one state shows
                // through in the next.
                QImage img = base;
                QPainter p(&img);
                Letter(p, r, text, font, ink::Normal, 0, false);
                out.push_back(img);
            }
            {
                QImage img = base;
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                QPainterPath shape;
                shape.addRoundedRect(QRectF(2.5, 1.5, s.width - 5, s.height - 4.5), 4, 4);
                p.setPen(Qt::NoPen);
                p.setBrush(ink::FrameLight);
                p.drawPath(shape);
                p.setPen(QPen(QColor(0xFA, 0xE8, 0xC4, 200), 1.0));
                p.drawLine(QPointF(6, 2.6), QPointF(s.width - 6, 2.6));
                QColor o = ink::Normal;
                o.setAlpha(200);
                InkOutline(p, shape, 1.0, 8300 + std::uint32_t(m), o, 0.15);
                Letter(p, r, text, font, ink::Over, -0.5, true);
                out.push_back(img);
            }
            {
                // Open: a parchment tab that runs on into the drop-down below.
                QImage img = base;
                QPainter p(&img);
                p.setRenderHint(QPainter::Antialiasing);
                // The path starts and ends 2 pixels below the image. The sides thus run off the
                // lower edge, and the tapering ends of the pen stroke fall outside the picture.
                QPainterPath tab(QPointF(1.5, s.height + 2));
                tab.lineTo(1.5, 5);
                tab.quadTo(1.5, 1.5, 5, 1.5);
                tab.lineTo(s.width - 5, 1.5);
                tab.quadTo(s.width - 1.5, 1.5, s.width - 1.5, 5);
                tab.lineTo(s.width - 1.5, s.height + 2);
                ParchmentLook look;
                look.edges = 0.0;
                look.vignette = 0.0;
                look.blotches = 0.3;
                const QImage paper = Parchment(s.width, s.height, 8310 + std::uint32_t(m), look);
                p.save();
                p.setClipPath(tab);
                p.drawImage(0, 0, paper);
                p.restore();
                QColor o = ink::Normal;
                o.setAlpha(220);
                // InkPath is used because the path is open: InkOutline expects a closed one, and a
                // line along the bottom would cut the tab off from the card below it.
                InkPath(p, tab, 1.2, 8320 + std::uint32_t(m), o, 0.1);
                Letter(p, r, text, font, ink::Pressed, 0.5, true);
                out.push_back(img);
            }
        }
    }
    return out;
}

// A drop-down card: the top edge, three items and the torn bottom edge.
struct Card {
    // Logical pixels. Between the two edges lie three rows of 25, so the card is top + 75 + bottom
    // high: 13 + 75 + 14 = 102 for File and 12 + 75 + 15 = 102 for More.
    int x, top, bottom; // place on the screen; top and bottom edge heights
};

// Draws the whole card in one go, and MenuItems and MenuEdge cut it up afterwards. Both build it
// anew, so the same Card and seed must give the same picture, or the slices would not join on the
// screen.
QImage CardImage(const Card& c, std::uint32_t seed) {
    const int h = c.top + 75 + c.bottom;
    QImage img = Piece(QStringLiteral("PlayBackground"), c.x, 26, 135, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Starts above the image, so the top side of the outline is not visible and the card seems to
    // hang from the title strip, whose lower edge is at y = 26.
    QPainterPath card(QPointF(1.5, -2));
    card.lineTo(1.5, h - 6);
    // A torn lower edge.
    const int teeth = 11;
    // Eleven steps of 131 / 11, about 11.9 pixels, end exactly at x = 132.5, the right side. The
    // hash moves each point by up to 1.5 up or down: at a height of 102, y lies between 95 and 98.
    for (int i = 1; i <= teeth; ++i) {
        const double x = 1.5 + (131.0 * i) / teeth;
        const double y = h - 5.5 + (Hash01(seed, std::uint32_t(i)) - 0.5) * 3.0;
        card.lineTo(x, y);
    }
    card.lineTo(132.5, -2);
    card.closeSubpath();
    // The shift keeps the shadow inside the picture: it ends at 132.5 + 1.6 = 134.1 of 135 across
    // and at most 98 + 1.8 = 99.8 of 102 down.
    QPainterPath shadow = card.translated(1.6, 1.8);
    QColor sh = ink::Normal;
    sh.setAlpha(60);
    p.setPen(Qt::NoPen);
    p.setBrush(sh);
    p.drawPath(shadow);
    ParchmentLook look;
    look.edges = 0.25;
    look.vignette = 0.0;
    look.blotches = 0.4;
    const QImage paper = Parchment(135, h, seed, look);
    p.save();
    p.setClipPath(card);
    p.drawImage(0, 0, paper);
    p.fillRect(img.rect(), QColor(0xFB, 0xE4, 0xB4, 70));
    p.restore();
    QColor o = ink::Normal;
    o.setAlpha(215);
    InkOutline(p, card, 1.2, seed + 1, o, 0.2);
    return img;
}

// Paints on a copy, so one slice serves both states. The seed matters only for the pointer-over
// band, which is why normal items can pass 0.
QImage Item(const QImage& slice, const QString& text, const QFont& font, bool over,
            std::uint32_t seed) {
    QImage img = slice;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (over) {
        QPainterPath band;
        band.addRoundedRect(QRectF(5, 2, 125, 21), 4, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF3, 0xB9, 0x6C, 110));
        p.drawPath(band);
        QColor o = ink::Over;
        o.setAlpha(110);
        InkOutline(p, band, 0.8, seed, o, 0.15);
    }
    Letter(p, QRectF(0, 0, 135, 25), text, font, over ? ink::Over : ink::Normal, 0, true);
    return img;
}

std::vector<QImage> MenuItems(const ListSpec& s, bool file) {
    // These numbers and the card seeds appear again in MenuEdge and must be changed in both
    // places, since the edges and the items are slices of the same card.
    const Card c = file ? Card{14, 13, 14} : Card{75, 12, 15};
    const QImage card = CardImage(c, file ? 8400 : 8500);
    const QString en[3] = {file ? "New Game" : "High Score", file ? "Hang a Friend" : "Options",
                           file ? "Exit" : "About"};
    const QString bg[3] = {file ? "Нова игра" : "Класация", file ? "Обеси приятел" : "Настройки",
                           file ? "Изход" : "Автор"};
    std::vector<QString> all(std::begin(en), std::end(en));
    all.insert(all.end(), std::begin(bg), std::end(bg));
    QFont font = Vollkorn(17, QFont::Bold);
    font.setPixelSize(FitPixelSize(font, all, 118, 16, 11));
    std::vector<QImage> out;
    for (int lang = 0; lang < 2; ++lang) {
        const QString* t = lang == 0 ? en : bg;
        std::vector<QImage> normal, over;
        for (int i = 0; i < 3; ++i) {
            // Rows follow the top edge without a gap: for File they start at 13, 38 and 63, and
            // the last ends at 88, where MenuEdge takes over.
            const QImage slice = Cut(card, 0, c.top + 25 * i, s.width, s.height);
            normal.push_back(Item(slice, t[i], font, false, 0));
            over.push_back(Item(slice, t[i], font, true, 8600 + std::uint32_t(i)));
        }
        // The two menus order their frames differently. File has three normal and then three over,
        // so "Изход" under the pointer is 6 + 3 + 2 = 11. More has pairs of normal and over, with
        // the second item's normal frame in both places. The captions follow each order.
        if (file) {
            for (int i = 0; i < 3; ++i)
                out.push_back(normal[size_t(i)]);
            for (int i = 0; i < 3; ++i)
                out.push_back(over[size_t(i)]);
            Say(t[0]), Say(t[1]), Say(t[2]), Say(t[0]), Say(t[1]), Say(t[2]);
        } else {
            // The options item has no pointer-over picture of its own.
            out.insert(out.end(), {normal[0], over[0], normal[1], normal[1], normal[2], over[2]});
            Say(t[0], 2), Say(t[1], 2), Say(t[2], 2);
        }
    }
    return out;
}

std::vector<QImage> MenuEdge(const ListSpec& s, bool file, bool start) {
    const Card c = file ? Card{14, 13, 14} : Card{75, 12, 15};
    const QImage card = CardImage(c, file ? 8400 : 8500);
    // The lower edge starts after the three rows, at 88 for File and 87 for More. The height comes
    // from the ListSpec and has to equal the card's top or bottom value for the pieces to meet.
    const int y = start ? 0 : c.top + 75;
    return {Cut(card, 0, y, s.width, s.height)};
}

// ---------------------------------------------------------------- about

std::vector<QImage> AboutLogos(const ListSpec& s) {
    const QImage base = Piece(QStringLiteral("AboutBackground"), 24, 48, s.width, s.height);
    // Both logos are painted on copies of one piece. The blocks below end each painter before the
    // images are copied into the result.
    QImage maker = base, designer = base;
    {
        QPainter p(&maker);
        DrawMakerLogo(p);
    }
    {
        QPainter p(&designer);
        DrawDesignerLogo(p);
    }
    return {maker, designer};
}

} // namespace

std::vector<QImage> RenderList(const ListSpec& s, std::vector<QString>* captions) {
    const QString name = QString::fromLatin1(s.name);
    g_captions = captions;
    using Fn = std::function<std::vector<QImage>(const ListSpec&)>;
    const auto bgList = [](const char* n) -> Fn {
        return [n](const ListSpec&) {
            return std::vector<QImage>{Background(QString::fromLatin1(n))};
        };
    };
    const auto keys = [](const char* letters, State st, std::uint32_t seed,
                         Mark mark = Mark::None) -> Fn {
        return [=](const ListSpec& entry) {
            return Keys(entry, QString::fromUtf8(letters), st, seed, mark);
        };
    };
    static const QMap<QString, Fn> renderers = {
        {"TitleBar", TitleBar},
        {"Line", Line},
        {"TrayIcon", TrayIcon},
        {"MenuHeads", MenuHeads},
        {"FileItems", [](const ListSpec& x) { return MenuItems(x, true); }},
        {"MoreItems", [](const ListSpec& x) { return MenuItems(x, false); }},
        {"FileStart", [](const ListSpec& x) { return MenuEdge(x, true, true); }},
        {"FileEnd", [](const ListSpec& x) { return MenuEdge(x, true, false); }},
        {"MoreStart", [](const ListSpec& x) { return MenuEdge(x, false, true); }},
        {"MoreEnd", [](const ListSpec& x) { return MenuEdge(x, false, false); }},
        {"MainBackground", bgList("MainBackground")},
        {"MainMenu", MainMenu},
        {"MainEnter", MainEnter},
        {"PlayBackground",
         [](const ListSpec&) {
             return std::vector<QImage>{
                 WithHill(Background(QStringLiteral("PlayBackground"))),
                 WithHill(Background(QStringLiteral("PlayTwoPlayerBackground")))};
         }},
        {"Gallows", Gallows},
        {"ENclear", keys("ABCDEFGHIJKLMN", State::Normal, 9100)},
        {"ENover", keys("ABCDEFGHIJKLMN", State::Over, 9100)},
        {"ENused", keys("ABCDEFGHIJKLMN", State::Used, 9100)},
        {"ENright", keys("ABCDEFGHIJKLMN", State::Used, 9100, Mark::Right)},
        {"ENwrong", keys("ABCDEFGHIJKLMN", State::Used, 9100, Mark::Wrong)},
        {"ENclear2", keys("OPQRSTUVWXYZ", State::Normal, 9300)},
        {"ENover2", keys("OPQRSTUVWXYZ", State::Over, 9300)},
        {"ENused2", keys("OPQRSTUVWXYZ", State::Used, 9300)},
        {"ENright2", keys("OPQRSTUVWXYZ", State::Used, 9300, Mark::Right)},
        {"ENwrong2", keys("OPQRSTUVWXYZ", State::Used, 9300, Mark::Wrong)},
        {"BGclear", keys("АБВГДЕЖЗИЙ", State::Normal, 9500)},
        {"BGover", keys("АБВГДЕЖЗИЙ", State::Over, 9500)},
        {"BGused", keys("АБВГДЕЖЗИЙ", State::Used, 9500)},
        {"BGright", keys("АБВГДЕЖЗИЙ", State::Used, 9500, Mark::Right)},
        {"BGwrong", keys("АБВГДЕЖЗИЙ", State::Used, 9500, Mark::Wrong)},
        {"BGclear2", keys("КЛМНОПРСТУ", State::Normal, 9700)},
        {"BGover2", keys("КЛМНОПРСТУ", State::Over, 9700)},
        {"BGused2", keys("КЛМНОПРСТУ", State::Used, 9700)},
        {"BGright2", keys("КЛМНОПРСТУ", State::Used, 9700, Mark::Right)},
        {"BGwrong2", keys("КЛМНОПРСТУ", State::Used, 9700, Mark::Wrong)},
        {"BGclear3", keys("ФХЦЧШЩЪЬЮЯ", State::Normal, 9900)},
        {"BGover3", keys("ФХЦЧШЩЪЬЮЯ", State::Over, 9900)},
        {"BGused3", keys("ФХЦЧШЩЪЬЮЯ", State::Used, 9900)},
        {"BGright3", keys("ФХЦЧШЩЪЬЮЯ", State::Used, 9900, Mark::Right)},
        {"BGwrong3", keys("ФХЦЧШЩЪЬЮЯ", State::Used, 9900, Mark::Wrong)},
        {"EndBackground",
         [](const ListSpec&) {
             return std::vector<QImage>{WithHill(Background(QStringLiteral("EndBackground")))};
         }},
        {"EndButtons", EndButtons},
        {"OptionsBackground", bgList("OptionsBackground")},
        {"OptionsButtons", OptionsButtons},
        {"ScoreBackground", bgList("ScoreBackground")},
        {"ScoreButtons", ScoreButtons},
        {"AboutBackground", bgList("AboutBackground")},
        {"AboutLogos", AboutLogos},
        {"AboutClose", AboutClose},
        {"BoxBackground", bgList("BoxBackground")},
        {"BoxButtons", BoxButtons},
    };
    auto it = renderers.find(name);
    std::vector<QImage> frames = it == renderers.end() ? std::vector<QImage>{} : it.value()(s);
    g_captions = nullptr;
    if (captions)
        captions->resize(frames.size()); // lists without lettering: empty captions
    return frames;
}

} // namespace zunt::art
