#pragma once

#include "game/gameform.h"

class Label;

// The "READY?" countdown between a new game and the armed board.
class frmcont final : public GameForm {
public:
    explicit frmcont(Program& program);

private:
    void build(FormWindow& window) override;
    void Form_Load() override;
    void Timer1_Timer();

    Timer* Timer1 = nullptr;
    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
};
