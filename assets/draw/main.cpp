// Draws every picture of the game into the given folder (the assets source
// folder): the board's bitmaps, the icon file and the desktop icons.

#include "bitmapfiles.h"
#include "pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// The sixteen colours every old display had, in the order Windows gives them.
const QList<QRgb> kVgaPalette = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xc0c0c0,
    0x808080, 0xff0000, 0x00ff00, 0xffff00, 0x0000ff, 0xff00ff, 0x00ffff, 0xffffff,
};

int nearest(const QList<QRgb>& palette, QRgb c)
{
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < palette.size(); ++i) {
        const long dr = qRed(c) - qRed(palette[i]);
        const long dg = qGreen(c) - qGreen(palette[i]);
        const long db = qBlue(c) - qBlue(palette[i]);
        const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// A hand-set face as palette indices; where it is transparent the screen
// shows through.
IconImage paletted(const QImage& face, const QList<QRgb>& palette, int bitsPerPixel)
{
    const QImage argb = face.convertToFormat(QImage::Format_ARGB32);
    IconImage icon;
    icon.size = argb.width();
    icon.bitsPerPixel = bitsPerPixel;
    icon.palette = palette;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            icon.transparent.append(qAlpha(c) < 128);
            icon.indices.append(quint8(nearest(palette, c)));
        }
    }
    return icon;
}

bool write(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    if (!dir.mkpath(QFileInfo(dir.filePath(name)).path()) || !writeFile(dir.filePath(name), bytes)) {
        std::fprintf(stderr, "brombi-draw: cannot write %s\n", qPrintable(dir.filePath(name)));
        return false;
    }
    return true;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: brombi-draw <assets folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));

    bool ok = write(dir, "background.bmp", bmp24(drawBackground()))
        && write(dir, "logo.bmp", bmp24(drawLogo()))
        && write(dir, "creature.bmp", bmp24(drawCreature()))
        && write(dir, "burrow_a.bmp", bmp24(drawBurrow(Burrow::A)))
        && write(dir, "burrow_b.bmp", bmp24(drawBurrow(Burrow::B)));

    ok = ok && write(dir, "brombi.ico", ico({
        paletted(drawIconPixels(32, true), {0x000000, 0xffffff}, 1),
        paletted(drawIconPixels(32, false), kVgaPalette, 4),
        paletted(drawIconPixels(16, false), kVgaPalette, 4),
    }));

    // At 16 pixels the drawn face blurs; the hand-set one stays crisp.
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral("icons/hicolor/%1x%1/apps/brombi.png").arg(size);
        ok = ok && write(dir, name, png(size == 16 ? drawIconPixels(16, false) : drawIcon(size)));
    }
    return ok ? 0 : 1;
}
