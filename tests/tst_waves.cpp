#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/bot.h"
#include "support/game.h"

namespace {

using Times = std::vector<std::int64_t>;

// Every tick of a game as the board shows it, in ms since play started.
struct Timeline {
    Times waves, clears, clockTicks;
    QStringList clockCaptions;
    std::int64_t timeOut = -1;
    QStringList silentTicks; // ticks that changed nothing on the board
};

// Steps the clock tick by tick from the start of play until no timer runs,
// and sorts each tick by what it changed: the board filling (a wave), the
// board emptying (a clear) or the clock's label.
Timeline recordGame(Game& g)
{
    Timeline t;
    Form& board = g.program().frmprincipale;
    const std::int64_t start = g.clock().now();
    while (g.clock().now() - start <= 120000) {
        const QString before = g.board(), sec = g.caption(board, "Lblsec");
        if (!g.clock().step())
            break;
        const std::int64_t at = g.clock().now() - start;
        const QString after = g.board(), secAfter = g.caption(board, "Lblsec");
        const bool wasEmpty = !before.contains('X'), isEmpty = !after.contains('X');
        if (secAfter != sec) {
            t.clockTicks.push_back(at);
            t.clockCaptions << secAfter;
        } else if (wasEmpty && !isEmpty) {
            t.waves.push_back(at);
        } else if (!wasEmpty && isEmpty) {
            t.clears.push_back(at);
        } else {
            t.silentTicks << QStringLiteral("%1: %2 -> %3").arg(at).arg(before, after);
        }
        if (g.clock().running() == 0) {
            t.timeOut = at;
            break;
        }
    }
    return t;
}

constexpr float unit = 1.0f / 16777216.0f; // the generator's step, 2^-24

float product(std::uint32_t units) { return float(units) * unit * 7.0f; }

enum Where { At, Below, Above, Near };

// The generator value, in units of 2^-24, whose lastBurrow is the given
// value, or the nearest one below it, above it, or on either side.
std::uint32_t unitsFor(float lastBurrow, Where where)
{
    const auto guess = std::int64_t(double(lastBurrow) / 7.0 * 16777216.0);
    const std::int64_t from = std::max<std::int64_t>(0, guess - 16), to = std::min<std::int64_t>(0xFFFFFF, guess + 16);
    std::int64_t best = -1;
    for (std::int64_t k = from; k <= to; ++k) {
        const float p = product(std::uint32_t(k));
        switch (where) {
        case At:
            if (p == lastBurrow)
                return std::uint32_t(k);
            break;
        case Below:
            if (p < lastBurrow)
                best = k;
            break;
        case Above:
            if (p > lastBurrow)
                return std::uint32_t(k);
            break;
        case Near:
            if (best < 0 || std::fabs(p - lastBurrow) < std::fabs(product(std::uint32_t(best)) - lastBurrow))
                best = k;
            break;
        }
    }
    return std::uint32_t(best);
}

// A generator whose next value is units × 2^-24: the program's own
// sequence, walked forward until that value comes.
bool positionedAt(std::uint32_t units, Random& out)
{
    Random r;
    for (std::int64_t draws = 0; draws < (std::int64_t(1) << 32); ++draws) {
        const Random before = r;
        if (r.next() == float(units) * unit) {
            out = before;
            return true;
        }
    }
    return false;
}

Times expectedWaves()
{
    Times t;
    for (std::int64_t at = 1000; at < 60000; at += 2200)
        t.push_back(at);
    return t;
}

Times expectedClears()
{
    Times t;
    for (std::int64_t at = 2200; at < 60000; at += 2200)
        t.push_back(at);
    return t;
}

} // namespace

