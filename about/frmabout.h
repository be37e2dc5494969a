#pragma once

#include "platform/form.h"

class Label;
class Line;
class QPushButton;

// The about box. It shares nothing with the game.
class frmAbout final : public Form {
public:
    explicit frmAbout(Runtime& runtime);

    // Finds the System Information program through the registry and starts
    // it, or says that it is unavailable.
    void StartSysInfo();

private:
    void build(FormWindow& window) override;
    void cmdOK_Click();
    void cmdSysInfo_Click();

    Label* lblTitle = nullptr;
    Label* lblVersion = nullptr;
    Label* lblDescription = nullptr;
    Line* Line1[2] = {};
    Label* lblDisclaimer = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;
};
