#include <QApplication>
#include <QPushButton>
#include <QRandomGenerator>
#include <QtTest>
#include <cstring>
#include <memory>

#include "support/game.h"

// A monkey on the virtual clock: random clicks, keys, close commands and
// clock advances across whole runs, with the game's rules checked after
// every event. A failure names the seed and the events that led to it;
// BROMBI_MONKEY_SEED=<seed> replays a run.
class Monkey : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void randomPlayKeepsTheRules();

private:
    // What the monkey has seen of the current run.
    struct Run {
        std::unique_ptr<Game> game;
        int hits = 0;                 // since the latest play started
        bool boardEverOpened = false;
        bool endedAtOnce = false;     // by "&ESCI" or "&FUGGO"
        QPointer<QWidget> boardWindow;
    };

    void newRun();
    void act();
    QString fault();
    QString endFault();
    void noticeBoard();
    void click(Form& form, QPoint at);
    QString describe(QWidget* w) const;

    QRandomGenerator rng;
    Run run;
    QStringList log;
    int runs = 0;
    int events = 0;
    int hitsSeen = 0;
    int gamesPlayed = 0;
    int levelUps = 0;
};

static QtMessageHandler testlibHandler = nullptr;

void Monkey::initTestCase()
{
    // The offscreen platform says this at every show of a tool window;
    // thousands of runs would drown the log in it.
    testlibHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (text != QLatin1String("This plugin does not support raise()"))
            testlibHandler(type, context, text);
    });
}

void Monkey::newRun()
{
    run = Run{};
    // The old run's windows are gone by now; let Qt delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    run.game = std::make_unique<Game>();
    // A play that starts and ends within one advance is seen at its ticks.
    run.game->clock().tickObserver = [this](const QObject*, std::int64_t, std::int64_t) { noticeBoard(); };
    run.game->start();
    ++runs;
    log << QStringLiteral("-- run %1: start").arg(runs);
}

QString Monkey::describe(QWidget* w) const
{
    if (!w)
        return QStringLiteral("nothing");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A play starts when the countdown opens a fresh board with play armed; the
// score starts from 0 there.
void Monkey::noticeBoard()
{
    Form& board = run.game->program().frmprincipale;
    if (!board.loaded())
        return;
    run.boardEverOpened = true;
    if (board.window() != run.boardWindow.data()) {
        run.boardWindow = board.window();
        if (run.game->state().playArmed == 1) {
            run.hits = 0;
            ++gamesPlayed;
        }
    }
}

// A click at a point of a window, delivered as the platform delivers it:
// whatever is shown there gets it.
void Monkey::click(Form& form, QPoint at)
{
    Game& g = *run.game;
    Program& p = g.program();
    QWidget* w = form.window();
    QWidget* target = w->childAt(at);
    const bool creatureUp = qobject_cast<PictureBox*>(target) && target->isEnabled();
    const QString name = target ? target->objectName() : QString();
    const bool endsAtOnce = (&form == &p.frmprincipale && name == "Command3")
                         || (&form == &p.frmstart && name == "Command2");
    log << QStringLiteral("click %1 of %2 at %3,%4").arg(describe(target), form.name()).arg(at.x()).arg(at.y());
    const int level = g.state().level;
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, at);
    if (creatureUp) {
        if (g.state().level > level)
            ++levelUps;
        ++run.hits;
        ++hitsSeen;
    }
    if (endsAtOnce && g.exitCode)
        run.endedAtOnce = true;
}

