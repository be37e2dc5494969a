#include <QApplication>
#include <QtTest>

#include "support/game.h"

// The "READY?" countdown: what it shows tick by tick, and the armed board
// it opens.
class Countdown : public QObject {
    Q_OBJECT

    static Form& board(Game& g) { return g.program().frmprincipale; }
    static Label* number(Game& g) { return g.control<Label>(g.program().frmcont, "Label2"); }

    // From an idle board, "&NUOVO GIOVO": the countdown has just opened.
    static void toCountdown(Game& g)
    {
        g.toIdleBoard();
        g.click(board(g), "Command1");
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // What Label2 shows from the moment the window opens to its last tick,
    // just after each tick and just before the next.
    void timeline_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("shows");
        QTest::addColumn<double>("points");

        QTest::newRow("0 ms") << 0 << "" << 8.25;
        QTest::newRow("99 ms") << 99 << "" << 8.25;
        for (int tick = 1; tick <= 44; ++tick) {
            QString shows;
            double points;
            if (tick <= 8) {
                shows = QStringLiteral("5");
                points = 8.25 + 15 * tick; // grows from the layout size
            } else {
                const int number = 5 - tick / 9;
                const int step = tick % 9 + 1; // from 8 points, reset on the change
                shows = QString::number(number);
                points = 8 + 15 * step;
            }
            QTest::addRow("tick %d", tick) << tick * 100 << shows << points;
            QTest::addRow("tick %d + 99 ms", tick) << tick * 100 + 99 << shows << points;
        }
    }
    void timeline()
    {
        QFETCH(int, ms);
        QFETCH(QString, shows);
        QFETCH(double, points);

        Game g;
        toCountdown(g);
        g.advance(ms);
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        QCOMPARE(number(g)->text(), shows);
        QCOMPARE(number(g)->font().pointSizeF(), points);
        QVERIFY(number(g)->font().bold());
        QCOMPARE(number(g)->font().family(), QStringLiteral("Courier New"));
        QCOMPARE(g.caption(g.program().frmcont, "Label1"), QStringLiteral("READY?"));
        QCOMPARE(g.state().playArmed, 0);
        QVERIFY(g.state().countdownTicks >= 0 && g.state().countdownTicks <= 8);
        QCOMPARE(g.counting(g.program().frmcont), QStringList{"Timer1"});
    }

    // Spot checks of the table above: where each number first shows and
    // how long it stays.
    void eachNumberStays()
    {
        Game g;
        toCountdown(g);
        QStringList seen; // one entry per 100 ms
        for (int tick = 1; tick <= 44; ++tick) {
            g.advance(100);
            seen << number(g)->text();
        }
        QCOMPARE(seen.count("5"), 8);
        for (const char* n : {"4", "3", "2", "1"})
            QCOMPARE(seen.count(n), 9);
        QVERIFY(!seen.contains("0"));
        QCOMPARE(seen.last(), QStringLiteral("1"));
    }

    // Tick 45 closes the countdown and opens the board, armed.
    void lastTickOpensTheArmedBoard()
    {
        Game g;
        toCountdown(g);
        g.advance(4499);
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        QCOMPARE(g.state().playArmed, 0);
        g.advance(1);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QVERIFY(!g.exitCode);
        QCOMPARE(g.messages().shown.size(), size_t(0));

        QCOMPARE(g.state().playArmed, 1);
        QCOMPARE(g.state().countdownValue, 0);
        QCOMPARE(g.state().countdownTicks, 0);
        QCOMPARE(g.state().secondsLeft, 60);
        QCOMPARE(g.state().points, 0);
        QCOMPARE(g.state().targetsLeft, 10);
        QCOMPARE(g.state().level, 1);

        QCOMPARE(g.clock().running(), 3);
        QStringList on = g.counting(board(g));
        on.sort();
        QCOMPARE(on, (QStringList{"Tmrclear", "Tmrgioco", "Tmrsec"}));
        QCOMPARE(g.timer(board(g), "Tmrgioco")->interval(), 1000);
        QCOMPARE(g.timer(board(g), "Tmrsec")->interval(), 1000);
        QCOMPARE(g.timer(board(g), "Tmrclear")->interval(), 2200);
        QCOMPARE(g.board(), QStringLiteral("........"));
        QCOMPARE(g.caption(board(g), "lblbromb"), QStringLiteral("10"));
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("60"));
        QCOMPARE(g.caption(board(g), "Lblpoint"), QStringLiteral("0"));
        QCOMPARE(g.caption(board(g), "Lbllevel"), QStringLiteral("1"));
        QCOMPARE(g.caption(board(g), "Lblliv"), QStringLiteral(" "));
        QCOMPARE(g.focus(board(g)), QStringLiteral("Command1"));

