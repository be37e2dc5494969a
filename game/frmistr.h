#pragma once

#include "game/gameform.h"

class Label;
class QPushButton;

// The rules of the game, beside the board.
class Frmistr final : public GameForm {
public:
    explicit Frmistr(Program& program);

private:
    void build(FormWindow& window) override;
    void Command1_Click();

    Label* Label1 = nullptr;
    Label* Label2 = nullptr;
    Label* Label3 = nullptr;
    QPushButton* Command1 = nullptr;
};
