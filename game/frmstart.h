#pragma once

#include "game/gameform.h"

class Label;
class QPushButton;

// The disclaimer: accept to reach the board, or flee.
class frmstart final : public GameForm {
public:
    explicit frmstart(Program& program);

private:
    void build(FormWindow& window) override;
    void Command1_Click();
    void Command2_Click();

    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    Label* Label3 = nullptr;
};
