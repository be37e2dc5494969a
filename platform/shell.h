#pragma once

#include <memory>
#include <string>

// What the about box needs of the operating system's shell, without any
// command interpreter in between.
// A path holding a NUL is neither tested nor started: existingFileName gives "".
class Shell {
public:
    virtual ~Shell() = default;

    // The name (last path component) of the ordinary file at path, or "" if
    // there is none: a folder, a hidden file or a system file does not count.
    // The path is taken literally, with no patterns.
    virtual std::string existingFileName(const std::string& path) = 0;

    // Starts the program at path in a normal window with the focus, with no
    // arguments, and returns without waiting for it. False when it cannot be
    // started (empty path, nothing there, not a program).
    virtual bool launch(const std::string& path) = 0;
};

// The shell of this system.
std::unique_ptr<Shell> systemShell();