void Monkey::act()
{
    Game& g = *run.game;
    Program& p = g.program();
    std::vector<Form*> loaded;
    for (Form* f : p.forms())
        if (f->loaded())
            loaded.push_back(f);
    Form* form = loaded.empty() ? nullptr : loaded[rng.bounded(int(loaded.size()))];

    // The mix leans towards play: run enders are rare enough that most
    // runs reach the board and score, yet every run ends sooner or later.
    const int roll = rng.bounded(100);
    if (roll < 35 && p.frmprincipale.loaded()) {
        // A creature, clicked where it stands: mostly one that is up, as a
        // player aims, else any, up or down.
        std::vector<PictureBox*> up;
        for (int i = 0; i < 8; ++i)
            if (g.board()[i] == 'X')
                up.push_back(g.creature(i));
        PictureBox* box = !up.empty() && rng.bounded(4) != 0 ? up[rng.bounded(int(up.size()))]
                                                             : g.creature(rng.bounded(8));
        click(p.frmprincipale, box->geometry().center());
    } else if (roll < 42 && p.frmprincipale.loaded()) {
        // Anywhere on the board: the empty ground, a label, a burrow, a
        // creature or a button, whatever lies at that point.
        QWidget* w = p.frmprincipale.window();
        click(p.frmprincipale, QPoint(rng.bounded(w->width()), rng.bounded(w->height())));
    } else if (roll < 55 && form) {
        // Any button of any loaded window; the two that end the run at once
        // come up a tenth as often as the others, and a new game during
        // play a fifth, so that games last long enough to pass levels.
        const auto buttons = form->window()->findChildren<QPushButton*>();
        std::vector<QPushButton*> pool;
        for (QPushButton* b : buttons) {
            const QString name = b->objectName();
            const bool ender = (form == &p.frmprincipale && name == "Command3")
                            || (form == &p.frmstart && name == "Command2");
            const bool restart = form == &p.frmprincipale && name == "Command1" && g.state().playArmed == 1;
            if (ender ? rng.bounded(10) == 0 : restart ? rng.bounded(5) == 0 : true)
                pool.push_back(b);
        }
        if (!pool.empty()) {
            QPushButton* b = pool[rng.bounded(int(pool.size()))];
            click(*form, b->mapTo(form->window(), b->rect().center()));
        }
    } else if (roll < 58 && form) {
        // A key that types a character, to a window that looks at keys: it
        // ends the run on the intro and does nothing elsewhere.
        auto* w = qobject_cast<FormWindow*>(form->window());
        if (w && w->keyPreview) {
            const char key = char('a' + rng.bounded(26));
            log << QStringLiteral("key %1 to %2").arg(QChar(key)).arg(form->name());
            QTest::keyClick(w->windowHandle(), key);
        }
    } else if (roll < 60 && form && rng.bounded(3) == 0) {
        // The platform's close command (title-bar button, Alt+F4, the
        // window manager): a run ender too, as often as the buttons.
        log << QStringLiteral("close %1").arg(form->name());
        form->window()->close();
    } else {
        // Time passes: mostly a little, now and then a whole game's worth.
        const int kind = rng.bounded(40);
        const std::int64_t ms = kind < 28 ? rng.bounded(1, 600)
                              : kind < 39 ? rng.bounded(600, 5000)
                                          : rng.bounded(5000, 70000);
        log << QStringLiteral("advance %1 ms").arg(ms);
        g.advance(ms);
    }
    // What the event loop would do before the next event.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    noticeBoard();
}

