/*
 * Paints every game picture with QPainter from code alone: the board background, the logo, the
 * creature and the two burrow pictures, and the icon faces. All randomness comes from a hash of
 * integer coordinates and a seed, so each run yields the same pixels. The board and the small
 * pictures share one site tile: a cut of the endless lawn with the shared burrow drawn on it. The
 * creature and burrow pictures are cut from that tile, and blendSites lays the same tile over each
 * burrow on the board, so a picture drawn at its place matches the board under it. Helpers lower
 * down build on the noise, colour and path helpers above them.
 */
#include "pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// ---------------------------------------------------------------------------
// Where things are on the board, in pixels.

constexpr QSize kBoardSize(1087, 780);
constexpr int kHorizon = 176;               // where the lawn meets the hills

// Top-left corners of the eight burrow pictures, by burrow index.
constexpr std::array<QPoint, 8> kBurrows = {{
    {56, 280}, {296, 280}, {536, 280},
    {168, 440}, {424, 440},
    {56, 600}, {296, 600}, {536, 600},
}};

// A "site" is one burrow with the creature box above it, in coordinates whose
// origin is the burrow picture's top-left corner.
constexpr QRect kBurrowRect(0, 0, 115, 50);
// The creature box stands straight above the burrow picture: x 24 to 86, y -72 to -1, its bottom
// row touching the burrow's top row.
constexpr QRect kBoxRect(24, -72, 63, 72);
// The strip just above the burrow, where the mound's far rim reaches past the burrow picture;
// siteWeight covers it fully too.
constexpr QRect kFarRimRect(0, -20, 115, 20);
constexpr int kSiteFade = 16;               // lawn blend around a site
// The box and burrow together plus the fade margin on every side: from (-16, -88), 147 wide and 72
// + 50 + 32 = 154 high.
constexpr QRect kSiteTileRect(-kSiteFade, kBoxRect.top() - kSiteFade, kBurrowRect.width() + 2 * kSiteFade,
                              kBoxRect.height() + kBurrowRect.height() + 2 * kSiteFade);
// The lawn under every site comes from this one place of the endless lawn.
constexpr QPoint kSiteLawnOrigin(4000, 4000);

// A ring of earth around a hole.
struct Mound {
    // Outer ellipse of the earth ring: centre and radii.
    QPointF centre;
    double rx, ry;
    // Opening ellipse, usually off the ring's centre, with its own radii.
    QPointF hole;
    double holeRx, holeRy;

    QRectF holeRect() const { return {hole.x() - holeRx, hole.y() - holeRy, 2 * holeRx, 2 * holeRy}; }
};

// The burrow's ring in site coordinates.
const Mound kSiteMound{{56.0, 8.0}, 52.0, 24.0, {56.0, 4.0}, 36.0, 13.0};

// ---------------------------------------------------------------------------
// Colours.

const QColor kGrass(86, 146, 54);
const QColor kGrassDark(52, 98, 34);
const QColor kGrassLight(146, 196, 92);
const QColor kEarthLight(170, 118, 72);
const QColor kEarth(128, 84, 48);
const QColor kEarthDark(82, 52, 30);
const QColor kHoleWall(78, 50, 30);
const QColor kHoleMid(34, 21, 13);
const QColor kHoleDeep(10, 6, 4);
const QColor kSkin(214, 40, 30);
const QColor kSkinLight(255, 110, 76);
const QColor kSkinDark(128, 14, 14);
const QColor kInk(43, 5, 5);
const QColor kHorn(244, 232, 190);
const QColor kHornDark(176, 150, 100);
const QColor kEyeWhite(255, 251, 232);
const QColor kIris(255, 196, 0);

// ---------------------------------------------------------------------------
// Deterministic noise.

