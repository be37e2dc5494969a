#pragma once

#include <QObject>
#include <functional>
#include <memory>

class Clock;
class TimerSource;

// A window's timer: an interval in ms and an on/off flag. It is a child of
// its window and stops for good when the window closes.
class Timer final : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, Clock& clock, std::function<void()> onTick, int interval, bool enabled);
    ~Timer() override;

    int interval() const { return interval_; }
    // A new interval restarts the count of a running timer: the next tick
    // comes one new interval from now. The interval it already has changes
    // nothing, so a timer set so on every tick keeps its beat however late
    // its ticks run. 0 stops the ticks without turning the timer off.
    void setInterval(int ms);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool on);
    // Counting now (on, with a usable interval).
    bool isCounting() const { return enabled_ && interval_ > 0 && !shutDown_; }
    // Its window has closed: no tick may follow, whatever is asked later.
    void shutDown();

private:
    void restart();

    std::unique_ptr<TimerSource> source_;
    int interval_ = 0;
    bool enabled_ = false;
    bool shutDown_ = false;
};
