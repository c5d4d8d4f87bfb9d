// SPDX-License-Identifier: MIT
#include "art/kit.h"

#include "art/catalog.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QMap>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>

namespace zunt::art {

// Supplies what the pictures are made of: seeded noise, parchment sheets, wobbly ink strokes,
// lettering, and the joining of frames into strips. Hash is the root of the noise; ValueNoise and
// Fbm build on it, and the sheets and strokes take their irregularities from them, so equal seeds
// give equal pixels. Two things are shared state: the scale, which has to be set before a picture
// is begun, and the table of font families, which LoadFonts must fill before a font is asked for.
// Sizes passed in are logical pixels, and the image's device pixel ratio carries the scale.
QColor InkFor(State s) {
    switch (s) {
    case State::Normal:
        return ink::Normal;
    case State::Over:
        return ink::Over;
    case State::Pressed:
        return ink::Pressed;
    case State::Used:
        return ink::Faded;
    }
    return ink::Normal;
}

// Alpha is mixed like the other channels. t is clamped, so a ratio that runs past either end still
// gives one of the two colours.
QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Relies on unsigned arithmetic wrapping. The offsets keep a zero b or c from dropping out of the
// mix, and the shifts and multiplications spread the bits so that neighbouring coordinates give
// unrelated values. Changing a constant changes all the noise built on this.
std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::uint32_t h =
        a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Keeps the low 24 bits and divides by their largest value, so both 0 and 1 can come out.
double Hash01(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    return double(Hash(a, b, c) & 0xFFFFFFu) / double(0xFFFFFF);
}

// Eases 0..1 onto itself with zero slope at both ends: 0.25 gives 0.156, 0.5 stays 0.5. The flat
// ends let the cells of ValueNoise join without a crease.
static double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// The two edges must differ, since their distance is the divisor. SmoothStep(0.50, 0.80, 0.65) is
// halfway and gives 0.5.
static double SmoothStep(double e0, double e1, double x) {
    return Smooth(std::clamp((x - e0) / (e1 - e0), 0.0, 1.0));
}

// Blends the hashes of the four lattice corners around the point, along x and then along y, so the
// result stays in 0..1. floor keeps the cells even across zero: -0.25 lies in cell -1, at 0.75.
// The step through int32 gives a negative cell a well defined unsigned number.
double ValueNoise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = std::uint32_t(std::int32_t(fx)), iy = std::uint32_t(std::int32_t(fy));
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Hash01(ix, iy, seed), b = Hash01(ix + 1, iy, seed);
    const double c = Hash01(ix, iy + 1, seed), d = Hash01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave is half as strong and about twice as fine as the one before. Dividing by the summed
// strengths, 1.875 for four octaves, keeps the result in 0..1; with no octave at all it would be 0
// / 0.
double Fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x, y, seed + 101u * std::uint32_t(o)) * amp;
        norm += amp;
        amp *= 0.5;
        // Factors just off 2, and the shifts, keep the lattices of the octaves from lining up.
        x = x * 2.03 + 17.1;
        y = y * 2.01 + 3.7;
    }
    return sum / norm;
}

// One xorshift step. A state of zero would stay zero for good, so it must never be the starting
// state.
std::uint32_t Rng::Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

// Takes one step of the generator whatever the range, so the number of calls made decides what
// later calls return. hi itself can come out.
double Rng::Uniform(double lo, double hi) {
    return lo + (hi - lo) * (double(Next() & 0xFFFFFFu) / 16777215.0);
}

namespace {

// Device pixels per logical pixel, at least 1. There is no lock: change it between pictures, not
// while one is being drawn.
int g_scale = 1;

// Runs rows(first, end) over 0..n in slices on every core: the per-pixel
// loops are pure, so the pixels do not depend on how the rows are shared.
void ForRows(int n, const std::function<void(int, int)>& rows) {
    // hardware_concurrency may report 0; the clamp turns that into 1.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()), 1, 16);
    if (threads == 1 || n < 64) {
        rows(0, n);
        return;
    }
    std::vector<std::thread> pool;
    // Rounded up so that the slices cover all rows: 500 rows on 16 threads give a step of 32,
    // fifteen full slices and a last one of 20.
    const int step = (n + threads - 1) / threads;
    for (int first = 0; first < n; first += step)
        pool.emplace_back(rows, first, std::min(n, first + step));
    // Joining before the return lets callers pass a lambda that captures their locals by
    // reference.
    for (std::thread& t : pool)
        t.join();
}

} // namespace