quint32 hash(int x, int y, quint32 seed)
{
    // Mixes seed, x and y with odd multipliers, a rotation and xor-shifts. Negative coordinates
    // wrap to unsigned, so every int pair gets a value and equal inputs give equal outputs.
    quint32 h = seed * 0x9E3779B1u;
    h ^= quint32(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= quint32(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

double unit(int x, int y, quint32 seed)
{
    // Dividing by 2^32 maps the hash to [0, 1).
    return hash(x, y, seed) / 4294967296.0;
}

double smooth(double t)
{
    // 3t^2 - 2t^3: 0 stays 0, 0.5 stays 0.5, 1 stays 1, with zero slope at both ends so lattice
    // cells join without creases.
    return t * t * (3.0 - 2.0 * t);
}

double smoothstep(double edge0, double edge1, double x)
{
    // Example: smoothstep(0, 16, 8) clamps 8 / 16 = 0.5, and smooth(0.5) = 0.5.
    return smooth(std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0));
}

// Value noise in [0, 1] on a unit lattice.
double noise(double x, double y, quint32 seed)
{
    // floor, not truncation, so x = -0.3 lands in cell -1 with fraction 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = unit(ix, iy, seed), b = unit(ix + 1, iy, seed);
    const double c = unit(ix, iy + 1, seed), d = unit(ix + 1, iy + 1, seed);
    // Bilinear blend of the four corner values: first along x on both rows, then between the rows
    // along y.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Three octaves, centred on 0, roughly in [-0.5, 0.5].
double fractal(double x, double y, quint32 seed)
{
    // The octave weights sum to 1.00, so the sum stays in [0, 1] and subtracting 0.5 centres it.
    return (noise(x, y, seed) * 0.57 + noise(x * 2.03, y * 2.03, seed + 1) * 0.29
            + noise(x * 4.11, y * 4.11, seed + 2) * 0.14) - 0.5;
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // t is clamped, so t = -0.3 gives a and t = 1.4 gives b; alpha is blended as well.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QColor scaled(const QColor& c, double f)
{
    // Each channel is multiplied and clamped to [0, 1]; the result is opaque whatever c's alpha
    // was.
    return QColor::fromRgbF(float(std::clamp(c.redF() * f, 0.0, 1.0)),
                            float(std::clamp(c.greenF() * f, 0.0, 1.0)),
                            float(std::clamp(c.blueF() * f, 0.0, 1.0)));
}

QPainterPath ellipse(QPointF centre, double rx, double ry)
{
    QPainterPath path;
    path.addEllipse(centre, rx, ry);
    return path;
}

// Mirror image across the vertical line x = axis.
QPainterPath mirrored(const QPainterPath& path, double axis)
{
    // Maps x to 2 * axis - x; with axis 31.5, x = 14.5 becomes 48.5.
    return QTransform(-1, 0, 0, 1, 2 * axis, 0).map(path);
}

// ---------------------------------------------------------------------------
// The lawn: an endless field of grass, of which `area` is cut out.

QImage lawn(const QRect& area)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            // Noise is read at the point's place on the endless lawn, not in the image, so two
            // cuts of overlapping areas agree pixel for pixel.
            const double gx = area.x() + x, gy = area.y() + y;
            const double broad = fractal(gx / 90.0, gy / 70.0, 11);
            const double clumps = fractal(gx / 11.0, gy / 8.0, 21);
            const double fine = unit(int(gx), int(gy), 31) - 0.5;
            const double warmth = fractal(gx / 45.0, gy / 45.0, 41);
            // warmth * 0.9 + 0.15 spans about -0.3 to 0.6; mix clamps that to [0, 0.6], never
            // reaching the second green fully.
            QColor c = mix(kGrass, QColor(118, 150, 58), warmth * 0.9 + 0.15);
            // Brightness factor: 1 plus at most 0.05 + 0.11 + 0.03, so roughly 0.81 to 1.19.
            c = scaled(c, 1.0 + broad * 0.10 + clumps * 0.22 + fine * 0.06);
            line[x] = c.rgb();
        }
    }

    // Blades, one per little cell, looked up by the cell's place on the lawn.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Blades are placed in lawn coordinates; the translation brings the cut area to the image's
    // origin.
    p.translate(-area.topLeft());
    constexpr int cell = 4;
    // Cells are widened past the area because a blade reaches up to 7 pixels upward and 2 sideways
    // from its root: roots up to 10 pixels below the bottom can reach in. The extra cell covers
    // division truncating towards zero for negative places.
    const int x0 = (area.left() - 8) / cell - 1, x1 = (area.right() + 8) / cell + 1;
    const int y0 = (area.top() - 2) / cell - 1, y1 = (area.bottom() + 10) / cell + 1;
    for (int cy = y0; cy <= y1; ++cy) {
        for (int cx = x0; cx <= x1; ++cx) {
            // Each value comes from the cell index with its own seed (51 to 56), so a blade at one
            // cell is the same in every cut that shows it.
            const double bx = cx * cell + unit(cx, cy, 51) * cell;
            const double by = cy * cell + unit(cx, cy, 52) * cell;
            const double length = 2.5 + unit(cx, cy, 53) * 4.5;
            const double lean = (unit(cx, cy, 54) - 0.5) * 4.0;
            const bool dark = unit(cx, cy, 55) < 0.6;
            const int alpha = 70 + int(unit(cx, cy, 56) * 90);
            p.setPen(QPen(withAlpha(dark ? kGrassDark : kGrassLight, alpha), 1.0, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(bx, by), QPointF(bx + lean, by - length));
        }
    }
    return image;
}

// ---------------------------------------------------------------------------
// Burrows.

// Loose crumbs of earth scattered over `shape`, lighter on top.
void drawEarthSpeckles(QPainter& p, const QPainterPath& shape, quint32 seed, int count)
{
    // Points are drawn over the bounding box and those outside the shape dropped, so count is an
    // upper bound on the crumbs drawn.
    const QRectF box = shape.boundingRect();
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF at(box.left() + unit(i, 0, seed) * box.width(), box.top() + unit(i, 1, seed) * box.height());
        if (!shape.contains(at))
            continue;
        const double r = 0.6 + unit(i, 2, seed) * 1.1;
        const bool light = unit(i, 3, seed) < 0.45;
        p.setBrush(withAlpha(light ? kEarthLight.lighter(115) : kEarthDark, light ? 150 : 130));
        p.drawEllipse(at, r, r * 0.8);
    }
}

// The ring of earth and the dark opening: the ring is lightest along its
// crest around the opening and falls away outwards, lit from the upper left;
// in the opening the far wall catches some light and the depth is black.
void drawMound(QPainter& p, const Mound& m, quint32 seed)
{
    const QPainterPath ring = ellipse(m.centre, m.rx, m.ry);
    // A circular gradient centred on the opening; the brush transform squashes it vertically by ry
    // / rx about the opening so its rings follow the ellipse, 24 / 52 ≈ 0.46 for the site mound.
    QRadialGradient slope(m.hole, m.rx);
    slope.setColorAt(0.0, kEarthLight);
    slope.setColorAt(0.70, kEarthLight);
    slope.setColorAt(0.84, kEarth);
    slope.setColorAt(1.0, kEarthDark);
    QBrush earth(slope);
    earth.setTransform(QTransform()
                           .translate(m.hole.x(), m.hole.y())
                           .scale(1.0, m.ry / m.rx)
                           .translate(-m.hole.x(), -m.hole.y()));
    p.setBrush(earth);
    p.setPen(QPen(withAlpha(kEarthDark.darker(130), 200), 1.0));
    p.drawPath(ring);
    // A diagonal wash, warm at the upper left and dark at the lower right, puts the light on the
    // ring.
    QLinearGradient light(m.centre - QPointF(m.rx, m.ry), m.centre + QPointF(m.rx, m.ry));
    light.setColorAt(0.0, withAlpha(QColor(255, 230, 190), 60));
    light.setColorAt(0.5, withAlpha(QColor(255, 230, 190), 0));
    light.setColorAt(1.0, withAlpha(QColor(30, 15, 5), 70));
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawPath(ring);
    // For the site mound 52 * 24 / 5 = 249 candidate crumbs.
    drawEarthSpeckles(p, ring, seed, int(m.rx * m.ry / 5));

    // Top to bottom of the opening, so the far wall is lit and the near side is black.
    QLinearGradient depth(0, m.hole.y() - m.holeRy, 0, m.hole.y() + m.holeRy);
    depth.setColorAt(0.0, kHoleWall);
    depth.setColorAt(0.35, kHoleMid);
    depth.setColorAt(1.0, kHoleDeep);
    p.setBrush(depth);
    p.drawEllipse(m.holeRect());

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(QColor(214, 164, 110), 200), 1.3, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: 25 to 155 degrees, the upper arc, shifted up 0.8 to
    // sit on the far edge.
    p.drawArc(m.holeRect().adjusted(0.5, -0.8, -0.5, 0), 25 * 16, 130 * 16);
}

// The sunlit near lip of the opening, drawn last over whatever stands in it.
void drawNearLip(QPainter& p, const Mound& m)
{
    p.setPen(QPen(withAlpha(QColor(196, 142, 92), 220), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // 200 to 340 degrees, the lower arc, moved down 1.2 onto the near edge.
    p.drawArc(m.holeRect().adjusted(1, 1.2, -1, 1.2), 200 * 16, 140 * 16);
}

// The part of a burrow that every burrow shares: the shadow on the grass, the
// ring of earth and the opening. Each burrow picture heaps up its own dirt in
// front of it.
void drawSharedBurrow(QPainter& p)
{
    // Centred a little right of and below the mound's centre, so the shadow falls to the lower
    // right, away from the light.
    QRadialGradient shadow(QPointF(60, 14), 60);
    shadow.setColorAt(0.0, withAlpha(QColor(20, 40, 10), 120));
    shadow.setColorAt(0.7, withAlpha(QColor(20, 40, 10), 60));
    shadow.setColorAt(1.0, withAlpha(QColor(20, 40, 10), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(60, 14), 58, 31);
    drawMound(p, kSiteMound, 61);
}

// The whole site under a creature box and a burrow picture, with the lawn
// around it, as a tile in site coordinates starting at kSiteTileRect's corner.
QImage siteTile()
{
    // The lawn is cut from kSiteLawnOrigin (4000, 4000) plus the tile's corner (-16, -88), so
    // every site shares that one piece of lawn.
    QImage tile = lawn(kSiteTileRect.translated(kSiteLawnOrigin));
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    // The painter is moved so that site coordinates land on the tile: site (-16, -88) is tile
    // pixel (0, 0).
    p.translate(-kSiteTileRect.topLeft());
    drawSharedBurrow(p);
    return tile;
}

// How much of the site tile covers the board at a site-relative point: all
// of it under the pictures and the far rim, fading out around them.
double siteWeight(QPoint at)
{
    // Distance to the nearest of the three rectangles, zero inside any. Example (-8, 10): 8 left
    // of the burrow, so distance 8, smoothstep gives 0.5 and the weight is 0.5.
    double distance = 1e9;
    for (const QRect& r : {kBurrowRect, kBoxRect, kFarRimRect}) {
        const double dx = std::max({r.left() - at.x(), 0, at.x() - r.right()});
        const double dy = std::max({r.top() - at.y(), 0, at.y() - r.bottom()});
        distance = std::min(distance, std::hypot(dx, dy));
    }
    return 1.0 - smoothstep(0.0, kSiteFade, distance);
}

QImage siteCut(const QRect& siteRect)
{
    // Built once, on the first call, and shared by every later cut.
    static const QImage tile = siteTile();
    // The site rectangle is moved into tile pixels: kBoxRect at (24, -72) becomes (40, 16). RGB32
    // drops alpha for the bitmap writer.
    return tile.copy(siteRect.translated(-kSiteTileRect.topLeft())).convertToFormat(QImage::Format_RGB32);
}

struct Blob {
    double x, y, radius;
};

// A lumpy outline around a centre: a clod of earth.
QPainterPath clod(const Blob& b, quint32 seed)
{
    constexpr int corners = 9;
    std::array<QPointF, corners> at;
    for (int i = 0; i < corners; ++i) {
        // Nine points round an ellipse flattened to 0.72, each radius jittered to between 0.82 and
        // 1.12 times b.radius.
        const double angle = 2 * std::numbers::pi * i / corners;
        const double r = b.radius * (0.82 + 0.3 * unit(i, 0, seed));
        at[i] = QPointF(b.x + r * std::cos(angle), b.y + r * 0.72 * std::sin(angle));
    }
    QPainterPath path;
    // Starting at a midpoint and curving through each following midpoint with the corner as
    // control point gives a smooth closed lump with no sharp corners.
    path.moveTo((at[corners - 1] + at[0]) / 2);
    for (int i = 0; i < corners; ++i)
        path.quadTo(at[i], (at[i] + at[(i + 1) % corners]) / 2);
    path.closeSubpath();
    return path;
}

// A heap of clods in site coordinates, drawn from the back to the front.
void drawHeap(QPainter& p, QList<Blob> blobs, quint32 seed)
{
    // Larger y is nearer the viewer, so sorting by y paints far clods first and near ones over
    // them.
    std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.y < b.y; });
    QList<QPainterPath> lumps;
    QPainterPath heap;
    for (qsizetype i = 0; i < blobs.size(); ++i) {
        lumps.append(clod(blobs[i], seed + quint32(i)));
        heap = heap.united(lumps[i]);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(20, 40, 10), 80));
    // The shadow of the whole heap is drawn once from the union, so overlapping clods do not
    // darken it twice.
    p.drawPath(heap.translated(2.0, 2.0));

    for (qsizetype i = 0; i < blobs.size(); ++i) {
        const Blob& b = blobs[i];
        // The gradient's centre sits up and left of the clod's centre, matching the mound's light.
        QRadialGradient earth(QPointF(b.x - b.radius * 0.4, b.y - b.radius * 0.5), b.radius * 1.5);
        earth.setColorAt(0.0, kEarthLight.lighter(112));
        earth.setColorAt(0.5, kEarth.lighter(108));
        earth.setColorAt(1.0, kEarthDark);
        p.setPen(QPen(withAlpha(kEarthDark.darker(140), 220), 0.9));
        p.setBrush(earth);
        p.drawPath(lumps[i]);
        // Crumb candidates grow with the clod's area: radius 11 gives 121.
        drawEarthSpeckles(p, lumps[i], seed + 100 + quint32(i), int(b.radius * b.radius));
    }
}

void drawPebble(QPainter& p, QPointF at, double r, double tint)
{
    QRadialGradient stone(at + QPointF(-r * 0.4, -r * 0.5), r * 1.6);
    stone.setColorAt(0.0, mix(QColor(222, 218, 206), QColor(214, 196, 170), tint));
    stone.setColorAt(1.0, mix(QColor(112, 108, 100), QColor(120, 98, 78), tint));
    p.setPen(QPen(withAlpha(QColor(40, 30, 22), 160), 0.8));
    p.setBrush(stone);
    p.drawEllipse(at, r, r * 0.7);
}

void drawTuft(QPainter& p, QPointF base, double height, int blades, quint32 seed)
{
    for (int i = 0; i < blades; ++i) {
        // Blades fan out evenly around the base: five blades give offsets -3.2, -1.6, 0, 1.6 and
        // 3.2, and their tips spread 1.8 times as far.
        const double spread = (i - (blades - 1) / 2.0) * 1.6;
        const double h = height * (0.65 + unit(i, 0, seed) * 0.35);
        const QPointF tip = base + QPointF(spread * 1.8, -h);
        QPainterPath blade;
        blade.moveTo(base + QPointF(spread - 1.0, 0));
        blade.quadTo(base + QPointF(spread * 1.2, -h * 0.5), tip);
        blade.quadTo(base + QPointF(spread * 1.2 + 0.8, -h * 0.5), base + QPointF(spread + 1.0, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(unit(i, 1, seed) < 0.5 ? kGrassDark.lighter(112) : kGrassLight.darker(110));
        p.drawPath(blade);
    }
}

// A little bone sticking out of the dirt.
void drawBone(QPainter& p, QPointF from, QPointF to)
{
    const QLineF shaft(from, to);
    // A unit normal to the shaft, scaled to 1.6: half the shaft's thickness.
    const QPointF n = QPointF(-shaft.dy(), shaft.dx()) / shaft.length() * 1.6;
    QPainterPath bone;
    bone.moveTo(from + n);
    bone.lineTo(to + n);
    bone.lineTo(to - n);
    bone.lineTo(from - n);
    bone.closeSubpath();
    // Two round knobs at each end, one on each side of the shaft, give the bone its ends.
    for (const QPointF& end : {from, to})
        bone = bone.united(ellipse(end + n, 1.9, 1.9)).united(ellipse(end - n, 1.9, 1.9));
    p.setPen(QPen(QColor(96, 80, 56), 0.9));
    p.setBrush(QColor(236, 228, 204));
    p.drawPath(bone);
}

// A little cluster of daisies.
void drawDaisies(QPainter& p, QPointF centre, int count, quint32 seed)
{
    for (int i = 0; i < count; ++i) {
        // Flowers scatter within a 24 by 14 box around the centre.
        const QPointF at = centre + QPointF((unit(i, 0, seed) - 0.5) * 24, (unit(i, 1, seed) - 0.5) * 14);
        const double turn = unit(i, 2, seed) * 72.0;
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor(20, 50, 10), 60));
        p.drawEllipse(at + QPointF(0.8, 1.2), 2.6, 1.6);
        p.setBrush(QColor(250, 250, 244));
        for (int k = 0; k < 5; ++k) {
            // Five petals 72 degrees apart, each flower turned by its own angle; the 1.0 against
            // 1.5 flattens the ring as seen from above.
            const double a = (turn + k * 72.0) * std::numbers::pi / 180.0;
            p.drawEllipse(at + QPointF(std::cos(a) * 1.5, std::sin(a) * 1.0), 1.1, 0.8);
        }
        p.setBrush(QColor(250, 200, 40));
        p.drawEllipse(at, 0.8, 0.7);
    }
}

void drawStone(QPainter& p, QPointF centre, double r, double tint)
{
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(20, 40, 10), 90));
    p.drawEllipse(centre + QPointF(r * 0.35, r * 0.35), r * 1.05, r * 0.62);
    drawPebble(p, centre, r, tint);
}

