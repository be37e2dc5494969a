// The plain Qt programs the game is measured against: each does the least
// that is comparable to the game, with nothing of the game's code.
//
//   bench_plain startup  one black 559 x 338 window where the intro stands;
//                        a key quits
//   bench_plain startup-text  the same with one line of text on it: what
//                        starting the font system adds
//   bench_plain startup-intro  the intro's first frame drawn with plain Qt:
//                        a 3 px raised edge around the black client area,
//                        the seven labels in their faces and sizes and the
//                        logo from Qt resources, at the intro's place; a
//                        key quits
//   bench_plain memory   three windows the sizes of the board, the
//                        instructions and the about box, with as many
//                        labels, buttons, pictures and lines; prints the
//                        peak RSS once they are painted
//   bench_plain timers   precise QTimers on the game's schedule (a 3.5 s
//                        wait, 45 ticks of 100 ms, then 1 s, 2.2 s and a
//                        1 s-then-2.2 s timer for 60 s); prints each tick's
//                        lateness and the CPU time of the 60 s
//   bench_plain idle     the board-sized window, "ready", wait until stdin
//                        closes
#include "bench/measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace {

class Window final : public QWidget {
public:
    Window(QRect geometry, QColor colour, Qt::WindowFlags flags = Qt::Window) : QWidget(nullptr, flags)
    {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, colour);
        setPalette(pal);
        setAutoFillBackground(true);
        setGeometry(geometry);
        setFixedSize(geometry.size());
    }
    QPixmap background;
    std::function<void()> onKey;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QWidget::paintEvent(e);
        if (!background.isNull())
            QPainter(this).drawPixmap(0, 0, background);
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (onKey && !e->text().isEmpty())
            onKey();
        else
            QWidget::keyPressEvent(e);
    }
};

