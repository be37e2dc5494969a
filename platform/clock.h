#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QObject;

// Where timer ticks come from. A Timer asks its clock for a source and
// starts and stops it; the clock calls back on every tick.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    // (Re)start the count: the next tick comes intervalMs from now, then
    // one every intervalMs.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // owner: the timer the ticks are for, as the tick observer names it.
    virtual std::unique_ptr<TimerSource> makeSource(const QObject* owner, std::function<void()> onTick) = 0;
    // Milliseconds since the clock was made.
    virtual std::int64_t now() const = 0;

    // Benchmarks watch tick lateness through this; the game never sets it.
    // Called before each tick with its timer, the ideal and the actual time
    // in ms.
    std::function<void(const QObject* timer, std::int64_t ideal, std::int64_t actual)> tickObserver;
};

// Real time: QTimer with Qt::PreciseTimer, since coarse timers may fire
// up to 5 % off.
class QtClock final : public Clock {
public:
    QtClock();
    ~QtClock() override;
    std::unique_ptr<TimerSource> makeSource(const QObject* owner, std::function<void()> onTick) override;
    std::int64_t now() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Test time. Nothing happens until advance() is called; it then fires every
// tick that falls due, in time order, each handler to its end before the
// next. Ticks due at the same instant fire in the order their counts
// started (the earlier start first), so a run is always replayed the same.
class VirtualClock final : public Clock {
public:
    VirtualClock();
    ~VirtualClock() override;
    std::unique_ptr<TimerSource> makeSource(const QObject* owner, std::function<void()> onTick) override;
    std::int64_t now() const override { return now_; }

    // Move time forward by ms, firing what falls due on the way.
    void advance(std::int64_t ms);
    // Move time to the next due tick (if any) and fire it; false if no
    // timer is running.
    bool step();
    // Number of timers currently counting.
    int running() const;
    // From now on every tick fires ms after it falls due, as on a busy
    // machine. The beat stays: a timer's next tick falls due one interval
    // after the last one was due, not after it fired.
    void setLateness(int ms) { lateness_ = ms < 0 ? 0 : ms; }

private:
    class Source;
    friend class Source;
    Source* nextDue() const;
    void fire(Source* s);

    std::int64_t now_ = 0;
    int lateness_ = 0;
    std::uint64_t sequence_ = 0;
    std::vector<Source*> sources_;
};
