#include "platform/layout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QPalette>
#include <algorithm>
#include <cmath>

int px(int twips) { return int(std::lround(twips / 15.0)); }

QColor colourFromBgrOrSystem(std::uint32_t value)
{
    if (value & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (value & 0xFFu) {
        case 5: return pal.color(QPalette::Base);        // window background
        case 8: return pal.color(QPalette::Text);        // window text
        case 15: return pal.color(QPalette::Button);     // button face
        case 18: return pal.color(QPalette::ButtonText); // button text
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(value & 0xFFu), int((value >> 8) & 0xFFu), int((value >> 16) & 0xFFu));
}

void registerFontSubstitutes()
{
    // fontconfig maps Arial, Courier New and Palatino to metric-compatible
    // faces already, but these two to proportional or wider ones.
    if (QFont::substitutes("MS Sans Serif").isEmpty())
        QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "Arimo", "DejaVu Sans"});
    if (QFont::substitutes("Lucida Console").isEmpty())
        QFont::insertSubstitutions("Lucida Console", {"DejaVu Sans Mono", "Liberation Mono"});
    if (QFont::substitutes("Palatino Linotype").isEmpty())
        QFont::insertSubstitutions("Palatino Linotype", {"P052", "TeX Gyre Pagella", "URW Palladio L"});
}

QFont fontByWindowsName(const QString& name, double points, bool bold)
{
    QFont f(name);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    // The free Palatino sets about 2 % wider than Palatino Linotype, enough
    // to break the board's title onto a second line that its label cuts off.
    if (name == QLatin1String("Palatino Linotype"))
        f.setStretch(98);
    return f;
}

QPoint fitOnScreen(const QRect& rect, const QRect& available, const QMargins& frame)
{
    const QRect outer = rect.marginsAdded(frame);
    int dx = 0, dy = 0;
    if (outer.right() > available.right())
        dx = available.right() - outer.right();
    if (outer.left() + dx < available.left())
        dx = available.left() - outer.left();
    if (outer.bottom() > available.bottom())
        dy = available.bottom() - outer.bottom();
    if (outer.top() + dy < available.top())
        dy = available.top() - outer.top();
    return rect.topLeft() + QPoint(dx, dy);
}

Label::Label(QWidget* parent, bool autoSize) : QLabel(parent), autoSize_(autoSize)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setWordWrap(!autoSize);
    setMargin(0);
    setIndent(0);
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    if (!autoSize_)
        return;
    adjustSize();
    // The free faces can set a line a little wider than the fonts the
    // layout was made with: rather than cut the end off at the edge of the
    // window, move left just enough to show it whole.
    if (QWidget* p = parentWidget()) {
        const int over = x() + width() - p->width();
        if (over > 0)
            move(std::max(0, x() - over), y());
    }
}

PictureBox::PictureBox(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    pressed_ = e->button() == Qt::LeftButton;
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e)
{
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click)
        emit clicked();
}

Line::Line(QWidget* parent, QPoint from, QPoint to, QColor colour, int width)
    : QWidget(parent), from_(from), to_(to), colour_(colour), width_(width)
{
    const QRect r = QRect(from, to).normalized().adjusted(-width, -width, width, width);
    setGeometry(r);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Line::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPen pen(colour_, width_);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLine(from_ - pos(), to_ - pos());
}

Label* makeLabel(QWidget* parent, const LabelRow& row)
{
    auto* l = new Label(parent, row.autoSize);
    l->setObjectName(row.name);
    l->setGeometry(px(row.left), px(row.top), px(row.width), px(row.height));
    l->setFont(fontByWindowsName(row.font, row.points, row.bold));
    QPalette pal = l->palette();
    if (row.fore != DefaultColour)
        pal.setColor(QPalette::WindowText, colourFromBgrOrSystem(row.fore));
    if (row.back != DefaultColour)
        pal.setColor(QPalette::Window, colourFromBgrOrSystem(row.back));
    l->setPalette(pal);
    l->setAlignment(row.align | Qt::AlignTop);
    l->setCaption(row.caption);
    return l;
}

bool Button::event(QEvent* e)
{
    // An access key that only this button answers to clicks it now; one
    // that several share still moves the focus among them, as Qt does.
    if (e->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(e)->isAmbiguous()) {
        if (isEnabled())
            click();
        return true;
    }
    return QPushButton::event(e);
}

Button* makeButton(QWidget* parent, const ButtonRow& row)
{
    auto* b = new Button(row.caption, parent);
    b->setObjectName(row.name);
    b->setGeometry(px(row.left), px(row.top), px(row.width), px(row.height));
    // The buttons were laid out for this face and size.
    b->setFont(fontByWindowsName("MS Sans Serif", 8.25, false));
    // Enter presses the focused button, as Space does.
    b->setAutoDefault(true);
    return b;
}

QPixmap picture(const char* file)
{
    return QPixmap(QStringLiteral(":/assets/") + QLatin1String(file));
}

QLabel* makeImage(QWidget* parent, const char* name, int left, int top, int width, int height, const char* file)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(px(left), px(top), px(width), px(height));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setPixmap(picture(file));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

PictureBox* makePictureBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                           const char* file)
{
    auto* b = new PictureBox(parent);
    b->setObjectName(name);
    b->setGeometry(px(left), px(top), px(width), px(height));
    b->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    b->setPixmap(picture(file));
    return b;
}
