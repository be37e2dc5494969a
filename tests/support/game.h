#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <memory>
#include <optional>

#include "game/program.h"
#include "platform/clock.h"
#include "platform/layout.h"
#include "platform/registry.h"
#include "platform/timer.h"
#include "support/fakes.h"

// A fresh run of the game on the virtual clock, with recording fakes for
// every service. Drives the real windows.
class Game {
public:
    Game();
    ~Game();

    Program& program() { return *program_; }
    Module1& state() { return program_->state; }
    VirtualClock& clock() { return *clock_; }
    RecordingMsgBox& messages() { return *messages_; }
    MemoryHive& registry() { return *registry_; }
    FakeShell& shell() { return *shell_; }
    // The exit code once the run has ended.
    std::optional<int> exitCode;

    // Start-up, as main() does it.
    void start() { program_->start(); }
    void advance(std::int64_t ms) { clock_->advance(ms); }

    // Start-up, "&ACCETTO" after the intro: the idle board.
    void toIdleBoard();
    // ... then "&NUOVO GIOVO" and the whole countdown: the armed board.
    void toArmedBoard();

    // Controls of a loaded window by name (nullptr when not loaded).
    template <class T = QWidget> T* control(Form& form, const char* name)
    {
        return form.window() ? form.window()->findChild<T*>(name) : nullptr;
    }
    QString caption(Form& form, const char* name);
    Timer* timer(Form& form, const char* name) { return control<Timer>(form, name); }
    PictureBox* creature(int index);
    // Which creatures are up, as "..X....X"; "--------" when the board is not loaded.
    QString board();
    // A mouse click on a button, as the player makes it.
    void click(Form& form, const char* name);
    // A mouse click on creature index (whatever its state).
    void clickCreature(int index);
    // Names of the loaded windows, in program order.
    QStringList loaded();

    // The platform's close command on a window (its title-bar button).
    void closeByPlatform(Form& form);
    // A key through the window system to the window's focus, as typed;
    // text defaults to what the key types (empty for Shift, arrows, ...).
    void key(Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    void key(Form& form, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {});
    // Alt+letter on an active window: it presses its button at once.
    void accessKey(Form& form, char letter);
    // The control that has the window's keyboard focus ("" if none).
    QString focus(Form& form);
    // Names of the controls that Tab (or Shift+Tab) visits, from the one
    // with the focus until the focus comes back to it.
    QStringList tabCycle(Form& form, bool backwards = false);
    // Names of the form's timers that are counting.
    QStringList counting(Form& form);
    // The whole game state as text, for before/after comparisons.
    QString stateText();

private:
    VirtualClock* clock_;
    RecordingMsgBox* messages_;
    MemoryHive* registry_;
    FakeShell* shell_;
    std::unique_ptr<Program> program_;
};