// A fly agaric: red cap with white spots.
void drawToadstool(QPainter& p, QPointF base, double height)
{
    // The cap is 0.9 times as wide as the toadstool is tall.
    const double w = height * 0.9;
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(20, 40, 10), 90));
    p.drawEllipse(base + QPointF(2, 0.5), w * 0.55, w * 0.18);

    QPainterPath stem;
    stem.moveTo(base + QPointF(-w * 0.16, 0));
    stem.quadTo(base + QPointF(-w * 0.10, -height * 0.4), base + QPointF(-w * 0.12, -height * 0.62));
    stem.lineTo(base + QPointF(w * 0.12, -height * 0.62));
    stem.quadTo(base + QPointF(w * 0.10, -height * 0.4), base + QPointF(w * 0.16, 0));
    stem.closeSubpath();
    p.setPen(QPen(QColor(120, 100, 80), 0.7));
    p.setBrush(QColor(240, 234, 214));
    p.drawPath(stem);

    const QPointF top = base + QPointF(0, -height * 0.58);
    QPainterPath cap;
    cap.moveTo(top + QPointF(-w / 2, 0));
    cap.cubicTo(top + QPointF(-w / 2, -height * 0.5), top + QPointF(w / 2, -height * 0.5), top + QPointF(w / 2, 0));
    cap.quadTo(top + QPointF(0, height * 0.08), top + QPointF(-w / 2, 0));
    QRadialGradient red(top + QPointF(-w * 0.2, -height * 0.3), w * 0.8);
    red.setColorAt(0.0, QColor(255, 90, 60));
    red.setColorAt(1.0, QColor(160, 16, 10));
    p.setPen(QPen(QColor(70, 8, 4), 0.8));
    p.setBrush(red);
    p.drawPath(cap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 250, 235));
    for (const QPointF& spot : {QPointF(-0.22, -0.22), QPointF(0.12, -0.3), QPointF(0.28, -0.1), QPointF(-0.05, -0.08)})
        p.drawEllipse(top + QPointF(spot.x() * w, spot.y() * height), w * 0.06 + 0.3, w * 0.05 + 0.25);
}

