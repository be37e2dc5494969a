#include "platform/form.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "platform/desktop.h"
#include "platform/layout.h"
#include "platform/timer.h"

// The top level of a window with no title bar: no window manager decorates
// it, so it draws its raised dialog edge itself, round the client area.
class DialogEdge final : public QWidget {
public:
    explicit DialogEdge(Form& form) : QWidget(nullptr), form_(form) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        form_.closedByPlatform();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        // The raised edge of a dialog: two rings lit from the top left, the
        // outer one in the light 3D colour over the darkest shadow, the
        // inner one in the highlight over the shadow, then the face.
        const auto ring = [&](int inset, QPalette::ColorRole lit, QPalette::ColorRole shaded) {
            const QRect r = rect().adjusted(inset, inset, -inset, -inset);
            p.setPen(pal.color(lit));
            p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
            p.setPen(pal.color(shaded));
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        };
        ring(0, QPalette::Midlight, QPalette::Shadow);
        ring(1, QPalette::Light, QPalette::Dark);
        p.setPen(pal.color(QPalette::Button));
        p.drawRect(rect().adjusted(2, 2, -3, -3));
    }

private:
    Form& form_;
};

int typedCharacter(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.isEmpty())
        return -1;
    const Qt::KeyboardModifiers mods = event.modifiers();
#ifdef Q_OS_WIN
    // Windows reports AltGr as Ctrl+Alt; what it types is a character.
    const bool altGr = (mods & Qt::ControlModifier) && text.at(0).unicode() >= 32;
#else
    const bool altGr = false;
#endif
    if ((mods & Qt::AltModifier) && !altGr)
        return -1;
    const int c = text.at(0).unicode();
    // X11 gives Delete a text, though it types nothing.
    if (c == 0x7f)
        return -1;
    return c;
}

FormWindow::FormWindow(Form& form) : QWidget(nullptr), form_(form) { setObjectName(form.name()); }

void FormWindow::setBackgroundPicture(const QPixmap& pixmap)
{
    background_ = pixmap;
    update();
}

void FormWindow::setBackColour(const QColor& colour)
{
    backColour_ = colour;
    update();
}

void FormWindow::closeEvent(QCloseEvent* event)
{
    // No window refuses: the title-bar button and the platform's close
    // command always close it.
    event->accept();
    form_.closedByPlatform();
}

void FormWindow::keyPressEvent(QKeyEvent* event)
{
    // Only keys that type a character count.
    const int c = keyPreview ? typedCharacter(*event) : -1;
    if (c >= 0) {
        form_.keyPressed(c);
        return;
    }
    QWidget::keyPressEvent(event);
}

void FormWindow::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    if (backColour_.isValid())
        p.fillRect(rect(), backColour_);
    if (!background_.isNull())
        p.drawPixmap(0, 0, background_);
}

Form::Form(Runtime& runtime, const char* name) : runtime_(runtime), name_(name) { runtime_.addForm(this); }

Form::~Form()
{
    if (window_)
        delete window_->window();
}

void Form::open()
{
    if (runtime_.ended())
        return;
    created_ = true;
    if (!window_) {
        auto* w = new FormWindow(*this);
        window_ = w;
        build(*w);
        Form_Load();
        if (!window_)
            return; // Form_Load closed it
    }
    QWidget* top = window_->window();
    if (!taskbarEntry_ && !top->isVisible()) {
        top->winId(); // the X window, to carry the state before it maps
        setNoTaskbarEntry(*top->windowHandle());
    }
    top->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) // it cannot, and says so
        top->raise();
    top->activateWindow();
    focusFirst();
}

void Form::close()
{
    if (!window_)
        return;
    FormWindow* w = window_;
    window_ = nullptr;
    for (Timer* t : w->findChildren<Timer*>())
        t->shutDown();
    QWidget* top = w->window();
    top->hide();
    if (top->windowHandle())
        focusFallsBack(*top->windowHandle());
    // A handler of this window may still be on the stack.
    top->deleteLater();
}

