/*
 * Shows the story and the maker's note in a centred borderless dialog with two buttons. Accepting
 * closes it and opens the board; fleeing calls Program::endAtOnce.
 */
#include "game/frmstart.h"

#include "game/program.h"
#include "platform/layout.h"

frmstart::frmstart(Program& program) : GameForm(program, "frmstart") {}

static const QString story = QStringLiteral(
    "  ANNO 2005;I brombi sbucano dal sottosuolo e                portano il messaggio satanico:"
    "                          morte agli esseri umani.              SOLO TU PUOI SALVARE LA TERRA!");

static const QString maker = QStringLiteral(
    "Brombi Sfolcanti e' un gioco di Brombi Soft, fatto per passare il tempo e nient'altro. "
    "Per problemi, dubbi o brombi sfuggiti al controllo scrivete all'autore: "
    "risponde appena ha finito di giocare.");

void frmstart::build(FormWindow& w)
{
    // Centred takes the place of left and top, which are not given.
    setupWindow(w, {.caption = "", .width = 8670, .height = 5235, .centred = true,
                     .kind = WindowKind::DialogNoTitle, .keyPreview = true, .backColour = 0x000000FF});

    constexpr auto C = Qt::AlignHCenter;
    // clang-format off
    Label1   = makeLabel(&w, {"Label1", story, 240, 840, 8175, 1935, "MS Sans Serif", 18, true, 0x0080FF80, 0x000000FF, C, false});
    Label2   = makeLabel(&w, {"Label2", "INVASIONE DEI BROMBI SATANICI:", 240, 120, 8175, 735, "Palatino Linotype", 20.25, true, 0x00FF0000, 0x000000FF, C, false});
    Command1 = makeButton(&w, {"Command1", "&ACCETTO", 6720, 3120, 1695, 855});
    Command2 = makeButton(&w, {"Command2", "&FUGGO", 6720, 4200, 1695, 735});
    Label3   = makeLabel(&w, {"Label3", maker, 240, 3120, 6255, 1815, "MS Sans Serif", 9.75, false, 0x00C0FFFF, 0x00FF0000, Qt::AlignLeft, false});
    // clang-format on
    QWidget::setTabOrder(Command1, Command2);

    onClick(Command1, [this] { Command1_Click(); });
    onClick(Command2, [this] { Command2_Click(); });
}

void frmstart::Command1_Click()
{
    program().frmstart.close();
    // On the way from the intro, playArmed is still 0 from Program::start. So the board opens with
    // its clock and creatures stopped until New Game runs the countdown.
    program().frmprincipale.open();
}

void frmstart::Command2_Click()
{
    program().endAtOnce();
}
