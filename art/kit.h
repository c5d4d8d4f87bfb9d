// SPDX-License-Identifier: MIT
#pragma once
// The drawing kit shared by every picture: palette, deterministic noise,
// the parchment texture, ink strokes with a human wobble, and lettering.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;

namespace zunt::art {

namespace ink {
inline const QColor Parchment{0xF6, 0xD4, 0x97};
inline const QColor Shade{0xE3, 0xB8, 0x77};
inline const QColor Fibre{0xD2, 0xA4, 0x64};
inline const QColor StripTop{0xB9, 0x8A, 0x4E};
inline const QColor StripBottom{0xA6, 0x7A, 0x40};
inline const QColor Normal{0x4A, 0x2A, 0x12};
inline const QColor Over{0x8E, 0x1B, 0x14};
inline const QColor Pressed{0x2B, 0x16, 0x08};
inline const QColor Faded{0x9C, 0x7A, 0x50};
inline const QColor FrameLight{0xE9, 0xC9, 0x8E};
inline const QColor FrameMedium{0xC7, 0x9B, 0x5C};
inline const QColor FrameDark{0x8A, 0x62, 0x34};
inline const QColor Border{0x6B, 0x44, 0x20};
} // namespace ink

// Button and key states, in the order the picture lists usually keep them.
enum class State { Normal, Over, Pressed, Used };

QColor InkFor(State s);
QColor Mix(const QColor& a, const QColor& b, double t); // t = 0 gives a

// Deterministic noise: the same arguments give the same value on every build.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
double Hash01(std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0);
double ValueNoise(double x, double y, std::uint32_t seed);       // 0..1
double Fbm(double x, double y, std::uint32_t seed, int octaves); // 0..1

// A small seeded generator for placing fibres, blots and wobbles.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next();
    double Uniform(double lo = 0.0, double hi = 1.0);

private:
    std::uint32_t state_;
};

// Every picture is drawn at this many device pixels per logical pixel: 1 for
// the ordinary lists, 2 for the lists of high-density screens. Sizes and
// coordinates stay logical; a painter on a Canvas draws in logical pixels.
int Scale();
void SetScale(int s);
// A w x h (logical) image at the current scale.
QImage Canvas(int w, int h);
// The logical rectangle x, y, w, h of an image at the current scale.
QImage Cut(const QImage& img, int x, int y, int w, int h);
QSize LogicalSize(const QImage& img);

struct ParchmentLook {
    double blotches = 1.0;             // strength of the low-frequency stains
    double edges = 1.0;                // strength of the darker, uneven edges
    double vignette = 1.0;             // strength of the soft radial darkening
    double fibres = 1.0;               // density of the fine fibres
    int flatTop = -1, flatBottom = -1; // a band kept close to the plain surface colour
};

// Parchment of the given size; the seed fixes every blotch and fibre.
QImage Parchment(int w, int h, std::uint32_t seed, const ParchmentLook& look = {});

// The darker band along the top of the large screens and the dialogs' title band.
void PaintTitleBand(QImage& img, int height, std::uint32_t seed, bool strongEdge = true);

// One ink stroke along a path: width varies along the stroke, the line wobbles
// a little and both ends taper, as a pen would leave it.
void InkPath(QPainter& p, const QPainterPath& path, double width, std::uint32_t seed,
             const QColor& color, double wobble = 0.6);
void InkLine(QPainter& p, QPointF a, QPointF b, double width, std::uint32_t seed,
             const QColor& color, double wobble = 0.6);
// A closed outline drawn with a slightly uneven hand.
void InkOutline(QPainter& p, const QPainterPath& closed, double width, std::uint32_t seed,
                const QColor& color, double wobble = 0.4);
// A small irregular ink blot.
void InkBlot(QPainter& p, QPointF c, double r, std::uint32_t seed, const QColor& color);

// Fonts are registered once by LoadFonts (main); the generator stops when a
// font file is missing.
bool LoadFonts(QString* error);
QFont Vollkorn(int px, int weight); // QFont::Bold, QFont::Black, ...
QFont Yanone(int px, int weight = QFont::Normal);
QFont PtSerif(int px, bool bold = false);

// The largest pixel size (not above maxPx) at which every text fits maxWidth.
int FitPixelSize(QFont font, const std::vector<QString>& texts, double maxWidth, int maxPx,
                 int minPx = 8);

// Lettering centred in r: a faint darker-parchment emboss under the ink.
void Letter(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
            const QColor& color, double dy = 0.0, bool emboss = true,
            Qt::Alignment align = Qt::AlignCenter);

// Frames of a list side by side in cells of CellWidth(w); padding repeats the
// frame's right-hand edge column.
QImage Strip(const std::vector<QImage>& frames, int w, int h);

} // namespace zunt::art