QString Monkey::fault()
{
    Game& g = *run.game;
    Program& p = g.program();
    const Module1& s = g.state();

    if (s.points != 10 * run.hits)
        return QStringLiteral("points %1, but %2 hits").arg(s.points).arg(run.hits);

    if (p.frmprincipale.loaded()) {
        bool ok = false;
        const QString left = g.caption(p.frmprincipale, "lblbromb");
        if (left.toInt(&ok) <= 0 || !ok)
            return QStringLiteral("lblbromb shows \"%1\"").arg(left);
        const QString secs = g.caption(p.frmprincipale, "Lblsec");
        const int sec = secs.toInt(&ok);
        if (!ok || sec < 0 || sec > 60)
            return QStringLiteral("Lblsec shows \"%1\"").arg(secs);
        const QString board = g.board();
        if (board.contains('?'))
            return QStringLiteral("a creature is visible or enabled alone: %1").arg(board);
        const char* timers[] = {"Tmrsec", "Tmrgioco", "Tmrclear", "Timer1"};
        for (const char* name : timers) {
            Timer* t = g.timer(p.frmprincipale, name);
            if (!t)
                return QStringLiteral("the board has no %1").arg(name);
            if (s.playArmed == 0 && t->isCounting())
                return QStringLiteral("%1 counts on an idle board").arg(name);
            if (s.playArmed == 1 && std::strcmp(name, "Timer1") != 0 && !t->isCounting())
                return QStringLiteral("%1 stands still during play").arg(name);
        }
    }

    // One window per form, shown exactly while the form is loaded.
    for (Form* f : p.forms()) {
        int shown = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == f->name() && w->isVisible())
                ++shown;
        if (shown > 1)
            return QStringLiteral("%1 windows of %2").arg(shown).arg(f->name());
        if (shown != (f->loaded() ? 1 : 0))
            return QStringLiteral("%1 is %2 but %3 window shows").arg(f->name(), f->loaded() ? "loaded" : "unloaded").arg(shown);
    }

    int farewells = 0;
    for (const auto& m : g.messages().shown)
        if (m.title == "Uscita")
            ++farewells;
    if (farewells > 1)
        return QStringLiteral("the farewell came %1 times").arg(farewells);
    if (farewells == 1 && !run.boardEverOpened)
        return QStringLiteral("the farewell came, but the board was never opened");
    if (farewells == 1 && !g.exitCode)
        return QStringLiteral("the farewell came while the run goes on");
    if (g.exitCode)
        return endFault();
    return {};
}

// The run has ended: nothing is left open, and the farewell came exactly
// when the last window closed the normal way after the board had been seen.
QString Monkey::endFault()
{
    Game& g = *run.game;
    if (*g.exitCode != 0)
        return QStringLiteral("exit code %1").arg(*g.exitCode);
    if (!g.loaded().isEmpty())
        return QStringLiteral("the run ended with %1 still loaded").arg(g.loaded().join(", "));
    int farewells = 0;
    for (const auto& m : g.messages().shown)
        if (m.title == "Uscita")
            ++farewells;
    const int expected = !run.endedAtOnce && run.boardEverOpened ? 1 : 0;
    if (farewells != expected)
        return QStringLiteral("the run ended %1 after the board was %2 seen, with %3 farewell(s)")
            .arg(run.endedAtOnce ? "at once" : "normally", run.boardEverOpened ? "" : "never")
            .arg(farewells);
    return {};
}

void Monkey::randomPlayKeepsTheRules()
{
    bool fromEnv = false;
    const quint32 seed = qEnvironmentVariableIntValue("BROMBI_MONKEY_SEED", &fromEnv);
    const quint32 useSeed = fromEnv ? seed : 20051216u;
    rng.seed(useSeed);
    const int total = 30000;

    newRun();
    for (events = 0; events < total; ++events) {
        act();
        const QString f = fault();
        if (!f.isEmpty()) {
            const QStringList tail = log.mid(qMax(0, log.size() - 40));
            QFAIL(qPrintable(QStringLiteral("seed %1, event %2 (run %3): %4\nlast events:\n  %5")
                                 .arg(useSeed).arg(events).arg(runs).arg(f, tail.join("\n  "))));
        }
        if (log.size() > 200)
            log = log.mid(log.size() - 100);
        // A run that ended, or has gone on long enough, makes way for a
        // fresh one.
        if (run.game->exitCode || rng.bounded(1000) == 0)
            newRun();
    }
    run.game.reset();
    qInfo("seed %u: %d events in %d runs, %d games, %d hits, %d level-ups", useSeed, total, runs, gamesPlayed,
          hitsSeen, levelUps);
    // The monkey must have reached play and scored, or it proved little.
    QVERIFY(gamesPlayed > 10);
    QVERIFY(hitsSeen > 1000);
    QVERIFY(levelUps > 20);
}

QTEST_MAIN(Monkey)
#include "tst_monkey.moc"
