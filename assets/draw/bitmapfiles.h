#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

// The old Windows picture formats, written byte by byte so that every file is
// exactly what the game expects, whatever Qt's own writers would choose.

// A 24-bit BI_RGB bitmap: file header, BITMAPINFOHEADER, bottom-up BGR rows
// padded to four bytes.
QByteArray bmp24(const QImage& image);

// One picture of an icon file: pixels as palette indices (row by row, top row
// first) and which pixels let the screen show through.
struct IconImage {
    int size = 0;               // width and height
    int bitsPerPixel = 0;       // 1 or 4
    QList<QRgb> palette;        // 2 or 16 colours
    QList<quint8> indices;      // size * size entries
    QList<bool> transparent;    // size * size entries
};

// The classic icon file: ICONDIR, one ICONDIRENTRY per image, then each image
// as a DIB (BITMAPINFOHEADER with doubled height, palette, XOR bits, AND mask).
QByteArray ico(const QList<IconImage>& images);

bool writeFile(const QString& path, const QByteArray& bytes);
