#pragma once

class QWindow;

// What the game needs of the desktop beyond Qt: a window kept off the
// taskbar, and a display to run on.

// Keeps a window that exists but is not yet shown off the taskbar. Qt
// sets no such state by itself, and a utility window is not the answer:
// taskbars list those, and window managers pass them over when the focus
// falls back.
void setNoTaskbarEntry(QWindow& window);

// Picks the window system before the application is made: X11 where the
// display answers (Wayland lets no client place its own windows), else
// Wayland. False, having said why in one line on stderr, when there is
// no display to be reached.
bool chooseDisplay();
