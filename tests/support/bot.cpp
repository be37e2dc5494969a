/*
 * Helpers that drive a game in tests and record what it did. WavePredictor replays the random
 * draws to predict each wave's board, PickRecorder logs show and hide events of the creature
 * boxes, and boardView turns captions, state and timers into text. Bot::play steps the virtual
 * clock and records each wave as the board goes from no 'X' to some. When clicks_ is set, it waits
 * reactionMs_ and clicks every raised creature, checking score and captions as it goes.
 */
#include "support/bot.h"

#include <QEvent>
#include <QTest>
#include <QWindow>

#include "support/game.h"

// Burrow b takes values up to b + 0.5: 0.5 gives 0, 1.5 gives 2 (odd burrow 1 excludes its top),
// and anything above 6.5 gives 7.
int burrowFor(float lastBurrow)
{
    // Even burrows own both ends of their range, odd ones neither.
    for (int burrow = 0; burrow < 7; ++burrow) {
        const float top = float(burrow) + 0.5f;
        if (burrow % 2 == 0 ? lastBurrow <= top : lastBurrow < top)
            return burrow;
    }
    return 7;
}

QString WavePredictor::next()
{
    // Eight burrows start as '.'; each pick marks its burrow 'X', so two equal picks show only one
    // 'X'.
    QString wave(8, QChar('.'));
    for (int& pick : picks_) {
        lastBurrow_ = random_.next() * 7.0f;
        pick = burrowFor(lastBurrow_);
        wave[pick] = QChar('X');
    }
    return wave;
}

PickRecorder::PickRecorder(Game& game) : game_(game)
{
    for (int i = 0; i < 8; ++i)
        game.creature(i)->installEventFilter(this);
}

bool PickRecorder::eventFilter(QObject* watched, QEvent* event)
{
    const int index = watched->property("index").toInt();
    const bool enabled = static_cast<QWidget*>(watched)->isEnabled();
    // A box shown while enabled, or hidden while disabled, also goes to outOfOrder; returning
    // false lets every event through to the box.
    if (event->type() == QEvent::ShowToParent) {
        shown.emplace_back(index, game_.state().lastBurrow);
        if (enabled)
            outOfOrder.push_back(index);
    } else if (event->type() == QEvent::HideToParent && !enabled) {
        outOfOrder.push_back(index);
    }
    return false;
}

BoardView boardView(Game& game)
{
    Form& b = game.program().frmprincipale;
    BoardView v;
    v["board"] = game.board();
    for (const char* name : {"Lblsec", "Lblpoint", "lblbromb", "Lbllevel", "Lblliv"})
        v[name] = game.caption(b, name);
    const Module1& s = game.state();
    v["secondsLeft"] = QString::number(s.secondsLeft);
    v["points"] = QString::number(s.points);
    v["targetsLeft"] = QString::number(s.targetsLeft);
    v["level"] = QString::number(s.level);
    v["playArmed"] = QString::number(s.playArmed);
    // Nine significant digits are enough to tell any two floats apart.
    v["lastBurrow"] = QString::number(double(s.lastBurrow), 'g', 9);
    for (const char* name : {"Tmrsec", "Tmrgioco", "Tmrclear", "Timer1"}) {
        Timer* t = game.timer(b, name);
        // A form without a timer of that name reads none instead of on or off.
        v[name] = !t ? QStringLiteral("none") : t->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
    }
    return v;
}

QStringList lines(const BoardView& view)
{
    QStringList out;
    for (auto it = view.begin(); it != view.end(); ++it)
        out << it.key() + '=' + it.value();
    return out;
}

void bringUp(Game& game, int index)
{
    PictureBox* box = game.creature(index);
    QVERIFY(box);
    box->setVisible(true);
    box->setEnabled(true);
}

void upAndHit(Game& game, int index)
{
    bringUp(game, index);
    clickBurrow(game, index);
}

void hitFromWaves(Game& game, int hits)
{
    const std::int64_t start = game.clock().now();
    for (int made = 0; made < hits;) {
        const int up = int(game.board().indexOf(QChar('X')));
        if (up < 0) {
            QVERIFY(game.clock().step());
            // One hour of virtual time with no 'X' on the board fails the test.
            QVERIFY2(game.clock().now() - start < 3600 * 1000, "no creature came up");
            continue;
        }
        clickBurrow(game, up);
        ++made;
    }
}

void clickBurrow(Game& game, int index)
{
    QWidget* window = game.program().frmprincipale.window();
    QWidget* box = game.creature(index);
    QVERIFY(window && box && window->windowHandle());
    // The box's place, whether or not it is shown now.
    const QPoint at = box->geometry().center();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
}

void Bot::check(BotRecord& record)
{
    Form& board = game_.program().frmprincipale;
    if (game_.caption(board, "lblbromb") == QLatin1String("0"))
        record.faults << QStringLiteral("lblbromb shows 0 at %1 ms").arg(game_.clock().now());
    if (game_.state().points != 10 * record.hits)
        record.faults << QStringLiteral("%1 points after %2 hits").arg(game_.state().points).arg(record.hits);
    if (game_.board().contains(QChar('?')))
        record.faults << QStringLiteral("a box half up: %1").arg(game_.board());
}

bool Bot::ended(BotRecord& record)
{
    // While any timer still runs, the game goes on.
    if (game_.clock().running() != 0)
        return false;
    // The time-out stops every timer: it was the last tick.
    record.timeOut = lastTick_ - start_;
    return true;
}

BotRecord Bot::play(std::int64_t limitMs)
{
    BotRecord record;
    VirtualClock& clock = game_.clock();
    start_ = lastTick_ = clock.now();
    // A test may watch the ticks too: its observer goes on being called.
    auto outer = clock.tickObserver;
    clock.tickObserver = [this, outer](const QObject* timer, std::int64_t ideal, std::int64_t actual) {
        // The ideal time, not the actual one, so a late tick does not stretch timeOut.
        lastTick_ = ideal;
        if (outer)
            outer(timer, ideal, actual);
    };
    int hitsThisLevel = 0;
    while (clock.now() - start_ < limitMs) {
        // Read before the step, so a wave counts only when this step takes the board from no 'X'
        // to some.
        const bool wasEmpty = !game_.board().contains(QChar('X'));
        if (!clock.step())
            break;
        check(record);
        if (ended(record))
            break;
        const QString board = game_.board();
        if (!wasEmpty || !board.contains(QChar('X')))
            continue;
        record.waves << board;
        record.waveTimes.push_back(clock.now() - start_);
        if (!clicks_)
            continue;
        // The reaction wait may itself reach the time-out, so faults and the end are looked for
        // again before any click.
        clock.advance(reactionMs_);
        check(record);
        if (ended(record))
            break;
        for (int i = 0; i < 8; ++i) {
            if (game_.board().at(i) != QChar('X'))
                continue;
            const int level = game_.state().level;
            clickBurrow(game_, i);
            ++record.hits;
            ++hitsThisLevel;
            // A hit must lower its creature at once.
            if (game_.board().at(i) != QChar('.'))
                record.faults << QStringLiteral("creature %1 still up after its hit").arg(i);
            // The level read before and after each click marks a level-up; hitsPerLevel keeps the
            // hits it took, and the count starts again from zero.
            if (game_.state().level != level) {
                record.levelUps.push_back(clock.now() - start_);
                record.hitsPerLevel.push_back(hitsThisLevel);
                hitsThisLevel = 0;
            }
            check(record);
        }
    }
    // The test's own observer comes back once play returns, as it was before.
    clock.tickObserver = outer;
    return record;
}