// A small leaning gravestone with a carved cross.
void drawGravestone(QPainter& p, QPointF base)
{
    // save and restore keep the tilt to the stone; the tufts after restore stand upright.
    p.save();
    p.translate(base);
    p.rotate(-6);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(20, 40, 10), 100));
    p.drawEllipse(QPointF(5, 0), 15, 4);

    QPainterPath slab;
    slab.moveTo(-10, 0);
    slab.lineTo(-10, -18);
    slab.cubicTo(-10, -30, 10, -30, 10, -18);
    slab.lineTo(10, 0);
    slab.closeSubpath();
    QLinearGradient stone(-10, -28, 10, 0);
    stone.setColorAt(0.0, QColor(186, 184, 176));
    stone.setColorAt(1.0, QColor(104, 104, 100));
    p.setPen(QPen(QColor(44, 44, 42), 1.0));
    p.setBrush(stone);
    p.drawPath(slab);
    p.setPen(QPen(QColor(70, 70, 66), 2.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -22), QPointF(0, -8));
    p.drawLine(QPointF(-5, -17), QPointF(5, -17));
    p.setPen(QPen(withAlpha(QColor(210, 210, 200), 150), 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(1.2, -21), QPointF(1.2, -9));
    p.setPen(QPen(withAlpha(QColor(60, 90, 40), 200), 1.2));
    p.drawLine(QPointF(-6, -4), QPointF(-2, -1));
    p.restore();
    drawTuft(p, base + QPointF(-8, 1), 6, 4, 221);
    drawTuft(p, base + QPointF(9, 0), 5, 3, 222);
}

// ---------------------------------------------------------------------------
// The board around the burrows.

// A few small things in the grass between the burrows, where the eye rests.
void drawLawnDetails(QPainter& p)
{
    drawDaisies(p, QPointF(232, 262), 7, 201);
    drawDaisies(p, QPointF(612, 416), 9, 202);
    drawDaisies(p, QPointF(34, 430), 5, 203);
    drawDaisies(p, QPointF(474, 578), 6, 204);
    drawStone(p, QPointF(482, 262), 7, 0.3);
    drawStone(p, QPointF(492, 268), 4, 0.7);
    drawStone(p, QPointF(338, 472), 5, 0.5);
    drawToadstool(p, QPointF(702, 334), 17);
    drawToadstool(p, QPointF(716, 341), 11);
    drawToadstool(p, QPointF(228, 572), 13);
    drawGravestone(p, QPointF(694, 486));
    drawTuft(p, QPointF(16, 252), 9, 5, 211);
    drawTuft(p, QPointF(736, 232), 10, 6, 212);
    drawTuft(p, QPointF(12, 640), 9, 5, 213);
    drawTuft(p, QPointF(742, 630), 8, 4, 214);
    drawTuft(p, QPointF(676, 488), 8, 4, 215);
}

