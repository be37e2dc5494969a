#include <QtTest>

#include <cstdint>

#include "support/bot.h"
#include "support/game.h"

namespace {

// Moves the clock to `at` ms after play started.
void advanceTo(Game& g, std::int64_t start, std::int64_t at)
{
    QVERIFY(g.clock().now() - start <= at);
    g.advance(at - (g.clock().now() - start));
}

} // namespace

class LevelClock : public QObject {
    Q_OBJECT
private slots:
    // The time-out while a wave is up, on level 3: play stops and the board
    // keeps the game's end on show; nothing else happens.
    void timeOutEndsPlay()
    {
        Game g;
        g.toArmedBoard();
        const std::int64_t start = g.clock().now();
        Form& board = g.program().frmprincipale;

        // Level 3 is reached between the clock's third and fourth ticks, so
        // the time-out falls 60 ticks later, at 63 s, while the wave of
        // 62.6 s is up.
        advanceTo(g, start, 3500);
        QVERIFY(g.board().contains('X'));
        g.state().level = 2;
        g.state().targetsLeft = 1;
        g.state().points = 240;
        clickBurrow(g, int(g.board().indexOf('X')));
        QCOMPARE(int(g.state().level), 3);

        advanceTo(g, start, 62999);
        QCOMPARE(g.caption(board, "Lblsec"), "1");
        QVERIFY(g.board().contains('X'));
        QVERIFY(!g.timer(board, "Timer1")->isEnabled());
        g.advance(1);

        QCOMPARE(g.board(), "........");
        QCOMPARE(g.caption(board, "Lblsec"), "0");
        for (const char* name : {"Tmrsec", "Tmrgioco", "Tmrclear", "Timer1"})
            QVERIFY2(!g.timer(board, name)->isEnabled(), name);
        QCOMPARE(g.clock().running(), 0);
        QCOMPARE(g.state().playArmed, 0);
        QCOMPARE(g.state().secondsLeft, 0);
        QCOMPARE(g.caption(board, "Lblpoint"), "250");
        QCOMPARE(g.caption(board, "lblbromb"), "20");
        QCOMPARE(g.caption(board, "Lbllevel"), "3");
        QCOMPARE(g.caption(board, "Lblliv"), " ");
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QVERIFY(g.messages().shown.empty());
        QVERIFY(!g.exitCode);

        const QStringList after = lines(boardView(g));
        g.advance(3600 * 1000);
        QCOMPARE(lines(boardView(g)), after);

        // The next game starts from level 1.
        g.click(board, "Command1");
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        QCOMPARE(g.state().playArmed, 0);
        g.advance(4500);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.state().playArmed, 1);
        QCOMPARE(g.caption(board, "Lblsec"), "60");
        QCOMPARE(g.caption(board, "Lblpoint"), "0");
        QCOMPARE(g.caption(board, "lblbromb"), "10");
        QCOMPARE(g.caption(board, "Lbllevel"), "1");
        QCOMPARE(g.caption(board, "Lblliv"), " ");
        QCOMPARE(g.state().secondsLeft, 60);
        QCOMPARE(g.state().points, 0);
        QCOMPARE(g.state().targetsLeft, 10);
        QCOMPARE(int(g.state().level), 1);
        QCOMPARE(g.clock().running(), 3);
    }

    // A level-up gives the level a fresh minute on the clock's own rhythm:
    // the next tick shows 59 and the time-out is the 60th tick after it.
    void levelUpRestartsTheMinute_data()
    {
        QTest::addColumn<int>("levelUpAt");
        QTest::addColumn<QString>("clockShows");
        QTest::addColumn<int>("timeOutAt");
        QTest::newRow("just after a tick") << 1001 << "59" << 61000;
        QTest::newRow("just before a tick") << 3999 << "57" << 63000;
        QTest::newRow("mid-level") << 30500 << "30" << 90000;
        QTest::newRow("clock shows 1") << 59500 << "1" << 119000;
    }
    void levelUpRestartsTheMinute()
    {
        QFETCH(int, levelUpAt);
        QFETCH(QString, clockShows);
        QFETCH(int, timeOutAt);
        Game g;
        g.toArmedBoard();
        const std::int64_t start = g.clock().now();
        Form& board = g.program().frmprincipale;
        advanceTo(g, start, levelUpAt);
        g.state().targetsLeft = 1;
        upAndHit(g, 4);
        QCOMPARE(int(g.state().level), 2);
        QCOMPARE(g.state().secondsLeft, 60);
        QCOMPARE(g.caption(board, "Lblsec"), clockShows);

        const std::int64_t nextTick = (levelUpAt / 1000 + 1) * 1000;
        advanceTo(g, start, nextTick - 1);
        QCOMPARE(g.caption(board, "Lblsec"), clockShows);
        g.advance(1);
        QCOMPARE(g.caption(board, "Lblsec"), "59");
        QCOMPARE(g.state().playArmed, 1);

        advanceTo(g, start, timeOutAt - 1);
        QCOMPARE(g.caption(board, "Lblsec"), "1");
        QCOMPARE(g.clock().running(), 3);
        g.advance(1);
        QCOMPARE(g.caption(board, "Lblsec"), "0");
        QCOMPARE(g.clock().running(), 0);
        QCOMPARE(g.state().playArmed, 0);
    }

    // The same through real waves: nine hits early on, the tenth on the
    // last wave of the minute while the clock shows 1. Play goes on.
    void levelPassedWhileTheClockShowsOne()
    {
        Game g;
        g.toArmedBoard();
        const std::int64_t start = g.clock().now();
        Form& board = g.program().frmprincipale;
        hitFromWaves(g, 9);
        QVERIFY(g.clock().now() - start < 58200);
        // The wave of 58.2 s is up until 59.4 s.
        advanceTo(g, start, 59000);
        QCOMPARE(g.caption(board, "Lblsec"), "1");
        QVERIFY(g.board().contains('X'));
        clickBurrow(g, int(g.board().indexOf('X')));
        QCOMPARE(int(g.state().level), 2);
        QCOMPARE(g.caption(board, "Lblsec"), "1");

        advanceTo(g, start, 60000);
        QCOMPARE(g.caption(board, "Lblsec"), "59");
        QCOMPARE(g.state().playArmed, 1);
        QCOMPARE(g.clock().running(), 4); // Timer1 still shows the message
        advanceTo(g, start, 60400);
        QVERIFY(g.board().contains('X')); // waves go on
        advanceTo(g, start, 118999);
        QCOMPARE(g.caption(board, "Lblsec"), "1");
        g.advance(1);
        QCOMPARE(g.caption(board, "Lblsec"), "0");
        QCOMPARE(g.clock().running(), 0);
        QCOMPARE(g.caption(board, "Lbllevel"), "2");
        QCOMPARE(g.caption(board, "Lblpoint"), "100");
        QCOMPARE(g.caption(board, "lblbromb"), "15");
    }

    // "&NUOVO GIOVO" during play abandons the game: the clock stops with no
    // time-out, and the next game starts from the beginning.
    void newGameDuringPlay()
    {
        Game g;
        g.toArmedBoard();
        const std::int64_t start = g.clock().now();
        Form& board = g.program().frmprincipale;
        hitFromWaves(g, 3);
        advanceTo(g, start, 30500);
        QCOMPARE(g.state().secondsLeft, 30);
        g.click(board, "Command1");
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        g.advance(4499);
        QCOMPARE(g.state().secondsLeft, 30);
        QCOMPARE(g.state().playArmed, 1);
        g.advance(1);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.caption(board, "Lblsec"), "60");
        QCOMPARE(g.caption(board, "Lblpoint"), "0");
        QCOMPARE(g.caption(board, "lblbromb"), "10");
        QCOMPARE(g.state().points, 0);
        QCOMPARE(g.board(), "........");
        g.advance(999);
        QCOMPARE(g.board(), "........");
        g.advance(1);
        QVERIFY(g.board().contains('X'));
        QCOMPARE(g.caption(board, "Lblsec"), "59");
    }
};

QTEST_MAIN(LevelClock)
#include "tst_levelclock.moc"
