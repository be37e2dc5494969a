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

// Picks the window system before the application is made: X11 where the
// display answers (Wayland lets no client place its own windows), else
// Wayland. False, having said why in one line on stderr, when there is
// no display to be reached.
bool chooseDisplay();
