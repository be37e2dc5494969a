#include <QtTest>

#include <cstdint>
#include <vector>

#include "support/bot.h"
#include "support/game.h"

namespace {

// Where a number of hits leaves a game, by the rules alone: level 1 takes
// 10 hits, level L then 5 L + 5.
struct Standing {
    int level = 1;
    int targetsLeft = 10;
};

Standing standingAfter(int hits)
{
    Standing s;
    int target = 10;
    while (hits >= target) {
        hits -= target;
        ++s.level;
        target = 5 * s.level + 5;
    }
    s.targetsLeft = target - hits;
    return s;
}

} // namespace

class WholeGame : public QObject {
    Q_OBJECT
private slots:
    // A whole game from the start of play to the time-out, played by a bot
    // that clicks every creature it sees some time after its wave came, or
    // none. A wave stays up 1.2 s: a bot that needs that long hits nothing.
    void botPlaysAGame_data()
    {
        QTest::addColumn<bool>("clicks");
        QTest::addColumn<int>("reactionMs");
        QTest::addColumn<bool>("hitsEverything");
        QTest::newRow("clicks nothing") << false << 0 << false;
        QTest::newRow("clicks everything after 0.3 s") << true << 300 << true;
        QTest::newRow("clicks everything after 1.1 s") << true << 1100 << true;
        QTest::newRow("too slow: 1.2 s") << true << 1200 << false;
    }
    void botPlaysAGame()
    {
        QFETCH(bool, clicks);
        QFETCH(int, reactionMs);
        QFETCH(bool, hitsEverything);
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        const BotRecord game = Bot(g, clicks, reactionMs).play();
        QCOMPARE(game.faults, QStringList{});
        QVERIFY(game.timeOut > 0);

        // Waves: every 2.2 s from 1.0 s until the time-out, each the
        // generator's next three picks, whatever the player does.
        WavePredictor predicted;
        std::vector<std::int64_t> times;
        QStringList waves;
        for (std::int64_t at = 1000; at < game.timeOut; at += 2200) {
            times.push_back(at);
            waves << predicted.next();
        }
        QCOMPARE(game.waveTimes, times);
        QCOMPARE(game.waves, waves);

        int up = 0;
        for (qsizetype n = 0; n < waves.size(); ++n)
            if (times[n] + reactionMs < game.timeOut)
                up += int(waves[n].count('X'));
        QCOMPARE(game.hits, hitsEverything ? up : 0);

        // The end of play follows from the hits alone.
        const Standing end = standingAfter(game.hits);
        QCOMPARE(g.state().points, 10 * game.hits);
        QCOMPARE(int(g.state().level), end.level);
        QCOMPARE(g.state().targetsLeft, end.targetsLeft);
        QCOMPARE(g.caption(board, "Lblpoint"), QString::number(10 * game.hits));
        QCOMPARE(g.caption(board, "Lbllevel"), QString::number(end.level));
        QCOMPARE(g.caption(board, "lblbromb"), QString::number(end.targetsLeft));
        QCOMPARE(g.caption(board, "Lblsec"), "0");
        QCOMPARE(g.caption(board, "Lblliv"), " ");
        QCOMPARE(g.board(), "........");
        QCOMPARE(g.state().playArmed, 0);
        QCOMPARE(g.clock().running(), 0);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QVERIFY(g.messages().shown.empty());

        // Each level took its own number of hits, and the last level-up
        // gave a full minute of ticks.
        QCOMPARE(qsizetype(game.levelUps.size()), qsizetype(end.level - 1));
        for (std::size_t l = 0; l < game.hitsPerLevel.size(); ++l)
            QCOMPARE(game.hitsPerLevel[l], l == 0 ? 10 : 5 * int(l + 1) + 5);
        const std::int64_t lastMinute = game.levelUps.empty() ? 0 : game.levelUps.back() / 1000 * 1000;
        QCOMPARE(game.timeOut, lastMinute + 60000);
        if (hitsEverything)
            QVERIFY2(end.level >= 5, "a bot that hits everything passes the first levels");
    }

    // The generator is never seeded, and nothing but the waves draws from
    // it: the k-th wave since start-up shows the same creatures in every
    // run, however the games went.
    void kthWaveIsTheSameInEveryRun()
    {
        QStringList runs[2];
        int firstGameWaves[2] = {};
        for (int run = 0; run < 2; ++run) {
            Game g;
            g.toArmedBoard();
            // One run plays, the other watches; both start a second game.
            const BotRecord first = Bot(g, run == 1).play();
            QCOMPARE(first.faults, QStringList{});
            g.click(g.program().frmprincipale, "Command1");
            g.advance(4500);
            const BotRecord second = Bot(g, false).play();
            runs[run] = first.waves + second.waves;
            firstGameWaves[run] = int(first.waves.size());
        }
        QCOMPARE(firstGameWaves[0], 27);
        QVERIFY(firstGameWaves[1] > 27);
        const qsizetype common = std::min(runs[0].size(), runs[1].size());
        QCOMPARE(runs[0].mid(0, common), runs[1].mid(0, common));
    }

    // A second game in the same run goes on where the first left the
    // sequence: its waves are not the first game's again.
    void secondGameContinuesTheSequence()
    {
        Game fresh;
        fresh.toArmedBoard();
        const QStringList firstGame = Bot(fresh, false).play().waves;

        Game g;
        g.toArmedBoard();
        g.advance(30500); // half a game: 14 waves
        g.click(g.program().frmprincipale, "Command1");
        g.advance(4500);
        const QStringList secondGame = Bot(g, false).play().waves;

        WavePredictor predicted;
        for (int n = 0; n < 14; ++n)
            predicted.next();
        QStringList continued;
        for (int n = 0; n < 27; ++n)
            continued << predicted.next();
        QCOMPARE(secondGame, continued);
        QVERIFY(secondGame != firstGame);
    }
};

QTEST_MAIN(WholeGame)
#include "tst_wholegame.moc"
