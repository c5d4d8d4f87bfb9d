// SPDX-License-Identifier: MIT
#include "art/drawings.h"

#include "art/kit.h"

#include <QPainterPath>
#include <cmath>

namespace zunt::art {

namespace {

// Paints the gallows with its doll, the two round logos, the title bar glyphs and a flourish, as
// cloth or parchment fills from QPainter combined with strokes from the Ink helpers. Later strokes
// cover earlier ones, so the order of the calls decides what lies in front. DrawGallows adds parts
// as its stage grows and uses Limb, Stitches and DrawDollHead for the doll; both logos begin with
// Roundel. Gallows and logos use fixed pixel coordinates, while the head, the glyphs and the
// flourish are placed around a given point or box. Seeds are fixed offsets from a base, so a
// repeated call passes the same ones.
const QColor Fabric(0xEC, 0xC4, 0x86);      // the doll's cloth
const QColor FabricShade(0xDB, 0xAC, 0x6C); // patches and shadows

// A floppy limb: a cloth tube with an ink outline, ending in a round hand or foot.
void Limb(QPainter& p, const QPainterPath& path, double width, unsigned seed, double endR) {
    // The ink goes down first and wider than the cloth, which then covers its middle. A leg of
    // width 4.6 gets a stroke of 7.2, which leaves a rim of 1.3 on each side; the blot at the end
    // is larger by the same 1.3.
    InkPath(p, path, width + 2.6, seed, ink::Normal, 0.35);
    const QPointF end = path.pointAtPercent(1.0);
    InkBlot(p, end, endR + 1.3, seed + 5, ink::Normal);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Fabric, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath inner = path;
    p.drawPath(inner);
    p.setPen(Qt::NoPen);
    p.setBrush(Fabric);
    p.drawEllipse(end, endR, endR);
    // Stitches across the tube.
    p.restore();
    for (double t : {0.35, 0.7}) {
        const QPointF a = path.pointAtPercent(t);
        // A point 2% further along the path gives the direction of the limb at t; the limit keeps
        // the percentage within the 0 to 1 that pointAtPercent accepts.
        const QPointF b = path.pointAtPercent(std::min(1.0, t + 0.02));
        double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double l = std::hypot(dx, dy);
        // Two points that coincide give no direction, and dividing by their distance would put
        // invalid numbers into the stroke.
        if (l < 1e-6)
            continue;
        dx /= l;
        dy /= l;
        // The mark reaches 0.6 past the cloth on both sides and so ends in the ink rim: 2.9 from
        // the middle of a leg, whose rim ends at 3.6.
        const double h = width / 2 + 0.6;
        QColor c = ink::Normal;
        c.setAlpha(200);
        InkLine(p, QPointF(a.x() - dy * h, a.y() + dx * h), QPointF(a.x() + dy * h, a.y() - dx * h),
                0.8, seed + unsigned(t * 100), c, 0.1);
    }
}

// Draws n short marks across the line from a to b. The two points must differ, because their
// distance is the divisor that gives the direction; n of 0 draws nothing.
void Stitches(QPainter& p, QPointF a, QPointF b, int n, double len, unsigned seed,
              const QColor& c) {
    for (int i = 0; i < n; ++i) {
        // Each mark sits in the middle of its share of the line, so none falls on an end: n = 3
        // gives 1/6, 1/2 and 5/6.
        const double t = (i + 0.5) / n;
        const QPointF m = a + (b - a) * t;
        double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double l = std::hypot(dx, dy);
        dx /= l;
        dy /= l;
        // The 0.6 moves one end back and the other forward along the seam, which slants the mark.
        // On a seam running straight down with len 3, it goes from 1.5 left and 0.6 up to 1.5
        // right and 0.6 down.
        InkLine(p, QPointF(m.x() - dy * len / 2 - dx * 0.6, m.y() + dx * len / 2 - dy * 0.6),
                QPointF(m.x() + dy * len / 2 + dx * 0.6, m.y() - dx * len / 2 + dy * 0.6), 0.8,
                seed + unsigned(i), c, 0.1);
    }
}

// Three layers, each leaving part of the one below in view: a dark disc, a smaller one that leaves
// a rim, and two holes. A hole reaches about 0.52 r from the centre, so it stays inside the inner
// disc of 0.62 r.
void ButtonEye(QPainter& p, QPointF c, double r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink::Normal);
    p.drawEllipse(c, r, r);
    p.setBrush(Mix(ink::Normal, ink::Fibre, 0.35));
    p.drawEllipse(c, r * 0.62, r * 0.62);
    p.setBrush(ink::Shade);
    const double h = r * 0.24;
    p.drawEllipse(QPointF(c.x() - r * 0.28, c.y() - r * 0.05), h, h);
    p.drawEllipse(QPointF(c.x() + r * 0.28, c.y() + r * 0.05), h, h);
    p.restore();
}

} // namespace

