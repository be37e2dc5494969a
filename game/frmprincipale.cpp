/*
 * Runs the game board: four buttons, score and clock labels, eight burrows with eight creature
 * boxes over them, and four timers that start disabled. Form_Load starts the clock and the
 * creature timers only when the countdown window has armed play. Tmrgioco then raises random
 * creatures, while Tmrclear and clicks send them back, and Tmrsec counts the 60 seconds down.
 * Clicks add points and, once a level's targets are cleared, move on to the next level. New Game
 * leaves through the countdown window, which reopens the board armed.
 */
#include "game/frmprincipale.h"

#include <cmath>
#include <cstdint>

#include "game/program.h"
#include "platform/layout.h"
#include "platform/msgbox.h"
#include "platform/timer.h"

frmprincipale::frmprincipale(Program& program) : GameForm(program, "frmprincipale") {}

void frmprincipale::build(FormWindow& w)
{
    setupWindow(w, {.caption = "Annienta i brombi assatanati", .left = 3285, .top = 2385, .width = 11220,
                     .height = 10050, .kind = WindowKind::FixedSingle, .backColour = 0x0080FF80});
    w.setBackgroundPicture(picture("background.bmp"));

    // clang-format off
    Command1 = makeButton(&w, {"Command1", "&NUOVO GIOVO", 240, 120, 2055, 495});
    Command2 = makeButton(&w, {"Command2", "&ISTRUZIONI", 2520, 120, 2055, 495});
    Command4 = makeButton(&w, {"Command4", "&ABOUT", 4800, 120, 2055, 495});
    Command3 = makeButton(&w, {"Command3", "&ESCI", 7080, 120, 1935, 495});

    constexpr auto C = Qt::AlignHCenter;
    constexpr auto R = Qt::AlignRight;
    constexpr std::uint32_t red = 0x000000FF, blue = 0x00FF0000, yellow = 0x0000FFFF;
    Label2    = makeLabel(&w, {"Label2", "Annienta i brombi di SATANA", 240, 720, 7935, 975, "Palatino Linotype", 27.75, true, blue, red, C, false});
    Label1    = makeLabel(&w, {"Label1", "TIME REMANING", 8400, 720, 1935, 255, "MS Sans Serif", 9.75, true, DefaultColour, red, C, false});
    Lblsec    = makeLabel(&w, {"Lblsec", "60", 8400, 1080, 1935, 735, "Arial", 36, true, yellow, red, C, false});
    Lblpunti  = makeLabel(&w, {"Lblpunti", "punteggio", 120, 1920, 1905, 315, "Lucida Console", 15.75, true, yellow, red, C, true});
    Lblpoint  = makeLabel(&w, {"Lblpoint", "0", 2160, 1920, 1335, 375, "MS Sans Serif", 18, true, yellow, blue, R, false});
    Lblbrombi = makeLabel(&w, {"Lblbrombi", "brombi mancanti", 3630, 1920, 2955, 315, "Lucida Console", 15.75, true, yellow, red, C, true});
    lblbromb  = makeLabel(&w, {"lblbromb", "10", 6720, 1920, 1095, 375, "MS Sans Serif", 18, true, yellow, blue, R, false});
    Label4    = makeLabel(&w, {"Label4", "livello", 8040, 1920, 1485, 315, "Lucida Console", 15.75, true, yellow, red, C, true});
    Lbllevel  = makeLabel(&w, {"Lbllevel", "1", 9720, 1920, 1095, 375, "MS Sans Serif", 18, true, yellow, blue, R, false});
    // Blank between level-ups: Picture1_Click writes the new level here, and Timer1 blanks it
    // again 2500 ms later.
    Lblliv    = makeLabel(&w, {"Lblliv", " ", 5295, 5880, 105, 420, "Palatino Linotype", 15.75, true, blue, 0x0000C000, C, true});

    // Each burrow lies under its creature box, starting 360 twips to its left.
    Image1 = makeImage(&w, "Image1", 840, 4200, 1725, 750, "burrow_a.bmp");
    Image7 = makeImage(&w, "Image7", 4440, 4200, 1725, 750, "burrow_b.bmp");
    Image6 = makeImage(&w, "Image6", 8040, 4200, 1725, 750, "burrow_a.bmp");
    Image5 = makeImage(&w, "Image5", 2520, 6600, 1725, 750, "burrow_b.bmp");
    Image4 = makeImage(&w, "Image4", 6360, 6600, 1725, 750, "burrow_b.bmp");
    Image3 = makeImage(&w, "Image3", 840, 9000, 1725, 750, "burrow_a.bmp");
    Image2 = makeImage(&w, "Image2", 4440, 9000, 1725, 750, "burrow_b.bmp");
    Image8 = makeImage(&w, "Image8", 8040, 9000, 1725, 750, "burrow_a.bmp");
    // clang-format on

    static constexpr int boxes[8][2] = {{1200, 3120}, {4800, 3120}, {8400, 3120}, {2880, 5520},
                                        {6720, 5520}, {1200, 7920}, {4800, 7920}, {8400, 7920}};
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Picture1(" + QByteArray::number(i) + ")";
        Picture1[i] = makePictureBox(&w, name.constData(), boxes[i][0], boxes[i][1], 945, 1080, "creature.bmp");
        Picture1[i]->setProperty("index", i);
        // Creatures start hidden and disabled; only Tmrgioco brings them up.
        Picture1[i]->setVisible(false);
        Picture1[i]->setEnabled(false);
        Picture1[i]->raise(); // creatures stand above labels and burrows
        // i is captured by value, so each box reports its own index.
        onClick(Picture1[i], [this, i] { Picture1_Click(i); });
    }

    // Command2 goes behind Picture1(7) first: Qt takes a pair that already
    // follows round the end of the chain as in order, which would leave
    // Command2 first in the window and give it the opening focus.
    QWidget::setTabOrder(Picture1[7], Command2);
    QWidget::setTabOrder(Picture1[0], Command1);
    QWidget::setTabOrder(Command1, Command3);
    QWidget::setTabOrder(Command3, Command4);
    QWidget::setTabOrder(Command4, Picture1[1]);
    for (int i = 1; i < 7; ++i)
        QWidget::setTabOrder(Picture1[i], Picture1[i + 1]);

    // Created disabled: Form_Load starts the first three when play is armed, and Timer1 runs only
    // after a level-up.
    Tmrsec = makeTimer("Tmrsec", 1000, false, [this] { Tmrsec_Timer(); });
    Tmrgioco = makeTimer("Tmrgioco", 1000, false, [this] { Tmrgioco_Timer(); });
    Tmrclear = makeTimer("Tmrclear", 2200, false, [this] { Tmrclear_Timer(); });
    Timer1 = makeTimer("Timer1", 2500, false, [this] { Timer1_Timer(); });

    onClick(Command1, [this] { Command1_Click(); });
    onClick(Command2, [this] { Command2_Click(); });
    onClick(Command3, [this] { Command3_Click(); });
    onClick(Command4, [this] { Command4_Click(); });
}

