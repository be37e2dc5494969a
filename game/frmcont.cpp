/*
 * Counts down from 5 in a label that swells on every 100 ms tick, then hands over to the board
 * with play armed. Form_Load seeds the two shared countdown fields and Timer1_Timer steps them
 * until the value reaches 0.
 */
#include "game/frmcont.h"

#include "game/program.h"
#include "platform/layout.h"
#include "platform/timer.h"

frmcont::frmcont(Program& program) : GameForm(program, "frmcont") {}

void frmcont::build(FormWindow& w)
{
    setupWindow(w, {.caption = "", .left = 6525, .top = 5550, .width = 4800, .height = 3930,
                     .kind = WindowKind::DialogNoTitle, .keyPreview = true, .backColour = 0x0080C0FF});

    Timer1 = makeTimer("Timer1", 100, true, [this] { Timer1_Timer(); });
    // clang-format off
    Label1 = makeLabel(&w, {"Label1", "READY?", 1418, 240, 1965, 660, "Palatino Linotype", 24, true, 0x00FF0000, 0x000080FF, Qt::AlignHCenter, true});
    Label2 = makeLabel(&w, {"Label2", "", 353, 960, 4095, 2895, "Courier New", 8.25, true, 0x000000FF, 0x0080C0FF, Qt::AlignHCenter, false});
    // clang-format on
}

void frmcont::Form_Load()
{
    state().countdownValue = 5;
    state().countdownTicks = 0;
}

void frmcont::Timer1_Timer()
{
    Module1& s = state();
    s.countdownTicks += 1;
    // Every ninth tick sets the size back to 8 and takes one off the value. The growth below still
    // runs, so each new number appears at 23 and reaches 143 by the eighth tick after.
    if (s.countdownTicks == 9) {
        s.countdownTicks = 0;
        QFont f = Label2->font();
        f.setPointSizeF(8.0f);
        Label2->setFont(f);
        s.countdownValue -= 1;
        if (s.countdownValue == 0) {
            program().frmcont.close();
            // Set before the board opens, so its Form_Load finds play armed and starts the clocks.
            s.playArmed = 1;
            program().frmprincipale.open();
            return;
        }
    }
    // The number grows from whatever size the label reports.
    QFont f = Label2->font();
    f.setPointSizeF(float(f.pointSizeF()) + 15.0f);
    Label2->setFont(f);
    Label2->setCaption(QString::number(s.countdownValue));
}