// Sizes are multiples of r, so the head can be drawn at another scale; stroke widths also have a
// lower limit in pixels that keeps them visible on a small head. The outline, for example, is
// 1.875 wide at r = 12.5 but stays at 1.4 below r of about 9.3. Hair comes first, because the face
// must cover the inner part of its loops.
void DrawDollHead(QPainter& p, QPointF c, double r, unsigned seed) {
    // Yarn hair: little loops along the crown.
    for (int i = 0; i < 7; ++i) {
        // Angles are in radians and y grows downwards, so negative ones lie above the centre. The
        // seven loops run from -2.75 at the left side to -0.89 at the upper right.
        const double a = -2.75 + i * 0.31;
        const QPointF lc(c.x() + std::cos(a) * r * 1.0, c.y() + std::sin(a) * r * 0.98);
        QPainterPath loop;
        loop.addEllipse(lc, r * 0.21, r * 0.24);
        InkOutline(p, loop, std::max(0.8, r * 0.085), seed + 20 + unsigned(i), ink::Normal, 0.1);
    }
    QPainterPath head;
    head.addEllipse(c, r, r * 0.97);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Fabric);
    p.drawPath(head);
    QColor cheek = ink::Over;
    // The low alpha lets the cloth show through the cheeks.
    cheek.setAlpha(45);
    p.setBrush(cheek);
    p.drawEllipse(QPointF(c.x() - r * 0.55, c.y() + r * 0.3), r * 0.2, r * 0.15);
    p.drawEllipse(QPointF(c.x() + r * 0.55, c.y() + r * 0.3), r * 0.2, r * 0.15);
    p.restore();
    // Drawn after the fill, which would otherwise hide the inner half of the line.
    InkOutline(p, head, std::max(1.4, r * 0.15), seed, ink::Normal, 0.3);
    // A seam down one side of the face.
    QColor seam = ink::Normal;
    seam.setAlpha(150);
    Stitches(p, QPointF(c.x() + r * 0.72, c.y() - r * 0.55),
             QPointF(c.x() + r * 0.82, c.y() + r * 0.4), 3, r * 0.2, seed + 3, seam);
    ButtonEye(p, QPointF(c.x() - r * 0.36, c.y() - r * 0.12), r * 0.21);
    ButtonEye(p, QPointF(c.x() + r * 0.36, c.y() - r * 0.12), r * 0.21);
    // Stitched mouth.
    QPainterPath mouth(QPointF(c.x() - r * 0.42, c.y() + r * 0.42));
    mouth.quadTo(QPointF(c.x(), c.y() + r * 0.55), QPointF(c.x() + r * 0.42, c.y() + r * 0.42));
    InkPath(p, mouth, std::max(0.9, r * 0.08), seed + 7, ink::Normal, 0.15);
    for (int i = 0; i < 4; ++i) {
        const double t = (i + 0.5) / 4;
        const QPointF m = mouth.pointAtPercent(t);
        InkLine(p, QPointF(m.x() - r * 0.05, m.y() - r * 0.13),
                QPointF(m.x() + r * 0.05, m.y() + r * 0.13), std::max(0.7, r * 0.06),
                seed + 9 + unsigned(i), ink::Normal, 0.05);
    }
}

