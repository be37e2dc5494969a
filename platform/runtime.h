#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/random.h"

class Clock;
class Form;
class MsgBox;
class Registry;
class Shell;

// The platform services a run uses.
struct Services {
    std::unique_ptr<Clock> clock;
    std::unique_ptr<MsgBox> messages;
    std::unique_ptr<Registry> registry;
    std::unique_ptr<Shell> shell;

    Services();
    ~Services();
    Services(Services&&) noexcept;
    Services& operator=(Services&&) noexcept;

    // Real time, real message boxes, the system's registry and shell.
    static Services system();
};

// One run of the program: its services, its windows, and how it ends.
// Every event reaches a handler through dispatch(), so "a handler has
// finished" is one place: the normal end is looked for there.
class Runtime {
public:
    explicit Runtime(Services services);
    virtual ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Clock& clock() const { return *services_.clock; }
    MsgBox& messages() const { return *services_.messages; }
    Registry& registry() const { return *services_.registry; }
    Shell& shell() const { return *services_.shell; }
    Random& random() { return random_; }

    // Runs one handler, then ends the run if no window is left loaded.
    void dispatch(const std::function<void()>& handler);
    // The platform's close command has closed a window.
    void closedByPlatform();
    // Every window vanishes and the run ends; no further handler runs.
    void endAtOnce();

    bool ended() const { return ended_; }
    bool anyLoaded() const;
    const std::vector<Form*>& forms() const { return forms_; }

    // Leaves the event loop with an exit code; tests replace it.
    std::function<void(int)> onExit;

protected:
    // Runs at the normal end, after the last window has gone.
    virtual void terminate() {}

private:
    friend class Form;
    void addForm(Form* form) { forms_.push_back(form); }
    void checkNormalEnd();

    Services services_;
    Random random_;
    std::vector<Form*> forms_;
    bool ended_ = false;
};
