/*
 * Builds the borderless black intro: a frame holding the title, a logo and several captions, with
 * Timer1 running from the start. After 3500 ms the timer opens the disclaimer window and closes
 * this one. A key press closes this window alone.
 */
#include "game/frmintro.h"

#include <QFrame>

#include "game/program.h"
#include "platform/layout.h"
#include "platform/timer.h"

frmintro::frmintro(Program& program) : GameForm(program, "frmintro") {}

void frmintro::build(FormWindow& w)
{
    setupWindow(w, {.caption = "", .left = 4725, .top = 4125, .width = 8385, .height = 5070,
                     .kind = WindowKind::DialogNoTitle, .keyPreview = true, .backColour = 0x00000000});

    // The frame overhangs the client area by 120 at the top and 45 at the
    // bottom, so its children sit 120 twips higher than their numbers say.
    Frame1 = new QFrame(&w);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::NoFrame);
    // The height of 5235 is the window's 5070 plus the 120 and 45 overhangs. The y of -120 lifts
    // the frame above the client area.
    Frame1->setGeometry(0, px(-120), px(8385), px(5235));
    QPalette pal = Frame1->palette();
    pal.setColor(QPalette::Window, colourFromBgrOrSystem(0x00000000));
    Frame1->setPalette(pal);
    // A plain QFrame paints no background of its own; without auto-fill the palette colour set
    // above would not be drawn.
    Frame1->setAutoFillBackground(true);

    Timer1 = makeTimer("Timer1", 3500, true, [this] { Timer1_Timer(); });

    constexpr auto C = Qt::AlignHCenter;
    constexpr auto R = Qt::AlignRight;
    constexpr std::uint32_t black = 0x00000000;
    // clang-format off
    Label2            = makeLabel(Frame1, {"Label2", "BROMBI SFOLCANTI", 1245, 480, 6135, 840, "Arial", 36, true, 0x0000FFFF, black, C, true});
    Image2            = makeImage(Frame1, "Image2", 120, 2160, 3150, 1560, "logo.bmp");
    Label1            = makeLabel(Frame1, {"Label1", "!!  attendere  !!", 2040, 3840, 3015, 495, "Palatino Linotype", 15.75, true, 0x000080FF, black, C, false});
    lblWarning        = makeLabel(Frame1, {"lblWarning", "Warning:when this program is bad running the orbita of pianeta rischia di to be deviata.", 150, 4800, 8175, 315, "Arial", 8.25, false, 0x00FFFF80, black, C, false});
    lblVersion        = makeLabel(Frame1, {"lblVersion", "Versione 2.00", 6240, 3720, 1545, 285, "Arial", 12, true, 0x00FFFFFF, black, R, true});
    lblPlatform       = makeLabel(Frame1, {"lblPlatform", "PIATTAFORMA:Windows nove otto e successivi", 3360, 2280, 4470, 240, "Arial", 9.75, true, 0x00FFFFFF, black, R, true});
    lblLicenseTo      = makeLabel(Frame1, {"lblLicenseTo", "Concesso in licenza a chiunque abbia il coraggio di giocare", 960, 240, 6855, 255, "Arial", 8.25, false, 0x00C0FFFF, black, R, false});
    lblCompanyProduct = makeLabel(Frame1, {"lblCompanyProduct", "Una produzione Brombi Soft", 1357, 1680, 5670, 480, "Arial", 20.25, true, 0x00FFFFC0, black, C, true});
    // clang-format on
}

void frmintro::Timer1_Timer()
{
    // The disclaimer opens before the intro closes, so it is up before the intro goes.
    program().frmstart.open();
    program().frmintro.close();
}

void frmintro::Form_KeyPress(int /*keyAscii*/)
{
    // Closes only the intro: unlike the timer path, no other window is opened here.
    program().frmintro.close();
}
