/*
 * Supplies the two clocks that timers run on. QtClock measures real time from its own construction
 * and hands out sources that wrap a precise QTimer. VirtualClock keeps its own time and a list of
 * its live sources. Its advance() and step() repeatedly pick the running source due earliest, with
 * ties going to the earlier start, and fire it. Sources remove themselves from the list when
 * destroyed, and the clock's destructor detaches any that outlive it.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

// ---- QtClock ----

struct QtClock::Impl {
    QElapsedTimer elapsed;
};

namespace {

class QtSource final : public TimerSource {
public:
    QtSource(QtClock& clock, const QObject* owner, std::function<void()> onTick)
        : clock_(clock), owner_(owner), onTick_(std::move(onTick))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (clock_.tickObserver) {
                const std::int64_t now = clock_.now();
                clock_.tickObserver(owner_, ideal_, now);
                // The ideal moves on by one interval rather than to the actual time, so lateness
                // never shifts the beat: started at 0 with interval 100, the ideals are 100, 200,
                // 300 even if ticks fire at 105 and 210.
                ideal_ += timer_.interval();
            }
            onTick_();
        });
    }
    void start(int intervalMs) override
    {
        // A restart resets the beat: the first tick is expected one interval from this instant.
        ideal_ = clock_.now() + intervalMs;
        timer_.start(intervalMs);
    }
    void stop() override { timer_.stop(); }

private:
    QtClock& clock_;
    const QObject* owner_;
    std::function<void()> onTick_;
    QTimer timer_;
    std::int64_t ideal_ = 0;
};

} // namespace

QtClock::QtClock() : impl_(std::make_unique<Impl>()) { impl_->elapsed.start(); }
QtClock::~QtClock() = default;

std::unique_ptr<TimerSource> QtClock::makeSource(const QObject* owner, std::function<void()> onTick)
{
    return std::make_unique<QtSource>(*this, owner, std::move(onTick));
}

std::int64_t QtClock::now() const { return impl_->elapsed.elapsed(); }

// ---- VirtualClock ----

class VirtualClock::Source final : public TimerSource {
public:
    Source(VirtualClock& clock, const QObject* owner, std::function<void()> onTick)
        : clock(&clock), owner(owner), onTick(std::move(onTick))
    {
        clock.sources_.push_back(this);
    }
    ~Source() override
    {
        if (clock)
            std::erase(clock->sources_, this);
    }
    void start(int ms) override
    {
        if (!clock)
            return; // the clock has gone: no tick can come
        interval = ms;
        // An interval of zero or less leaves the source stopped, so nextDue() never picks it.
        running = ms > 0;
        due = clock->now_ + ms;
        // The fresh sequence number breaks ties between equal due times in favour of the earlier
        // start.
        order = ++clock->sequence_;
    }
    void stop() override { running = false; }

    VirtualClock* clock; // null once the clock has gone
    const QObject* owner;
    std::function<void()> onTick;
    bool running = false;
    int interval = 0;
    std::int64_t due = 0;
    std::uint64_t order = 0;
};

VirtualClock::VirtualClock() = default;
VirtualClock::~VirtualClock()
{
    // Timers outliving the clock (windows awaiting deletion) must not reach
    // back into it.
    for (Source* s : sources_) {
        s->running = false;
        s->clock = nullptr;
    }
}

std::unique_ptr<TimerSource> VirtualClock::makeSource(const QObject* owner, std::function<void()> onTick)
{
    return std::make_unique<Source>(*this, owner, std::move(onTick));
}

VirtualClock::Source* VirtualClock::nextDue() const
{
    Source* best = nullptr;
    for (Source* s : sources_) {
        if (!s->running)
            continue;
        if (!best || s->due < best->due || (s->due == best->due && s->order < best->order))
            best = s;
    }
    return best;
}

void VirtualClock::fire(Source* s)
{
    const std::int64_t ideal = s->due;
    // Due 100 with lateness 20 fires at 120; the max keeps time from going backwards.
    now_ = std::max(now_, ideal + lateness_);
    // Re-arm before the handler, so a handler that sets a new interval
    // restarts the count from this instant.
    s->due += s->interval;
    s->order = ++sequence_;
    if (tickObserver)
        tickObserver(s->owner, ideal, now_);
    // Copying the handler keeps it alive even if the handler deletes the source and its member
    // with it.
    auto onTick = s->onTick; // the handler may destroy the source
    onTick();
}

void VirtualClock::advance(std::int64_t ms)
{
    const std::int64_t target = now_ + ms;
    // nextDue() is asked again after every fire, since a handler may start, stop or destroy
    // sources.
    while (Source* s = nextDue()) {
        // With lateness 20, a tick due at 90 fires at 110, so advancing from 0 by 100 leaves it
        // for a later call while time still ends at 100.
        if (s->due + lateness_ > target)
            break;
        fire(s);
    }
    now_ = target;
}

bool VirtualClock::step()
{
    Source* s = nextDue();
    if (!s)
        return false;
    fire(s);
    return true;
}

int VirtualClock::running() const
{
    return int(std::count_if(sources_.begin(), sources_.end(), [](const Source* s) { return s->running; }));
}