// The stage is the number of mistakes. Parts are tested with >=, so a stage includes the ones
// before it; above 10 nothing more is added. In the catalog, frame k of the Gallows strip stands
// for k + 1 mistakes, so its last frame, 9, is stage 10.
void DrawGallows(QPainter& p, int stage) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor inkC = ink::Normal;
    QColor grain = ink::Normal;
    grain.setAlpha(110);

    // Tested with == because this hill is replaced, not extended: stage 1 draws a flatter ground
    // of its own.
    if (stage == 0) { // the bare hill before the first mistake: fainter ground and tufts
        QColor hill = ink::Normal;
        hill.setAlpha(150);
        QPainterPath g(QPointF(7, 164));
        g.cubicTo(QPointF(40, 163), QPointF(52, 151.5), QPointF(72, 151));
        g.cubicTo(QPointF(92, 151.5), QPointF(104, 163), QPointF(137, 163.5));
        InkPath(p, g, 2.2, 101, hill, 0.5);
        const double tufts[][2] = {{18, 163}, {58, 153.5}, {90, 153}, {126, 163}};
        // A tuft is three blades fanning out from nearly one spot. Their seeds start ten apart, so
        // four tufts keep them distinct (140 to 143, 150 to 153, 160 to 163).
        for (int i = 0; i < 4; ++i) {
            const double x = tufts[i][0], y = tufts[i][1];
            InkLine(p, QPointF(x, y), QPointF(x - 2.5, y - 5), 0.9, 140 + i, hill, 0.1);
            InkLine(p, QPointF(x + 1, y), QPointF(x + 1.5, y - 6), 0.9, 150 + i, hill, 0.1);
            InkLine(p, QPointF(x + 2, y), QPointF(x + 4.5, y - 4), 0.9, 160 + i, hill, 0.1);
        }
    }
    if (stage >= 1) { // ground, with a small mound under the post and a few tufts
        QPainterPath g(QPointF(7, 164));
        g.cubicTo(QPointF(30, 160.5), QPointF(44, 161), QPointF(70, 163.5));
        g.cubicTo(QPointF(95, 165.5), QPointF(115, 162), QPointF(137, 163));
        InkPath(p, g, 2.6, 101, inkC, 0.5);
        QPainterPath mound(QPointF(20, 162.5));
        mound.quadTo(QPointF(36, 154), QPointF(54, 162));
        InkPath(p, mound, 1.4, 102, inkC, 0.3);
        const double tufts[][2] = {{14, 163}, {62, 163}, {84, 164.5}, {124, 162.5}};
        for (int i = 0; i < 4; ++i) {
            const double x = tufts[i][0], y = tufts[i][1];
            InkLine(p, QPointF(x, y), QPointF(x - 2.5, y - 5), 0.9, 110 + i, inkC, 0.1);
            InkLine(p, QPointF(x + 1, y), QPointF(x + 1.5, y - 6), 0.9, 120 + i, inkC, 0.1);
            InkLine(p, QPointF(x + 2, y), QPointF(x + 4.5, y - 4), 0.9, 130 + i, inkC, 0.1);
        }
    }
    if (stage >= 2) { // upright post
        // The foot at y = 158 stands on the crest of the mound, whose curve passes through about
        // (36.5, 158.1) at its middle.
        InkLine(p, QPointF(36, 158), QPointF(35.5, 12), 4.4, 201, inkC, 0.5);
        InkLine(p, QPointF(38.6, 150), QPointF(38.4, 26), 0.8, 202, grain, 0.4);
        InkLine(p, QPointF(34.2, 120), QPointF(34.0, 70), 0.6, 203, grain, 0.3);
    }
    if (stage >= 3) { // top beam
        InkLine(p, QPointF(29, 15), QPointF(110, 15.5), 4.0, 301, inkC, 0.45);
        InkLine(p, QPointF(46, 17.6), QPointF(100, 17.9), 0.7, 302, grain, 0.3);
    }
    if (stage >= 4) { // corner brace
        InkLine(p, QPointF(36.5, 48), QPointF(67, 16.5), 3.0, 401, inkC, 0.4);
    }
    if (stage >= 5) { // rope: a wrap round the beam, the line and a knot
        // The ring spans y 11.3 to 19.7 and the beam is 4 thick around 15.5, so it shows above and
        // below the wood. The rope starts at y = 19, inside the ring's lower edge.
        QPainterPath wrap;
        wrap.addEllipse(QPointF(98, 15.5), 3.2, 4.2);
        InkOutline(p, wrap, 1.3, 501, inkC, 0.15);
        QPainterPath rope(QPointF(98, 19));
        rope.cubicTo(QPointF(98.8, 26), QPointF(97.4, 32), QPointF(98.2, 41));
        InkPath(p, rope, 1.9, 502, inkC, 0.2);
        for (int i = 0; i < 3; ++i)
            InkLine(p, QPointF(95.4, 33.5 + i * 2.2), QPointF(101, 32.8 + i * 2.2), 1.2, 510 + i,
                    inkC, 0.1);
    }
    // The doll: legs and arms behind the body, the head on top; drawn a
    // little larger than its sketch so that it fills the frame.
    p.translate(98.5, 34);
    // With the translations around it, this enlarges the doll about (98.5, 41), which lands on
    // (98.5, 34). A point's y becomes 34 + 1.12 * (y - 41): the head's centre at 53.5 moves to 48.
    // The doll's coordinates below are the ones before this change, while the gallows above is
    // unscaled.
    p.scale(1.12, 1.12);
    p.translate(-98.5, -41);
    // The last stage is painted first, since the legs begin at y = 104, inside the body's lower
    // edge, and the body has to cover their tops.
    if (stage >= 10) {
        QPainterPath left(QPointF(94, 104));
        left.cubicTo(QPointF(92, 116), QPointF(88, 126), QPointF(87, 139));
        Limb(p, left, 4.6, 1001, 3.6);
        QPainterPath right(QPointF(103, 104));
        right.cubicTo(QPointF(106, 117), QPointF(108, 127), QPointF(110, 139));
        Limb(p, right, 4.6, 1011, 3.6);
    }
    // The arms too begin just inside the body's outline, which hides their upper ends when it is
    // painted over them.
    if (stage >= 8) { // left arm
        QPainterPath arm(QPointF(91, 73));
        arm.cubicTo(QPointF(84, 78), QPointF(79, 86), QPointF(76, 97));
        Limb(p, arm, 4.0, 801, 3.1);
    }
    if (stage >= 9) { // right arm
        QPainterPath arm(QPointF(106, 73));
        arm.cubicTo(QPointF(113, 78), QPointF(118, 87), QPointF(121, 97));
        Limb(p, arm, 4.0, 901, 3.1);
    }
    if (stage >= 7) { // body: a stuffed sack with a patch and a seam
        QPainterPath body(QPointF(93, 66));
        body.cubicTo(QPointF(88, 72), QPointF(86, 90), QPointF(88, 104));
        body.quadTo(QPointF(98.5, 110), QPointF(109, 104));
        body.cubicTo(QPointF(111, 90), QPointF(109, 72), QPointF(104, 66));
        // Closes the sack with a straight edge at y = 66, directly under the chin, which ends at
        // about 65.6.
        body.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Fabric);
        p.drawPath(body);
        p.setBrush(FabricShade);
        // The same rectangle is outlined further down, after the seam; the two have to be changed
        // together.
        p.drawRect(QRectF(100, 84, 7, 7));
        InkOutline(p, body, 2.0, 701, inkC, 0.3);
        QColor st = ink::Normal;
        st.setAlpha(190);
        // Six stitches over 33 pixels stand 5.5 apart, the first at y = 72.75. At half their
        // length of 3.0 they end near x = 100, where the patch begins.
        Stitches(p, QPointF(98.5, 70), QPointF(98.3, 103), 6, 3.0, 710, st);
        QPainterPath patch;
        patch.addRect(QRectF(100, 84, 7, 7));
        InkOutline(p, patch, 0.8, 720, st, 0.15);
    }
    if (stage >= 6) // head
        DrawDollHead(p, QPointF(98.5, 53.5), 12.5, 601);
    // Also takes back the doll's scaling, so the caller's painter is left as it came.
    p.restore();
}

