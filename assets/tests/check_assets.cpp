// The committed pictures are what the game and the old formats expect: the
// bitmaps are plain 24-bit BI_RGB files of the sizes the windows are laid out
// for, the icon holds the three classic images, Qt loads all of them from the
// resources, and the burrow and creature pictures meet the board without a seam.

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <QtEndian>
#include <QtTest>

#include <cstdio>

namespace {

const QString kSourceDir = QStringLiteral(BROMBI_ASSETS_DIR);

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Little-endian fields; a field past the end of a short file reads as 0,
// which fails the comparison instead of reading outside the buffer.
quint32 le(const QByteArray& bytes, qsizetype at, int size)
{
    if (at < 0 || at + size > bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

quint16 u16(const QByteArray& bytes, qsizetype at) { return quint16(le(bytes, at, 2)); }

quint32 u32(const QByteArray& bytes, qsizetype at) { return le(bytes, at, 4); }

qint32 i32(const QByteArray& bytes, qsizetype at) { return qint32(le(bytes, at, 4)); }

int paddedRow(int bits)
{
    return (bits + 31) / 32 * 4;
}

// Burrow pictures on the board, by burrow index: top-left corner and which
// of the two pictures.
struct Site {
    int x, y;
    const char* burrow;
};
const Site kSites[8] = {
    {56, 280, "burrow_a.bmp"}, {296, 280, "burrow_b.bmp"}, {536, 280, "burrow_a.bmp"},
    {168, 440, "burrow_b.bmp"}, {424, 440, "burrow_b.bmp"},
    {56, 600, "burrow_a.bmp"}, {296, 600, "burrow_b.bmp"}, {536, 600, "burrow_a.bmp"},
};

QImage resourceImage(const QString& name)
{
    return QImage(QStringLiteral(":/assets/") + name).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class CheckAssets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Q_INIT_RESOURCE(assets);
        if (qEnvironmentVariableIsSet("BROMBI_CHECK_XVFB"))
            QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    }

    void bitmapFileIsPlain24Bit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("background") << "background.bmp" << 1087 << 780;
        QTest::newRow("logo") << "logo.bmp" << 210 << 104;
        QTest::newRow("creature") << "creature.bmp" << 63 << 72;
        QTest::newRow("burrow A") << "burrow_a.bmp" << 115 << 50;
        QTest::newRow("burrow B") << "burrow_b.bmp" << 115 << 50;
    }

    void bitmapFileIsPlain24Bit()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);