class Waves : public QObject {
    Q_OBJECT
private slots:
    void timelineOfAGame_data()
    {
        QTest::addColumn<int>("earlierGames");
        QTest::addColumn<bool>("windowsBeside");
        QTest::newRow("first game") << 0 << false;
        QTest::newRow("second game in the same run") << 1 << false;
        QTest::newRow("third game, instructions and about beside the board") << 2 << true;
    }
    void timelineOfAGame()
    {
        QFETCH(int, earlierGames);
        QFETCH(bool, windowsBeside);
        Game g;
        g.toArmedBoard();
        Form& board = g.program().frmprincipale;
        for (int i = 0; i < earlierGames; ++i) {
            g.advance(60000);
            QCOMPARE(g.state().playArmed, 0);
            // The idle board keeps the interval the waves left behind.
            QCOMPARE(g.timer(board, "Tmrgioco")->interval(), 2200);
            g.click(board, "Command1");
            g.advance(4500);
            QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        }
        QCOMPARE(g.timer(board, "Tmrgioco")->interval(), 1000);
        QCOMPARE(g.board(), "........");
        if (windowsBeside) {
            g.click(board, "Command2");
            g.click(board, "Command4");
            QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "Frmistr", "frmAbout"}));
        }

        const Timeline t = recordGame(g);
        QCOMPARE(t.silentTicks, QStringList{});
        QCOMPARE(t.waves, expectedWaves());
        QCOMPARE(t.clears, expectedClears());
        Times ticks;
        QStringList captions;
        for (int k = 1; k <= 60; ++k) {
            ticks.push_back(1000 * k);
            captions << QString::number(60 - k);
        }
        QCOMPARE(t.clockTicks, ticks);
        QCOMPARE(t.clockCaptions, captions);
        QCOMPARE(t.timeOut, 60000);

        // After the time-out nothing ticks, however long one waits.
        QCOMPARE(g.clock().running(), 0);
        const QStringList idle = lines(boardView(g));
        QCOMPARE(g.board(), "........");
        g.advance(3600 * 1000);
        QCOMPARE(lines(boardView(g)), idle);
        QCOMPARE(g.clock().running(), 0);
        QVERIFY(!g.exitCode);
    }

    // On a busy machine every tick comes late, yet over ten levels the waves
    // keep to the timeline from the board's load, as the clears do: a wave
    // at 1.0 + 2.2 n s, a clear at 2.2 (n + 1) s, late by no more than twice
    // a tick's lateness (the first pop tick restarts the count once, then
    // each tick is late on its own). A timer that restarted its count on
    // every tick would add each lateness to the next wave.
    void rhythmHoldsWhenEveryTickIsLate()
    {
        constexpr int lateness = 7;
        Game g;
        g.toIdleBoard();
        g.clock().setLateness(lateness);
        Form& board = g.program().frmprincipale;
        g.click(board, "Command1");
        while (!board.loaded() || g.state().playArmed != 1)
            QVERIFY(g.clock().step());
        const std::int64_t load = g.clock().now();
        const QObject* pop = g.timer(board, "Tmrgioco");
        const QObject* clear = g.timer(board, "Tmrclear");
        Times waves, clears;
        g.clock().tickObserver = [&](const QObject* timer, std::int64_t, std::int64_t actual) {
            if (timer == pop)
                waves.push_back(actual - load);
            else if (timer == clear)
                clears.push_back(actual - load);
        };
        const BotRecord game = Bot(g, true).play(400 * 1000);
        g.clock().tickObserver = nullptr;

        auto offTimeline = [](const Times& seen, std::int64_t first) {
            QStringList off;
            for (std::size_t n = 0; n < seen.size(); ++n) {
                const std::int64_t due = first + 2200 * std::int64_t(n), late = seen[n] - due;
                if (late < 0 || late > 2 * lateness)
                    off << QStringLiteral("#%1 at %2 ms, due %3").arg(n + 1).arg(seen[n]).arg(due);
            }
            return off.mid(0, 3);
        };
        const QStringList wavesOff = offTimeline(waves, 1000), clearsOff = offTimeline(clears, 2200);
        QVERIFY2(wavesOff.isEmpty(), qPrintable("waves off their time: " + wavesOff.join("; ")));
        QVERIFY2(clearsOff.isEmpty(), qPrintable("clears off their time: " + clearsOff.join("; ")));
        QVERIFY(clears.size() >= waves.size() - 1 && clears.size() <= waves.size());
        QCOMPARE(game.faults, QStringList{});
        QVERIFY2(game.levelUps.size() >= 10,
                 qPrintable(QStringLiteral("only %1 levels passed").arg(game.levelUps.size())));
        // No time-out: waves went on through the tenth level and beyond.
        QCOMPARE(game.timeOut, -1);
        QVERIFY(!waves.empty() && waves.back() > game.levelUps[9]);
    }

    // Each wave is three picks of the generator, in order, from the start of
    // the run: the board shows exactly the burrows picked, a burrow picked
    // twice as one creature, and lastBurrow keeps the third pick.
    void eachWaveShowsItsThreePicks()
    {
        Game g;
        g.toArmedBoard();
        WavePredictor predicted;
        int waves = 0, repeats = 0;
        for (int game = 0; game < 3; ++game) {
            PickRecorder picks(g);
            for (int n = 0; n < 27; ++n) {
                g.advance(n == 0 ? 1000 : 2200);
                const QString wave = predicted.next();
                QCOMPARE(g.board(), wave);
                QCOMPARE(g.state().lastBurrow, predicted.lastBurrow());
                QVERIFY(g.state().lastBurrow >= 0.0f && g.state().lastBurrow < 7.0f);
                ++waves;
                repeats += wave.count('X') < 3;
            }
            // Each box came up once per wave, showing the burrow of the pick
            // that brought it up; boxes went up and down visible flag first.
            for (const auto& [burrow, lastBurrow] : picks.shown)
                QCOMPARE(burrow, burrowFor(lastBurrow));
            QCOMPARE(picks.outOfOrder, std::vector<int>{});
            g.advance(60000 - 1000 - 26 * 2200);
            QCOMPARE(g.clock().running(), 0);
            g.click(g.program().frmprincipale, "Command1");
            g.advance(4500);
        }
        QCOMPARE(waves, 81);
        QVERIFY2(repeats > 0, "no wave picked one burrow twice: the case is not covered");
    }

    // A creature hit before the clear is already down; the clear puts down
    // the rest of its wave and nothing else. A clear on an empty board does
    // nothing.
    void clearPutsDownWhatIsStillUp()
    {
        Game g;
        g.toArmedBoard();
        WavePredictor predicted;
        // The first wave with two or more creatures.
        QString wave;
        std::int64_t at = 1000;
        while ((wave = predicted.next()).count('X') < 2)
            at += 2200;
        g.advance(at);
        QCOMPARE(g.board(), wave);
        const int hit = int(wave.indexOf('X'));
        clickBurrow(g, hit);
        QString rest = wave;
        rest[hit] = '.';
        QCOMPARE(g.board(), rest);
        g.advance(1199);
        QCOMPARE(g.board(), rest);
        g.advance(1);
        QCOMPARE(g.board(), "........");
        QCOMPARE(g.state().points, 10);
    }

    // lastBurrow to burrow: halves go to the even burrow, so 0 and 7 own
    // half a unit each. 0.5 and 1.5 cannot be stored (no generator value
    // times 7 lands on them); their nearest neighbours stand in for them.
    void rounding_data()
    {
        QTest::addColumn<float>("lastBurrow");
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("burrow");
        QTest::newRow("0") << 0.0f << int(At) << 0;
        QTest::newRow("0.4") << 0.4f << int(Near) << 0;
        QTest::newRow("just below 0.5") << 0.5f << int(Below) << 0;
        QTest::newRow("just above 0.5") << 0.5f << int(Above) << 1;
        QTest::newRow("just below 1.5") << 1.5f << int(Below) << 1;
        QTest::newRow("just above 1.5") << 1.5f << int(Above) << 2;
        QTest::newRow("2.5") << 2.5f << int(At) << 2;
        QTest::newRow("just above 2.5") << 2.5f << int(Above) << 3;
        QTest::newRow("just below 3.5") << 3.5f << int(Below) << 3;
        QTest::newRow("3.5") << 3.5f << int(At) << 4;
        QTest::newRow("4.5") << 4.5f << int(At) << 4;
        QTest::newRow("just above 4.5") << 4.5f << int(Above) << 5;
        QTest::newRow("just below 5.5") << 5.5f << int(Below) << 5;
        QTest::newRow("5.5") << 5.5f << int(At) << 6;
        QTest::newRow("6.5") << 6.5f << int(At) << 6;
        QTest::newRow("just above 6.5") << 6.5f << int(Above) << 7;
        QTest::newRow("6.9") << 6.9f << int(Near) << 7;
    }
    void rounding()
    {
        QFETCH(float, lastBurrow);
        QFETCH(int, where);
        QFETCH(int, burrow);
        const std::uint32_t units = unitsFor(lastBurrow, Where(where));
        QVERIFY(units <= 0xFFFFFF);
        if (where == At)
            QCOMPARE(product(units), lastBurrow);
        Random generator;
        QVERIFY2(positionedAt(units, generator), "the generator never gives that value");

        Game g;
        g.toArmedBoard();
        g.program().random() = generator;
        PickRecorder picks(g);
        g.advance(1000);
        // The first pick comes up first, on an empty board.
        QVERIFY(!picks.shown.empty());
        QCOMPARE(picks.shown.front().second, product(units));
        QCOMPARE(picks.shown.front().first, burrow);
    }

    void largestValueStaysBelowSeven()
    {
        Random generator;
        QVERIFY(positionedAt(0xFFFFFF, generator));
        Game g;
        g.toArmedBoard();
        g.program().random() = generator;
        PickRecorder picks(g);
        g.advance(1000);
        QVERIFY(!picks.shown.empty());
        QVERIFY(picks.shown.front().second < 7.0f);
        QCOMPARE(picks.shown.front().second, 7.0f - 0x1p-21f);
        QCOMPARE(picks.shown.front().first, 7);
    }

    // Over many waves burrows 0 and 7 come up half as often as the others.
    // A wave shows burrow i when any of its three picks falls on it, so a
    // pick's share p is worked back from the share q of waves showing it:
    // q = 1 - (1 - p)^3. The sequence is fixed, so the result is too; the
    // bound is wide (about seven standard deviations).
    void burrowShares()
    {
        Game g;
        g.toArmedBoard();
        constexpr int waves = 6000;
        int shown[8] = {};
        g.advance(1000);
        for (int n = 0; n < waves; ++n) {
            const QString b = g.board();
            for (int i = 0; i < 8; ++i)
                shown[i] += b.at(i) == 'X';
            // Keep play going; the clock does not touch the waves.
            g.state().secondsLeft = 60;
            g.advance(2200);
        }
        QCOMPARE(g.clock().running(), 3);
        for (int i = 0; i < 8; ++i) {
            const double q = double(shown[i]) / waves;
            const double p = 1.0 - std::cbrt(1.0 - q);
            const double expected = (i == 0 || i == 7) ? 1.0 / 14 : 1.0 / 7;
            QVERIFY2(std::fabs(p - expected) < 0.2 * expected,
                     qPrintable(QStringLiteral("burrow %1: share %2, expected %3").arg(i).arg(p).arg(expected)));
        }
    }
};

QTEST_MAIN(Waves)
#include "tst_waves.moc"
