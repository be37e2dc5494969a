/*
 * Qt Test cases for what a hit on a creature does to the score, the remaining target, the level
 * and their labels. A Game harness drives everything, and its clock is stepped or advanced by
 * hand. Each case builds a fresh Game and arms the board with toArmedBoard. Hits are then scored
 * either at one instant with upAndHit, or from the game's own waves with hitFromWaves and
 * clickBurrow. The board reads as an eight-character string in which 'X' marks a burrow with a
 * creature up and '.' an empty one. Several cases snapshot the whole board with boardView and
 * compare it afterwards, so any change outside the expected fields fails.
 */
#include <QtTest>

#include <cstdint>
#include <vector>

#include "support/bot.h"
#include "support/game.h"

namespace {

// Moves the clock on until a creature is up.
void untilSomethingIsUp(Game& g)
{
    // QVERIFY inside a helper returns only from the helper, so a failed step ends this loop and
    // records the failure, but the calling test carries on.
    while (!g.board().contains('X'))
        QVERIFY(g.clock().step());
}

} // namespace

// Each slot with a _data twin runs once per row added there, and reads the row's columns back with
// QFETCH under the same names and types.
class Hits : public QObject {
    Q_OBJECT
private slots:
    // Hits in a row from the start of play, made at one instant: the count
    // alone decides score, target and level. Level L takes 5 L + 5 hits
    // (level 1 takes 10); each hit is 10 points.
    void hitsInARow_data()
    {
        QTest::addColumn<int>("hits");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("targetsLeft");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("timer1");
        // Before any level-up the message label holds a single blank and Timer1 stays off.
        QTest::newRow("first hit") << 1 << 10 << 9 << 1 << " " << false;
        QTest::newRow("one short of level 2") << 9 << 90 << 1 << 1 << " " << false;
        // Ten hits finish level 1. The level becomes 2, the target resets to 5*2+5 = 15, and the
        // message and Timer1 come on.
        QTest::newRow("level 2") << 10 << 100 << 15 << 2 << "Livello 2" << true;
        // One hit into level 2 leaves 15-1 = 14.
        QTest::newRow("first hit of level 2") << 11 << 110 << 14 << 2 << "Livello 2" << true;
        QTest::newRow("one short of level 3") << 24 << 240 << 1 << 2 << "Livello 2" << true;
        // Level 3 comes after 10+15 = 25 hits, with a fresh target of 5*3+5 = 20.
        QTest::newRow("level 3") << 25 << 250 << 20 << 3 << "Livello 3" << true;
        QTest::newRow("level 4") << 45 << 450 << 25 << 4 << "Livello 4" << true;
        QTest::newRow("level 5") << 70 << 700 << 30 << 5 << "Livello 5" << true;
        QTest::newRow("level 6") << 100 << 1000 << 35 << 6 << "Livello 6" << true;
        // Levels 1 to 9 take 10+15+...+50 = 270 hits in all, and level 10's target is 5*10+5 = 55.
        QTest::newRow("level 10") << 270 << 2700 << 55 << 10 << "Livello 10" << true;
    }
    void hitsInARow()
    {
        QFETCH(int, hits);
        QFETCH(int, points);
        QFETCH(int, targetsLeft);
        QFETCH(int, level);
        QFETCH(QString, message);
        QFETCH(bool, timer1);
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        // h % 8 cycles through the eight burrows, so two hits in a row never use the same burrow.
        for (int h = 0; h < hits; ++h) {
            upAndHit(g, h % 8);
            // After every hit the remaining-target label must not read 0: the last hit of a level
            // rolls straight over to the next level's target.
            QVERIFY(g.caption(board, "lblbromb") != "0");
        }
        QCOMPARE(g.state().points, points);
        QCOMPARE(g.state().targetsLeft, targetsLeft);
        QCOMPARE(int(g.state().level), level);
        // All hits fall at one clock instant, so the minute reads 60 whatever level is reached.
        QCOMPARE(g.state().secondsLeft, 60);
        QCOMPARE(g.caption(board, "Lblpoint"), QString::number(points));
        QCOMPARE(g.caption(board, "lblbromb"), QString::number(targetsLeft));
        QCOMPARE(g.caption(board, "Lbllevel"), QString::number(level));
        QCOMPARE(g.caption(board, "Lblliv"), message);
        QCOMPARE(g.caption(board, "Lblsec"), "60");
        QCOMPARE(g.timer(board, "Timer1")->isEnabled(), timer1);
        // Each hit takes its creature down, so none is left up at the end.
        QCOMPARE(g.board(), "........");
    }