// Lays the site tile over each burrow of the board: fully under the pictures,
// so that they sit seamlessly, and fading into the lawn around them.
void blendSites(QImage& board)
{
    // The cut is the whole tile, taken once and laid at every burrow.
    const QImage tile = siteCut(kSiteTileRect);
    for (const QPoint& origin : kBurrows) {
        for (int y = kSiteTileRect.top(); y <= kSiteTileRect.bottom(); ++y) {
            for (int x = kSiteTileRect.left(); x <= kSiteTileRect.right(); ++x) {
                // Pixels with weight 1 take the tile's colour exactly, so the burrow and creature
                // pictures cut from the same tile match the board under them.
                const double w = siteWeight(QPoint(x, y));
                if (w <= 0.0)
                    continue;
                const QPoint at = origin + QPoint(x, y);
                const QColor site = tile.pixelColor(x - kSiteTileRect.left(), y - kSiteTileRect.top());
                board.setPixelColor(at, mix(board.pixelColor(at), site, w));
            }
        }
    }
}

// Dusk sky behind the buttons and the labels: dark and plain, reddening
// towards two rows of hills, with a few faint stars and a thin moon clear of
// the controls.
void drawDusk(QPainter& p)
{
    // The gradient ends at the horizon, but the fill runs two rows lower so that no lawn shows
    // under the hill edges.
    QLinearGradient sky(0, 0, 0, kHorizon);
    sky.setColorAt(0.0, QColor(14, 10, 30));
    sky.setColorAt(0.55, QColor(38, 14, 42));
    sky.setColorAt(0.85, QColor(84, 22, 34));
    sky.setColorAt(1.0, QColor(130, 42, 30));
    p.fillRect(QRect(0, 0, kBoardSize.width(), kHorizon + 2), sky);

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        // Forty stars, kept in the top 110 rows.
        const QPointF at(unit(i, 0, 71) * kBoardSize.width(), unit(i, 1, 71) * 110.0);
        const int alpha = 40 + int(unit(i, 2, 71) * 90);
        p.setBrush(withAlpha(QColor(255, 240, 220), alpha));
        p.drawEllipse(at, 0.7, 0.7);
    }
    const QPointF moon(716, 64);
    QRadialGradient glow(moon, 34);
    glow.setColorAt(0.0, withAlpha(QColor(255, 200, 150), 60));
    glow.setColorAt(1.0, withAlpha(QColor(255, 200, 150), 0));
    p.setBrush(glow);
    p.drawEllipse(moon, 34, 34);
    // A disc less a slightly smaller disc moved up and to the right leaves a crescent.
    const QPainterPath crescent = ellipse(moon, 13, 13).subtracted(ellipse(moon + QPointF(5.5, -3.5), 11.5, 11.5));
    p.setBrush(QColor(255, 232, 178));
    p.drawPath(crescent);

    // Two sine waves sampled every 8 pixels give the far ridge; the shape is closed below the
    // horizon so it overlaps the lawn.
    QPainterPath far;
    far.moveTo(0, kHorizon + 4);
    for (int x = 0; x <= kBoardSize.width(); x += 8)
        far.lineTo(x, kHorizon - 12 - 10 * std::sin(x / 97.0) - 6 * std::sin(x / 37.0 + 1.0));
    far.lineTo(kBoardSize.width(), kHorizon + 4);
    far.closeSubpath();
    p.setBrush(QColor(58, 24, 44));
    p.drawPath(far);
    // The near ridge is painted after the far one so that it covers the far ridge's foot.
    QPainterPath near;
    near.moveTo(0, kHorizon + 1);
    for (int x = 0; x <= kBoardSize.width(); x += 6)
        near.lineTo(x, kHorizon - 3 - 7 * std::sin(x / 61.0 + 2.0) - 3 * std::sin(x / 23.0));
    near.lineTo(kBoardSize.width(), kHorizon + 1);
    near.closeSubpath();
    p.setBrush(QColor(26, 36, 28));
    p.drawPath(near);

    // The far lawn fades into the evening; the haze ends above the highest
    // creature box, whose picture has none.
    QLinearGradient haze(0, kHorizon, 0, kHorizon + 30);
    haze.setColorAt(0.0, withAlpha(QColor(26, 36, 28), 235));
    haze.setColorAt(0.3, withAlpha(QColor(34, 48, 30), 150));
    haze.setColorAt(0.65, withAlpha(QColor(40, 56, 32), 55));
    haze.setColorAt(1.0, withAlpha(QColor(40, 56, 32), 0));
    p.fillRect(QRect(0, kHorizon, kBoardSize.width(), 30), haze);
}

// ---------------------------------------------------------------------------
// The creature, in its box's coordinates (63 x 72).

