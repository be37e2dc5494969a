/*
 * Defines the game form base and the program that owns the shared state and the six windows. Start
 * clears the state and opens the intro.
 */
#include "game/program.h"

#include "platform/layout.h"

static void initResources() { Q_INIT_RESOURCE(assets); }

GameForm::GameForm(Program& program, const char* name) : Form(program, name), program_(program) {}

Module1& GameForm::state() const { return program_.state; }

Program::Program(Services services)
    : Runtime(std::move(services)), frmintro(*this), frmstart(*this), frmprincipale(*this), frmcont(*this),
      Frmistr(*this), frmAbout(*this)
{
    initResources();
    registerFontSubstitutes();
}

void Program::start()
{
    // Clearing here means each start begins from zero.
    state = Module1{};
    frmintro.open();
}

void Program::terminate()
{
    // The board's instance exists once it has been opened in this run.
    if (frmprincipale.created())
        frmprincipale.Form_Terminate();
}
