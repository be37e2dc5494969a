#include "platform/form.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include "platform/layout.h"
#include "platform/timer.h"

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
    if (keyPreview && !event->text().isEmpty()) {
        form_.keyPressed(event->text().at(0).unicode());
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
    delete window_.data();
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
            return; // Load closed it
    }
    window_->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) // it cannot, and says so
        window_->raise();
    window_->activateWindow();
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
    w->hide();
    // A handler of this window may still be on the stack.
    w->deleteLater();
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
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window_)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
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
    QMargins frame; // a guess at the window manager's frame, to keep it on screen
    switch (layout.kind) {
    case WindowKind::Borderless:
        flags = Qt::Tool | Qt::FramelessWindowHint;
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
    case WindowKind::FixedTool:
        flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        frame = QMargins(4, 30, 4, 4);
        break;
    }
    w.setWindowFlags(flags);
    w.setWindowTitle(layout.caption);
    w.keyPreview = layout.keyPreview;
    if (layout.backColour != DefaultColour)
        w.setBackColour(vbColour(layout.backColour));

    const QSize size(px(layout.width), px(layout.height));
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    QPoint pos = layout.centred ? QPoint(avail.x() + (avail.width() - size.width()) / 2,
                                         avail.y() + (avail.height() - size.height()) / 2)
                                : QPoint(px(layout.left), px(layout.top));
    w.setGeometry(QRect(fitOnScreen(QRect(pos, size), avail, frame), size));
    if (layout.kind != WindowKind::Sizable)
        w.setFixedSize(size);
}