        const QByteArray bmp = readAll(kSourceDir + '/' + name);
        const qsizetype imageBytes = qsizetype(paddedRow(width * 24)) * height;
        QCOMPARE(bmp.size(), 54 + imageBytes);
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        QCOMPARE(u32(bmp, 2), quint32(bmp.size()));
        QCOMPARE(u32(bmp, 10), 54u);            // pixels right after the headers
        QCOMPARE(u32(bmp, 14), 40u);            // BITMAPINFOHEADER
        QCOMPARE(i32(bmp, 18), width);
        QCOMPARE(i32(bmp, 22), height);         // positive: bottom-up rows
        QCOMPARE(u16(bmp, 26), quint16(1));     // planes
        QCOMPARE(u16(bmp, 28), quint16(24));    // bits per pixel
        QCOMPARE(u32(bmp, 30), 0u);             // BI_RGB
        QCOMPARE(u32(bmp, 34), quint32(imageBytes));
        QCOMPARE(u32(bmp, 46), 0u);             // no palette
    }

    void iconHoldsTheThreeClassicImages_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("bits");
        QTest::newRow("32 x 32, 2 colours") << 0 << 32 << 1;
        QTest::newRow("32 x 32, 16 colours") << 1 << 32 << 4;
        QTest::newRow("16 x 16, 16 colours") << 2 << 16 << 4;
    }

    void iconHoldsTheThreeClassicImages()
    {
        QFETCH(int, index);
        QFETCH(int, size);
        QFETCH(int, bits);

        const QByteArray ico = readAll(kSourceDir + "/brombi.ico");
        QVERIFY(ico.size() > 6 + 3 * 16);
        QCOMPARE(u16(ico, 0), quint16(0));
        QCOMPARE(u16(ico, 2), quint16(1));      // an icon, not a cursor
        QCOMPARE(u16(ico, 4), quint16(3));

        // The images follow the directory one after the other up to the end.
        quint32 expectedOffset = 6 + 3 * 16;
        for (int i = 0; i < index; ++i)
            expectedOffset += u32(ico, 6 + 16 * i + 8);
        quint32 total = 6 + 3 * 16;
        for (int i = 0; i < 3; ++i)
            total += u32(ico, 6 + 16 * i + 8);
        QCOMPARE(total, quint32(ico.size()));

        const qsizetype entry = 6 + 16 * index;
        const int colours = 1 << bits;
        QCOMPARE(quint8(ico[entry]), quint8(size));
        QCOMPARE(quint8(ico[entry + 1]), quint8(size));
        QCOMPARE(quint8(ico[entry + 2]), quint8(colours));
        QCOMPARE(quint8(ico[entry + 3]), quint8(0));
        QCOMPARE(u16(ico, entry + 4), quint16(1));
        QCOMPARE(u16(ico, entry + 6), quint16(bits));
        const quint32 bytes = u32(ico, entry + 8);
        const quint32 offset = u32(ico, entry + 12);
        QCOMPARE(offset, expectedOffset);
        const quint32 maskBytes = quint32((paddedRow(size * bits) + paddedRow(size)) * size);
        QCOMPARE(bytes, 40 + 4 * quint32(colours) + maskBytes);

        QCOMPARE(u32(ico, offset), 40u);
        QCOMPARE(i32(ico, offset + 4), size);
        QCOMPARE(i32(ico, offset + 8), 2 * size);   // XOR bits and AND mask
        QCOMPARE(u16(ico, offset + 12), quint16(1));
        QCOMPARE(u16(ico, offset + 14), quint16(bits));
        QCOMPARE(u32(ico, offset + 16), 0u);

        // Somewhere the face shows, somewhere the screen shows through.
        const qsizetype mask = offset + 40 + 4 * colours + paddedRow(size * bits) * size;
        int through = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                through += (quint8(ico[mask + y * paddedRow(size) + x / 8]) >> (7 - x % 8)) & 1;
        QVERIFY(through > 0);
        QVERIFY(through < size * size);
    }

    void resourcePictureLoads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background") << ":/assets/background.bmp" << QSize(1087, 780);
        QTest::newRow("logo") << ":/assets/logo.bmp" << QSize(210, 104);
        QTest::newRow("creature") << ":/assets/creature.bmp" << QSize(63, 72);
        QTest::newRow("burrow A") << ":/assets/burrow_a.bmp" << QSize(115, 50);
        QTest::newRow("burrow B") << ":/assets/burrow_b.bmp" << QSize(115, 50);
    }

    void resourcePictureLoads()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QPixmap pixmap(path);
        QVERIFY(!pixmap.isNull());
        QCOMPARE(pixmap.size(), size);
        QVERIFY(!pixmap.hasAlphaChannel());
    }

    void resourceIconLoadsAllImages()
    {
        QImageReader reader(QStringLiteral(":/assets/brombi.ico"));
        QVERIFY2(reader.canRead(), qPrintable(reader.errorString()));
        QCOMPARE(reader.imageCount(), 3);
        const QList<QSize> sizes = {{32, 32}, {32, 32}, {16, 16}};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QCOMPARE(image.size(), sizes[i]);
        }
        QVERIFY(!QIcon(QStringLiteral(":/assets/brombi.ico")).pixmap(32, 32).isNull());
    }

    void desktopIconIsDrawnAtItsSize_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 32, 48, 64, 128, 256})
            QTest::addRow("%dx%d", size, size) << size;
    }

    void desktopIconIsDrawnAtItsSize()
    {
        QFETCH(int, size);
        const QImage icon(kSourceDir + QStringLiteral("/icons/hicolor/%1x%1/apps/brombi.png").arg(size));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
        QCOMPARE(qAlpha(icon.pixel(0, size - 1)), 0);
        QCOMPARE(qAlpha(icon.pixel(size / 2, size / 2)), 255);
    }

    // The box and burrow pictures carry the board under them, so where the
    // figure does not reach their edges they must match the board exactly.
    void picturesMeetTheBoardWithoutSeams_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 8; ++i)
            QTest::addRow("burrow %d", i) << i;
    }

    void picturesMeetTheBoardWithoutSeams()
    {
        QFETCH(int, index);
        const QImage board = resourceImage("background.bmp");
        const QImage creature = resourceImage("creature.bmp");
        const QImage burrow = resourceImage(kSites[index].burrow);
        const QPoint burrowAt(kSites[index].x, kSites[index].y);
        const QPoint boxAt = burrowAt + QPoint(24, -creature.height());

        for (int y = 0; y < burrow.height(); ++y) {
            QCOMPARE(burrow.pixel(0, y), board.pixel(burrowAt + QPoint(0, y)));
            QCOMPARE(burrow.pixel(burrow.width() - 1, y), board.pixel(burrowAt + QPoint(burrow.width() - 1, y)));
        }
        for (int x = 0; x < burrow.width(); ++x)
            QCOMPARE(burrow.pixel(x, burrow.height() - 1), board.pixel(burrowAt + QPoint(x, burrow.height() - 1)));

        // The creature's corners: grass above, the dark of the opening below.
        for (const QPoint corner : {QPoint(0, 0), QPoint(creature.width() - 4, 0),
                                    QPoint(0, creature.height() - 4),
                                    QPoint(creature.width() - 4, creature.height() - 4)}) {
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx)
                    QCOMPARE(creature.pixel(corner + QPoint(dx, dy)), board.pixel(boxAt + corner + QPoint(dx, dy)));
        }
    }
};

// With BROMBI_CHECK_XVFB set, the checks run on a private X server: Xvfb
// picks a free display itself and tells it, so parallel runs never collide.
int main(int argc, char** argv)
{
    QProcess xvfb;
    if (qEnvironmentVariableIsSet("BROMBI_CHECK_XVFB")) {
        // Should this process die on the way, the server goes with it.
        xvfb.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        xvfb.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
        QByteArray display;
        while (xvfb.waitForReadyRead(10000)) {
            display += xvfb.readAllStandardOutput();
            if (display.contains('\n'))
                break;
        }
        if (!display.contains('\n')) {
            std::fprintf(stderr, "Xvfb did not start: %s\n", xvfb.readAllStandardError().constData());
            return 1;
        }
        qputenv("DISPLAY", ":" + display.trimmed());
        qputenv("QT_QPA_PLATFORM", "xcb");
    }

    int result = 0;
    {
        QGuiApplication app(argc, argv);
        CheckAssets checks;
        result = QTest::qExec(&checks, argc, argv);
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished();
    }
    return result;
}

#include "check_assets.moc"