    void targetsOfTheFirstLevels()
    {
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        std::vector<int> hitsPerLevel;
        QStringList targetShown{g.caption(board, "lblbromb")};
        int hits = 0;
        // Counts the hits between level changes until level 6. The remaining-target label is
        // recorded at the start and right after each level-up.
        while (g.state().level < 6) {
            const int level = g.state().level;
            upAndHit(g, 3);
            ++hits;
            if (g.state().level != level) {
                // A single hit never jumps two levels.
                QCOMPARE(int(g.state().level), level + 1);
                hitsPerLevel.push_back(hits);
                targetShown << g.caption(board, "lblbromb");
                hits = 0;
            }
        }
        // The five level-ups took 10, 15, 20, 25 and 30 hits, which is 5 L + 5 for L = 1 to 5.
        QCOMPARE(hitsPerLevel, (std::vector<int>{10, 15, 20, 25, 30}));
        // There are six labels: the starting one plus one per level-up. The last, 35, is level 6's
        // target.
        QCOMPARE(targetShown, (QStringList{"10", "15", "20", "25", "30", "35"}));
    }

    // Played through real waves: the level-up restarts the level's minute
    // but leaves the clock's label to its next tick.
    void tenthHitOfLevelOne()
    {
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        // Nine hits leave one to go on level 1.
        hitFromWaves(g, 9);
        untilSomethingIsUp(g);
        const QString clockShows = g.caption(board, "Lblsec");
        // Play must already be some seconds in, or matching the label after the level-up would
        // prove nothing.
        QVERIFY(clockShows != "60");
        clickBurrow(g, int(g.board().indexOf('X')));

        QCOMPARE(g.state().points, 100);
        QCOMPARE(g.state().targetsLeft, 15);
        QCOMPARE(int(g.state().level), 2);
        QCOMPARE(g.state().secondsLeft, 60);
        QCOMPARE(g.caption(board, "Lblliv"), "Livello 2");
        QCOMPARE(g.caption(board, "Lbllevel"), "2");
        QCOMPARE(g.caption(board, "lblbromb"), "15");
        QCOMPARE(g.caption(board, "Lblpoint"), "100");
        // secondsLeft was set back to 60, but the label keeps its old value until the clock's next
        // tick.
        QCOMPARE(g.caption(board, "Lblsec"), clockShows);
        QVERIFY(g.timer(board, "Timer1")->isCounting());

        const std::int64_t hitAt = g.clock().now();
        while (g.caption(board, "Lblsec") == clockShows)
            QVERIFY(g.clock().step());
        QCOMPARE(g.caption(board, "Lblsec"), "59");
        // The label changes within one second of the hit and shows 59, so the fresh minute follows
        // the clock's existing one-second rhythm.
        QVERIFY(g.clock().now() - hitAt <= 1000);
    }

    void levelUpMessageGoesAfter2500ms()
    {
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        hitFromWaves(g, 10);
        // Four timers run: the three play timers plus Timer1, which the tenth hit started.
        QCOMPARE(g.clock().running(), 4);
        g.advance(2499);
        QCOMPARE(g.caption(board, "Lblliv"), "Livello 2");
        QVERIFY(g.timer(board, "Timer1")->isEnabled());
        // At exactly 2500 ms Timer1 clears the message and turns itself off, leaving three timers
        // running.
        g.advance(1);
        QCOMPARE(g.caption(board, "Lblliv"), " ");
        QVERIFY(!g.timer(board, "Timer1")->isEnabled());
        QVERIFY(!g.timer(board, "Timer1")->isCounting());
        QCOMPARE(g.clock().running(), 3);
        // No second tick: nothing puts the message back or takes it off.
        g.advance(30000);
        QCOMPARE(g.caption(board, "Lblliv"), " ");
        QCOMPARE(g.clock().running(), 3);
        QCOMPARE(int(g.state().level), 2);
    }

    // A hit that does not pass its level touches its own numbers, their
    // labels and its creature, and nothing else.
    void hitWithinALevel_data()
    {
        QTest::addColumn<int>("earlierHits");
        QTest::newRow("level 1") << 2;
        // Ten earlier hits put the game on level 2 with the message still up and Timer1 on. This
        // checks that a hit at that point leaves the message alone.
        QTest::newRow("level 2, message up") << 10;
    }
    void hitWithinALevel()
    {
        QFETCH(int, earlierHits);
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        hitFromWaves(g, earlierHits);
        untilSomethingIsUp(g);
        // Makes sure the snapshot really is taken while the message timer is on.
        if (earlierHits >= 10)
            QVERIFY(g.timer(board, "Timer1")->isEnabled());
        const BoardView before = boardView(g);
        const int up = int(g.board().indexOf('X'));
        clickBurrow(g, up);

        BoardView expected = before;
        // For example, with two earlier hits the view shows 20 points and 8 left, so the hit must
        // show 30 and 7.
        const int points = before["points"].toInt() + 10, left = before["targetsLeft"].toInt() - 1;
        expected["points"] = expected["Lblpoint"] = QString::number(points);
        expected["targetsLeft"] = expected["lblbromb"] = QString::number(left);
        // Only the hit burrow's character changes, from 'X' to '.'.
        expected["board"][up] = '.';
        QCOMPARE(lines(boardView(g)), lines(expected));
    }