void Form::closedByPlatform()
{
    if (!window_)
        return;
    close();
    runtime_.closedByPlatform();
}

void Form::keyPressed(int keyAscii)
{
    handler([this, keyAscii] { Form_KeyPress(keyAscii); })();
}

void Form::focusFirst()
{
    if (window_->focusWidget())
        return;
    for (QWidget* w = window_->nextInFocusChain(); w && w != window_; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window_)
            && window_->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // No control takes the focus: the client area takes the keys itself,
    // not the edge round it.
    window_->setFocus(Qt::OtherFocusReason);
}

std::function<void()> Form::handler(std::function<void()> body)
{
    QPointer<FormWindow> owner = window_;
    return [this, owner, body = std::move(body)] {
        if (owner && window_ == owner)
            runtime_.dispatch(body);
    };
}

Timer* Form::makeTimer(const char* name, int interval, bool enabled, std::function<void()> body)
{
    auto* t = new Timer(window_, runtime_.clock(), handler(std::move(body)), interval, enabled);
    t->setObjectName(name);
    return t;
}

void Form::setupWindow(FormWindow& w, const WindowLayout& layout)
{
    Qt::WindowFlags flags;
    QMargins frame; // the window manager's frame (a guess), or our own edge
    bool taskbar = true;
    switch (layout.kind) {
    case WindowKind::DialogNoTitle:
        flags = Qt::Window | Qt::FramelessWindowHint;
        frame = QMargins(dialogEdgeWidth, dialogEdgeWidth, dialogEdgeWidth, dialogEdgeWidth);
        taskbar = false;
        break;
    case WindowKind::FixedSingle:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
              | Qt::WindowCloseButtonHint;
        frame = QMargins(4, 30, 4, 4);
        break;
    case WindowKind::Sizable:
        flags = Qt::Window;
        frame = QMargins(4, 30, 4, 4);
        break;
    case WindowKind::FixedDialog:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        frame = QMargins(4, 30, 4, 4);
        taskbar = false;
        break;
    }
#ifdef Q_OS_WIN
    // Only a tool window stays off the Windows taskbar.
    if (!taskbar)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
#endif

    // A window without a title bar draws its own edge, round the client
    // area: the edge is then all the frame it has.
    const bool ownEdge = layout.kind == WindowKind::DialogNoTitle;
    const QMargins edge = ownEdge ? frame : QMargins();
    QWidget* top = &w;
    if (ownEdge) {
        top = new DialogEdge(*this);
        top->setObjectName(w.objectName());
        w.setParent(top);
        w.show(); // a child now, shown with its window
    }
    top->setWindowFlags(flags);
    top->setWindowTitle(layout.caption);
    w.keyPreview = layout.keyPreview;
    if (layout.backColour != DefaultColour)
        w.setBackColour(colourFromBgrOrSystem(layout.backColour));

    // A place is the client area's; centred is the whole window.
    const QSize size(px(layout.width), px(layout.height));
    const QSize outer = size.grownBy(edge);
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint pos(px(layout.left), px(layout.top));
    if (layout.centred)
        pos = avail.topLeft() + QPoint((avail.width() - outer.width()) / 2 + edge.left(),
                                       (avail.height() - outer.height()) / 2 + edge.top());
    pos = fitOnScreen(QRect(pos, size), avail, frame);
    if (ownEdge) {
        w.setGeometry(QRect(QPoint(edge.left(), edge.top()), size));
        top->setGeometry(QRect(pos - QPoint(edge.left(), edge.top()), outer));
    } else {
        w.setGeometry(QRect(pos, size));
    }
    if (layout.kind != WindowKind::Sizable) {
        w.setFixedSize(size);
        top->setFixedSize(outer);
    }
    taskbarEntry_ = taskbar;
}
