#pragma once

#include "game/gameform.h"

class Label;
class QFrame;
class QLabel;

// The intro: a black screen that gives way to the disclaimer after 3.5 s,
// or ends the run at a key.
class frmintro final : public GameForm {
public:
    explicit frmintro(Program& program);

private:
    void build(FormWindow& window) override;
    void Form_KeyPress(int keyAscii) override;
    void Timer1_Timer();

    QFrame* Frame1 = nullptr;
    Timer* Timer1 = nullptr;
    Label* Label2 = nullptr;
    QLabel* Image2 = nullptr;
    Label* Label1 = nullptr;
    Label* lblWarning = nullptr;
    Label* lblVersion = nullptr;
    Label* lblPlatform = nullptr;
    Label* lblLicenseTo = nullptr;
    Label* lblCompanyProduct = nullptr;
};