QPixmap filled(int w, int h, QColor c)
{
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

void addLabels(QWidget* w, int count)
{
    for (int i = 0; i < count; ++i) {
        auto* l = new QLabel(QStringLiteral("Label %1").arg(i + 1), w);
        l->setAutoFillBackground(true);
        l->setGeometry(8 + (i % 5) * 100, 8 + (i / 5) * 30, 96, 26);
    }
}

void addButtons(QWidget* w, int count, int top)
{
    for (int i = 0; i < count; ++i)
        (new QPushButton(QStringLiteral("Button %1").arg(i + 1), w))->setGeometry(8 + i * 130, top, 120, 30);
}

// The board's sizes: 748 x 670 at (219, 159), a 1087 x 780 background,
// 10 labels, 4 buttons, 8 creature pictures of 63 x 72 and 8 burrows of
// 115 x 50 in two variants.
std::unique_ptr<Window> boardLike()
{
    auto w = std::make_unique<Window>(QRect(219, 159, 748, 670), QColor(128, 255, 128));
    w->setWindowTitle("plain board");
    w->background = filled(1087, 780, QColor(40, 90, 40));
    addLabels(w.get(), 10);
    addButtons(w.get(), 4, 200);
    const QPixmap creature = filled(63, 72, Qt::darkRed), burrowA = filled(115, 50, Qt::darkGray),
                  burrowB = filled(115, 50, Qt::gray);
    for (int i = 0; i < 8; ++i) {
        auto* burrow = new QLabel(w.get());
        burrow->setPixmap(i % 2 ? burrowA : burrowB);
        burrow->setGeometry(56 + (i % 4) * 170, 300 + (i / 4) * 170, 115, 50);
        auto* box = new QLabel(w.get());
        box->setPixmap(creature);
        box->setGeometry(80 + (i % 4) * 170, 228 + (i / 4) * 170, 63, 72);
    }
    return w;
}

// The intro's first frame. Its layout is in twips (15 to a pixel), as the
// game's; the labels sit in a frame 8 px above the client area.
int pxFromTwips(int t) { return int(std::lround(t / 15.0)); }

// An ordinary frameless window, as the game's intro is.
class Edged final : public QWidget {
public:
    Edged() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    std::function<void()> onKey;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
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
    void keyPressEvent(QKeyEvent* e) override
    {
        if (onKey && !e->text().isEmpty())
            onKey();
        else
            QWidget::keyPressEvent(e);
    }
};

struct IntroText {
    const char* caption;
    int left, top, width, height;
    const char* family;
    double points;
    bool bold;
    QRgb colour;
    Qt::Alignment align;
    bool fit; // one line, sized to the caption; otherwise wrapped in its box
};

std::unique_ptr<QWidget> plainIntro()
{
    // Palatino Linotype resolves to its free look-alike, as in the game.
    if (QFont::substitutes("Palatino Linotype").isEmpty())
        QFont::insertSubstitutions("Palatino Linotype", {"P052", "TeX Gyre Pagella", "URW Palladio L"});
    auto w = std::make_unique<Edged>();
    w->setGeometry(312, 272, 565, 344);
    w->setFixedSize(565, 344);
    w->onKey = [] { QApplication::quit(); };
    auto* client = new QWidget(w.get());
    client->setGeometry(3, 3, 559, 338);
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    client->setPalette(black);
    client->setAutoFillBackground(true);

    const int frameTop = pxFromTwips(-120);
    constexpr auto C = Qt::AlignHCenter;
    constexpr auto R = Qt::AlignRight;
    const IntroText texts[] = {
        {"BROMBI SFOLCANTI", 1245, 480, 6135, 840, "Arial", 36, true, qRgb(255, 255, 0), C, true},
        {"!!  attendere  !!", 2040, 3840, 3015, 495, "Palatino Linotype", 15.75, true, qRgb(255, 128, 0), C, false},
        {"Warning:when this program is bad running the orbita of pianeta rischia di to be deviata.", 150, 4800,
         8175, 315, "Arial", 8.25, false, qRgb(128, 255, 255), C, false},
        {"Versione 2.00", 6240, 3720, 1545, 285, "Arial", 12, true, qRgb(255, 255, 255), R, true},
        {"PIATTAFORMA:Windows nove otto e successivi", 3360, 2280, 4470, 240, "Arial", 9.75, true,
         qRgb(255, 255, 255), R, true},
        {"Concesso in licenza a chiunque abbia il coraggio di giocare", 960, 240, 6855, 255, "Arial", 8.25, false,
         qRgb(255, 255, 192), R, false},
        {"Una produzione Brombi Soft", 1357, 1680, 5670, 480, "Arial", 20.25, true, qRgb(192, 255, 255), C, true},
    };
    for (const IntroText& t : texts) {
        if (&t == &texts[1]) { // the logo, in the game's stacking order
            auto* logo = new QLabel(client);
            logo->setGeometry(pxFromTwips(120), frameTop + pxFromTwips(2160), pxFromTwips(3150),
                              pxFromTwips(1560));
            logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            logo->setPixmap(QPixmap(QStringLiteral(":/assets/logo.bmp")));
        }
        auto* l = new QLabel(client);
        l->setTextFormat(Qt::PlainText);
        l->setAutoFillBackground(true);
        l->setWordWrap(!t.fit);
        l->setMargin(0);
        l->setIndent(0);
        l->setGeometry(pxFromTwips(t.left), frameTop + pxFromTwips(t.top), pxFromTwips(t.width),
                       pxFromTwips(t.height));
        QFont f(t.family);
        f.setPointSizeF(t.points);
        f.setBold(t.bold);
        // The free Palatino sets wider than the one the layout was made for.
        if (std::strcmp(t.family, "Palatino Linotype") == 0)
            f.setStretch(98);
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, QColor(t.colour));
        pal.setColor(QPalette::Window, Qt::black);
        l->setPalette(pal);
        l->setAlignment(t.align | Qt::AlignTop);
        l->setText(QString::fromUtf8(t.caption));
        if (t.fit) {
            l->adjustSize();
            // A free face set wider than the layout's keeps its end in view.
            const int over = l->x() + l->width() - client->width();
            if (over > 0)
                l->move(std::max(0, l->x() - over), l->y());
        }
    }
    return w;
}

// A precise timer whose lateness is counted as the game's clock counts it:
// the ideal time moves on by one interval a tick, and a restart sets it one
// interval from now.
class Ticker {
public:
    Ticker(const char* name, QElapsedTimer& clock, std::function<void()> onTick)
        : name_(name), clock_(clock), onTick_(std::move(onTick))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            std::printf("tick plain.%s %lld %lld\n", name_, (long long)ideal_, (long long)clock_.elapsed());
            ideal_ += timer_.interval();
            ++ticks;
            onTick_();
        });
    }
    void start(int ms)
    {
        ideal_ = clock_.elapsed() + ms;
        timer_.start(ms);
    }
    void stop() { timer_.stop(); }
    int ticks = 0;