        // The countdown does nothing more: when the clock runs out the flag
        // drops to 0 and stays there, and the board is not opened again.
        QWidget* const w = board(g).window();
        g.advance(60000);
        QCOMPARE(g.state().playArmed, 0);
        g.advance(30000);
        QCOMPARE(g.state().playArmed, 0);
        QCOMPARE(board(g).window(), w);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("0"));
    }

    // Every "&NUOVO GIOVO" gives a fresh count, whatever came before.
    void everyCountdownStartsFresh_data()
    {
        QTest::addColumn<bool>("hit");
        QTest::addColumn<int>("playFor");
        QTest::newRow("straight after a countdown") << false << 0;
        QTest::newRow("during play, after a hit") << true << 6300;
        QTest::newRow("after a time-out") << true << 60000;
    }
    void everyCountdownStartsFresh()
    {
        QFETCH(bool, hit);
        QFETCH(int, playFor);
        Game g;
        g.toArmedBoard();
        if (hit) {
            g.advance(1000);
            const int up = int(g.board().indexOf(QLatin1Char('X')));
            QVERIFY(up >= 0);
            g.clickCreature(up);
            QCOMPARE(g.state().points, 10);
        }
        g.advance(playFor);
        const int points = g.state().points, targets = g.state().targetsLeft, level = g.state().level;
        const int seconds = g.state().secondsLeft;
        const int armed = g.state().playArmed;

        g.click(board(g), "Command1");
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        QCOMPARE(number(g)->text(), QString());
        QCOMPARE(number(g)->font().pointSizeF(), 8.25);
        QCOMPARE(g.state().countdownValue, 5);
        QCOMPARE(g.state().countdownTicks, 0);

        // The board's state waits, untouched, for the next Form_Load.
        g.advance(4499);
        QCOMPARE(number(g)->text(), QStringLiteral("1"));
        QCOMPARE(g.state().points, points);
        QCOMPARE(g.state().targetsLeft, targets);
        QCOMPARE(g.state().level, level);
        QCOMPARE(g.state().secondsLeft, seconds);
        QCOMPARE(g.state().playArmed, armed);

        g.advance(1);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.state().playArmed, 1);
        QCOMPARE(g.clock().running(), 3);
        QCOMPARE(g.state().secondsLeft, 60);
        QCOMPARE(g.state().points, 0);
    }

    // A countdown reopened after an early close counts from the start.
    void countdownReopenedAfterAnEarlyCloseStartsFresh()
    {
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command2"); // keeps the run going
        g.click(board(g), "Command1");
        g.advance(2050);
        QCOMPARE(number(g)->text(), QStringLiteral("3"));
        g.closeByPlatform(g.program().frmcont);
        g.program().frmcont.open();
        QCOMPARE(number(g)->text(), QString());
        QCOMPARE(number(g)->font().pointSizeF(), 8.25);
        g.advance(800);
        QCOMPARE(number(g)->text(), QStringLiteral("5"));
        QCOMPARE(number(g)->font().pointSizeF(), 128.25);
        g.advance(3700);
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "Frmistr"}));
        QCOMPARE(g.state().playArmed, 1);
    }

    // Closed before its count ends, the countdown opens no board and leaves
    // playArmed alone; whether the run ends is the lifecycle's business.
    void countdownClosedEarlyOpensNoBoard_data()
    {
        QTest::addColumn<bool>("armed");       // a game was running when NUOVO GIOVO was pressed
        QTest::addColumn<bool>("instructions"); // another window stays open
        QTest::addColumn<int>("at");
        QTest::newRow("idle, alone") << false << false << 2000;
        QTest::newRow("idle, beside the instructions") << false << true << 4400;
        QTest::newRow("during play, alone") << true << false << 50;
        QTest::newRow("during play, beside the instructions") << true << true << 4499;
    }
    void countdownClosedEarlyOpensNoBoard()
    {
        QFETCH(bool, armed);
        QFETCH(bool, instructions);
        QFETCH(int, at);

        Game g;
        if (armed) {
            g.toArmedBoard();
            g.advance(1500);
        } else {
            g.toIdleBoard();
        }
        if (instructions)
            g.click(board(g), "Command2");
        g.click(board(g), "Command1");
        g.advance(at);
        g.closeByPlatform(g.program().frmcont);
        g.advance(60000);
        QVERIFY(!board(g).loaded());
        QCOMPARE(g.state().playArmed, armed ? 1 : 0);
        if (instructions) {
            QCOMPARE(g.loaded(), QStringList{"Frmistr"});
            QVERIFY(!g.exitCode);
        } else {
            QCOMPARE(g.loaded(), QStringList{});
            QCOMPARE(g.exitCode, std::optional<int>(0));
            QCOMPARE(g.messages().shown.size(), size_t(1)); // the board was opened once
        }
    }

    // Instructions and about box left open beside the board stay through
    // the count and do not disturb it.
    void otherWindowsStayOpenThroughTheCount()
    {
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command2");
        g.click(board(g), "Command4");
        QWidget* const istr = g.program().Frmistr.window();
        QWidget* const about = g.program().frmAbout.window();
        g.click(board(g), "Command1");
        QCOMPARE(g.loaded(), (QStringList{"frmcont", "Frmistr", "frmAbout"}));
        g.advance(2000);
        QCOMPARE(number(g)->text(), QStringLiteral("3"));
        g.advance(2500);
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "Frmistr", "frmAbout"}));
        QCOMPARE(g.program().Frmistr.window(), istr);
        QCOMPARE(g.program().frmAbout.window(), about);
        QCOMPARE(g.state().playArmed, 1);
        QCOMPARE(g.clock().running(), 3);
    }

    // The countdown takes no clicks or keys.
    void countdownIgnoresInput()
    {
        Game g;
        toCountdown(g);
        g.advance(1000);
        Form& f = g.program().frmcont;
        g.key(f, Qt::Key_Escape);
        g.key(f, Qt::Key_Return);
        g.key(f, Qt::Key_A);
        QTest::mouseClick(f.window(), Qt::LeftButton);
        QTest::mouseClick(number(g), Qt::LeftButton);
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        QCOMPARE(number(g)->text(), QStringLiteral("4"));
        g.advance(3500);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QVERIFY(!g.exitCode);
    }
};

QTEST_MAIN(Countdown)
#include "tst_countdown.moc"
