#include "about/frmabout.h"

#include <QShortcut>
#include <string>

#include "about/getkeyvalue.h"
#include "platform/layout.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/shell.h"

namespace {
// Where System Information is named: first by its own path, else by the
// folder that holds it.
const char* const sysInfoPathKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* const sysInfoPathValue = "PATH";
const char* const sysInfoFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* const sysInfoFolderValue = "MSINFO";
} // namespace

frmAbout::frmAbout(Runtime& runtime) : Form(runtime, "frmAbout") {}

void frmAbout::build(FormWindow& w)
{
    setupWindow(w, {.caption = "About brombi", .left = 6705, .top = 6300, .width = 5730, .height = 3555,
                     .kind = WindowKind::FixedDialog});

    // clang-format off
    lblTitle       = makeLabel(&w, {"lblTitle", "BROMBI SFOLCANTI", 960, 120, 3885, 480, "MS Sans Serif", 13.5, true, 0x00000000, 0x00C0FFC0, Qt::AlignHCenter, false});
    lblVersion     = makeLabel(&w, {"lblVersion", "Version 2.0", 3945, 780, 990, 240, "MS Sans Serif", 9.75, false, DefaultColour, 0x00C0C0FF, Qt::AlignRight, true});
    lblDescription = makeLabel(&w, {"lblDescription", "Questo gioco è stato concepito per i celebrolesi quindi non stupitevi se dopo poco vi stancherete di giocarci: è normalissimo!", 960, 1125, 3885, 1170, "MS Sans Serif", 9.75, false, 0x00FF0000, DefaultColour, Qt::AlignHCenter, false});
    // Two lines, grey over white, make an etched rule.
    Line1[1]       = new Line(&w, {px(90), px(2445)}, {px(5654), px(2445)}, colourFromBgrOrSystem(0x00808080), 1);
    Line1[0]       = new Line(&w, {px(105), px(2460)}, {px(5654), px(2460)}, colourFromBgrOrSystem(0x00FFFFFF), 2);
    lblDisclaimer  = makeLabel(&w, {"lblDisclaimer", "Warning: SE IL PROGRAMMA NON VIENE CORRETTAMENTE INSALLATO LA VOSTRA VERSIONE DI WINDOWS IMPAZZIRA' INCOMINCIANDO A SPACCIARE MARJUWANA.", 255, 2625, 3870, 825, "MS Sans Serif", 8.25, false, 0x000000FF, DefaultColour, Qt::AlignLeft, false});
    cmdOK          = makeButton(&w, {"cmdOK", "OK", 4245, 2640, 1260, 345});
    cmdSysInfo     = makeButton(&w, {"cmdSysInfo", "&System Info...", 4260, 3075, 1245, 345});
    // clang-format on
    Line1[1]->setObjectName("Line1(1)");
    Line1[0]->setObjectName("Line1(0)");
    // The white line is two pixels wide, centred a pixel below the grey one,
    // so it covers the grey row unless the grey line lies on top.
    Line1[1]->raise();
    QWidget::setTabOrder(cmdOK, cmdSysInfo);

    onClick(cmdOK, [this] { cmdOK_Click(); });
    onClick(cmdSysInfo, [this] { cmdSysInfo_Click(); });
    // OK is the cancel button too. Enter needs nothing more: only the two
    // buttons take the focus, and the focused one presses on Enter.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &w);
    QObject::connect(esc, &QShortcut::activated, cmdOK, [this] { cmdOK->click(); });
}

void frmAbout::cmdOK_Click() { close(); }

void frmAbout::cmdSysInfo_Click() { StartSysInfo(); }

void frmAbout::StartSysInfo()
{
    Registry& registry = runtime().registry();
    Shell& shell = runtime().shell();
    std::string SysInfoPath;
    auto launched = [&]() -> bool {
        // The registry may name the program itself: start it as it stands.
        if (GetKeyValue(registry, HKEY_LOCAL_MACHINE, sysInfoPathKey, sysInfoPathValue, SysInfoPath))
            return shell.launch(SysInfoPath);
        // Or only its folder, which must hold the program.
        if (!GetKeyValue(registry, HKEY_LOCAL_MACHINE, sysInfoFolderKey, sysInfoFolderValue, SysInfoPath))
            return false;
        const std::string joined = SysInfoPath + "\\MSINFO32.EXE";
        if (shell.existingFileName(joined).empty())
            return false;
        SysInfoPath = joined;
        return shell.launch(SysInfoPath);
    };
    bool ok = false;
    // Every failure on the way, from the registry, the file test or the
    // launch, ends in the one message; nothing is tried again.
    try {
        ok = launched();
    } catch (...) {
    }
    if (!ok)
        runtime().messages().show("System Information Is Unavailable At This Time", "", MsgStyle::OkOnly,
                                  window());
}