private:
    const char* name_;
    QElapsedTimer& clock_;
    std::function<void()> onTick_;
    QTimer timer_;
    qint64 ideal_ = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    const char* mode = argc > 1 ? argv[1] : "";
    QApplication app(argc, argv);
    std::unique_ptr<Window> main;
    std::vector<std::unique_ptr<Window>> more;
    std::unique_ptr<QWidget> intro;

    if (std::strcmp(mode, "startup-intro") == 0) {
        intro = plainIntro();
        intro->show();
        intro->raise();
        intro->activateWindow();
    } else if (std::strcmp(mode, "startup") == 0 || std::strcmp(mode, "startup-text") == 0) {
        main = std::make_unique<Window>(QRect(315, 275, 559, 338), Qt::black, Qt::Tool | Qt::FramelessWindowHint);
        if (std::strcmp(mode, "startup-text") == 0) {
            auto* text = new QLabel("BROMBI SFOLCANTI", main.get());
            QPalette pal = text->palette();
            pal.setColor(QPalette::WindowText, Qt::yellow);
            text->setPalette(pal);
            text->move(80, 32);
            text->adjustSize();
        }
        main->onKey = [] { QApplication::quit(); };
        main->show();
        main->activateWindow();
    } else if (std::strcmp(mode, "memory") == 0) {
        main = boardLike();
        // The instructions: 3 labels and a button; the about box: 4 labels,
        // 2 lines and 2 buttons.
        more.push_back(std::make_unique<Window>(QRect(220, 326, 763, 265), QColor(240, 240, 240)));
        addLabels(more.back().get(), 3);
        addButtons(more.back().get(), 1, 200);
        more.push_back(std::make_unique<Window>(QRect(447, 420, 382, 237), QColor(240, 240, 240), Qt::Tool));
        addLabels(more.back().get(), 4);
        addButtons(more.back().get(), 2, 190);
        for (int i = 0; i < 2; ++i) {
            auto* line = new QFrame(more.back().get());
            line->setFrameShape(QFrame::HLine);
            line->setGeometry(6, 162 + i, 370, 2);
        }
        main->show();
        for (auto& w : more)
            w->show();
        QTimer::singleShot(1500, [] {
            printMemory();
            QApplication::quit();
        });
    } else if (std::strcmp(mode, "timers") == 0) {
        main = boardLike();
        main->show();
        auto* seconds = main->findChild<QLabel*>();
        QElapsedTimer clock;
        clock.start();
        double cpuStart = 0;
        qint64 playStart = 0;
        Ticker *sec = nullptr, *gioco = nullptr, *clear = nullptr, *countdown = nullptr, *intro = nullptr;
        Ticker secT("sec", clock, [&] {
            seconds->setText(QString::number(60 - sec->ticks));
            if (sec->ticks == 60) {
                sec->stop();
                gioco->stop();
                clear->stop();
                std::printf("play_ms %lld\n", (long long)(clock.elapsed() - playStart));
                std::printf("play_cpu_ms %.3f\n", cpuMs() - cpuStart);
                QTimer::singleShot(100, [] { QApplication::quit(); });
            }
        });
        // The first tick sets the 2.2 s beat; later ones keep it.
        Ticker giocoT("gioco", clock, [&] {
            if (gioco->ticks == 1)
                gioco->start(2200);
        });
        Ticker clearT("clear", clock, [] {});
        Ticker countdownT("countdown", clock, [&] {
            if (countdown->ticks == 45) {
                countdown->stop();
                cpuStart = cpuMs();
                playStart = clock.elapsed();
                sec->start(1000);
                gioco->start(1000);
                clear->start(2200);
            }
        });
        Ticker introT("intro", clock, [&] {
            intro->stop();
            countdown->start(100);
        });
        sec = &secT, gioco = &giocoT, clear = &clearT, countdown = &countdownT, intro = &introT;
        intro->start(3500);
        const int code = QApplication::exec();
        std::fflush(stdout);
        return code;
    } else if (std::strcmp(mode, "idle") == 0) {
        main = boardLike();
        main->show();
        QTimer::singleShot(0, [] {
            std::printf("ready\n");
            std::fflush(stdout);
        });
        onStdinClosed(&app, [] { QApplication::quit(); });
    } else {
        std::fprintf(stderr, "usage: bench_plain startup|startup-text|startup-intro|memory|timers|idle\n");
        return 2;
    }
    const int code = QApplication::exec();
    std::fflush(stdout);
    return code;
}
