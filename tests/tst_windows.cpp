/*
 * Checks each window's place, frame, label fonts and label layout, plus the pure helper that fits
 * a window onto a screen. It runs on Qt's offscreen platform, which main configures with one 1920
 * x 1080 screen at 96 dpi before the QApplication is built; initTestCase then confirms that screen
 * is what Qt reports. openWindow and openEach drive a Game from start-up through the intro, the
 * disclaimer and the board, clicking the board's buttons to reach the windows it opens. Each test
 * builds its own Game, so no window state carries over from one test to the next.
 */
#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "support/game.h"

// Window kinds, places, fonts and labels, on a screen as large as the
// layouts were made for (1920 x 1080), so no window needs moving.
class Windows : public QObject {
    Q_OBJECT

    static Form& form(Game& g, const QString& name)
    {
        // Looks the window up by the name it reports. qFatal ends the process, so this never
        // returns without a form and needs no return after the loop.
        for (Form* f : g.program().forms())
            if (QLatin1String(f->name()) == name)
                return *f;
        qFatal("no window %s", qPrintable(name));
    }

    // A run with every window opened once and left open where it can be:
    // the intro, the disclaimer, and the board with all four of its others.
    static void openEach(Game& g, const std::function<void(Form&)>& visit)
    {
        // Each visit comes right after the step that opens its window, while that window is still
        // shown. Waiting 3500 ms takes the intro to the disclaimer, whose Command1 opens the
        // board.
        g.start();
        visit(g.program().frmintro);
        g.advance(3500);
        visit(g.program().frmstart);
        g.click(g.program().frmstart, "Command1");
        visit(g.program().frmprincipale);
        g.click(g.program().frmprincipale, "Command2");
        visit(g.program().Frmistr);
        g.click(g.program().frmprincipale, "Command4");
        visit(g.program().frmAbout);
        g.click(g.program().frmprincipale, "Command1");
        visit(g.program().frmcont);
    }

