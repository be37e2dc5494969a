/*
 * Keeps a timer's interval and on/off flag and makes its source follow them: each real change
 * calls restart, which starts the source while isCounting holds and stops it otherwise.
 */
#include "platform/timer.h"

#include "platform/clock.h"

Timer::Timer(QObject* parent, Clock& clock, std::function<void()> onTick, int interval, bool enabled)
    : QObject(parent), source_(clock.makeSource(this, std::move(onTick))), interval_(interval), enabled_(enabled)
{
    restart();
}

Timer::~Timer() = default;

void Timer::setInterval(int ms)
{
    ms = ms < 0 ? 0 : ms;
    if (ms == interval_)
        return;
    interval_ = ms;
    restart();
}

void Timer::setEnabled(bool on)
{
    if (on == enabled_)
        return;
    enabled_ = on;
    restart();
}

void Timer::shutDown()
{
    shutDown_ = true;
    source_->stop();
}

void Timer::restart()
{
    if (isCounting())
        source_->start(interval_);
    else
        source_->stop();
}
