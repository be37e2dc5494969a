#pragma once

class QWindow;

// What the game needs of the desktop beyond Qt: a window kept off the
// taskbar, and a display to run on.

// Keeps a window that exists but is not yet shown off the taskbar. Qt
// sets no such state by itself, and a utility window is not the answer:
// taskbars list those, and window managers pass them over when the focus
// falls back.
void setNoTaskbarEntry(QWindow& window);

// While it lives, keys that the X server still sends to the program's
// other windows go to this window, once it has the focus. A modal message
// needs it: a key typed right after the one that raised it reaches the
// window beneath, which the message blocks, before the focus moves, and
// would be lost.
class KeysToWindow {
public:
    explicit KeysToWindow(QWindow& window);
    ~KeysToWindow();
    KeysToWindow(const KeysToWindow&) = delete;
    KeysToWindow& operator=(const KeysToWindow&) = delete;

private:
    class Filter;
    Filter* filter_ = nullptr;
};

// Once a window that had the focus has been hidden, gives the focus to
// `to`. A window manager picks the next window by rules of its own (xfwm4
// passes over windows kept off the taskbar, and may choose after the
// request was honoured), so for a moment every choice of another of the
// program's windows is overruled. Left to a race, the X focus could end on
// one window while Qt, which saw the focus move in an order of its own,
// sends the keys to another.
void focusBackAfterHiding(QWindow& hidden, QWindow& to);

// Once a window that had the focus has been hidden: with no window manager
// nobody else gives the focus to another window, so the top-most of the
// program's windows still shown gets it. A window manager chooses for
// itself.
void focusFallsBack(QWindow& hidden);

// Picks the window system before the application is made: X11 where the
// display answers (Wayland lets no client place its own windows), else
// Wayland. False, having said why in one line on stderr, when there is
// no display to be reached.
bool chooseDisplay();