    // One box per burrow: a wave that picks a burrow twice shows one
    // creature, which one hit takes down for 10 points; it takes no second
    // click until a wave brings it up again.
    void repeatedPickIsOneCreature()
    {
        Game g;
        g.toArmedBoard();
        WavePredictor predicted;
        // The first wave comes at 1000 ms and each later wave comes 2200 ms after the one before.
        std::int64_t at = 1000;
        QString wave = predicted.next();
        // A wave of three distinct picks shows three 'X'. Fewer 'X' means some burrow was picked
        // more than once, and that wave ends the search.
        for (int n = 1; wave.count('X') == 3; ++n) {
            // At most 27 waves are examined before the test fails.
            QVERIFY2(n < 27, "no wave of the first game picks a burrow twice");
            wave = predicted.next();
            at += 2200;
        }
        const auto& p = predicted.picks();
        // If p[0] equals p[1] or p[2], then p[0] is the repeat. Otherwise the repeat must be p[1]
        // == p[2]. Picks {5,2,5} give 5, and {1,4,4} give 4.
        const int twice = p[0] == p[1] || p[0] == p[2] ? p[0] : p[1];
        PickRecorder boxes(g);
        g.advance(at);
        QCOMPARE(g.board(), wave);
        // One box is shown per 'X', not per pick.
        QCOMPARE(qsizetype(boxes.shown.size()), wave.count('X'));

        BoardView expected = boardView(g);
        expected["points"] = expected["Lblpoint"] = "10";
        expected["targetsLeft"] = expected["lblbromb"] = "9";
        expected["board"][twice] = '.';
        clickBurrow(g, twice);
        QCOMPARE(lines(boardView(g)), lines(expected));
        // A second click, on the burrow and then on the creature's box directly, must change
        // nothing.
        clickBurrow(g, twice);
        g.clickCreature(twice);
        QCOMPARE(lines(boardView(g)), lines(expected));
        QCOMPARE(boxes.outOfOrder, std::vector<int>{});
    }

    // Clicks on every burrow and every hidden box when no creature is up.
    void clickWhereNothingIsUp_data()
    {
        QTest::addColumn<bool>("armed");
        QTest::addColumn<int>("after");
        // The idle board is never armed and its clock is never advanced.
        QTest::newRow("idle board before any game") << false << 0;
        QTest::newRow("before the first wave") << true << 500;
        // At 2500 ms the first wave, which is up from 1000 ms to 2200 ms, has gone, and the next
        // one is not due until 3200 ms.
        QTest::newRow("between two waves") << true << 2500;
        // At 60000 ms the level-1 minute has run out.
        QTest::newRow("after the time-out") << true << 60000;
    }
    void clickWhereNothingIsUp()
    {
        QFETCH(bool, armed);
        QFETCH(int, after);
        Game g;
        if (armed)
            g.toArmedBoard();
        else
            g.toIdleBoard();
        g.advance(after);
        QCOMPARE(g.board(), "........");
        const QStringList before = lines(boardView(g));
        for (int i = 0; i < 8; ++i) {
            clickBurrow(g, i);
            g.clickCreature(i);
        }
        QCOMPARE(lines(boardView(g)), before);
        // None of the clicks opened another window.
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
    }

    // Play never gets near the 16-bit limit of the level. Should it, the
    // level stays at the top and the target is worked out in full, so no
    // number on the board turns negative.
    void levelUpAtTheTopOfTheRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("targetsLeft");
        // Going from level 6552 to 6553 gives a target of 5*6553+5 = 32770. That is past the
        // 16-bit maximum of 32767, so the count must be held wider than 16 bits.
        QTest::newRow("target past 16 bits") << 6552 << 6553 << 32770;
        // The target is 5*32767+5 = 163840.
        QTest::newRow("to the top") << 32766 << 32767 << 163840;
        // Already at 32767, the level must not wrap to a negative value, and the target is worked
        // out from 32767 again.
        QTest::newRow("at the top") << 32767 << 32767 << 163840;
    }
    void levelUpAtTheTopOfTheRange()
    {
        QFETCH(int, from);
        QFETCH(int, level);
        QFETCH(int, targetsLeft);
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        // The level field is 16 bits wide. Setting targetsLeft to 1 makes the next hit the
        // level-up.
        g.state().level = std::int16_t(from);
        g.state().targetsLeft = 1;
        upAndHit(g, 0);
        QCOMPARE(int(g.state().level), level);
        QCOMPARE(g.state().targetsLeft, targetsLeft);
        QCOMPARE(g.caption(board, "Lbllevel"), QString::number(level));
        QCOMPARE(g.caption(board, "Lblliv"), "Livello " + QString::number(level));
        QCOMPARE(g.caption(board, "lblbromb"), QString::number(targetsLeft));
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order.
QTEST_MAIN(Hits)
#include "tst_hits.moc"
