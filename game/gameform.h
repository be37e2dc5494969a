#pragma once

#include "platform/form.h"
#include "game/module1.h"

class Program;

// A window of the game: reaches the game state and the other windows
// through its program.
class GameForm : public Form {
public:
    GameForm(Program& program, const char* name);

protected:
    Program& program() const { return program_; }
    Module1& state() const;

private:
    Program& program_;
};