void drawCreatureFigure(QPainter& p)
{
    // Horizontal centre of the 63-wide box; every paired part is drawn once and mirrored about it.
    const double cx = 31.5;
    const QPen outline(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    // Horns first: the head overlaps their roots.
    QPainterPath horn;
    horn.moveTo(14.5, 17.5);
    horn.cubicTo(7.0, 13.0, 4.5, 6.0, 7.0, 0.8);
    horn.cubicTo(10.0, 6.5, 16.0, 9.5, 25.0, 10.5);
    horn.closeSubpath();
    QLinearGradient bone(0, 0, 0, 18);
    bone.setColorAt(0.0, kHorn);
    bone.setColorAt(1.0, kHornDark);
    p.setPen(outline);
    p.setBrush(bone);
    p.drawPath(horn);
    p.drawPath(mirrored(horn, cx));

    // Body, going down into the burrow.
    QPainterPath body;
    // The body runs down to y = 76, past the box's bottom row; the rest is cut off by the image
    // edge.
    body.moveTo(13.5, 76);
    body.cubicTo(12.0, 60.0, 18.0, 43.0, cx, 41.0);
    body.cubicTo(45.0, 43.0, 51.0, 60.0, 49.5, 76);
    body.closeSubpath();
    QRadialGradient skin(QPointF(25, 48), 30);
    skin.setColorAt(0.0, kSkinLight);
    skin.setColorAt(0.45, kSkin);
    skin.setColorAt(1.0, kSkinDark);
    p.setBrush(skin);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(QColor(255, 150, 110), 110));
    p.drawEllipse(QPointF(cx, 60), 9.5, 11);

    // Arms raised, claws out: "boo!"
    QPainterPath arm;
    arm.moveTo(18.5, 54.0);
    arm.cubicTo(12.0, 57.0, 7.0, 53.0, 7.0, 44.5);
    const QPointF palm(7.0, 43.5);
    QPainterPath fingers;
    QPainterPath claws;
    for (const QPointF& tip : {QPointF(2.6, 39.0), QPointF(6.4, 37.2), QPointF(10.6, 38.6)}) {
        fingers.moveTo(palm);
        fingers.lineTo(tip);
        const QPointF out = (tip - palm) / QLineF(palm, tip).length();
        const QPointF across(-out.y(), out.x());
        claws.moveTo(tip + across * 1.1);
        claws.lineTo(tip + out * 2.6);
        claws.lineTo(tip - across * 1.1);
        claws.closeSubpath();
    }
    // For each arm, wide ink strokes go under narrower skin strokes: 6.2 under 3.8 leaves 1.2
    // pixels of outline on each side.
    for (const bool right : {false, true}) {
        const auto side = [&](const QPainterPath& path) { return right ? mirrored(path, cx) : path; };
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kInk, 6.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(side(arm));
        p.setPen(QPen(kInk, 3.6, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(side(fingers));
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(kHorn);
        p.drawPath(side(claws));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSkin, 3.8, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(side(arm));
        p.setPen(QPen(kSkin, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(side(fingers));
        p.setPen(outline);
        p.setBrush(kSkin);
        p.drawPath(side(ellipse(palm, 3.3, 3.0)));
    }

    // Pointed ears.
    QPainterPath ear;
    ear.moveTo(12.5, 22.0);
    ear.cubicTo(8.0, 20.5, 4.0, 18.0, 1.8, 15.0);
    ear.cubicTo(3.0, 22.5, 7.0, 29.0, 12.5, 31.0);
    ear.closeSubpath();
    p.setPen(outline);
    p.setBrush(kSkinDark.lighter(140));
    p.drawPath(ear);
    p.drawPath(mirrored(ear, cx));

    // Head.
    QRadialGradient face(QPointF(24, 17), 32);
    face.setColorAt(0.0, kSkinLight);
    face.setColorAt(0.5, kSkin);
    face.setColorAt(1.0, kSkinDark);
    p.setBrush(face);
    p.drawEllipse(QPointF(cx, 26.0), 21.0, 18.5);

    // Eyes, a little crossed.
    for (const double side : {-1.0, 1.0}) {
        const QPointF eye(cx + side * 8.0, 24.5);
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kEyeWhite);
        p.drawEllipse(eye, 6.8, 8.0);
        // The pupils move towards the middle, -side * 2, which crosses the eyes.
        const QPointF look = eye + QPointF(-side * 2.0, 2.2);
        p.setPen(Qt::NoPen);
        p.setBrush(kIris);
        p.drawEllipse(look, 3.7, 3.9);
        p.setBrush(Qt::black);
        p.drawEllipse(look, 2.1, 2.6);
        p.setBrush(Qt::white);
        p.drawEllipse(look + QPointF(-1.0, -1.3), 0.9, 0.9);
    }

    // Angry brows.
    p.setPen(QPen(kInk, 3.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.0, 14.0), QPointF(27.5, 18.5));
    p.drawLine(QPointF(49.0, 14.0), QPointF(35.5, 18.5));

    // Nostrils and a wide grin with two fangs.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(29.3, 33.8), 1.0, 0.8);
    p.drawEllipse(QPointF(33.7, 33.8), 1.0, 0.8);
    QPainterPath mouth;
    mouth.moveTo(18.5, 35.5);
    mouth.cubicTo(23.5, 43.5, 39.5, 43.5, 44.5, 35.5);
    mouth.cubicTo(38.0, 38.5, 25.0, 38.5, 18.5, 35.5);
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(60, 4, 4));
    p.drawPath(mouth);
    QPainterPath fang;
    fang.moveTo(23.0, 37.6);
    fang.lineTo(27.6, 38.3);
    fang.lineTo(25.6, 42.4);
    fang.closeSubpath();
    p.setPen(QPen(kInk, 0.7));
    p.setBrush(Qt::white);
    p.drawPath(fang);
    p.drawPath(mirrored(fang, cx));

    // The lower body sinks into the dark of the burrow, down to the very
    // colour of the opening at the box's bottom edge.
    QLinearGradient sink(0, 61, 0, 72);
    sink.setColorAt(0.0, withAlpha(kHoleWall, 0));
    sink.setColorAt(0.55, withAlpha(kHoleMid, 170));
    sink.setColorAt(1.0, kHoleMid);
    p.setPen(Qt::NoPen);
    p.setBrush(sink);
    // Only the part of the body inside the low ellipse darkens, so the fade starts near the burrow
    // and not on the chest.
    p.drawPath(body.intersected(ellipse(QPointF(cx, 70), 40, 12)));
}

// ---------------------------------------------------------------------------
// Letters of the logo, drawn as shapes: a cell `h` high starting at x.

QPainterPath letterB(double x, double w, double h, double s)
{
    // Stem plus two rounded boxes, the upper one 2 narrower, then both counters cut out.
    QPainterPath stem, upper, lower;
    stem.addRect(x, 0, s + 2, h);
    upper.addRoundedRect(QRectF(x, 0, w - 2, h * 0.52), h * 0.22, h * 0.22);
    lower.addRoundedRect(QRectF(x, h * 0.44, w, h * 0.56), h * 0.25, h * 0.25);
    const QPainterPath outer = stem.united(upper).united(lower);
    QPainterPath upperCounter, lowerCounter;
    upperCounter.addRoundedRect(QRectF(x + s, s * 0.8, w - 2 - 2 * s, h * 0.52 - 1.6 * s), 3, 3);
    lowerCounter.addRoundedRect(QRectF(x + s, h * 0.44 + s * 0.75, w - 2 * s, h * 0.56 - 1.55 * s), 3, 3);
    return outer.subtracted(upperCounter).subtracted(lowerCounter);
}

QPainterPath letterR(double x, double w, double h, double s)
{
    QPainterPath stem, bowl;
    stem.addRect(x, 0, s + 2, h);
    bowl.addRoundedRect(QRectF(x, 0, w, h * 0.58), h * 0.25, h * 0.25);
    QPainterPath outer = stem.united(bowl);
    QPainterPath leg;
    // A four-cornered leg running from the bowl's middle down to the cell's lower right, one pixel
    // beyond it.
    leg.moveTo(x + w * 0.30, h * 0.50);
    leg.lineTo(x + w * 0.30 + s * 1.05, h * 0.50);
    leg.lineTo(x + w + 1, h);
    leg.lineTo(x + w + 1 - s * 1.2, h);
    leg.closeSubpath();
    outer = outer.united(leg);
    QPainterPath counter;
    counter.addRoundedRect(QRectF(x + s, s * 0.8, w - 2 * s, h * 0.58 - 1.6 * s), 3, 3);
    return outer.subtracted(counter);
}

QPainterPath letterO(double x, double w, double h, double s)
{
    QPainterPath ring;
    ring.addRoundedRect(QRectF(x, 0, w, h), w * 0.48, h * 0.40);
    QPainterPath counter;
    // The counter is inset by s at the sides and 0.85 s at top and bottom, with corners scaled the
    // same way as the outer ring.
    counter.addRoundedRect(QRectF(x + s, s * 0.85, w - 2 * s, h - 1.7 * s), (w - 2 * s) * 0.48, (h - 1.7 * s) * 0.4);
    return ring.subtracted(counter);
}

QPainterPath letterM(double x, double w, double h, double s)
{
    // Traces the outer edge and the inner V in one polygon, so the letter needs no subtraction.
    QPainterPath m;
    m.moveTo(x, h);
    m.lineTo(x, 0);
    m.lineTo(x + s * 1.1, 0);
    m.lineTo(x + w / 2, h * 0.46);
    m.lineTo(x + w - s * 1.1, 0);
    m.lineTo(x + w, 0);
    m.lineTo(x + w, h);
    m.lineTo(x + w - s, h);
    m.lineTo(x + w - s, h * 0.36);
    m.lineTo(x + w / 2, h * 0.80);
    m.lineTo(x + s, h * 0.36);
    m.lineTo(x + s, h);
    m.closeSubpath();
    return m;
}

// Unlike the other letters, its parameters are x, stroke and height; it has no width.
QPainterPath letterI(double x, double s, double h)
{
    QPainterPath i;
    i.addRect(x, 0, s + 2, h);
    return i;
}

// The icon's face in a 64 x 64 design space.
void drawFace(QPainter& p)
{
    // Same build as the creature's head, scaled up with thicker strokes, so it still reads when
    // shrunk to small icons.
    const double cx = 32.0;
    const QPen outline(kInk, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QPainterPath horn;
    horn.moveTo(14.0, 26.0);
    horn.cubicTo(5.0, 20.0, 2.0, 10.0, 5.5, 2.0);
    horn.cubicTo(10.0, 10.0, 18.0, 15.0, 27.0, 16.0);
    horn.closeSubpath();
    QLinearGradient bone(0, 2, 0, 26);
    bone.setColorAt(0.0, kHorn);
    bone.setColorAt(1.0, kHornDark);
    p.setPen(outline);
    p.setBrush(bone);
    p.drawPath(horn);
    p.drawPath(mirrored(horn, cx));

    QRadialGradient face(QPointF(24, 26), 42);
    face.setColorAt(0.0, kSkinLight);
    face.setColorAt(0.5, kSkin);
    face.setColorAt(1.0, kSkinDark);
    p.setBrush(face);
    p.drawEllipse(QPointF(cx, 38.0), 27.0, 24.0);

    for (const double side : {-1.0, 1.0}) {
        const QPointF eye(cx + side * 10.5, 36.0);
        const QPointF look = eye + QPointF(-side * 2.6, 2.4);
        p.setPen(QPen(kInk, 2.4));
        p.setBrush(kEyeWhite);
        p.drawEllipse(eye, 8.5, 9.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kIris);
        p.drawEllipse(look, 4.8, 5.0);
        p.setBrush(Qt::black);
        p.drawEllipse(look, 3.2, 3.6);
    }

    p.setPen(QPen(kInk, 5.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14.0, 21.5), QPointF(29.0, 27.5));
    p.drawLine(QPointF(50.0, 21.5), QPointF(35.0, 27.5));

    QPainterPath mouth;
    mouth.moveTo(16.0, 49.0);
    mouth.cubicTo(22.0, 59.5, 42.0, 59.5, 48.0, 49.0);
    mouth.cubicTo(40.0, 53.0, 24.0, 53.0, 16.0, 49.0);
    p.setPen(QPen(kInk, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(60, 4, 4));
    p.drawPath(mouth);
    QPainterPath fang;
    fang.moveTo(22.0, 51.6);
    fang.lineTo(28.0, 52.6);
    fang.lineTo(25.4, 58.0);
    fang.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kEyeWhite);
    p.drawPath(fang);
    p.drawPath(mirrored(fang, cx));
}

// The same face set pixel by pixel for the old icon sizes, where drawn
// shapes no longer round to anything readable. Only colours of the
// sixteen-colour palette: K black, R red, r dark red, W white, Y yellow,
// S silver, G grey; '.' lets the screen show through.
const char* const kFace32[32] = {
    ".K............................K.",
    ".KK..........................KK.",
    ".KSK........................KSK.",
    ".KSK........................KSK.",
    "..KSK......................KSK..",
    "..KSSK....................KSSK..",
    "..KSSGKK................KKGSSK..",
    "..KSSSGGKKKKKKKKKKKKKKKKGGSSSK..",
    "...KSSGGKKRRRRRRRRRRRRKKGGSSK...",
    "...KSSGKRRRRRRRRRRRRRRRRKGSSK...",
    "....KSKRRRRRRRRRRRRRRRRRRKSK....",
    ".....KKKRRRRRRRRRRRRRRRRKKK.....",
    "....KRRKKKRRRRRRRRRRRRKKKRrK....",
    "...KRRRRRKKKRRRRRRRRKKKRRRRrK...",
    "...KRRRRRKKKKKRRRRKKKKKRRRRrK...",
    "..KRRRRRKWWWKRRRRRRKWWWKRRRRrK..",
    "..KRRRRKWWYYWKRRRRKWYYWWKRRRrK..",
    ".KRRRRRKWYKKYKRRRRKYKKYWKRRRrrK.",
    ".KRRRRRKWYKKYKRRRRKYKKYWKRRRrrK.",
    ".KRRRRRKWWYYWKRRRRKWYYWWKRRRrrK.",
    "..KRRRRRKWWWKRRRRRRKWWWKRRRrrK..",
    "..KRRRRRRKKKRRRRRRRRKKKRRRRrrK..",
    "..KRRRRRRRRRRRRRRRRRRRRRRRRrrK..",
    "..KRRRRRRRRRRRRrrRRRRRRRRRrrrK..",
    "...KRRKRRRRRRRRRRRRRRRRRRKrrK...",
    "...KrRRKKKKRRRRRRRRRRKKKKrrrK...",
    "....KrRRKKKKKKKKKKKKKKKKrrrK....",
    "....KrrRRKKWKKKKKKKKWKKrrrrK....",
    ".....KrrrrKWKKKKKKKKWKrrrrK.....",
    "......KrrrrKKKKKKKKKKrrrrK......",
    "........KKrrrrrrrrrrrrKK........",
    "...........KKKKKKKKKK...........",
};

// One string per row, one character per pixel, read by drawIconPixels.
const char* const kFace16[16] = {
    ".K............K.",
    ".KK..........KK.",
    ".KSK........KSK.",
    "..KSKKKKKKKKSK..",
    "..KKRRRRRRRRKK..",
    ".KRKKRRRRRRKKrK.",
    ".KRRRKKRRKKRRrK.",
    "KRRWWWWRRWWWWRrK",
    "KRRWWKKRRKKWWRrK",
    "KRRWWKKRRKKWWrrK",
    "KRRRWWRRRRWWRrrK",
    "KRKRRRRRRRRRRKrK",
    ".KRKKWKKKKWKKrK.",
    ".KRRKKKKKKKKrrK.",
    "..KRRrrrrrrrrK..",
    "...KKKKKKKKKK...",
};

} // namespace

// ---------------------------------------------------------------------------

QImage drawBackground()
{
    // The first painter lives in its own block so its drawing is finished before blendSites reads
    // and writes pixels directly.
    QImage board = lawn(QRect(QPoint(0, 0), kBoardSize));
    {
        QPainter p(&board);
        p.setRenderHint(QPainter::Antialiasing);
        drawLawnDetails(p);
    }
    // Sites are blended over the lawn details, and the dusk is painted last, so the haze lies over
    // everything at the horizon.
    blendSites(board);
    QPainter p(&board);
    p.setRenderHint(QPainter::Antialiasing);
    drawDusk(p);
    return board;
}

QImage drawLogo()
{
    // A black backdrop: the bitmap has no alpha.
    QImage logo(210, 104, QImage::Format_RGB32);
    logo.fill(Qt::black);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);

    // The name, hot from below.
    const double h = 40, s = 8.5, top = 5;
    QPainterPath word;
    double x = 12;
    word.addPath(letterB(x, 27, h, s));
    x += 31;
    word.addPath(letterR(x, 27, h, s));
    x += 32;
    word.addPath(letterO(x, 30, h, s));
    x += 34;
    word.addPath(letterM(x, 35, h, s));
    x += 39;
    word.addPath(letterB(x, 27, h, s));
    x += 31;
    word.addPath(letterI(x, s, h));
    word.translate(0, top);

    // A red glow around the letters, then their shadow.
    p.setBrush(Qt::NoBrush);
    // Widest and faintest first, so each narrower stroke adds to the glow nearer the letters.
    for (const auto& [width, alpha] : {std::pair{10.0, 22}, std::pair{6.5, 34}, std::pair{3.5, 60}}) {
        p.setPen(QPen(withAlpha(QColor(255, 40, 10), alpha), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(word);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 10, 6));
    p.drawPath(word.translated(2, 2));
    QLinearGradient fire(0, top, 0, top + h);
    fire.setColorAt(0.0, QColor(255, 236, 120));
    fire.setColorAt(0.45, QColor(255, 140, 26));
    fire.setColorAt(1.0, QColor(214, 28, 16));
    p.setPen(QPen(QColor(60, 0, 0), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fire);
    p.drawPath(word);

    // A creature standing in its burrow below the name.
    const Mound burrow{{105, 93}, 58, 10, {105, 90}, 36, 7};
    drawMound(p, burrow, 101);
    p.save();
    // Clipped to everything above the opening's centre plus the opening itself, so the creature's
    // lower body shows only inside the dark and seems to stand in it.
    QPainterPath above;
    above.addRect(0, 0, 210, burrow.hole.y());
    p.setClipPath(above.united(ellipse(burrow.hole, burrow.holeRx, burrow.holeRy)));
    // At scale 0.72 the figure's centre, 31.5 in box units, lands on the opening's x of 105, and
    // its top at y = 46.
    p.translate(burrow.hole.x() - 31.5 * 0.72, 46);
    p.scale(0.72, 0.72);
    drawCreatureFigure(p);
    p.restore();
    drawNearLip(p, burrow);
    return logo;
}

QImage drawCreature()
{
    // The creature is painted on the tile's cut at the box, so its background matches the board at
    // every site.
    QImage creature = siteCut(kBoxRect);
    QPainter p(&creature);
    p.setRenderHint(QPainter::Antialiasing);
    drawCreatureFigure(p);
    return creature;
}

QImage drawBurrow(Burrow variant)
{
    QImage burrow = siteCut(kBurrowRect);
    QPainter p(&burrow);
    p.setRenderHint(QPainter::Antialiasing);
    if (variant == Burrow::A) {
        drawHeap(p, {{26, 31, 11}, {40, 35, 9}, {16, 28, 8}, {33, 26, 7}}, 81);
        drawPebble(p, QPointF(80, 32), 3.6, 0.2);
        drawPebble(p, QPointF(88, 28.5), 2.6, 0.6);
        drawPebble(p, QPointF(73, 36), 2.2, 0.0);
        drawTuft(p, QPointF(103, 42), 9, 5, 82);
        drawTuft(p, QPointF(8, 44), 6, 3, 83);
    } else {
        drawHeap(p, {{84, 31, 11}, {96, 27, 8}, {72, 34, 8}, {88, 38, 6}}, 91);
        drawBone(p, QPointF(58, 39), QPointF(67, 34));
        drawPebble(p, QPointF(26, 34), 3.0, 0.8);
        drawPebble(p, QPointF(104, 42), 2.0, 0.3);
        drawTuft(p, QPointF(12, 42), 10, 6, 92);
    }
    // The near lip goes on last, over the heap, so the opening's front edge stays visible.
    drawNearLip(p, kSiteMound);
    return burrow;
}

QImage drawIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // The face is designed at 64 units: size 256 scales by 4, size 16 by 0.25.
    p.scale(size / 64.0, size / 64.0);
    drawFace(p);
    return icon;
}

QImage drawIconPixels(int size, bool monochrome)
{
    Q_ASSERT(size == 16 || size == 32);
    const char* const* rows = size == 16 ? kFace16 : kFace32;
    QImage icon(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const char c = rows[y][x];
            // Black is the default, so 'K' and any unlisted character are black.
            QRgb rgb = qRgb(0, 0, 0);
            switch (c) {
            case 'R': rgb = qRgb(0xff, 0x00, 0x00); break;
            case 'r': rgb = qRgb(0x80, 0x00, 0x00); break;
            case 'W': rgb = qRgb(0xff, 0xff, 0xff); break;
            case 'Y': rgb = qRgb(0xff, 0xff, 0x00); break;
            case 'S': rgb = qRgb(0xc0, 0xc0, 0xc0); break;
            case 'G': rgb = qRgb(0x80, 0x80, 0x80); break;
            default: break;
            }
            // The monochrome face keeps black only where the map has 'K' and turns every other
            // colour white; '.' still becomes transparent below.
            if (monochrome && c != 'K')
                rgb = qRgb(0xff, 0xff, 0xff);
            icon.setPixel(x, y, c == '.' ? qRgba(0, 0, 0, 0) : rgb);
        }
    }
    return icon;
}
