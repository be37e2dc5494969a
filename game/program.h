#pragma once

#include "about/frmabout.h"
#include "game/frmcont.h"
#include "game/frmintro.h"
#include "game/frmistr.h"
#include "game/frmprincipale.h"
#include "game/frmstart.h"
#include "game/module1.h"
#include "platform/runtime.h"

// One run of the game: its state, its six windows and its services.
class Program final : public Runtime {
public:
    explicit Program(Services services);

    // Start-up: all state is 0, and the intro is the only window opened.
    void start();

    Module1 state;
    ::frmintro frmintro;
    ::frmstart frmstart;
    ::frmprincipale frmprincipale;
    ::frmcont frmcont;
    ::Frmistr Frmistr;
    ::frmAbout frmAbout;

protected:
    void terminate() override;
};
