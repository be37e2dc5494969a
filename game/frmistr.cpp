/*
 * Shows the rules in a resizable window: a warning line, a heading, the rules text and a return
 * button. Its only behaviour is that the button closes this window.
 */
#include "game/frmistr.h"

#include "game/program.h"
#include "platform/layout.h"

Frmistr::Frmistr(Program& program) : GameForm(program, "Frmistr") {}

// The targets named here, 10, 15 and 20 for levels 1 to 3, match the board's start of 10 and its
// level*5+5. The 60 seconds match its clock.
static const QString rules = QStringLiteral(
    "Lo scopo del gioco è essenzialmente tentare di passare un po' di tempo facendo finta di salvare il "
    "pianeta Terra dall'invasione dei Brombi Satanici.Per ogni livello di gioco bisogna respingere nel "
    "sottosuolo un certo numero di brombi [ livello1 = 10 brombi ,  livello2 = 15  brombi , livello3 = 20 "
    "brombi ...]per poter accedere al livello successivo.Il tutto deve essere fatto in meno di 60 "
    "secondi.BUON DIVERTIMENTO!");

void Frmistr::build(FormWindow& w)
{
    setupWindow(w, {.caption = "Istruzioni per l'uso", .left = 3300, .top = 4890, .width = 11445, .height = 3975,
                     .kind = WindowKind::Sizable});

    constexpr auto L = Qt::AlignLeft;
    // clang-format off
    Label1   = makeLabel(&w, {"Label1", "Attenzione: accertarsi che il cervello sia acceso prima di cominciare una nuova partita!", 120, 120, 7695, 855, "MS Sans Serif", 13.5, false, 0x0080FFFF, 0x000000FF, L, false});
    Label2   = makeLabel(&w, {"Label2", "Istruzioni per l'uso", 120, 1080, 4185, 555, "MS Sans Serif", 24, true, DefaultColour, 0x00C0FFFF, L, true});
    Label3   = makeLabel(&w, {"Label3", rules, 120, 1800, 11295, 1935, "MS Sans Serif", 13.5, false, DefaultColour, 0x00FFFFFF, L, false});
    Command1 = makeButton(&w, {"Command1", "&RITORNA", 8400, 480, 2415, 855});
    // clang-format on

    onClick(Command1, [this] { Command1_Click(); });
}

// Only this window closes; the board that opened it stays as it was.
void Frmistr::Command1_Click() { program().Frmistr.close(); }