namespace {

// The common ground of both logos, for a frame of 120 by 120: a ring of radius 55 around (60, 60)
// leaves a margin of 5. Inside it runs either a circle of dashes or a thin second line.
void Roundel(QPainter& p, unsigned seed, bool stitched) {
    QPainterPath outer;
    outer.addEllipse(QPointF(60, 60), 55, 55);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ink::Parchment;
    fill.setAlpha(150);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(outer);
    p.restore();
    InkOutline(p, outer, 2.4, seed, ink::Normal, 0.35);
    if (stitched) {
        QColor st = ink::Normal;
        st.setAlpha(200);
        for (int i = 0; i < 36; ++i) {
            // 36 steps of about 0.175 radians, of which a dash fills 0.09, so dash and gap are
            // about equally long. The dashes take the seeds from seed + 10 to seed + 45.
            const double a = 6.2832 * i / 36, b = a + 0.09;
            InkLine(p, QPointF(60 + std::cos(a) * 49.5, 60 + std::sin(a) * 49.5),
                    QPointF(60 + std::cos(b) * 49.5, 60 + std::sin(b) * 49.5), 1.1,
                    seed + 10 + unsigned(i), st, 0.05);
        }
    } else {
        QPainterPath inner;
        inner.addEllipse(QPointF(60, 60), 50, 50);
        InkOutline(p, inner, 0.9, seed + 1, ink::Normal, 0.2);
    }
}

} // namespace

