// Reads screen dumps (PPM from ImageMagick's import, or any picture Qt
// reads) and answers the questions the end-to-end script asks about them,
// one question per run.
//
//   probe png SHOT OUT [X Y W H]           save the dump, or a part, as PNG
//   probe share SHOT X Y W H RRGGBB [TOL]  percent of a part's pixels near a colour
//   probe hash SHOT X Y W H                a fingerprint of a part
//   probe edge SHOT X Y W H                the outer four rings of a window, one
//       line each from the outside in: the colour of its top, left, bottom
//       and right side (corners left out), or "mixed" where a side has more
//       than one
//   probe board SHOT CREATURE X Y          a board whose client area is at X, Y:
//       fingerprints of the clock, score, targets, level and level-up labels,
//       then the burrows (0-7) whose creature is up, comma-separated, or "-"
//   probe watch CREATURE X Y               stays up; for each line on stdin,
//       reads the board at X, Y straight off the X server of $DISPLAY and
//       answers as "board" does. Far quicker than a dump and a run of the
//       probe for each look, so the player sees a wave in time on a busy
//       machine too.
#include <QByteArray>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what, const char* detail = "")
{
    std::fprintf(stderr, "probe: %s%s\n", what, detail);
    std::exit(2);
}

QImage readShot(const char* path)
{
    QImage img(QString::fromLocal8Bit(path));
    if (img.isNull())
        fail("cannot read the screen dump ", path);
    return img.convertToFormat(QImage::Format_RGB32);
}

int number(const char* text)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end)
        fail("not a number: ", text);
    return int(v);
}

QRect area(const QImage& img, const QRect& r)
{
    if (r.isEmpty() || !img.rect().contains(r))
        fail("area outside the screen");
    return r;
}

QRect area(const QImage& img, char** argv)
{
    return area(img, QRect(number(argv[0]), number(argv[1]), number(argv[2]), number(argv[3])));
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QByteArray fingerprint(const QImage& img, const QRect& r)
{
    const QImage part = img.copy(area(img, r));
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (int y = 0; y < part.height(); ++y)
        h.addData(QByteArrayView(reinterpret_cast<const char*>(part.constScanLine(y)), part.width() * 4));
    return h.result().toHex().left(16);
}

// Share of the picture's pixels found, give or take a little, at its place
// on the screen.
double likeness(const QImage& screen, const QImage& picture, QPoint at)
{
    const QRect r(at, picture.size());
    if (!screen.rect().contains(r))
        return 0;
    int same = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            same += near(screen.pixel(at.x() + x, at.y() + y), picture.pixel(x, y), 8);
    return double(same) / (picture.width() * picture.height());
}

QString sideColour(const QImage& img, QPoint from, QPoint step, int count)
{
    const QRgb first = img.pixel(from);
    for (int i = 1; i < count; ++i)
        if (img.pixel(from + i * step) != first)
            return QStringLiteral("mixed");
    return QString::asprintf("%06x", first & 0xFFFFFFu);
}

int edge(const QImage& shot, const QRect& r)
{
    constexpr int rings = 4;
    if (r.width() <= 2 * rings || r.height() <= 2 * rings)
        fail("a window too small for its edge");
    // Each side from ring-depth inward, so no corner of any ring counts.
    const int across = r.width() - 2 * rings, down = r.height() - 2 * rings;
    for (int i = 0; i < rings; ++i) {
        const QString top = sideColour(shot, r.topLeft() + QPoint(rings, i), {1, 0}, across);
        const QString left = sideColour(shot, r.topLeft() + QPoint(i, rings), {0, 1}, down);
        const QString bottom = sideColour(shot, r.bottomLeft() + QPoint(rings, -i), {1, 0}, across);
        const QString right = sideColour(shot, r.topRight() + QPoint(-i, rings), {0, 1}, down);
        std::printf("%s %s %s %s\n", qPrintable(top), qPrintable(left), qPrintable(bottom), qPrintable(right));
    }
    return 0;
}

QImage readCreature(const char* path)
{
    const QImage creature = QImage(QString::fromLocal8Bit(path)).convertToFormat(QImage::Format_RGB32);
    if (creature.isNull())
        fail("cannot read ", path);
    return creature;
}

// The board's client area is 748 x 670.
constexpr QSize boardSize(748, 670);

int board(const QImage& shot, const QImage& creature, QPoint client)
{
    // Label areas on the board's client area, in pixels: the clock, the
    // score, the creatures still to hit, the level, and the left part of
    // the level-up message that no creature box covers.
    static constexpr int labels[5][4] = {
        {560, 72, 129, 49}, {144, 128, 89, 25}, {448, 128, 73, 25}, {648, 128, 73, 25}, {353, 392, 90, 20}};
    for (const auto& l : labels)
        std::printf("%s ", fingerprint(shot, QRect(client + QPoint(l[0], l[1]), QSize(l[2], l[3]))).constData());
    // The creature boxes, by burrow index.
    static constexpr int boxes[8][2] = {{80, 208},  {320, 208}, {560, 208}, {192, 368},
                                        {448, 368}, {80, 528},  {320, 528}, {560, 528}};
    const char* sep = "";
    for (int i = 0; i < 8; ++i) {
        if (likeness(shot, creature, client + QPoint(boxes[i][0], boxes[i][1])) >= 0.9) {
            std::printf("%s%d", sep, i);
            sep = ",";
        }
    }
    std::printf("%s\n", *sep ? "" : "-");
    std::fflush(stdout);
    return 0;
}

int watch(int argc, char** argv)
{
    const QImage creature = readCreature(argv[2]);
    const QPoint client(number(argv[3]), number(argv[4]));
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        fail("no screen");
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        const QImage shot = screen->grabWindow(0, client.x(), client.y(), boardSize.width(), boardSize.height())
                                .toImage()
                                .convertToFormat(QImage::Format_RGB32);
        if (shot.size() != boardSize)
            fail("cannot read the board off the screen");
        board(shot, creature, QPoint(0, 0));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        fail("usage: probe png|share|hash|edge|board SHOT ... | watch CREATURE X Y");
    const QByteArray command = argv[1];
    if (command == "watch" && argc == 5)
        return watch(argc, argv);
    const QImage shot = readShot(argv[2]);

    if (command == "png" && (argc == 4 || argc == 8)) {
        const QImage out = argc == 8 ? shot.copy(area(shot, argv + 4)) : shot;
        if (!out.save(QString::fromLocal8Bit(argv[3]), "PNG"))
            fail("cannot write ", argv[3]);
        return 0;
    }
    if (command == "share" && (argc == 8 || argc == 9)) {
        const QRect r = area(shot, argv + 3);
        const QRgb colour = QRgb(std::strtoul(argv[7], nullptr, 16)) | 0xFF000000u;
        const int tolerance = argc == 9 ? number(argv[8]) : 8;
        long hits = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                hits += near(shot.pixel(x, y), colour, tolerance);
        std::printf("%ld\n", hits * 100 / (long(r.width()) * r.height()));
        return 0;
    }
    if (command == "hash" && argc == 7) {
        std::printf("%s\n", fingerprint(shot, area(shot, argv + 3)).constData());
        return 0;
    }
    if (command == "edge" && argc == 7)
        return edge(shot, area(shot, argv + 3));
    if (command == "board" && argc == 6)
        return board(shot, readCreature(argv[3]), QPoint(number(argv[4]), number(argv[5])));
    fail("bad arguments for ", argv[1]);
}
