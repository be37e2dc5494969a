#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/runtime.h"

class QAbstractButton;
class QKeyEvent;
class Form;
class Timer;

// The kinds of top-level window the game has.
enum class WindowKind {
    DialogNoTitle, // a raised dialog edge of our own, no title bar, no taskbar entry
    FixedSingle,   // title, control menu and close button; not resizable
    Sizable,       // all title-bar buttons, resizable
    FixedDialog,   // title and close button, not resizable, no taskbar entry
};

// Width in pixels of the dialog edge that DialogNoTitle windows draw round
// their client area.
constexpr int dialogEdgeWidth = 3;

// The character a key types, or -1 for a key that types none: Delete types
// none, nor does anything held with Alt (AltGr is not Alt).
int typedCharacter(const QKeyEvent& event);

struct WindowLayout {
    QString caption;
    int left = 0, top = 0;       // twips, client area; ignored when centred
    int width = 0, height = 0;   // twips, client area
    bool centred = false;
    WindowKind kind = WindowKind::Sizable;
    bool keyPreview = false;
    std::uint32_t backColour = 0xFFFFFFFFu; // 0x00BBGGRR, or DefaultColour: the style's own
};

// The client area of a loaded form. It is the top-level widget, unless the
// window draws its own dialog edge: then it sits inside the widget that
// does (window() gives the top level either way).
class FormWindow final : public QWidget {
    Q_OBJECT
public:
    explicit FormWindow(Form& form);
    void setBackgroundPicture(const QPixmap& pixmap);
    // Painted rather than set in the palette, so buttons keep their own
    // colours instead of shading themselves from the window's.
    void setBackColour(const QColor& colour);
    bool keyPreview = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Form& form_;
    QPixmap background_;
    QColor backColour_;
};

// One window class with its single instance. open() loads it (controls at
// their layout values, then Form_Load) if it is not loaded, shows it and
// brings it to the front; close() releases its controls, and the next
// open() loads it afresh.
class Form {
public:
    Form(Runtime& runtime, const char* name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    void open();
    void close();
    bool loaded() const { return window_ != nullptr; }
    // The instance exists once the window has been opened at least once.
    bool created() const { return created_; }
    // While loaded: the top-level widget, and the client area inside it
    // (the same widget unless the window draws its own edge).
    QWidget* window() const { return window_ ? window_->window() : nullptr; }
    FormWindow* client() const { return window_; }
    const char* name() const { return name_; }

protected:
    Runtime& runtime() const { return runtime_; }
    // Lays the window out and creates its controls at their layout values.
    virtual void build(FormWindow& window) = 0;
    virtual void Form_Load() {}
    virtual void Form_KeyPress(int /*keyAscii*/) {}

    void setupWindow(FormWindow& window, const WindowLayout& layout);
    // A handler bound to this load of the window: events of a window that
    // has since closed never reach it.
    std::function<void()> handler(std::function<void()> body);
    // Binds a control's clicked signal (a button or a picture box).
    template <class Control> void onClick(Control* control, std::function<void()> body)
    {
        QObject::connect(control, &Control::clicked, control, handler(std::move(body)));
    }
    Timer* makeTimer(const char* name, int interval, bool enabled, std::function<void()> body);

private:
    friend class FormWindow;
    friend class DialogEdge;
    void closedByPlatform();
    void keyPressed(int keyAscii);
    void focusFirst();

    Runtime& runtime_;
    const char* name_;
    bool created_ = false;
    bool taskbarEntry_ = true; // of the loaded window, as its layout says
    QPointer<FormWindow> window_;
};
