#pragma once

#include <array>

#include "game/gameform.h"

class Label;
class PictureBox;
class QLabel;
class QPushButton;

// The main board: eight burrows, the clock, the score and the level.
class frmprincipale final : public GameForm {
public:
    explicit frmprincipale(Program& program);

    // Runs at the normal end when the board has been opened in this run.
    void Form_Terminate();

private:
    void build(FormWindow& window) override;
    void Form_Load() override;
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Picture1_Click(int index);
    void Tmrgioco_Timer();
    void Tmrclear_Timer();
    void Tmrsec_Timer();
    void Timer1_Timer();
    // Hides, then disables, every creature still up.
    void sendBackCreatures();

    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command3 = nullptr;
    Label* Label2 = nullptr;
    Label* Label1 = nullptr;
    Label* Lblsec = nullptr;
    Label* Lblpunti = nullptr;
    Label* Lblpoint = nullptr;
    Label* Lblbrombi = nullptr;
    Label* lblbromb = nullptr;
    Label* Label4 = nullptr;
    Label* Lbllevel = nullptr;
    Label* Lblliv = nullptr;
    std::array<PictureBox*, 8> Picture1{};
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Image6 = nullptr;
    QLabel* Image7 = nullptr;
    QLabel* Image8 = nullptr;
    Timer* Tmrsec = nullptr;
    Timer* Tmrgioco = nullptr;
    Timer* Tmrclear = nullptr;
    Timer* Timer1 = nullptr;
};
