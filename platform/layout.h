#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QRect>
#include <cstdint>

// Layouts are written in twips, 15 to a pixel; Qt scales pixels on
// high-DPI screens.
int px(int twips);

// A colour as the layouts give it: 0x00BBGGRR (red in the low byte), or
// 0x800000nn for system colour nn, taken from the palette role that plays
// its part here.
QColor colourFromBgrOrSystem(std::uint32_t value);
// In a layout: no colour set, so the style's own shows.
constexpr std::uint32_t DefaultColour = 0xFFFFFFFFu;

// A font by its Windows face name, as the layouts give it; a face this
// system lacks comes from its free metric-compatible stand-in (see
// registerFontSubstitutes).
QFont fontByWindowsName(const QString& name, double points, bool bold);
void registerFontSubstitutes();

// Moves rect (the client area) just enough that it and its frame lie inside
// the available area; a window larger than the area keeps its top-left there.
QPoint fitOnScreen(const QRect& rect, const QRect& available, const QMargins& frame);

// A label: opaque, text from its top edge, plain text. A fixed label wraps
// at blanks and cuts off at its bottom; an auto-sized one keeps to one line
// and fits itself to the caption, holding its top-left corner unless that
// would cut its end off at the edge of its parent.
class Label final : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, bool autoSize);
    void setCaption(const QString& caption);
    QString caption() const { return text(); }
    bool autoSize() const { return autoSize_; }

private:
    bool autoSize_;
};

// A picture box: shows its picture and reports a click (press and release
// on it) while shown and enabled.
class PictureBox final : public QLabel {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};

// A straight line control.
class Line final : public QWidget {
    Q_OBJECT
public:
    Line(QWidget* parent, QPoint from, QPoint to, QColor colour, int width);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QPoint from_, to_;
    QColor colour_;
    int width_;
};

// A push button that a key presses at once, as a mouse click does: Qt's
// access keys click 100 ms later, and a click still pending then lands
// wherever the user has moved on to (inside a message box's loop, say).
class Button final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    bool event(QEvent* e) override;
};

// One row of a layout table. Positions and sizes in twips.
struct LabelRow {
    const char* name;
    QString caption;
    int left, top, width, height;
    const char* font;
    double points;
    bool bold;
    std::uint32_t fore;
    std::uint32_t back;
    Qt::Alignment align;
    bool autoSize;
};
Label* makeLabel(QWidget* parent, const LabelRow& row);

struct ButtonRow {
    const char* name;
    QString caption; // "&" marks the access key
    int left, top, width, height;
};
Button* makeButton(QWidget* parent, const ButtonRow& row);

// A picture from the game's resources, shown at its own size.
QPixmap picture(const char* name);
QLabel* makeImage(QWidget* parent, const char* name, int left, int top, int width, int height, const char* file);
PictureBox* makePictureBox(QWidget* parent, const char* name, int left, int top, int width, int height,
                           const char* file);
