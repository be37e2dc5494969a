/*
 * Writes the old Windows picture formats by hand into byte arrays, little-endian field by field.
 * put16 and put32 emit integers, paddedRow gives the four-byte-aligned length of a pixel row, and
 * putInfoHeader writes the 40-byte BITMAPINFOHEADER shared by both formats. bmp24 builds a whole
 * bitmap file. ico packs each image with packRow into a DIB, then writes the directory whose
 * offsets depend on those finished DIB sizes. writeFile stores a finished array on disk.
 */
#include "bitmapfiles.h"

#include <QSaveFile>

namespace {

void put16(QByteArray& out, quint32 v)
{
    // Low byte first: 0x1234 becomes 0x34 then 0x12.
    out.append(char(v & 0xff));
    out.append(char((v >> 8) & 0xff));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

int paddedRow(int bits)
{
    // Rounds a row's bit count up to whole 32-bit words, in bytes. For 115 pixels at 24 bits: 2760
    // bits, (2760 + 31) / 32 = 87 words, 348 bytes, of which 345 hold pixels and 3 are padding.
    return ((bits + 31) / 32) * 4;
}

// 3780 pixels per metre is 96 dpi, what the old paint programs stored.
constexpr quint32 kPixelsPerMetre = 3780;

void putInfoHeader(QByteArray& out, int width, int height, int bitCount, quint32 imageBytes, quint32 colours)
{
    // Fields in order: header size, width, height, one plane, bits per pixel, no compression,
    // pixel data size, horizontal and vertical resolution, colours used (0 means all the bit depth
    // allows), important colours.
    put32(out, 40);
    put32(out, quint32(width));
    put32(out, quint32(height));
    put16(out, 1);
    put16(out, quint32(bitCount));
    put32(out, 0); // BI_RGB
    put32(out, imageBytes);
    // Only the 24-bit bitmap carries a resolution; icon DIBs leave both fields zero.
    put32(out, bitCount == 24 ? kPixelsPerMetre : 0);
    put32(out, bitCount == 24 ? kPixelsPerMetre : 0);
    put32(out, colours);
    put32(out, 0);
}

// Packs one row of 1- or 4-bit values, most significant bits first, padded.
QByteArray packRow(const quint8* values, int count, int bits)
{
    // The row starts zeroed so that each value can simply be ORed into its byte.
    QByteArray row(paddedRow(count * bits), '\0');
    const int perByte = 8 / bits;
    for (int i = 0; i < count; ++i) {
        // For 4 bits, two values share a byte: i = 0 shifts by 4, i = 1 by 0. For 1 bit, i = 0
        // shifts by 7 and i = 7 by 0. A value wider than `bits` would spill into its neighbour's
        // bits.
        const int shift = 8 - bits * (i % perByte + 1);
        row[i / perByte] = char(quint8(row[i / perByte]) | (values[i] << shift));
    }
    return row;
}

} // namespace

QByteArray bmp24(const QImage& image)
{
    // RGB32 gives one QRgb per pixel whatever the source format; alpha is not written.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    const int rowBytes = paddedRow(w * 24);
    const quint32 imageBytes = quint32(rowBytes) * quint32(h);

    QByteArray out;
    // 54 is the 14-byte file header plus the 40-byte info header, which is also the pixel data
    // offset written below.
    out.reserve(int(54 + imageBytes));
    out.append("BM");
    put32(out, 54 + imageBytes);
    put32(out, 0);
    put32(out, 54);
    putInfoHeader(out, w, h, 24, imageBytes, 0);

    // Bitmap rows are stored bottom-up, so the last scan line goes first.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(char(qBlue(line[x])));
            out.append(char(qGreen(line[x])));
            out.append(char(qRed(line[x])));
        }
        out.append(QByteArray(rowBytes - w * 3, '\0'));
    }
    return out;
}

QByteArray ico(const QList<IconImage>& images)
{
    QList<QByteArray> bodies;
    for (const IconImage& image : images) {
        const int n = image.size;
        const int xorRow = paddedRow(n * image.bitsPerPixel);
        const int andRow = paddedRow(n);
        // For a 32-pixel 4-bit image: XOR row 16 bytes, AND row 4 bytes, (16 + 4) * 32 = 640 bytes
        // of bits.
        const quint32 bitsBytes = quint32((xorRow + andRow) * n);

        QByteArray body;
        // The DIB height counts the XOR rows and the AND rows together, hence 2 * n.
        putInfoHeader(body, n, 2 * n, image.bitsPerPixel, bitsBytes, 0);
        for (QRgb c : image.palette) {
            body.append(char(qBlue(c)));
            body.append(char(qGreen(c)));
            body.append(char(qRed(c)));
            body.append('\0');
        }
        for (int y = n - 1; y >= 0; --y) {
            QList<quint8> row(n);
            for (int x = 0; x < n; ++x) {
                // Transparent pixels are black in the XOR bits, so the AND
                // mask alone decides what shows there.
                const int i = y * n + x;
                row[x] = image.transparent[i] ? 0 : image.indices[i];
            }
            body.append(packRow(row.constData(), n, image.bitsPerPixel));
        }
        // The AND mask follows all XOR rows, also bottom-up, a 1 bit marking a transparent pixel.
        for (int y = n - 1; y >= 0; --y) {
            QList<quint8> row(n);
            for (int x = 0; x < n; ++x)
                row[x] = image.transparent[y * n + x] ? 1 : 0;
            body.append(packRow(row.constData(), n, 1));
        }
        bodies.append(body);
    }

    QByteArray out;
    put16(out, 0);
    put16(out, 1); // icon, not cursor
    put16(out, quint32(images.size()));
    // The first image starts after the 6-byte directory header and one 16-byte entry per image, so
    // with three images at 6 + 48 = 54.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const IconImage& image = images[i];
        // Width and height are single bytes; the sizes used here are 16 and 32.
        out.append(char(image.size));
        out.append(char(image.size));
        // The colour count is a byte, so 256 or more colours is stored as 0.
        out.append(char(image.palette.size() < 256 ? image.palette.size() : 0));
        out.append('\0');
        put16(out, 1);
        put16(out, quint32(image.bitsPerPixel));
        put32(out, quint32(bodies[i].size()));
        put32(out, offset);
        offset += quint32(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves any existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.commit();
}
