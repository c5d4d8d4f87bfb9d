// SPDX-License-Identifier: MIT
#pragma once
// The ink drawings: the gallows with its rag doll, the doll's face, the logos
// and the small glyphs of the title-bar buttons.
#include <QPainter>
#include <QString>

namespace zunt::art {

// The gallows in its own 144 x 173 frame, with every part up to `stage`
// (1 ground ... 10 legs); stage 0 is the bare hill of a round without a
// mistake. The main menu draws the complete one, scaled.
inline constexpr int GallowsWidth = 144;
inline constexpr int GallowsHeight = 173;
void DrawGallows(QPainter& p, int stage);

// The doll's head alone, centred on c with radius r (message box vignette).
void DrawDollHead(QPainter& p, QPointF c, double r, unsigned seed);

// 120 x 120 roundels of the about screen.
void DrawMakerLogo(QPainter& p);
void DrawDesignerLogo(QPainter& p);

enum class Glyph { Minimise, Tray, Close };
void DrawGlyph(QPainter& p, Glyph g, const QRectF& box, const QColor& ink, unsigned seed);

// A small ink flourish centred on c: two curls and a dot.
void DrawFlourish(QPainter& p, QPointF c, double halfWidth, unsigned seed, const QColor& color);

} // namespace zunt::art