void frmprincipale::Form_Load()
{
    // Reset on every load, armed or not; 10 is what level*5+5 gives at level 1.
    state().targetsLeft = 10;
    state().level = 1;
    // Play is armed only by the countdown window and disarmed when the clock runs out. So after
    // the disclaimer the board shows without its timers.
    if (state().playArmed != 1)
        return;
    lblbromb->setCaption(QString::number(state().targetsLeft));
    Tmrsec->setEnabled(true);
    Tmrgioco->setEnabled(true);
    Tmrclear->setEnabled(true);
    state().secondsLeft = 60;
    state().points = 0;
}

void frmprincipale::Command1_Click()
{
    program().frmprincipale.close();
    // The countdown window arms play on its last step and reopens this board.
    program().frmcont.open();
}

void frmprincipale::Command2_Click() { program().Frmistr.open(); }

void frmprincipale::Command3_Click() { program().endAtOnce(); }

void frmprincipale::Command4_Click() { program().frmAbout.open(); }

void frmprincipale::Tmrgioco_Timer()
{
    // The first pick comes 1000 ms after the start. Later ones follow every 2200 ms, the same
    // period as Tmrclear.
    Tmrgioco->setInterval(2200);
    // Three picks may hit the same burrow, so one to three creatures come up per tick; showing one
    // that is already up changes nothing.
    for (int pick = 1; pick <= 3; ++pick) {
        state().lastBurrow = program().random().next() * 7.0f;
        // Half-to-even rounding: burrows 0 and 7 come up half as often.
        const auto index = std::int16_t(std::nearbyint(state().lastBurrow));
        Picture1[index]->setVisible(true);
        Picture1[index]->setEnabled(true);
    }
}

void frmprincipale::Tmrclear_Timer() { sendBackCreatures(); }

void frmprincipale::sendBackCreatures()
{
    // In burrow order; a box that is not up is left as it is.
    for (PictureBox* box : Picture1) {
        if (!box->isHidden()) {
            box->setVisible(false);
            box->setEnabled(false);
        }
    }
}

void frmprincipale::Picture1_Click(int index)
{
    Module1& s = state();
    s.points += 10;
    s.targetsLeft -= 1;
    if (s.targetsLeft == 0) {
        // Clearing a level gives back the full 60 seconds.
        s.secondsLeft = 60;
        // Play never comes near the 16-bit limit; should it, the level stays
        // at the top and the target is worked out in full, so no shown
        // number ever turns negative.
        if (s.level < INT16_MAX)
            s.level = std::int16_t(s.level + 1);
        Lblliv->setCaption("Livello " + QString::number(s.level));
        Lbllevel->setCaption(QString::number(s.level));
        Timer1->setEnabled(true);
        // Uses the level just raised: level 2 needs 15, level 3 needs 20.
        s.targetsLeft = s.level * 5 + 5;
    }
    lblbromb->setCaption(QString::number(s.targetsLeft));
    Lblpoint->setCaption(QString::number(s.points));
    // The hit creature goes down at once rather than at the next Tmrclear tick.
    Picture1[index]->setVisible(false);
    Picture1[index]->setEnabled(false);
}

void frmprincipale::Timer1_Timer()
{
    Lblliv->setCaption(" ");
    Timer1->setEnabled(false);
}

void frmprincipale::Tmrsec_Timer()
{
    Module1& s = state();
    s.secondsLeft -= 1;
    Lblsec->setCaption(QString::number(s.secondsLeft));
    // Stops the round only at exactly 0; a level-up in the meantime puts the count back to 60.
    if (s.secondsLeft != 0)
        return;
    Tmrsec->setEnabled(false);
    Tmrgioco->setEnabled(false);
    Tmrclear->setEnabled(false);
    Timer1->setEnabled(false);
    sendBackCreatures();
    // Disarmed, so a later Form_Load leaves the timers off until the countdown arms play again.
    s.playArmed = 0;
}

void frmprincipale::Form_Terminate()
{
    // Every window is gone by now: the message stands alone.
    runtime().messages().show("stai per uscire dal programma.continuare", "Uscita", MsgStyle::Information, nullptr);
}