void DrawMakerLogo(QPainter& p) {
    Roundel(p, 3101, false);
    // A quill across the top of the roundel.
    QPainterPath vane(QPointF(36, 33));
    vane.cubicTo(QPointF(52, 16), QPointF(74, 14), QPointF(88, 20));
    // The second curve returns to the starting point, so the vane is a closed shape for both the
    // fill and the outline.
    vane.cubicTo(QPointF(74, 24), QPointF(56, 28), QPointF(36, 33));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Mix(ink::Parchment, ink::Fibre, 0.5));
    p.drawPath(vane);
    p.restore();
    InkOutline(p, vane, 1.0, 3102, ink::Normal, 0.15);
    InkLine(p, QPointF(33, 35), QPointF(86, 20.5), 0.9, 3103, ink::Normal, 0.1);
    QFont name = Vollkorn(27, QFont::Black);
    name.setPixelSize(FitPixelSize(name, {QStringLiteral("lmn_xq")}, 82, 27));
    Letter(p, QRectF(8, 40, 104, 28), QStringLiteral("lmn_xq"), name, ink::Normal);
    DrawFlourish(p, QPointF(60, 74), 30, 3104, ink::Normal);
    Letter(p, QRectF(8, 78, 104, 18), QStringLiteral("Software"), Vollkorn(15, QFont::Bold),
           ink::Normal);
}

void DrawDesignerLogo(QPainter& p) {
    Roundel(p, 3201, true);
    QFont vexa = Vollkorn(31, QFont::Black);
    vexa.setPixelSize(FitPixelSize(vexa, {QStringLiteral("Vexa!")}, 74, 31));
    Letter(p, QRectF(8, 30, 104, 28), QStringLiteral("Vexa!"), vexa, ink::Over);
    InkLine(p, QPointF(28, 58), QPointF(92, 57.5), 1.1, 3202, ink::Normal, 0.3);
    // The home page, on two lines so that it stays readable inside the ring.
    const QString host = QStringLiteral("127.0.0.1:8080"), page = QStringLiteral("/designer.php");
    QFont f = Yanone(15);
    // Both lines are measured in one call, so that they share one size.
    f.setPixelSize(FitPixelSize(f, {host, page}, 84, 15));
    Letter(p, QRectF(10, 61, 100, 14), host, f, ink::Normal, 0, false);
    Letter(p, QRectF(10, 75, 100, 14), page, f, ink::Normal, 0, false);
    InkBlot(p, QPointF(60, 97), 2.0, 3203, ink::Normal);
}

// Only the centre of box matters: the shapes have fixed pixel sizes and do not grow with it. A
// glyph uses up to three seeds, from seed to seed + 2.
void DrawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& color, unsigned seed) {
    const double cx = box.center().x(), cy = box.center().y();
    switch (g) {
    case Glyph::Minimise:
        InkLine(p, QPointF(cx - 6, cy + 4.5), QPointF(cx + 6, cy + 4.5), 2.6, seed, color, 0.2);
        break;
    case Glyph::Tray: {
        QPainterPath win;
        win.addRect(QRectF(cx - 6.5, cy - 5.5, 13, 10.5));
        InkOutline(p, win, 1.3, seed, color, 0.12);
        InkLine(p, QPointF(cx - 6.5, cy - 3.2), QPointF(cx + 6.5, cy - 3.2), 1.6, seed + 1, color,
                0.05);
        // The dot stays within the window's frame: it reaches 4.9 to the right of the centre,
        // where the frame is at 6.5, and 3.8 below it, where the frame is at 5.
        InkBlot(p, QPointF(cx + 3.2, cy + 2.1), 1.7, seed + 2, color);
        break;
    }
    case Glyph::Close:
        InkLine(p, QPointF(cx - 5, cy - 5), QPointF(cx + 5, cy + 5), 2.3, seed, color, 0.15);
        InkLine(p, QPointF(cx + 5, cy - 5), QPointF(cx - 5, cy + 5), 2.3, seed + 1, color, 0.15);
        break;
    }
}

void DrawFlourish(QPainter& p, QPointF c, double hw, unsigned seed, const QColor& color) {
    // One pass for each side, with side as the sign of the x offsets. Both arms rise first and
    // then dip, and they start 4 pixels from the centre to leave a gap around the dot of radius
    // 1.8. The seeds are seed for the left arm and seed + 2 for the right.
    for (int side : {-1, 1}) {
        QPainterPath path(QPointF(c.x() + side * 4, c.y()));
        path.cubicTo(QPointF(c.x() + side * hw * 0.35, c.y() - 3.5),
                     QPointF(c.x() + side * hw * 0.7, c.y() + 3.5),
                     QPointF(c.x() + side * hw, c.y()));
        InkPath(p, path, 1.2, seed + unsigned(side + 1), color, 0.1);
    }
    QPainterPath dot;
    dot.addEllipse(c, 1.8, 1.8);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(dot);
    p.restore();
}

} // namespace zunt::art