int Scale() {
    return g_scale;
}

void SetScale(int s) {
    g_scale = std::max(1, s);
}

// The pixels start uninitialised, so the caller has to paint all of them.
QImage Canvas(int w, int h) {
    QImage img(w * g_scale, h * g_scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(g_scale);
    return img;
}

// The factor comes from the image, not from the global scale. At ratio 2 a cut of 144 x 173 copies
// 288 x 346 pixels. Parts beyond the source come out as zero pixels, which is black in RGB32.
QImage Cut(const QImage& img, int x, int y, int w, int h) {
    const int s = std::max(1, int(std::lround(img.devicePixelRatio())));
    QImage out = img.copy(x * s, y * s, w * s, h * s);
    out.setDevicePixelRatio(s);
    return out;
}

QSize LogicalSize(const QImage& img) {
    const int s = std::max(1, int(std::lround(img.devicePixelRatio())));
    return QSize(img.width() / s, img.height() / s);
}

QImage Parchment(int w, int h, std::uint32_t seed, const ParchmentLook& look) {
    QImage img = Canvas(w, h);
    const int s = g_scale;
    const QColor base = ink::Parchment;
    const QColor shade = ink::Shade;
    const QColor edge = ink::Fibre;
    const QColor deepEdge(0xBE, 0x8E, 0x52);
    // Each slice writes only its own rows. No second QImage may share these pixels meanwhile, or
    // scanLine would detach img into a copy in the middle of the work.
    ForRows(h * s, [&](int firstRow, int endRow) {
        for (int py = firstRow; py < endRow; ++py) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
            // Logical coordinates of the device pixel's centre; the grain keeps
            // one value per logical pixel.
            const double y = (py + 0.5) / s - 0.5;
            const std::uint32_t gy = std::uint32_t(py / s);
            for (int px = 0; px < w * s; ++px) {
                // At 1x this is px itself; at 2x pixels 0 and 1 lie at -0.25 and 0.25, either side
                // of logical 0, so both scales sample the same pattern.
                const double x = (px + 0.5) / s - 0.5;
                const std::uint32_t gx = std::uint32_t(px / s);
                double r = base.redF(), g = base.greenF(), b = base.blueF();
                // Moves the running colour a share t of the way to c. Each layer starts from the
                // result of the last, so their order matters.
                auto toward = [&](const QColor& c, double t) {
                    r += (c.redF() - r) * t;
                    g += (c.greenF() - g) * t;
                    b += (c.blueF() - b) * t;
                };
                // Low-frequency stains.
                const double blot = Fbm(x / 150.0, y / 150.0, seed, 4);
                toward(shade, SmoothStep(0.50, 0.80, blot) * 0.60 * look.blotches);
                // Soft radial darkening.
                const double nx = (x - w / 2.0) / (w / 2.0), ny = (y - h / 2.0) / (h / 2.0);
                // Puts 1 at the corners and about 0.71 at the middle of a side. With a vignette of
                // 1 the corners go 45 percent toward the shade, the sides about 20.
                const double rad = std::sqrt(nx * nx + ny * ny) / std::sqrt(2.0);
                toward(shade, SmoothStep(0.45, 1.0, rad) * 0.45 * look.vignette);
                // Darker, uneven edges.
                const double d = std::min({x, y, w - 1 - x, h - 1 - y});
                // The fall-off distance wanders between 5 and 18 pixels, which makes the rim
                // uneven; the fixed 2.2 below adds a thin darker line at the very border.
                const double reach = 5.0 + 13.0 * Fbm(x / 37.0, y / 37.0, seed + 3, 3);
                const double e = std::exp(-d / reach) * look.edges;
                toward(edge, e * 0.75);
                toward(deepEdge, std::exp(-d / 2.2) * 0.5 * look.edges);
                // Mottling and grain.
                const double mottle = (Fbm(x / 19.0, y / 19.0, seed + 1, 3) - 0.5) * 0.05;
                const double grain = (Hash01(gx, gy, seed + 2) - 0.5) * 0.022;
                // Added, not blended, so a channel can leave 0..1 here; the clamp at the write
                // below catches that.
                r += mottle + grain;
                g += mottle * 0.95 + grain;
                b += mottle * 0.8 + grain;
                // A negative flatTop means no flat band. Otherwise the colour is pulled back to
                // plain parchment between flatTop and flatBottom, fading over 14 pixels above and
                // below and over 8 at the sides; 0.93 leaves a trace of the texture.
                if (look.flatTop >= 0) {
                    const double inBand =
                        SmoothStep(look.flatTop - 14.0, look.flatTop, y) *
                        (1.0 - SmoothStep(look.flatBottom, look.flatBottom + 14.0, y));
                    const double inRow = SmoothStep(1.0, 9.0, x) * SmoothStep(1.0, 9.0, w - 1 - x);
                    const double f = inBand * inRow * 0.93;
                    r += (base.redF() - r) * f;
                    g += (base.greenF() - g) * f;
                    b += (base.blueF() - b) * f;
                }
                line[px] = qRgb(std::clamp(int(std::lround(r * 255)), 0, 255),
                                std::clamp(int(std::lround(g * 255)), 0, 255),
                                std::clamp(int(std::lround(b * 255)), 0, 255));
            }
        }
    });
    // Fine fibres and specks.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Rng rng(seed ^ 0xF1B2E5u);
    // Counted in logical pixels, so the number is the same at every scale: 680 x 512 with
    // look.fibres at 1 gives 535.
    const int fibres = int(w * h / 650.0 * look.fibres);
    for (int i = 0; i < fibres; ++i) {
        // All eight random numbers are drawn before the test that may skip the fibre, so a flat
        // band removes fibres without moving the others.
        const double x = rng.Uniform(0, w), y = rng.Uniform(0, h);
        const double ang = rng.Uniform(0, 6.2832), len = rng.Uniform(4, 22);
        const double bend = rng.Uniform(-4, 4);
        const bool light = rng.Uniform() < 0.3;
        const int alpha = int(rng.Uniform(25, light ? 70 : 85));
        const double width = rng.Uniform(0.35, 0.85);
        if (look.flatTop >= 0 && y > look.flatTop - 6 && y < look.flatBottom + 6)
            continue;
        QPointF a(x, y), c(x + std::cos(ang) * len, y + std::sin(ang) * len);
        // The control point sits off the middle, at a right angle to the fibre. The curve goes
        // only half as far out as this point, so the bow is at most 2 pixels.
        QPointF m((a.x() + c.x()) / 2 - std::sin(ang) * bend,
                  (a.y() + c.y()) / 2 + std::cos(ang) * bend);
        QPainterPath path(a);
        path.quadTo(m, c);
        QColor col = light ? QColor(0xFB, 0xE6, 0xBE) : ink::Fibre;
        col.setAlpha(alpha);
        p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    const int specks = int(w * h / 5000.0 * look.fibres);
    for (int i = 0; i < specks; ++i) {
        // Three numbers are drawn before the test and two more after it, so a skipped speck
        // changes the ones that follow.
        const double x = rng.Uniform(0, w), y = rng.Uniform(0, h), r = rng.Uniform(0.3, 1.1);
        if (look.flatTop >= 0 && y > look.flatTop - 6 && y < look.flatBottom + 6)
            continue;
        QColor col(0xB0, 0x80, 0x48, int(rng.Uniform(30, 90)));
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        p.drawEllipse(QPointF(x, y), r, r * rng.Uniform(0.6, 1.0));
    }
    return img;
}

// Overwrites the top rows, so it has to run before anything is drawn there. It opens its own
// QPainter, so the caller must have none active on img, and it writes QRgb values, so img must be
// a 32 bit image.
void PaintTitleBand(QImage& img, int height, std::uint32_t seed, bool strongEdge) {
    // The band carries its own texture, independent of the sheet below it, so
    // that the same seed gives the same strip on every screen that has one.
    const int s = std::max(1, int(std::lround(img.devicePixelRatio())));
    const int w = img.width() / s;
    const QColor dark = ink::FrameDark;
    for (int py = 0; py < height * s && py < img.height(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(py));
        const double y = (py + 0.5) / s - 0.5;
        const std::uint32_t gy = std::uint32_t(py / s);
        const QColor band =
            Mix(ink::StripTop, ink::StripBottom, std::max(0.0, y) / std::max(1, height - 1));
        for (int px = 0; px < w * s; ++px) {
            const double x = (px + 0.5) / s - 0.5;
            const std::uint32_t gx = std::uint32_t(px / s);
            // The x divisors are larger than the y ones, which stretches the noise into horizontal
            // streaks.
            const double n = (Fbm(x / 23.0, y / 9.0, seed + 40, 3) - 0.5) * 0.07 +
                             (Fbm(x / 4.0, y / 1.5, seed + 43, 2) - 0.5) * 0.025 +
                             (Hash01(gx, gy, seed + 44) - 0.5) * 0.018;
            // The bottom is left out, so the band darkens toward the top and sides but not where
            // it meets the sheet.
            const double d = std::min({x, y, w - 1 - x});
            const double reach = 3.0 + 7.0 * Fbm(x / 31.0, y / 31.0, seed + 45, 2);
            const double e = std::exp(-d / reach) * 0.45;
            double r = band.redF() + n, g = band.greenF() + n * 0.9, b = band.blueF() + n * 0.7;
            r += (dark.redF() - r) * e;
            g += (dark.greenF() - g) * e;
            b += (dark.blueF() - b) * e;
            line[px] = qRgb(std::clamp(int(std::lround(r * 255)), 0, 255),
                            std::clamp(int(std::lround(g * 255)), 0, 255),
                            std::clamp(int(std::lround(b * 255)), 0, 255));
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the band and an uneven ink edge along it.
    for (int i = 0; i < 4; ++i) {
        QColor c = ink::Fibre;
        c.setAlpha(80 - i * 20);
        p.fillRect(QRectF(0, height + i, w, 1), c);
    }
    QColor edgeInk = ink::Border;
    edgeInk.setAlpha(strongEdge ? 230 : 170);
    // Starts and ends 4 pixels outside the picture, which hides the thinnest part of the tapered
    // ends.
    InkLine(p, QPointF(-4, height - 0.5), QPointF(w + 4, height - 0.5), strongEdge ? 1.5 : 1.1,
            seed + 41, edgeInk, 0.35);
}

namespace {

// Builds the stroke as one filled polygon, since a pen has a single width. The path is sampled
// about every 1.2 units; at each sample noise pushes the centre sideways, and a left and a right
// border point are set half a width away from it.
void InkImpl(QPainter& p, const QPainterPath& path, double width, std::uint32_t seed,
             const QColor& color, double wobble, bool taper) {
    const double len = path.length();
    // Also keeps len / 3 in the taper below from being zero.
    if (len <= 0.01)
        return;
    const int n = std::max(6, int(len / 1.2));
    std::vector<QPointF> left, right;
    left.reserve(n + 1);
    right.reserve(n + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = double(i) / n;
        const double s = t * len;
        const QPointF pt = path.pointAtPercent(path.percentAtLength(s));
        const QPointF a = path.pointAtPercent(path.percentAtLength(std::max(0.0, s - 0.8)));
        const QPointF b = path.pointAtPercent(path.percentAtLength(std::min(len, s + 0.8)));
        double tx = b.x() - a.x(), ty = b.y() - a.y();
        const double tl = std::hypot(tx, ty);
        // The two points can coincide where the path doubles back. Any unit vector will do there;
        // dividing by zero would put NaN into the polygon.
        if (tl < 1e-6) {
            tx = 1;
            ty = 0;
        } else {
            tx /= tl;
            ty /= tl;
        }
        const double nx = -ty, ny = tx;
        // A slow sway of up to one wobble plus a quicker one of up to a quarter: the centre strays
        // at most 1.25 times wobble.
        const double off = (ValueNoise(s / 16.0, 0.5, seed) - 0.5) * 2.0 * wobble +
                           (ValueNoise(s / 5.0, 3.5, seed + 1) - 0.5) * 0.5 * wobble;
        double wd = width * (0.8 + 0.4 * ValueNoise(s / 22.0, 7.5, seed + 2));
        if (taper) {
            // The ends start at half width and reach full width after 6 units, or after a third of
            // the length in strokes shorter than 18, so the two tapers never meet.
            const double endDist = std::min(s, len - s);
            wd *= 0.5 + 0.5 * SmoothStep(0.0, std::min(6.0, len / 3), endDist);
        }
        const QPointF c(pt.x() + nx * off, pt.y() + ny * off);
        left.emplace_back(c.x() + nx * wd / 2, c.y() + ny * wd / 2);
        right.emplace_back(c.x() - nx * wd / 2, c.y() - ny * wd / 2);
    }
    QPolygonF poly;
    for (const auto& q : left)
        poly << q;
    // The right border runs backwards to close the polygon. On a closed path the two runs cancel
    // out inside the shape, so the winding rule fills only the line, and it leaves no holes where
    // the stroke overlaps itself.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        poly << *it;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(poly, Qt::WindingFill);
    if (!taper) {
        // Close the seam of a closed outline.
        const double r = width * 0.45;
        p.drawEllipse((left.front() + right.front()) / 2, r, r);
    } else {
        const double r0 =
            std::hypot(left.front().x() - right.front().x(), left.front().y() - right.front().y()) /
            2;
        const double r1 =
            std::hypot(left.back().x() - right.back().x(), left.back().y() - right.back().y()) / 2;
        p.drawEllipse((left.front() + right.front()) / 2, r0, r0);
        p.drawEllipse((left.back() + right.back()) / 2, r1, r1);
    }
    p.restore();
}

} // namespace

void InkPath(QPainter& p, const QPainterPath& path, double width, std::uint32_t seed,
             const QColor& color, double wobble) {
    InkImpl(p, path, width, seed, color, wobble, true);
}

void InkLine(QPainter& p, QPointF a, QPointF b, double width, std::uint32_t seed,
             const QColor& color, double wobble) {
    QPainterPath path(a);
    path.lineTo(b);
    InkImpl(p, path, width, seed, color, wobble, true);
}

// Keeps full width all the way. The path has to end where it starts, as the seam is covered at the
// start only.
void InkOutline(QPainter& p, const QPainterPath& closed, double width, std::uint32_t seed,
                const QColor& color, double wobble) {
    InkImpl(p, closed, width, seed, color, wobble, false);
}

void InkBlot(QPainter& p, QPointF c, double r, std::uint32_t seed, const QColor& color) {
    QPolygonF poly;
    const int n = 16;
    for (int i = 0; i < n; ++i) {
        const double a = 6.2832 * i / n;
        // Between 0.72 and 1.22 times r for each corner.
        const double rr = r * (0.72 + 0.5 * Hash01(seed, std::uint32_t(i)));
        poly << QPointF(c.x() + std::cos(a) * rr, c.y() + std::sin(a) * rr);
    }
    QPainterPath path;
    path.moveTo((poly[0] + poly[1]) / 2);
    // The corners are control points and the curve passes through the midpoints between them, so
    // it has no kinks. At i = 16 the index wraps to corner 0, and the curve ends at the midpoint
    // it started from.
    for (int i = 1; i <= n; ++i)
        path.quadTo(poly[i % n], (poly[i % n] + poly[(i + 1) % n]) / 2);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

namespace {

struct FontFile {
    const char* key;
    const char* path;
};

// The generator draws with exactly the files that are bundled for run time.
const FontFile kFontFiles[] = {
    {"vollkorn-regular", "/usr/share/fonts/truetype/vollkorn/Vollkorn-Regular.ttf"},
    {"vollkorn-bold", "/usr/share/fonts/truetype/vollkorn/Vollkorn-Bold.ttf"},
    {"vollkorn-black", "/usr/share/fonts/truetype/vollkorn/Vollkorn-Black.ttf"},
    {"yanone-regular", "/usr/share/fonts/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Regular.otf"},
    {"yanone-bold", "/usr/share/fonts/opentype/yanone-kaffeesatz/YanoneKaffeesatz-Bold.otf"},
    {"ptserif-regular", "/usr/share/fonts/truetype/paratype/PTF55F.ttf"},
    {"ptserif-bold", "/usr/share/fonts/truetype/paratype/PTF75F.ttf"},
};

// Family name by key, as Qt read it from the font file.
QMap<QString, QString>& Families() {
    static QMap<QString, QString> families;
    return families;
}

// An unknown key, or a call before LoadFonts, gives an empty family and so a font of Qt's
// choosing, without an error. Hinting would fit the glyphs to the device pixels and make 1x and 2x
// letters differ in shape.
QFont Make(const char* key, int px, int weight) {
    QFont f(Families().value(QString::fromLatin1(key)));
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

} // namespace

// Needs a QGuiApplication. Stops at the first file that fails and writes to error only then, so
// error must not be null.
bool LoadFonts(QString* error) {
    for (const FontFile& f : kFontFiles) {
        const QString path = QString::fromLatin1(f.path);
        if (!QFile::exists(path)) {
            *error = QStringLiteral("font file missing: %1 (install the Debian font packages "
                                    "fonts-vollkorn, fonts-yanone-kaffeesatz, fonts-paratype)")
                         .arg(path);
            return false;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList fams = QFontDatabase::applicationFontFamilies(id);
        if (id < 0 || fams.isEmpty()) {
            *error = QStringLiteral("font file unreadable: %1").arg(path);
            return false;
        }
        Families().insert(QString::fromLatin1(f.key), fams.first());
    }
    return true;
}

// Maps any weight to one of three faces: 900 and up is black, 600 and up bold, the rest regular,
// so 800 gives bold. The font then asks for that face's own weight.
QFont Vollkorn(int px, int weight) {
    if (weight >= QFont::Black)
        return Make("vollkorn-black", px, QFont::Black);
    if (weight >= QFont::DemiBold)
        return Make("vollkorn-bold", px, QFont::Bold);
    return Make("vollkorn-regular", px, QFont::Normal);
}

QFont Yanone(int px, int weight) {
    return weight >= QFont::DemiBold ? Make("yanone-bold", px, QFont::Bold)
                                     : Make("yanone-regular", px, QFont::Normal);
}

QFont PtSerif(int px, bool bold) {
    return bold ? Make("ptserif-bold", px, QFont::Bold)
                : Make("ptserif-regular", px, QFont::Normal);
}

// Returns the largest size at which all the texts fit, so a group of labels can share it. minPx is
// the last resort and is not measured: a text may still be too wide there.
int FitPixelSize(QFont font, const std::vector<QString>& texts, double maxWidth, int maxPx,
                 int minPx) {
    for (int px = maxPx; px > minPx; --px) {
        font.setPixelSize(px);
        QFontMetricsF fm(font);
        bool fits = true;
        for (const QString& t : texts)
            fits = fits && fm.horizontalAdvance(t) <= maxWidth;
        if (fits)
            return px;
    }
    return minPx;
}

void Letter(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
            const QColor& color, double dy, bool emboss, Qt::Alignment align) {
    QFontMetricsF fm(font);
    const double width = fm.horizontalAdvance(text);
    double x = r.center().x() - width / 2;
    if (align & Qt::AlignLeft)
        x = r.left();
    else if (align & Qt::AlignRight)
        x = r.right() - width;
    // Centres the capitals, not the whole line: y grows downward, so with the middle at 20 and
    // capitals 14 high the baseline is 27. Rounding is to logical pixels, the same at every scale.
    const double baseline = std::round(r.center().y() + fm.capHeight() / 2 + dy);
    x = std::round(x);
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font);
    if (emboss) {
        // The light copy goes first, so the lettering covers all but its lower right edge.
        QColor e = Mix(ink::Fibre, ink::Shade, 0.3);
        e.setAlpha(150);
        p.setPen(e);
        p.drawText(QPointF(x + 0.5, baseline + 1.0), text);
    }
    p.setPen(color);
    p.drawText(QPointF(x, baseline), text);
    p.restore();
}

// Works in device pixels of the current scale, so the frames must have been drawn at that scale.
QImage Strip(const std::vector<QImage>& frames, int w, int h) {
    const int cell = CellWidth(w) * g_scale;
    w *= g_scale;
    h *= g_scale;
    QImage out(cell * int(frames.size()), h, QImage::Format_RGB32);
    out.fill(ink::Parchment);
    for (size_t k = 0; k < frames.size(); ++k) {
        const QImage f = frames[k].convertToFormat(QImage::Format_RGB32);
        const int x0 = int(k) * cell;
        for (int y = 0; y < h; ++y) {
            const auto* src =
                reinterpret_cast<const QRgb*>(f.constScanLine(std::min(y, f.height() - 1)));
            auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
            // Columns past the frame repeat its last pixel up to the full cell, as rows past the
            // bottom repeat the last row, so spare space carries the edge's colour and not the
            // fill.
            for (int x = 0; x < cell; ++x)
                dst[x0 + x] = src[std::min(x, std::min(w, f.width()) - 1)];
        }
    }
    return out;
}

} // namespace zunt::art
