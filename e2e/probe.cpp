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
//   probe watch CREATURE                   stays up and answers questions on
//       stdin, one a line, straight off the X server of $DISPLAY:
//       "board X Y", "hash X Y W H" and "share X Y W H RRGGBB TOL" answer
//       as the commands above do of a dump, read off the screen as it is;
//       "windows PID": one line "id x y w h title" for each viewable window
//       of that process (its _NET_WM_PID), the client area in screen
//       pixels, then a line "."; "viewable ID": 1 or 0; "children ID": how
//       many of the window's children are viewable; "focus": the window
//       with the keyboard focus, or 0.
//       Far quicker than a dump and a run of a program for each look, so
//       the script sees a wave, and each number of the countdown, in time
//       on a busy machine too, and its waits take little of the machine.
#include <QByteArray>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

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

// Percent of the picture's pixels near a colour.
long share(const QImage& part, QRgb colour, int tolerance)
{
    long hits = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            hits += near(part.pixel(x, y), colour, tolerance);
    return hits * 100 / (long(part.width()) * part.height());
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

// Reads a part of the screen as it is now.
QImage grab(QScreen* screen, const QRect& r)
{
    if (r.isEmpty() || !screen->geometry().contains(r))
        fail("area outside the screen");
    const QImage part =
        screen->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage().convertToFormat(QImage::Format_RGB32);
    if (part.size() != r.size())
        fail("cannot read the screen");
    return part;
}

// The X server's view of the windows, through a connection of our own.
class Windows
{
public:
    Windows()
        : c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c))
            fail("cannot connect to the X server");
        root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        pidAtom = atom("_NET_WM_PID");
        nameAtom = atom("_NET_WM_NAME");
    }
    ~Windows() { xcb_disconnect(c); }
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;

    void list(uint32_t pid)
    {
        std::vector<xcb_window_t> all;
        tree(root, all);
        // Every question goes out before the first answer is awaited.
        std::vector<xcb_get_property_cookie_t> pids;
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        for (xcb_window_t w : all) {
            pids.push_back(xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
            attributes.push_back(xcb_get_window_attributes(c, w));
        }
        for (size_t i = 0; i < all.size(); ++i) {
            const auto p = reply(xcb_get_property_reply(c, pids[i], nullptr));
            const auto a = reply(xcb_get_window_attributes_reply(c, attributes[i], nullptr));
            if (!p || !a || a->map_state != XCB_MAP_STATE_VIEWABLE || xcb_get_property_value_length(p.get()) != 4
                || *static_cast<const uint32_t*>(xcb_get_property_value(p.get())) != pid)
                continue;
            describe(all[i]);
        }
        std::printf(".\n");
    }

    bool viewable(xcb_window_t w)
    {
        const auto a = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    int viewableChildren(xcb_window_t w)
    {
        const auto r = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!r)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(r.get());
        int n = 0;
        for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i)
            n += viewable(children[i]);
        return n;
    }

    xcb_window_t focus()
    {
        const auto f = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        return f && f->focus > xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT) ? f->focus : xcb_window_t(0);
    }

private:
    template<typename T>
    static std::unique_ptr<T, decltype(&std::free)> reply(T* r)
    {
        return {r, &std::free};
    }

    xcb_atom_t atom(const char* name)
    {
        const auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // Every window under w, depth first, in stacking order.
    void tree(xcb_window_t w, std::vector<xcb_window_t>& out)
    {
        const auto r = reply(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!r)
            return;
        const xcb_window_t* children = xcb_query_tree_children(r.get());
        for (int i = 0; i < xcb_query_tree_children_length(r.get()); ++i) {
            out.push_back(children[i]);
            tree(children[i], out);
        }
    }

    // "id x y w h title"; nothing if the window has just gone.
    void describe(xcb_window_t w)
    {
        const auto g = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
        const auto at = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr));
        if (!g || !at)
            return;
        std::printf("%u %d %d %u %u %s\n", w, at->dst_x - g->border_width, at->dst_y - g->border_width, g->width,
                    g->height, title(w).constData());
    }

    QByteArray title(xcb_window_t w)
    {
        for (xcb_atom_t name : {nameAtom, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            const auto p = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
            if (p && p->type != XCB_ATOM_NONE)
                return QByteArray(static_cast<const char*>(xcb_get_property_value(p.get())),
                                  xcb_get_property_value_length(p.get()))
                    .replace('\n', ' ');
        }
        return {};
    }

    xcb_connection_t* c;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = XCB_ATOM_NONE, nameAtom = XCB_ATOM_NONE;
};

int watch(int argc, char** argv)
{
    const QImage creature = readCreature(argv[2]);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        fail("no screen");
    Windows windows;
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char what[16] = "", colour[16] = "";
        int x = 0, y = 0, w = 0, h = 0, tolerance = 0;
        const int n = std::sscanf(line, "%15s %d %d %d %d %15s %d", what, &x, &y, &w, &h, colour, &tolerance);
        const QByteArray question = what;
        if (question == "board" && n == 3) {
            board(grab(screen, QRect(QPoint(x, y), boardSize)), creature, QPoint(0, 0));
        } else if (question == "hash" && n == 5) {
            const QImage part = grab(screen, QRect(x, y, w, h));
            std::printf("%s\n", fingerprint(part, part.rect()).constData());
        } else if (question == "windows" && n == 2) {
            windows.list(uint32_t(x));
        } else if (question == "viewable" && n == 2) {
            std::printf("%d\n", windows.viewable(xcb_window_t(x)) ? 1 : 0);
        } else if (question == "children" && n == 2) {
            std::printf("%d\n", windows.viewableChildren(xcb_window_t(x)));
        } else if (question == "focus" && n == 1) {
            std::printf("%u\n", windows.focus());
        } else if (question == "share" && n == 7) {
            std::printf("%ld\n", share(grab(screen, QRect(x, y, w, h)), QRgb(std::strtoul(colour, nullptr, 16)),
                                       tolerance));
        } else {
            fail("a question the watcher does not know: ", line);
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        fail("usage: probe png|share|hash|edge|board SHOT ... | watch CREATURE");
    const QByteArray command = argv[1];
    if (command == "watch" && argc == 3)
        return watch(argc, argv);
    const QImage shot = readShot(argv[2]);

    if (command == "png" && (argc == 4 || argc == 8)) {
        const QImage out = argc == 8 ? shot.copy(area(shot, argv + 4)) : shot;
        if (!out.save(QString::fromLocal8Bit(argv[3]), "PNG"))
            fail("cannot write ", argv[3]);
        return 0;
    }
    if (command == "share" && (argc == 8 || argc == 9)) {
        const QImage part = shot.copy(area(shot, argv + 3));
        std::printf("%ld\n", share(part, QRgb(std::strtoul(argv[7], nullptr, 16)), argc == 9 ? number(argv[8]) : 8));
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
