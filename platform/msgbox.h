#pragma once

#include <QString>
#include <vector>
#include <functional>

class QWidget;

// Message-box styles as the game uses them, with the Windows values: the
// low bits choose the buttons, the bits of IconMask the icon.
namespace MsgStyle {
constexpr int OkOnly = 0;
constexpr int Information = 64;
constexpr int IconMask = 0x70;
}

// A modal message box: shows the text and waits for the user. An empty
// title gives the application's title. The box belongs to owner, the
// window whose handler raised it: it stands over it and hands the focus
// back to it. With no owner it stands alone.
class MsgBox {
public:
    virtual ~MsgBox() = default;
    // Returns the button pressed (1 = OK).
    virtual int show(const QString& text, const QString& title, int style, QWidget* owner) = 0;
};

// The real one: a modal QMessageBox, whose nested event loop keeps timers
// ticking while the windows take no input.
class QtMsgBox final : public MsgBox {
public:
    int show(const QString& text, const QString& title, int style, QWidget* owner) override;
};
