// Drives the real game for the benchmarks: the Program that main() makes,
// with the system's services and the real clock, played in-process the way
// a player would (buttons clicked, creatures hit a moment after they rise).
//
//   bench_game memory   to an armed board, open the instructions and the
//                       about box, play 3 s, print the peak RSS
//   bench_game timers   play a whole 60 s game; print every tick's lateness
//                       and the CPU time the game took
//   bench_game idle     stop at the idle board, print "ready", wait until
//                       stdin closes
//
// Output: one "key value..." line per figure, on stdout.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

#include "bench/measure.h"
#include "game/program.h"
#include "platform/clock.h"
#include "platform/layout.h"

namespace {

// The real clock, with each tick's lateness reported under its timer's
// name, and a hook after each tick.
class NamedTickClock final : public Clock {
public:
    NamedTickClock()
    {
        inner_.tickObserver = [this](const QObject* timer, std::int64_t ideal, std::int64_t actual) {
            if (onTick_)
                onTick_(timer, ideal, actual);
        };
    }
    std::unique_ptr<TimerSource> makeSource(const QObject* owner, std::function<void()> onTick) override
    {
        return inner_.makeSource(owner, [this, owner, onTick = std::move(onTick)] {
            onTick();
            if (afterTick_)
                afterTick_(owner);
        });
    }
    std::int64_t now() const override { return inner_.now(); }

    std::function<void(const QObject* timer, std::int64_t ideal, std::int64_t actual)> onTick_;
    std::function<void(const QObject* timer)> afterTick_;

private:
    QtClock inner_;
};

QString timerName(const QObject* timer)
{
    return (timer->parent() ? timer->parent()->objectName() : QString("?")) + "." + timer->objectName();
}

struct Usage {
    double cpuMs;
    long voluntary, involuntary;
};

Usage usage()
{
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return {cpuMs(r), r.ru_nvcsw, r.ru_nivcsw};
}

void press(Form& form, const char* button)
{
    auto* b = form.window() ? form.window()->findChild<QPushButton*>(button) : nullptr;
    if (!b) {
        std::fprintf(stderr, "bench_game: %s has no %s\n", form.name(), button);
        std::exit(3);
    }
    b->click();
}

// A left click on a creature, as the mouse gives it.
bool hitOne(Program& program)
{
    for (auto* box : program.frmprincipale.window()->findChildren<PictureBox*>()) {
        if (box->isHidden() || !box->isEnabled())
            continue;
        const QPointF at = box->rect().center();
        QMouseEvent down(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent up(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(box, &down);
        QApplication::sendEvent(box, &up);
        return true;
    }
    return false;
}

void expect(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "bench_game: %s\n", what);
        std::exit(3);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "memory") != 0 && std::strcmp(mode, "timers") != 0 && std::strcmp(mode, "idle") != 0) {
        std::fprintf(stderr, "usage: bench_game memory|timers|idle\n");
        return 2;
    }
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
    QApplication app(argc, argv);
    QApplication::setApplicationName("brombi");
    QApplication::setQuitOnLastWindowClosed(false);

    Services services = Services::system();
    auto* clock = new NamedTickClock;
    services.clock.reset(clock);
    Program program(std::move(services));
    program.start();

    int hits = 0;
    Usage playStart{};
    std::int64_t playStartMs = 0;
    bool playing = false;

    if (std::strcmp(mode, "timers") == 0) {
        clock->onTick_ = [](const QObject* timer, std::int64_t ideal, std::int64_t actual) {
            std::printf("tick %s %lld %lld\n", qPrintable(timerName(timer)), (long long)ideal, (long long)actual);
        };
    }
    clock->afterTick_ = [&](const QObject* timer) {
        const QString name = timerName(timer);
        if (name == "frmcont.Timer1" && program.frmprincipale.loaded() && program.state.playArmed == 1) {
            playing = true;
            playStart = usage();
            playStartMs = clock->now();
            if (std::strcmp(mode, "memory") == 0) {
                press(program.frmprincipale, "Command2");
                press(program.frmprincipale, "Command4");
                QTimer::singleShot(3000, [&] {
                    std::printf("hits %d\n", hits);
                    printMemory();
                    press(program.frmprincipale, "Command3");
                });
            }
        } else if (name == "frmprincipale.Tmrgioco" && hits < 9) {
            // A player's reaction; nine hits at most, so the level (and
            // with it the 60 s) never starts again.
            QTimer::singleShot(350, [&] {
                if (program.frmprincipale.loaded() && hitOne(program))
                    ++hits;
            });
        } else if (name == "frmprincipale.Tmrsec" && program.state.playArmed == 0 && playing) {
            playing = false;
            const Usage end = usage();
            std::printf("hits %d\n", hits);
            std::printf("play_ms %lld\n", (long long)(clock->now() - playStartMs));
            std::printf("play_cpu_ms %.3f\n", end.cpuMs - playStart.cpuMs);
            std::printf("play_voluntary_switches %ld\n", end.voluntary - playStart.voluntary);
            std::printf("play_involuntary_switches %ld\n", end.involuntary - playStart.involuntary);
            QTimer::singleShot(100, [&] { press(program.frmprincipale, "Command3"); });
        }
    };

    // The intro gives way to the disclaimer after 3.5 s: accept it.
    QTimer::singleShot(3700, [&] {
        expect(program.frmstart.loaded(), "the disclaimer did not open");
        press(program.frmstart, "Command1");
        expect(program.frmprincipale.loaded(), "the board did not open");
        if (std::strcmp(mode, "idle") == 0) {
            std::printf("ready\n");
            std::fflush(stdout);
            // Nothing but the closing of stdin wakes the driver.
            onStdinClosed(&app, [&program] { press(program.frmprincipale, "Command3"); });
        } else {
            press(program.frmprincipale, "Command1");
        }
    });
    const int code = QApplication::exec();
    std::fflush(stdout);
    return code;
}
