#include "platform/shell.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The system would stop reading the path at the NUL and act on the file
// before it, which is not the one asked for.
bool holdsNul(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

class PosixShell final : public Shell {
public:
    // Hidden means a name starting with '.'; there are no system files here.
    std::string existingFileName(const std::string& path) override
    {
        struct stat info {};
        if (path.empty() || holdsNul(path) || ::stat(path.c_str(), &info) != 0
            || !S_ISREG(info.st_mode))
            return {};
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.empty() || name.front() == '.')
            return {};
        return name;
    }

    bool launch(const std::string& path) override
    {
        if (path.empty() || holdsNul(path))
            return false;

        posix_spawnattr_t attributes;
        if (posix_spawnattr_init(&attributes) != 0)
            return false;
        // The program starts clean: no signal blocked or ignored because the
        // game's threads had it so, and in a process group of its own, so a
        // Ctrl+C meant for the game leaves it running.
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF
                                     | POSIX_SPAWN_SETPGROUP);

        // The path itself is the program (no PATH search, no shell) and its
        // only argument is its own name.
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        pid_t pid = 0;
        const int error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        if (error != 0)
            return false;

        reapLater(pid);
        return true;
    }

private:
    // The program may run for hours: a thread of its own waits for exactly
    // this child, so no zombie is left and the caller never blocks. Waiting
    // by pid leaves every other child (QProcess's) to its owner, and no
    // SIGCHLD handling of the process changes.
    static void reapLater(pid_t pid)
    {
        try {
            std::thread([pid] {
                int status = 0;
                while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the program runs all the same and stays a
            // zombie until the game ends, which beats reporting a failed start.
        }
    }
};

} // namespace

std::unique_ptr<Shell> systemShell()
{
    return std::make_unique<PosixShell>();
}