    // Stops at the earliest step where the named window is open. Any other name, such as
    // frmprincipale, ends with only the board opened from the disclaimer.
    static void openWindow(Game& g, const QString& name)
    {
        g.start();
        if (name == "frmintro")
            return;
        g.advance(3500);
        if (name == "frmstart")
            return;
        g.click(g.program().frmstart, "Command1");
        if (name == "Frmistr")
            g.click(g.program().frmprincipale, "Command2");
        else if (name == "frmcont")
            g.click(g.program().frmprincipale, "Command1");
    }

private slots:
    void initTestCase()
    {
        // Keeps the application running when a test's windows close, so later tests still have an
        // event loop.
        QApplication::setQuitOnLastWindowClosed(false);
        // Fails early if main's screen file did not take effect, since every twip position below
        // assumes this screen.
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0);
    }

    // Each window's client area where the layout puts it (twips, 15 a pixel).
    void placement_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QRect>("twips"); // left, top, width, height of the client area
        QTest::addColumn<bool>("centred");
        QTest::newRow("intro") << "frmintro" << QRect(4725, 4125, 8385, 5070) << false;
        QTest::newRow("disclaimer") << "frmstart" << QRect(0, 0, 8670, 5235) << true;
        QTest::newRow("board") << "frmprincipale" << QRect(3285, 2385, 11220, 10050) << false;
        QTest::newRow("countdown") << "frmcont" << QRect(6525, 5550, 4800, 3930) << false;
        QTest::newRow("instructions") << "Frmistr" << QRect(3300, 4890, 11445, 3975) << false;
    }
    void placement()
    {
        QFETCH(QString, window);
        QFETCH(QRect, twips);
        QFETCH(bool, centred);
        Game g;
        openWindow(g, window);
        Form& f = form(g, window);
        QVERIFY(f.loaded());
        // The client area in screen coordinates: its own origin mapped to global, with its own
        // size.
        const QRect client(f.client()->mapToGlobal(QPoint(0, 0)), f.client()->size());
        // px turns twips into pixels at 15 a pixel, so the intro's width of 8385 twips becomes 559
        // px.
        QCOMPARE(client.size(), QSize(px(twips.width()), px(twips.height())));
        if (centred) {
            // The whole window, edge included.
            const QPoint off = f.window()->geometry().center()
                             - QGuiApplication::primaryScreen()->availableGeometry().center();
            QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QDebug::toString(f.window()->geometry())));
        } else {
            // For the intro this is 4725 / 15 = 315 and 4125 / 15 = 275.
            QCOMPARE(client.topLeft(), QPoint(px(twips.left()), px(twips.top())));
        }
    }

    // The window's frame: our own edge with no title bar, fixed with a close
    // button, or resizable.
    void kinds_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("intro") << "frmintro" << "bare" << "";
        QTest::newRow("disclaimer") << "frmstart" << "bare" << "";
        QTest::newRow("countdown") << "frmcont" << "bare" << "";
        QTest::newRow("board") << "frmprincipale" << "fixed" << "Annienta i brombi assatanati";
        QTest::newRow("instructions") << "Frmistr" << "sizable" << "Istruzioni per l'uso";
    }
    void kinds()
    {
        QFETCH(QString, window);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        Game g;
        openWindow(g, window);
        QWidget* w = form(g, window).window();
        QVERIFY(w);
        const Qt::WindowFlags flags = w->windowFlags();
        QCOMPARE(w->windowTitle(), title);
        // A window counts as fixed when its minimum and maximum sizes match.
        const bool fixedSize = w->minimumSize() == w->maximumSize();
        if (kind == "bare") {
            // No title bar: an ordinary window that draws its own raised
            // edge round the client area, which keeps its size.
            QCOMPARE(w->windowType(), Qt::Window);
            QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
            QVERIFY(fixedSize);
            FormWindow* client = form(g, window).client();
            QCOMPARE(client->parentWidget(), w);
            // The drawn edge is 3 px on every side, so the client fills the rest.
            QCOMPARE(client->geometry(), w->rect().marginsRemoved(QMargins(3, 3, 3, 3)));
            const QImage shot = w->grab().toImage();
            const QPalette pal = QApplication::palette();
            const int right = shot.width() - 1, bottom = shot.height() - 1;
            // Lit from the top left, shaded at the bottom right, then the face.
            QCOMPARE(shot.pixel(0, 0), pal.color(QPalette::Midlight).rgb());
            QCOMPARE(shot.pixel(right / 2, 1), pal.color(QPalette::Light).rgb());
            QCOMPARE(shot.pixel(1, bottom / 2), pal.color(QPalette::Light).rgb());
            QCOMPARE(shot.pixel(right, 0), pal.color(QPalette::Shadow).rgb());
            QCOMPARE(shot.pixel(right / 2, bottom), pal.color(QPalette::Shadow).rgb());
            QCOMPARE(shot.pixel(right - 1, bottom / 2), pal.color(QPalette::Dark).rgb());
            QCOMPARE(shot.pixel(2, bottom / 2), pal.color(QPalette::Button).rgb());
            QCOMPARE(shot.pixel(right - 2, 2), pal.color(QPalette::Button).rgb());
        } else if (kind == "fixed") {
            QCOMPARE(w->windowType(), Qt::Window);
            QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
            QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
            QVERIFY(flags.testFlag(Qt::WindowTitleHint));
            QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
            QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
            QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
            QVERIFY(fixedSize);
            // Also proves the window really sits at its fixed size, not just that its bounds
            // match.
            QCOMPARE(w->size(), w->minimumSize());
        } else {
            QCOMPARE(w->windowType(), Qt::Window);
            QVERIFY(!flags.testFlag(Qt::FramelessWindowHint));
            // Either the default decorations or all of them spelled out.
            QVERIFY(!flags.testFlag(Qt::CustomizeWindowHint)
                    || (flags & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint))
                           == (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint));
            QVERIFY(!fixedSize);
        }
    }

    // Every label's font, by the Windows name it asks for, comes out in a
    // real face of the same kind.
    void fonts_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("resolved"); // pattern for QFontInfo::family()
        QTest::addColumn<bool>("fixedPitch");
        QTest::newRow("Arial") << "Arial" << "^(Liberation Sans|Arimo)" << false;
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "^(Liberation Sans|Arimo)" << false;
        QTest::newRow("Palatino Linotype") << "Palatino Linotype" << "^(P052|TeX Gyre Pagella)" << false;
        QTest::newRow("Lucida Console") << "Lucida Console" << "Mono" << true;
        QTest::newRow("Courier New") << "Courier New" << "^(Liberation Mono|Cousine)" << true;
    }
    void fonts()
    {
        QFETCH(QString, requested);
        QFETCH(QString, resolved);
        QFETCH(bool, fixedPitch);
        // Patterns are regular expressions. "Mono" is unanchored, so it matches any family whose
        // name contains it.
        const QRegularExpression pattern(resolved);
        Game g;
        int labels = 0;
        openEach(g, [&](Form& f) {
            for (QLabel* l : f.window()->findChildren<QLabel*>()) {
                const QFont font = l->font();
                // Labels asking for other fonts are skipped, so each row checks only its own
                // font's labels across every window.
                if (font.family() != requested)
                    continue;
                ++labels;
                const QFontInfo info(font);
                const QString where = QStringLiteral("%1.%2: %3").arg(f.name(), l->objectName(), info.family());
                QVERIFY2(pattern.match(info.family()).hasMatch(), qPrintable(where));
                QCOMPARE(info.fixedPitch(), fixedPitch);
                QCOMPARE(info.bold(), font.bold());
                QVERIFY2(!info.italic(), qPrintable(where));
                // The resolved face must keep the requested point size, with a little slack for
                // floating-point error.
                QVERIFY2(qAbs(info.pointSizeF() - font.pointSizeF()) < 0.01, qPrintable(where));
            }
        });
        // Stops a row from passing when no label asks for its font.
        QVERIFY2(labels > 0, "no label asks for this font");
    }

    // Labels are opaque, start at their top, and either wrap within their
    // width or fit themselves to one line of text.
    void labels()
    {
        Game g;
        int count = 0;
        openEach(g, [&](Form& f) {
            for (Label* l : f.window()->findChildren<Label*>()) {
                ++count;
                const QString where = QStringLiteral("%1.%2").arg(f.name(), l->objectName());
                QVERIFY2(l->autoFillBackground(), qPrintable(where));
                // Tests the bit, so any horizontal alignment may come with it.
                QVERIFY2(l->alignment() & Qt::AlignTop, qPrintable(where));
                QCOMPARE(l->textFormat(), Qt::PlainText);
                if (l->autoSize()) {
                    QVERIFY2(!l->wordWrap(), qPrintable(where));
                    // An auto-sized label must already match its size hint exactly.
                    QCOMPARE(l->size(), l->sizeHint());
                } else {
                    QVERIFY2(l->wordWrap(), qPrintable(where));
                }
            }
        });
        // Guards against findChildren finding no Label at all.
        QVERIFY(count > 20);
    }

    // A window that would stick out of the available area moves just enough
    // to lie on it, frame included; one too large keeps its top-left corner
    // (and so its title bar) on the screen.
    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QPoint>("placed");

        // A frame of (4, 30, 4, 4) means a 30 px title bar above the client. Each expected point
        // is the client's top-left corner, worked out so the whole frame fits.
        const QRect hd(0, 0, 1920, 1080);
        const QMargins none, title(4, 30, 4, 4);
        QTest::newRow("fits") << QRect(219, 159, 748, 670) << hd << title << QPoint(219, 159);
        QTest::newRow("touches the bottom-right corner") << QRect(1620, 880, 300, 200) << hd << none << QPoint(1620, 880);
        // 1800 + 200 = 2000 runs 80 px past 1920, so the window moves left to 1720.
        QTest::newRow("past the right edge") << QRect(1800, 100, 200, 100) << hd << none << QPoint(1720, 100);
        // The frame's bottom is 1000 + 200 + 4 = 1204. Moving up until it reaches 1080 puts the
        // client top at 876.
        QTest::newRow("past the bottom, with frame") << QRect(100, 1000, 300, 200) << hd << title << QPoint(100, 876);
        QTest::newRow("past the left edge, with frame") << QRect(-50, 100, 300, 200) << hd << title << QPoint(4, 100);
        QTest::newRow("title bar above the top") << QRect(100, 10, 300, 200) << hd << title << QPoint(100, 30);
        QTest::newRow("past two edges") << QRect(1800, 1000, 300, 200) << hd << none << QPoint(1620, 880);
        // The width fits (748 + 8 < 800), so the window moves left to 800 - 4 - 748 = 48. The
        // height (670 + 34 = 704) does not fit 600, so the top stays where its title bar shows, at
        // 30.
        QTest::newRow("taller and wider than the screen") << QRect(219, 159, 748, 670) << QRect(0, 0, 800, 600) << title
                                                           << QPoint(48, 30);
        QTest::newRow("below a top panel") << QRect(500, 20, 300, 200) << QRect(0, 32, 1920, 1048) << none
                                           << QPoint(500, 32);
        QTest::newRow("screen to the right of another") << QRect(100, 100, 300, 200) << QRect(1920, 0, 1280, 1024)
                                                         << none << QPoint(1920, 100);
    }
    void fitOnScreen()
    {
        QFETCH(QRect, client);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QPoint, placed);
        // The leading :: calls the free function, not this slot of the same name.
        QCOMPARE(::fitOnScreen(client, available, frame), placed);
    }
};

int main(int argc, char* argv[])
{
    // Qt's offscreen platform takes its screens from a file.
    QTemporaryDir dir;
    // The directory lives until main returns, so the file lasts for the whole run.
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    // Ends with status 2 before any test runs if the screen file cannot be written.
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    // This describes the single screen that initTestCase expects: 1920 x 1080 at 96 dpi with a
    // pixel ratio of 1.
    file.write(R"({"screens": [{"name": "hd", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Closing flushes the file before Qt reads it.
    file.close();
    // Must be set before the QApplication is built, because the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());

    QApplication app(argc, argv);
    Windows test;
    // Records this source's directory, so QFINDTESTDATA can find test data.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windows.moc"
