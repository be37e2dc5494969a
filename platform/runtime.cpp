/*
 * Builds the system services and decides how a run ends. Each handler runs through dispatch, and
 * after it, as after a platform close, checkNormalEnd ends the run once no form is loaded.
 * endAtOnce closes every form instead and skips terminate. Only the first of these paths reaches
 * onExit.
 */
#include "platform/runtime.h"

#include <QCoreApplication>

#include "platform/clock.h"
#include "platform/form.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/shell.h"

Services::Services() = default;
Services::~Services() = default;
Services::Services(Services&&) noexcept = default;
Services& Services::operator=(Services&&) noexcept = default;

Services Services::system()
{
    Services s;
    s.clock = std::make_unique<QtClock>();
    s.messages = std::make_unique<QtMsgBox>();
    s.registry = systemRegistry();
    s.shell = systemShell();
    return s;
}

// Outside tests, the exit code goes to QCoreApplication::exit and leaves the event loop.
Runtime::Runtime(Services services)
    : onExit([](int code) { QCoreApplication::exit(code); }), services_(std::move(services))
{
}

Runtime::~Runtime() = default;

void Runtime::dispatch(const std::function<void()>& handler)
{
    // Once the run has ended, any later event is dropped without running its handler.
    if (ended_)
        return;
    handler();
    checkNormalEnd();
}

void Runtime::closedByPlatform() { checkNormalEnd(); }

bool Runtime::anyLoaded() const
{
    for (const Form* f : forms_)
        if (f->loaded())
            return true;
    return false;
}

void Runtime::checkNormalEnd()
{
    if (ended_ || anyLoaded())
        return;
    // Set before terminate, so a dispatch or close reached from terminate returns at once.
    ended_ = true;
    terminate();
    onExit(0);
}

void Runtime::endAtOnce()
{
    if (ended_)
        return;
    // Set before the forms close, so a closedByPlatform that a close leads to finds the run
    // already ended.
    ended_ = true;
    for (Form* f : forms_)
        f->close();
    onExit(0);
}
