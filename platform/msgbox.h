#pragma once

#include <QString>
#include <vector>
#include <functional>

// Message-box styles as the game uses them.
namespace MsgStyle {
constexpr int OkOnly = 0;
constexpr int Information = 64;
}

// A modal message box: shows the text and waits for the user. An empty
// title gives the application's title.
class MsgBox {
public:
    virtual ~MsgBox() = default;
    // Returns the button pressed (1 = OK).
    virtual int show(const QString& text, const QString& title, int style) = 0;
};

// The real one: a modal QMessageBox, whose nested event loop keeps timers
// ticking while the windows take no input.
class QtMsgBox final : public MsgBox {
public:
    int show(const QString& text, const QString& title, int style) override;
};
