// Runs every benchmark against its plain Qt counterpart in the X server of
// $DISPLAY and prints a markdown table. bench/run.sh starts the server and
// calls this; see there.
//
//   bench_runner BUILD_DIR
//
// Start-up is watched from outside the program, with nothing added to it:
// the runner asks the X server (Damage extension) to report drawing into
// every new top-level window of the program's size, and the intro counts as
// painted at the first report after which the window's pixels equal those of
// a settled intro (captured once in a warm-up run). Then it types a key
// (XTest) and times the exit.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so that every child inherits the runner's environment, including the
// QT_QPA_PLATFORM that main sets before any program is started.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds since t0 on the monotonic steady clock, with the fraction kept, so wall-clock
// changes during a run cannot skew a timing.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Any failed setup, child or measurement ends the whole run with status 1. The table is printed
// only at the end of main, so a failure never leaves a partial table on stdout.
[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "bench_runner: %s\n", what.c_str());
    std::exit(1);
}

// Unset or empty gives the fallback. atoi turns text that is not a number into 0, which main's
// max() then raises to its floor: BENCH_RUNS=abc gives 0, then max(10, 0) = 10 runs.
int envInt(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// BENCH_ONLY is a comma-separated list of section names, such as "memory,idle". Unset or empty
// means every section. Items must match exactly and are not trimmed, so "memory, idle" selects
// memory but not " idle".
bool wanted(const char* part)
{
    const char* only = std::getenv("BENCH_ONLY");
    if (!only || !*only)
        return true;
    std::stringstream list(only);
    for (std::string item; std::getline(list, item, ',');)
        if (item == part)
            return true;
    return false;
}

// ---- processes ----

std::string logPath;

// A started process. pid stays -1 until it is spawned. out and in stay -1 unless piped; the runner
// owns the piped ends and must close them.
struct Child {
    pid_t pid = -1;
    int out = -1;   // its stdout, when piped
    int in = -1;    // its stdin, when piped
};

// Starts args[0] as a path, with no PATH search. stdout and stdin go to a pipe when asked for,
// otherwise to /dev/null. stderr is appended to errPath, or else to the shared log, so each
// child's messages survive the run.
Child spawn(const std::vector<std::string>& args, bool pipeOut, bool pipeIn, const std::string& errPath = {})
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    int outPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    if (pipeOut) {
        // The pipe is O_CLOEXEC, so both original ends close at exec. The child keeps only the
        // dup2 copy on its stdout, because dup2 clears that flag on the copy.
        if (pipe2(outPipe, O_CLOEXEC) != 0)
            die("pipe");
        posix_spawn_file_actions_adddup2(&fa, outPipe[1], STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (pipeIn) {
        if (pipe2(inPipe, O_CLOEXEC) != 0)
            die("pipe");
        posix_spawn_file_actions_adddup2(&fa, inPipe[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    // The strace run passes its own errPath so that its attach message can be read apart from the
    // shared log.
    const std::string& err = errPath.empty() ? logPath : errPath;
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child c;
    // posix_spawn returns an error number rather than setting errno, so any non-zero value means
    // the child never started.
    if (posix_spawn(&c.pid, argv[0], &fa, nullptr, argv.data(), environ) != 0)
        die("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&fa);
    // The parent must drop its copy of the write end. Otherwise readAll would never see end of
    // file, because a writer would still exist after the child exits.
    if (pipeOut) {
        close(outPipe[1]);
        c.out = outPipe[0];
    }
    // The runner keeps only the write end. Closing c.in later is what gives the child end of file
    // on its stdin.
    if (pipeIn) {
        close(inPipe[0]);
        c.in = inPipe[1];
    }
    return c;
}

// Retries while a signal interrupts the wait. The result is the exit status, or 128 plus the
// signal number as a shell reports it, so a SIGKILL gives 137.
int waitExit(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Blocks until end of file or a real error, retrying on EINTR, then closes fd. The caller
// therefore gets everything the child wrote and no longer owns the descriptor.
std::string readAll(int fd)
{
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            text.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fd);
    return text;
}

// Runs a driver to its end and returns what it printed.
std::string runDriver(const std::vector<std::string>& args)
{
    // stdout is piped and stdin is /dev/null. All output is read before waiting, so a driver that
    // fills the pipe cannot stall while the runner waits for it.
    Child c = spawn(args, true, false);
    std::string out = readAll(c.out);
    const int code = waitExit(c.pid);
    // Any non-zero exit aborts the benchmark, naming the program and its mode (args[1]) and
    // pointing at the log where its stderr went.
    if (code != 0)
        die(args[0] + " " + args[1] + " exited with " + std::to_string(code) + " (see " + logPath + ")");
    return out;
}

// Turns each "key value..." line into key → rest of line. Lines with no space, such as "ready",
// are dropped. Tick lines are left to readTicks. If a key repeats, the last line wins.
std::map<std::string, std::string> figures(const std::string& out)
{
    std::map<std::string, std::string> f;
    std::stringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos && line.compare(0, 5, "tick ") != 0)
            f[line.substr(0, space)] = line.substr(space + 1);
    }
    return f;
}

// ---- statistics ----

double median(std::vector<double> v)
{
    // An empty set gives NaN, which fmt shows as a dash. An even count averages the two middle
    // values after sorting: {1, 3, 5, 7} gives 4.
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Nearest rank.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    // The rank is 1-based: ceil(p / 100 × n). With 60 ticks, p = 99 gives ceil(59.4) = 60, the
    // largest value; p = 50 gives 30, which is v[29]. p = 100 always picks the maximum, and p = 0
    // falls back to v[0].
    const std::size_t rank = std::size_t(std::ceil(p / 100.0 * double(v.size())));
    return v[std::min(v.size() - 1, rank ? rank - 1 : 0)];
}

// NaN, meaning no data, is shown as an en dash instead of "nan".
std::string fmt(double v, int decimals = 1)
{
    if (std::isnan(v))
        return "–";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// Two decimals and a times sign, such as "1.07×". There is a dash when either side has no data or
// the divisor is zero.
std::string ratio(double a, double b)
{
    if (std::isnan(a) || std::isnan(b) || b == 0)
        return "–";
    return fmt(a / b, 2) + "×";
}

// ---- the X server ----

int xErrors = 0;
// Installed in place of Xlib's default handler, which would end the process. The count is reported
// on stderr when main finishes.
int ignoreErrors(Display*, XErrorEvent*)
{
    ++xErrors; // windows come and go under us; a late request may miss
    return 0;
}

// One display connection, used only by the start-up section. reference holds each program's
// settled intro pixels, keyed by program name and captured in its warm-up run.
struct X {
    Display* dpy = nullptr;
    Window root = 0;
    int damageEvent = 0;
    struct Settled {
        int width = 0, height = 0;
        std::vector<char> pixels;
    };
    std::map<std::string, Settled> reference; // by program

    X()
    {
        dpy = XOpenDisplay(nullptr);
        if (!dpy)
            die("cannot open the display $DISPLAY");
        XSetErrorHandler(ignoreErrors);
        root = DefaultRootWindow(dpy);
        int damageError = 0, a, b, c, d;
        if (!XDamageQueryExtension(dpy, &damageEvent, &damageError))
            die("the X server has no Damage extension");
        if (!XTestQueryExtension(dpy, &a, &b, &c, &d))
            die("the X server has no XTest extension");
        // Selecting SubstructureNotify on the root delivers CreateNotify and MapNotify for every
        // new top-level window, which is how a child's window is found without touching the child.
        XSelectInput(dpy, root, SubstructureNotifyMask);
        // The selection must reach the server before the first child starts, or its window's
        // creation could go unreported.
        XSync(dpy, False);
    }

    // Raw ZPixmap bytes, with row padding included (bytes_per_line × height). Both captures come
    // from the same server in the same format, so comparing bytes is consistent. A failed grab
    // gives an empty vector, which never equals a captured reference.
    std::vector<char> pixels(Window w, int width, int height)
    {
        XImage* img = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!img)
            return {};
        std::vector<char> p(img->data, img->data + std::size_t(img->bytes_per_line) * std::size_t(height));
        XDestroyImage(img);
        return p;
    }
};

// Fields stay NaN or -1 when their moment was never reached.
struct StartupRun {
    double paintMs = NAN;
    double exitMs = NAN;
    int exitCode = -1;
};

struct Size {
    int width, height;
};

// One start: exec, the first paint that shows the settled window, a key,
// the exit. The window is the first top-level one mapped at one of the
// sizes. With no reference yet, waits for the window to settle and takes
// its pixels as the reference (a warm-up run).
StartupRun startupRun(X& x, const std::string& key, const std::vector<std::string>& args,
                      const std::vector<Size>& sizes)
{
    // A program's first run has no reference yet, so it becomes the warm-up that captures one.
    const bool warmUp = !x.reference.count(key);
    // Drop events left over from the run before.
    XSync(x.dpy, True);

    StartupRun r;
    // t0 is taken before the spawn, so both timings include exec and the program's own start-up.
    const auto t0 = Clock::now();
    Child c = spawn(args, false, false);
    // A pidfd becomes readable when the child exits, which lets one poll wait on both the X
    // connection and the child's exit.
    const int pidfd = int(syscall(SYS_pidfd_open, c.pid, 0));
    if (pidfd < 0)
        die("pidfd_open");

    // A Damage object is made for every new top-level window as soon as it is created, before its
    // size or mapping is known, so the target's first drawing cannot be missed.
    std::map<Window, Damage> damages;
    Window target = 0;
    int width = 0, height = 0;
    bool painted = false, exited = false;
    double lastDamage = NAN;
    // A key that produces text, because the plain programs quit only on a key press whose text is
    // not empty.
    const KeyCode a = XKeysymToKeycode(x.dpy, XK_a);

    auto typeKey = [&] {
        // Focus goes to the target first, so the faked press and release reach it. The flush sends
        // them at once, which keeps the exit time tied to the paint.
        XSetInputFocus(x.dpy, target, RevertToPointerRoot, CurrentTime);
        XTestFakeKeyEvent(x.dpy, a, True, 0);
        XTestFakeKeyEvent(x.dpy, a, False, 0);
        XFlush(x.dpy);
    };

    while (!exited) {
        // After 20 s the child is killed and reaped before dying, so no stray program keeps
        // drawing into the server during later runs.
        if (msSince(t0) > 20000) {
            kill(c.pid, SIGKILL);
            waitExit(c.pid);
            close(pidfd);
            die(args[0] + ": no paint or no exit within 20 s");
        }
        while (XPending(x.dpy)) {
            XEvent e;
            XNextEvent(x.dpy, &e);
            const double at = msSince(t0);
            // Only direct children of the root count. XDamageReportNonEmpty sends one notify each
            // time the damage goes from empty to non-empty; the subtract below re-arms it.
            if (e.type == CreateNotify && e.xcreatewindow.parent == x.root) {
                damages[e.xcreatewindow.window] = XDamageCreate(x.dpy, e.xcreatewindow.window, XDamageReportNonEmpty);
            } else if (e.type == MapNotify && !target && damages.count(e.xmap.window)) {
                XWindowAttributes wa;
                if (XGetWindowAttributes(x.dpy, e.xmap.window, &wa))
                    for (const Size& s : sizes)
                        if (wa.width == s.width && wa.height == s.height) {
                            target = e.xmap.window;
                            width = s.width;
                            height = s.height;
                        }
            } else if (e.type == x.damageEvent + XDamageNotify) {
                auto* d = reinterpret_cast<XDamageNotifyEvent*>(&e);
                // Clearing the damage region re-arms the report, so every later drawing produces a
                // fresh notify.
                XDamageSubtract(x.dpy, d->damage, None, None);
                if (d->drawable != target || painted)
                    continue;
                // In the warm-up run only the time of the latest drawing is kept. In a measured
                // run the window is grabbed at each report, and the paint counts at the first
                // report whose pixels equal the reference.
                if (warmUp) {
                    lastDamage = at;
                } else if (x.pixels(target, width, height) == x.reference[key].pixels) {
                    painted = true;
                    r.paintMs = at;
                    typeKey();
                }
            }
        }
        // The warm-up window counts as settled once 700 ms pass with no new damage. Its pixels
        // then become the reference, and the key is typed so the warm-up program exits as the
        // measured runs do.
        if (warmUp && !painted && !std::isnan(lastDamage) && msSince(t0) - lastDamage > 700) {
            x.reference[key] = {width, height, x.pixels(target, width, height)};
            painted = true;
            typeKey();
        }
        // Waits at most 20 ms. This bounds how late the 20 s and 700 ms checks run, while a
        // child's exit or an X event wakes the loop at once. The flush first pushes queued
        // requests, such as the damage subtracts, to the server.
        pollfd fds[2] = {{ConnectionNumber(x.dpy), POLLIN, 0}, {pidfd, POLLIN, 0}};
        XFlush(x.dpy);
        // Only the pidfd ends the loop. X readiness simply goes round to XPending again.
        if (poll(fds, 2, 20) > 0 && (fds[1].revents & POLLIN)) {
            r.exitMs = msSince(t0);
            r.exitCode = waitExit(c.pid);
            exited = true;
        }
    }
    close(pidfd);
    // The program exited without a report ever showing the reference frame, for example when its
    // window never reached one of the expected sizes.
    if (!painted)
        die(args[0] + " exited before its window was seen painted");
    return r;
}

// ---- /proc ----

struct ProcUse {
    double cpuMs = 0;       // time on a CPU, all threads
    long voluntary = 0;     // context switches, all threads
    long involuntary = 0;
};

// Sums every thread listed under /proc/PID/task. The first field of schedstat is time on a CPU in
// nanoseconds, and status holds the context-switch counts. A difference of two calls gives the
// usage over the time between them.
ProcUse procUse(pid_t pid)
{
    ProcUse u;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d)
        die("cannot read " + dir);
    while (dirent* t = readdir(d)) {
        // Skips the "." and ".." entries of the task directory.
        if (t->d_name[0] == '.')
            continue;
        std::ifstream sched(dir + "/" + t->d_name + "/schedstat");
        double ns = 0;
        sched >> ns;
        u.cpuMs += ns / 1e6;
        std::ifstream status(dir + "/" + t->d_name + "/status");
        for (std::string line; std::getline(status, line);) {
            // 24 and 27 are the lengths of the two labels, and atol skips the tab after them. The
            // match is anchored at the line start, so "voluntary" never catches the "nonvoluntary"
            // line.
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                u.voluntary += std::atol(line.c_str() + 24);
            else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                u.involuntary += std::atol(line.c_str() + 27);
        }
    }
    closedir(d);
    return u;
}

// syscalls stays -1, and which stays empty, when no strace is available.
struct IdleResult {
    double cpuMs = NAN;
    long voluntary = 0, involuntary = 0;
    long syscalls = -1;
    std::string which; // the calls made, most frequent first
};

// strace -c's summary: calls by name and the total.
void readStraceSummary(const std::string& path, IdleResult& r)
{
    std::ifstream in(path);
    std::vector<std::pair<long, std::string>> calls;
    for (std::string line; std::getline(in, line);) {
        std::stringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;)
            f.push_back(w);
        // Table rows start with a percentage. Header and rule lines are skipped. The errors column
        // may be blank, which leaves 5 or 6 fields, but the call count is always f[3] and the name
        // always the last field: "45.00 0.000120 12 10 read" gives read, 10.
        if (f.size() < 5 || !std::isdigit(static_cast<unsigned char>(f[0][0])))
            continue;
        const long n = std::atol(f[3].c_str());
        if (f.back() == "total")
            r.syscalls = n;
        else
            calls.emplace_back(n, f.back());
    }
    if (r.syscalls < 0)
        r.syscalls = 0; // no table at all: nothing was called
    // Reverse sorting of (count, name) pairs puts the highest counts first; equal counts go by
    // name, descending.
    std::sort(calls.rbegin(), calls.rend());
    // Joined as "name count, name count", ready for a table cell.
    for (const auto& [n, name] : calls)
        r.which += (r.which.empty() ? "" : ", ") + name + " " + std::to_string(n);
}

IdleResult idleRun(const std::vector<std::string>& args, const std::string& strace, const std::string& tmp, int seconds)
{
    Child c = spawn(args, true, true);
    std::string said;
    char ch;
    // Reads one byte at a time so nothing past "ready" is consumed. End of file before it leaves
    // the loop, and that case is caught below.
    while (said.find("ready\n") == std::string::npos && read(c.out, &ch, 1) == 1)
        said += ch;
    if (said.find("ready\n") == std::string::npos)
        die(args[0] + " never got ready (see " + logPath + ")");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // let the first paints settle

    IdleResult r;
    pid_t tracer = -1;
    // File names include the child's pid so separate runs never share files. Both are removed
    // first so that an old summary cannot be read back as this run's.
    const std::string summary = tmp + "/strace-" + std::to_string(c.pid) + ".txt";
    const std::string tracerLog = tmp + "/strace-" + std::to_string(c.pid) + ".log";
    if (!strace.empty()) {
        std::remove(summary.c_str());
        std::remove(tracerLog.c_str());
        // -f follows every thread. The summary goes to its own file, and strace's stderr, where
        // attach messages appear, goes to tracerLog.
        tracer = spawn({strace, "-c", "-f", "-o", summary, "-p", std::to_string(c.pid)}, false, false, tracerLog).pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(700)); // attached by then
    }
    // The measured window starts only after the settle and attach pauses, and lasts the configured
    // number of seconds.
    const ProcUse before = procUse(c.pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const ProcUse after = procUse(c.pid);
    if (tracer > 0) {
        // SIGINT makes strace detach and write its summary. Waiting for it ensures the file is
        // complete before it is read.
        kill(tracer, SIGINT);
        waitExit(tracer);
        // With no call made the summary is empty: tell that apart from a
        // tracer that never got in.
        std::ifstream log(tracerLog);
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (text.find("attached") == std::string::npos)
            die("strace could not attach to " + args[0] + ": " + text);
        readStraceSummary(summary, r);
    }
    // Only the difference over the window is kept, so start-up work done before it is left out.
    r.cpuMs = after.cpuMs - before.cpuMs;
    r.voluntary = after.voluntary - before.voluntary;
    r.involuntary = after.involuntary - before.involuntary;

    // Closing stdin is the idle programs' signal to quit. Their remaining output is drained so a
    // full pipe cannot block them, and then their exit status is checked.
    close(c.in);
    readAll(c.out);
    if (const int code = waitExit(c.pid); code != 0)
        die(args[0] + " idle exited with " + std::to_string(code));
    return r;
}

// ---- timers ----

struct TickStats {
    std::map<std::string, std::vector<double>> late; // by timer, each tick against its due time
    std::vector<double> wavesOff;                      // pop ticks against the waves' timeline
    std::vector<double> drift;                         // at the clock's 60th tick
    std::vector<double> lastWaveOff;                   // the 27th wave, off its time
    std::vector<double> upFirst, upLast, up;           // how long waves stay up
    std::vector<double> playCpuPercent;
    int outliers = 0;
};

// Waves come at 1.0 + 2.2 n s from the board's load, clears at
// 2.2 (n + 1) s; the pop timer's first tick restarts its count once.
constexpr int firstWaveMs = 1000, waveMs = 2200, wavesInAGame = 27;

// Parses "tick NAME IDEAL ACTUAL" lines. names maps each program's own timer names to the shared
// row names, so the game's and the plain figures land under the same keys. Timers not in the map
// are dropped.
void readTicks(const std::string& out, const std::string& clockName, const std::map<std::string, std::string>& names,
               TickStats& s)
{
    std::stringstream lines(out);
    int clockTicks = 0;
    // Pop ticks are measured against the waves' timeline from the load (the
    // first pop tick falls due one layout interval after it), not against
    // their last restart, which would hide a slide.
    long long load = -1;
    std::vector<long long> waves, clears;
    std::vector<double> off;
    for (std::string line; std::getline(lines, line);) {
        char name[128];
        long long ideal, actual;
        if (std::sscanf(line.c_str(), "tick %127s %lld %lld", name, &ideal, &actual) != 3)
            continue;
        const auto shown = names.find(name);
        if (shown == names.end())
            continue;
        if (shown->second == "Tmrgioco") {
            if (load < 0)
                load = ideal - firstWaveMs;
            // Wave n is due at load + 1000 + 2200 n. If the first pop tick's ideal is 4800, load
            // is 3800 and the third wave (n = 2) is due at 9200; an actual of 9203 is recorded as
            // 3.
            off.push_back(double(actual - (load + firstWaveMs + waveMs * static_cast<long long>(waves.size()))));
            waves.push_back(actual);
        } else if (shown->second == "Tmrclear") {
            clears.push_back(actual);
        }
        // Every kept tick is also measured against its own ideal, the figure behind the per-timer
        // and "all four" rows.
        s.late[shown->second].push_back(double(actual - ideal));
        // The clock's drift is taken only at its 60th tick, the end of a 60 s game.
        if (name == clockName && ++clockTicks == 60)
            s.drift.push_back(double(actual - ideal));
    }
    s.wavesOff.insert(s.wavesOff.end(), off.begin(), off.end());
    // The 27th wave sits at index 26 and is recorded only when the run produced at least that many
    // pop ticks.
    if (off.size() >= std::size_t(wavesInAGame))
        s.lastWaveOff.push_back(off[wavesInAGame - 1]);
    // A wave stays up from its pop tick to the clear tick after it.
    for (std::size_t n = 0; n < waves.size() && n < clears.size(); ++n) {
        // Waves and clears are paired by index. Wave n is due at 1000 + 2200 n and its clear at
        // 2200 (n + 1), so each should be up 1200 ms.
        const double up = double(clears[n] - waves[n]);
        s.up.push_back(up);
        if (n == 0)
            s.upFirst.push_back(up);
        // The last pair that both lists have counts as the last wave.
        if (n + 1 == std::min(waves.size(), clears.size()))
            s.upLast.push_back(up);
    }
    const auto f = figures(out);
    // The share of one core: 300 ms of CPU over a 60000 ms game gives 0.5 %. Runs that did not
    // report both figures add nothing.
    if (f.count("play_cpu_ms") && f.count("play_ms"))
        s.playCpuPercent.push_back(100.0 * std::atof(f.at("play_cpu_ms").c_str()) / std::atof(f.at("play_ms").c_str()));
}

// The 1, 5 and 15 minute averages, the first three fields of /proc/loadavg.
std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The first "model name" line of /proc/cpuinfo, plus MemTotal, the first line of /proc/meminfo, in
// kB. Dividing by 1048576 gives GiB: 16318480 kB shows as 15.6.
std::string machine()
{
    std::ifstream cpu("/proc/cpuinfo");
    std::string model = "?";
    for (std::string line; std::getline(cpu, line);)
        if (line.rfind("model name", 0) == 0) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    std::ifstream mem("/proc/meminfo");
    std::string label;
    long kb = 0;
    mem >> label >> kb;
    return std::to_string(std::thread::hardware_concurrency()) + " CPUs (nproc), " + model + ", "
         + fmt(kb / 1048576.0, 1) + " GiB memory";
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2)
        die("usage: bench_runner BUILD_DIR");
    const std::string build = argv[1];
    // Every program is found by a fixed path under the build directory.
    const std::string game = build + "/brombi", driver = build + "/bench/bench_game",
                      plain = build + "/bench/bench_plain";
    const std::string tmp = build + "/bench";
    logPath = tmp + "/bench.log";
    std::remove(logPath.c_str());
    // At least 10 start-up runs, 15 by default, so the medians rest on enough samples. The memory
    // and idle settings below have floors of their own.
    const int runs = std::max(10, envInt("BENCH_RUNS", 15));
    const int timerRounds = std::max(1, envInt("BENCH_TIMER_ROUNDS", 1));
    const int idleSeconds = std::max(1, envInt("BENCH_IDLE_SECONDS", 10));
    // Taken before any measurement, so the header can show how busy the machine was across the
    // run.
    const std::string loadBefore = loadAverage();
    // The game asks for xcb itself; the plain programs are told the same.
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    std::vector<std::string> rows;
    // Each call adds one markdown row, one cell per argument, in the same column order as the
    // header printed at the end.
    auto row = [&](std::initializer_list<std::string> cells) {
        std::string r = "|";
        for (const std::string& c : cells)
            r += " " + c + " |";
        rows.push_back(r);
    };
    auto verdict = [](bool ok) { return std::string(ok ? "met" : "**missed**"); };
    // Progress goes to stderr, so stdout carries only the report.
    auto progress = [](const std::string& s) { std::fprintf(stderr, "bench: %s\n", s.c_str()); };

    if (wanted("startup")) {
        // The display connection, and with it the Damage and XTest checks, is needed only when
        // start-up is measured.
        X x;
        // The game, the plain window, the plain window with one line of text
        // and the plain intro, in turns that rotate the order. The game's
        // intro is the client area alone or that with a 3 px edge around it.
        const Size client{559, 338}, edged{565, 344};
        // The game's window may appear at either size, with or without the edge. Each plain
        // program has exactly one.
        const std::vector<std::tuple<std::string, std::vector<std::string>, std::vector<Size>>> programs{
            {"game", {game}, {client, edged}},
            {"plain", {plain, "startup"}, {client}},
            {"plain-text", {plain, "startup-text"}, {client}},
            {"plain-intro", {plain, "startup-intro"}, {edged}}};
        std::map<std::string, std::vector<double>> paint, exit;
        progress("start-up, " + std::to_string(runs) + " runs each");
        // Run -1 is each program's warm-up. Its exit code is still checked, but its timings are
        // discarded.
        for (int i = -1; i < runs; ++i) { // -1: warm-up, takes the reference pixels
            for (std::size_t k = 0; k < programs.size(); ++k) {
                // The starting program rotates with each run. With four programs, run 0 goes
                // plain, plain-text, plain-intro, game, so no program is always first after a
                // pause.
                const auto& [key, args, sizes] = programs[(k + std::size_t(i + 1)) % programs.size()];
                const StartupRun r = startupRun(x, key, args, sizes);
                if (r.exitCode != 0)
                    die(key + " exited with " + std::to_string(r.exitCode));
                if (i < 0)
                    continue;
                paint[key].push_back(r.paintMs);
                exit[key].push_back(r.exitMs);
            }
        }
        // Whether the plain intro shows what the game shows, pixel for pixel.
        const X::Settled &gs = x.reference["game"], &is = x.reference["plain-intro"];
        // Bytes are compared only when the two settled frames have the same size.
        if (gs.width != is.width || gs.height != is.height) {
            progress("the game's intro is " + std::to_string(gs.width) + " × " + std::to_string(gs.height)
                     + ", the plain intro " + std::to_string(is.width) + " × " + std::to_string(is.height));
        } else {
            std::size_t differ = 0;
            // Counts differing bytes, not pixels, over the shorter of the two grabs.
            for (std::size_t b = 0; b < std::min(gs.pixels.size(), is.pixels.size()); ++b)
                differ += gs.pixels[b] != is.pixels[b];
            progress(differ ? "the plain intro's settled frame differs from the game's in " + std::to_string(differ)
                                  + " bytes"
                            : "the plain intro's settled frame equals the game's");
        }
        const double gp = median(paint["game"]), pp = median(paint["plain"]), tp = median(paint["plain-text"]),
                     ip = median(paint["plain-intro"]);
        const double ge = median(exit["game"]), pe = median(exit["plain"]), te = median(exit["plain-text"]),
                     ie = median(exit["plain-intro"]);
        // A window that draws no text cannot be the bar for one that draws
        // seven labels: these two are references, with no goal.
        row({"start-up, for reference: the bare window, painted / exit, ms (median of " + std::to_string(runs) + ")",
             fmt(gp) + " / " + fmt(ge), fmt(pp) + " / " + fmt(pe), ratio(gp, pp) + " / " + ratio(ge, pe), "", ""});
        row({"start-up, for reference: the plain window with one line of text, painted / exit, ms",
             fmt(gp) + " / " + fmt(ge), fmt(tp) + " / " + fmt(te), ratio(gp, tp) + " / " + ratio(ge, te), "", ""});
        // A NaN median makes the comparison false, so a missing figure shows as missed.
        row({"start-up: exec → intro first painted, vs a plain program drawing the same intro, ms", fmt(gp), fmt(ip),
             ratio(gp, ip), "≤ 1.1×", verdict(gp / ip <= 1.1)});
        row({"start-up: exec → exit after a key typed at first paint, vs the plain intro, ms", fmt(ge), fmt(ie),
             ratio(ge, ie), "≤ 1.1×", verdict(ge / ie <= 1.1)});
    }

    if (wanted("memory")) {
        // At least 10 runs of each program.
        const int memRuns = std::max(10, envInt("BENCH_MEMORY_RUNS", 10));
        std::vector<double> g, p;
        progress("memory, " + std::to_string(memRuns) + " runs each (about 12 s a game run)");
        for (int i = 0; i < memRuns; ++i) {
            for (int k = 0; k < 2; ++k) {
                // Even runs start with the game and odd runs with the plain program, so neither
                // always runs first.
                const bool isGame = (k == 0) == (i % 2 == 0);
                // Peak RSS is reported in KiB and shown in MiB.
                const auto f = figures(runDriver({isGame ? driver : plain, "memory"}));
                if (!f.count("peak_rss_kb"))
                    die("no peak RSS reported");
                (isGame ? g : p).push_back(std::atof(f.at("peak_rss_kb").c_str()) / 1024.0);
            }
        }
        const double gm = median(g), pm = median(p);
        row({"memory: peak RSS, board + instructions + about box open in play, MiB (median of "
                 + std::to_string(memRuns) + ")",
             fmt(gm), fmt(pm), ratio(gm, pm), "≤ 1.15×", verdict(gm / pm <= 1.15)});
    }

    if (wanted("timers")) {
        TickStats gs, ps;
        const std::map<std::string, std::string> gameNames{{"frmprincipale.Tmrsec", "Tmrsec"},
                                                           {"frmprincipale.Tmrgioco", "Tmrgioco"},
                                                           {"frmprincipale.Tmrclear", "Tmrclear"},
                                                           {"frmcont.Timer1", "countdown Timer1"}};
        const std::map<std::string, std::string> plainNames{{"plain.sec", "Tmrsec"},
                                                            {"plain.gioco", "Tmrgioco"},
                                                            {"plain.clear", "Tmrclear"},
                                                            {"plain.countdown", "countdown Timer1"}};
        // Each round runs one real game and then one plain run. The statistics accumulate over all
        // rounds.
        for (int i = 0; i < timerRounds; ++i) {
            progress("timers, round " + std::to_string(i + 1) + " of " + std::to_string(timerRounds)
                     + ": a real 60 s game, then the plain timers (about 2 min 20 s)");
            readTicks(runDriver({driver, "timers"}), "frmprincipale.Tmrsec", gameNames, gs);
            readTicks(runDriver({plain, "timers"}), "plain.sec", plainNames, ps);
        }
        std::vector<double> allGame, allPlain;
        for (const char* name : {"Tmrsec", "Tmrgioco", "Tmrclear", "countdown Timer1"}) {
            const auto& gl = gs.late[name];
            const auto& pl = ps.late[name];
            allGame.insert(allGame.end(), gl.begin(), gl.end());
            allPlain.insert(allPlain.end(), pl.begin(), pl.end());
            // The pop ticks' own row measures the waves against their
            // timeline from the load, where a slide would show; "all four"
            // takes every tick against its due time.
            const bool waves = std::string(name) == "Tmrgioco";
            // For the pop timer the row uses the offsets from the load's timeline instead of each
            // tick's own lateness.
            const auto& gr = waves ? gs.wavesOff : gl;
            const auto& pr = waves ? ps.wavesOff : pl;
            row({std::string("timers: ") + name + (waves ? " lateness against 1.0 + 2.2 n s from the load" : " lateness")
                     + " p50 / p99 / max, ms (" + std::to_string(gr.size()) + " ticks)",
                 fmt(percentile(gr, 50), 0) + " / " + fmt(percentile(gr, 99), 0) + " / " + fmt(percentile(gr, 100), 0),
                 fmt(percentile(pr, 50), 0) + " / " + fmt(percentile(pr, 99), 0) + " / " + fmt(percentile(pr, 100), 0),
                 "", "p99 ≤ 4", verdict(percentile(gr, 99) <= 4)});
        }
        row({"timers: all four, each tick against its due time, lateness p50 / p99 / max, ms ("
                 + std::to_string(allGame.size()) + " ticks)",
             fmt(percentile(allGame, 50), 0) + " / " + fmt(percentile(allGame, 99), 0) + " / "
                 + fmt(percentile(allGame, 100), 0),
             fmt(percentile(allPlain, 50), 0) + " / " + fmt(percentile(allPlain, 99), 0) + " / "
                 + fmt(percentile(allPlain, 100), 0),
             "", "p99 ≤ 4", verdict(percentile(allGame, 99) <= 4)});
        // The 27th wave of a game, off its time on the timeline from the
        // load; and how long every wave stays up, 1.2 s.
        // The largest distance of a figure from where it should be.
        auto worst = [](const std::vector<double>& v, double around = 0) {
            // The largest absolute distance from around. An empty vector gives 0, which is why the
            // rows below check for emptiness first.
            double w = 0;
            for (double d : v)
                w = std::max(w, std::fabs(d - around));
            return w;
        };
        row({"timers: the 27th wave (Tmrgioco), ms off 1.0 + 2.2 × 26 s from the board's load",
             gs.lastWaveOff.empty() ? "–" : fmt(worst(gs.lastWaveOff), 0),
             ps.lastWaveOff.empty() ? "–" : fmt(worst(ps.lastWaveOff), 0), "", "≤ 4",
             verdict(!gs.lastWaveOff.empty() && worst(gs.lastWaveOff) <= 4)});
        // The median first and last wave, then the range over all waves; a dash when no wave was
        // paired with a clear.
        auto upCell = [&](const TickStats& t) {
            if (t.up.empty())
                return std::string("–");
            return fmt(median(t.upFirst), 0) + " / " + fmt(median(t.upLast), 0) + " / "
                 + fmt(*std::min_element(t.up.begin(), t.up.end()), 0) + "–"
                 + fmt(*std::max_element(t.up.begin(), t.up.end()), 0);
        };
        row({"timers: waves up, pop tick to clear tick, first / last / all (" + std::to_string(gs.up.size())
                 + " waves), ms",
             upCell(gs), upCell(ps), "", "1200 ± 4", verdict(!gs.up.empty() && worst(gs.up, waveMs - firstWaveMs) <= 4)});
        const double worstDrift = worst(gs.drift), worstPlainDrift = worst(ps.drift);
        row({"timers: clock (Tmrsec) drift at its 60th tick, ms", gs.drift.empty() ? "–" : fmt(worstDrift, 0),
             ps.drift.empty() ? "–" : fmt(worstPlainDrift, 0), "", "≤ 2",
             verdict(!gs.drift.empty() && worstDrift <= 2)});
        const double gc = median(gs.playCpuPercent), pc = median(ps.playCpuPercent);
        row({"CPU of a playing board, % of one core over the 60 s", fmt(gc, 2), fmt(pc, 2), ratio(gc, pc), "< 1 %",
             verdict(gc < 1.0)});
    }

    if (wanted("idle")) {
        std::string strace;
        // The last executable path found is used; no strace means no system calls are counted.
        for (const char* p : {"/usr/bin/strace", "/bin/strace"})
            if (access(p, X_OK) == 0)
                strace = p;
        progress("idle, " + std::to_string(idleSeconds) + " s each" + (strace.empty() ? " (no strace: no system calls counted)" : ""));
        const IdleResult g = idleRun({driver, "idle"}, strace, tmp, idleSeconds);
        const IdleResult p = idleRun({plain, "idle"}, strace, tmp, idleSeconds);
        const std::string span = std::to_string(idleSeconds) + " s";
        // The game passes when its CPU time is no more than the plain program's, or 0.5 ms if that
        // is larger.
        row({"idle board, " + span + ": CPU time, ms", fmt(g.cpuMs, 2), fmt(p.cpuMs, 2), "", "none (as plain)",
             verdict(g.cpuMs <= std::max(p.cpuMs, 0.5))});
        // This verdict needs strace, so without it the row always shows missed.
        row({"idle board, " + span + ": system calls" + (g.which.empty() && p.which.empty() ? "" : " (which)"),
             strace.empty() ? "–" : std::to_string(g.syscalls) + (g.which.empty() ? "" : " (" + g.which + ")"),
             strace.empty() ? "–" : std::to_string(p.syscalls) + (p.which.empty() ? "" : " (" + p.which + ")"), "",
             "none (as plain)", verdict(!strace.empty() && g.syscalls <= p.syscalls)});
        row({"idle board, " + span + ": context switches, voluntary / involuntary",
             std::to_string(g.voluntary) + " / " + std::to_string(g.involuntary),
             std::to_string(p.voluntary) + " / " + std::to_string(p.involuntary), "", "none (as plain)",
             verdict(g.voluntary <= p.voluntary)});
    }

    // The header is printed after every section has run, so the second load average is taken after
    // all the measurements.
    std::printf("Machine: %s. Display: Xvfb. Build: Release. Load average (1, 5, 15 min) before: %s, after: %s.\n\n",
                machine().c_str(), loadBefore.c_str(), loadAverage().c_str());
    std::printf("| benchmark | brombi | plain Qt | ratio | goal | |\n|---|---|---|---|---|---|\n");
    for (const std::string& r : rows)
        std::printf("%s\n", r.c_str());
    // Only a count is reported, on stderr, so the table on stdout stays unchanged.
    if (xErrors)
        std::fprintf(stderr, "bench: %d X errors ignored (windows gone before a request reached them)\n", xErrors);
    return 0;
}
