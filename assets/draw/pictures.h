#pragma once

#include <QImage>

// Every picture of the game, drawn from scratch. The same build of Qt always
// gives the same pixels: there is no font, no clock and no random seed in here.

// The board: dusk sky behind the buttons and labels, a lawn below with the
// far rims of the eight burrows, 1087 x 780.
QImage drawBackground();

// The intro logo on black, 210 x 104.
QImage drawLogo();

// A creature standing in its burrow, 63 x 72, on the very pixels of the
// board that its box covers.
QImage drawCreature();

// The near part of a burrow, 115 x 50, on the very pixels of the board that
// it covers. The far rim belongs to the background, so that a creature can
// stand in front of it.
enum class Burrow { A, B };
QImage drawBurrow(Burrow variant);

// The program icon, the creature's face on a transparent square: drawn at
// any `size` for the desktop, and set pixel by pixel at 32 and 16 pixels in
// the sixteen colours of the old palette, or in black and white.
QImage drawIcon(int size);
QImage drawIconPixels(int size, bool monochrome);
