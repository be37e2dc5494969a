#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/random.h"

class Game;

// The burrow that a stored lastBurrow stands for, read off the board's table
// of ranges: 0 and 7 own half a unit each, the others a whole one, and a
// value halfway between two burrows goes to the even one.
int burrowFor(float lastBurrow);

// The waves a generator makes from where it stands: three picks each.
class WavePredictor {
public:
    WavePredictor() = default;
    explicit WavePredictor(const Random& from) : random_(from) {}
    // The next wave as a board: "..X....X".
    QString next();
    // The burrows of the latest wave's three picks, in order.
    const std::array<int, 3>& picks() const { return picks_; }
    // lastBurrow after the latest wave: its third pick.
    float lastBurrow() const { return lastBurrow_; }

private:
    Random random_;
    std::array<int, 3> picks_{};
    float lastBurrow_ = 0.0f;
};

// Records, for every creature box that comes up, its burrow and lastBurrow
// at that moment, while the board it was made on stays loaded. A box goes
// up visible first and down invisible first, so it is never seen enabled
// while hidden; each time it is, the box goes into outOfOrder.
class PickRecorder final : public QObject {
public:
    explicit PickRecorder(Game& game);
    std::vector<std::pair<int, float>> shown;
    std::vector<int> outOfOrder;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Game& game_;
};

// Everything on the board that play can change, by name: the creatures
// ("board"), the five labels the game writes, the game state and the on/off
// flags of the four timers.
using BoardView = QMap<QString, QString>;
BoardView boardView(Game& game);
// One "name=value" line each, for readable comparisons.
QStringList lines(const BoardView& view);

// Brings creature index up as a wave does (shown, then enabled).
void bringUp(Game& game, int index);
// A hit with no time passing: the creature comes up, the player clicks it.
void upAndHit(Game& game, int index);
// From the current instant, clicks each creature the moment it is up,
// stepping the clock while none is, until `hits` hits have been made; time
// stands still after the last.
void hitFromWaves(Game& game, int hits);

// A mouse click where creature index stands, as the player makes it: through
// the board's window, reaching whatever lies at that point.
void clickBurrow(Game& game, int index);

// What a bot saw of one game.
struct BotRecord {
    int hits = 0;
    QStringList waves;                    // the board as each wave came up
    std::vector<std::int64_t> waveTimes;  // ms since play started
    std::vector<std::int64_t> levelUps;   // ms since play started
    std::vector<int> hitsPerLevel;        // hits taken by each level passed
    std::int64_t timeOut = -1;            // ms since play started, -1 if none came
    QStringList faults;                   // rule breaks seen on the way
};

// A player on the virtual clock: from an armed board (play just started) it
// steps the clock tick by tick and, reactionMs after each wave, clicks every
// creature still up (or none).
class Bot {
public:
    Bot(Game& game, bool clicks, int reactionMs = 300) : game_(game), clicks_(clicks), reactionMs_(reactionMs) {}
    BotRecord play(std::int64_t limitMs = 60LL * 60 * 1000);

private:
    void check(BotRecord& record);
    bool ended(BotRecord& record);

    Game& game_;
    bool clicks_;
    int reactionMs_;
    std::int64_t start_ = 0, lastTick_ = 0;
};
