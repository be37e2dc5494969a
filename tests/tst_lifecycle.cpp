/*
 * Tests how the game's windows open, close, reopen and end a run, each on a fresh Game driven on a
 * virtual clock. A Step is a callable that clicks, presses keys, sends the platform's close
 * command or advances time on a Game. The data-driven slots pair a setup Step with a finishing
 * Step read back through QFETCH. Each test then compares the loaded window names, the state text,
 * the count of running timers and the messages shown. snapshot turns a window into a list of lines
 * so that two windows can be compared as plain strings.
 */
#include <QApplication>
#include <QScreen>
#include <QtTest>
#include <functional>

#include "support/game.h"

// Windows open, close and reload; how a run ends.
using Step = std::function<void(Game&)>;
// Registering the std::function type lets QTest::addColumn<Step> and QFETCH carry lambdas as row
// data; without it the data columns would not compile.
Q_DECLARE_METATYPE(Step)

namespace {

// Searches program().forms() by exact Latin-1 name and returns the first match; an unknown name
// aborts the whole test binary through qFatal instead of returning, so data rows must spell window
// names exactly.
Form& form(Game& g, const QString& name)
{
    for (Form* f : g.program().forms())
        if (QLatin1String(f->name()) == name)
            return *f;
    qFatal("no window %s", qPrintable(name));
}

// The main board form, the target of most clicks and close commands below.
Form& board(Game& g) { return g.program().frmprincipale; }

// Everything a player could see of a loaded window, control by control.
QStringList snapshot(Form& f)
{
    // Builds one line for the window, then one per descendant widget in findChildren order, then
    // one per Timer, so two snapshots are equal only if their child order matches too.
    QStringList out;
    QWidget* w = f.window();
    // An unloaded form yields a single marker line, so comparing it with a loaded window fails
    // instead of dereferencing null.
    if (!w)
        return {QStringLiteral("<not loaded>")};
    // Flags are printed as an int; the focus field is empty when no widget has focus, so a change
    // of focus also changes the snapshot.
    out << QStringLiteral("window %1 %2 flags=%3 title=%4 focus=%5")
               .arg(w->objectName())
               .arg(QDebug::toString(w->geometry()))
               .arg(int(w->windowFlags()))
               .arg(w->windowTitle())
               .arg(w->focusWidget() ? w->focusWidget()->objectName() : QString());
    // findChildren searches recursively, so controls nested inside frames or containers are listed
    // as well.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        QString line = QStringLiteral("%1 %2 %3 hidden=%4 enabled=%5 font=%6 fg=%7 bg=%8")
                           .arg(c->objectName(), QLatin1String(c->metaObject()->className()))
                           .arg(QDebug::toString(c->geometry()))
                           .arg(c->isHidden())
                           .arg(c->isEnabled())
                           .arg(c->font().toString())
                           .arg(c->palette().color(QPalette::WindowText).name())
                           .arg(c->palette().color(QPalette::Window).name());
        // Only labels and buttons add their text; other widgets are compared by name, class,
        // geometry, visibility, enabled state, font and colours.
        if (auto* l = qobject_cast<QLabel*>(c))
            line += QStringLiteral(" text=[%1]").arg(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            line += QStringLiteral(" text=[%1]").arg(b->text());
        out << line;
    }
    // Timers are listed with interval, enabled and counting, so a reopened window whose timer kept
    // counting differs from a first opening.
    for (Timer* t : w->findChildren<Timer*>())
        out << QStringLiteral("timer %1 interval=%2 enabled=%3 counting=%4")
                   .arg(t->objectName())
                   .arg(t->interval())
                   .arg(t->isEnabled())
                   .arg(t->isCounting());
    return out;
}

// The first creature that is up, or -1.
int firstUp(Game& g) { return int(g.board().indexOf(QLatin1Char('X'))); }

// Clicks the first creature that is up.
void hitOne(Game& g)
{
    // With no creature up, the check records a failure with the board string and returns from
    // hitOne only, which is why the test slots check QTest::currentTestFailed after setup.
    const int i = firstUp(g);
    QVERIFY2(i >= 0, qPrintable(g.board()));
    g.clickCreature(i);
}

} // namespace

// Qt Test runs initTestCase first, then each slot; a slot ending in _data supplies the rows for
// the slot of the same name.
class Lifecycle : public QObject {
    Q_OBJECT
private slots:
    // Stops Qt from treating the close of its last visible window as a quit, since these tests
    // close every window of a run many times in one process.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // After start only the intro is loaded, and only the intro's Form has created its window.
    void startUpOpensOnlyTheIntroWithStateAtZero()
    {
        Game g;
        g.start();
        QCOMPARE(g.loaded(), QStringList{"frmintro"});
        for (Form* f : g.program().forms())
            QCOMPARE(f->created(), f == &g.program().frmintro);
        // A Game that was never started gives the reference state text, so start must leave every
        // state field at its initial value.
        QCOMPARE(g.stateText(), Game().stateText());
        QCOMPARE(g.state().playArmed, 0);
        QCOMPARE(g.state().points, 0);
    }

    // Every way a run can end; setup leaves the run going, finish ends it.
    void howARunEnds_data()
    {
        // setup must leave the run going; finish must end it; farewell tells whether exactly one
        // message is expected at the end.
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("finish");
        QTest::addColumn<bool>("farewell");

        // The disclaimer is reached at 3500 ms: the intro timer row further down shows 3499 ms
        // leaves the intro alone and one more millisecond opens frmstart.
        const Step atIntro = [](Game& g) { g.start(); };
        const Step atDisclaimer = [](Game& g) { g.start(); g.advance(3500); };
        const Step idle = [](Game& g) { g.toIdleBoard(); };
        // playing is an armed board 2500 ms into play.
        const Step playing = [](Game& g) { g.toArmedBoard(); g.advance(2500); };

        // Rows that end the run from the intro, the disclaimer or with ESCI expect no message; the
        // rows from the board's title-bar close onward expect the farewell.
        QTest::newRow("a letter on the intro") << atIntro << Step([](Game& g) { g.key(g.program().frmintro, Qt::Key_Q); }) << false;
        QTest::newRow("close command on the intro") << atIntro << Step([](Game& g) { g.closeByPlatform(g.program().frmintro); }) << false;
        QTest::newRow("close command on the disclaimer") << atDisclaimer << Step([](Game& g) { g.closeByPlatform(g.program().frmstart); }) << false;
        QTest::newRow("FUGGO") << atDisclaimer << Step([](Game& g) { g.click(g.program().frmstart, "Command2"); }) << false;
        QTest::newRow("FUGGO by Alt+F") << atDisclaimer << Step([](Game& g) { g.accessKey(g.program().frmstart, 'f'); }) << false;
        QTest::newRow("ESCI on the idle board") << idle << Step([](Game& g) { g.click(board(g), "Command3"); }) << false;
        QTest::newRow("ESCI by Alt+E during play") << playing << Step([](Game& g) { g.accessKey(board(g), 'e'); }) << false;
        // Before ESCI, three windows are loaded, so ESCI must close the instructions and the about
        // window along with the board.
        QTest::newRow("ESCI with instructions and about open")
            << Step([](Game& g) {
                   g.toArmedBoard();
                   g.advance(1200);
                   g.click(board(g), "Command2");
                   g.click(board(g), "Command4");
                   // A QCOMPARE inside a Step returns only from the lambda; howARunEnds notices
                   // such a failure through currentTestFailed.
                   QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "Frmistr", "frmAbout"}));
               })
            << Step([](Game& g) { g.click(board(g), "Command3"); }) << false;
        QTest::newRow("board's title-bar close, idle") << idle << Step([](Game& g) { g.closeByPlatform(board(g)); }) << true;
        QTest::newRow("board's title-bar close during play") << playing << Step([](Game& g) { g.closeByPlatform(board(g)); }) << true;

        // Closing the board while the about window stays open leaves the run going with frmAbout
        // alone; the rows below then end it from that window.
        const Step boardClosedBesideAbout = [](Game& g) {
            g.toArmedBoard();
            g.click(board(g), "Command4");
            g.advance(1500);
            g.closeByPlatform(board(g));
            QCOMPARE(g.loaded(), QStringList{"frmAbout"});
        };
        // Same as above with the instructions window left standing.
        const Step boardClosedBesideInstructions = [](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command2");
            g.closeByPlatform(board(g));
            QCOMPARE(g.loaded(), QStringList{"Frmistr"});
        };
        QTest::newRow("about's OK after the board closed") << boardClosedBesideAbout << Step([](Game& g) { g.click(g.program().frmAbout, "cmdOK"); }) << true;
        QTest::newRow("about's title-bar close after the board closed") << boardClosedBesideAbout << Step([](Game& g) { g.closeByPlatform(g.program().frmAbout); }) << true;
        QTest::newRow("RITORNA after the board closed") << boardClosedBesideInstructions << Step([](Game& g) { g.click(g.program().Frmistr, "Command1"); }) << true;
        QTest::newRow("instructions' title-bar close after the board closed") << boardClosedBesideInstructions << Step([](Game& g) { g.closeByPlatform(g.program().Frmistr); }) << true;
        // Here the instructions close first and the board is the last window, and it still gets
        // the farewell.
        QTest::newRow("board closed last, after the instructions")
            << Step([](Game& g) {
                   g.toIdleBoard();
                   g.click(board(g), "Command2");
                   g.click(g.program().Frmistr, "Command1");
               })
            << Step([](Game& g) { g.closeByPlatform(board(g)); }) << true;
        // NUOVO GIOVO on an idle board leaves only frmcont loaded, as the closeThenOpen rows show,
        // so closing the countdown closes the last window.
        QTest::newRow("close command on the countdown")
            << Step([](Game& g) {
                   g.toIdleBoard();
                   g.click(board(g), "Command1");
                   g.advance(2000);
               })
            << Step([](Game& g) { g.closeByPlatform(g.program().frmcont); }) << true;
        // The instructions outlive both the board and the countdown; RITORNA on them then ends the
        // run.
        QTest::newRow("instructions closed after the countdown was")
            << Step([](Game& g) {
                   g.toIdleBoard();
                   g.click(board(g), "Command2");
                   g.click(board(g), "Command1");
                   g.advance(2000);
                   g.closeByPlatform(g.program().frmcont);
                   QCOMPARE(g.loaded(), QStringList{"Frmistr"});
               })
            << Step([](Game& g) { g.click(g.program().Frmistr, "Command1"); }) << true;
    }
    // Runs setup, checks that the run is still going, runs finish, then checks how it ended and
    // that nothing happens after it.
    void howARunEnds()
    {
        QFETCH(Step, setup);
        QFETCH(Step, finish);
        QFETCH(bool, farewell);

        Game g;
        int exits = 0;
        // Counts every exit and keeps only the first code, so a second exit cannot hide the first;
        // the checks below demand exactly one exit with code 0.
        g.program().onExit = [&g, &exits](int code) {
            ++exits;
            if (!g.exitCode)
                g.exitCode = code;
        };
        // Keeps its marker text if no message is ever shown; whileShown records which windows were
        // loaded while the message was up.
        QStringList loadedAtMessage{"<no message>"};
        g.messages().whileShown = [&] { loadedAtMessage = g.loaded(); };

        setup(g);
        // Stops here if a QCOMPARE inside the setup lambda failed, since that failure did not
        // return from this slot.
        if (QTest::currentTestFailed())
            return;
        // The setup must leave the run going, at least one window loaded and no message shown yet.
        QVERIFY2(!g.exitCode, "the run ended too early");
        QVERIFY(!g.loaded().isEmpty());
        QCOMPARE(g.messages().shown.size(), size_t(0));

        finish(g);
        // After finish, exactly one exit with code 0 is required, nothing may be loaded and no
        // form may still show a window.
        QVERIFY(g.exitCode.has_value());
        QCOMPARE(*g.exitCode, 0);
        QCOMPARE(exits, 1);
        QCOMPARE(g.loaded(), QStringList{});
        for (Form* f : g.program().forms())
            QVERIFY2(!f->window() || !f->window()->isVisible(), f->name());

        if (farewell) {
            // The farewell is compared literally: text, title and the style value 64.
            QCOMPARE(g.messages().shown.size(), size_t(1));
            QCOMPARE(g.messages().shown[0].text, QStringLiteral("stai per uscire dal programma.continuare"));
            QCOMPARE(g.messages().shown[0].title, QStringLiteral("Uscita"));
            QCOMPARE(g.messages().shown[0].style, 64);
            // Every window is gone before the message stands alone.
            QCOMPARE(loadedAtMessage, QStringList{});
        } else {
            // Runs ended without the farewell must show no message at all.
            QCOMPARE(g.messages().shown.size(), size_t(0));
        }

        // Nothing runs after the end: no tick, no window, no message.
        const QString state = g.stateText();
        // Two minutes of virtual time, then pending events, must change no state, reload no
        // window, show no message and cause no second exit.
        g.advance(120000);
        QCoreApplication::processEvents();
        QCOMPARE(g.stateText(), state);
        QCOMPARE(g.loaded(), QStringList{});
        QCOMPARE(g.messages().shown.size(), size_t(farewell ? 1 : 0));
        QCOMPARE(exits, 1);
        // No timer may still be running on the clock after the end.
        QCOMPARE(g.clock().running(), 0);
        // And nothing can be opened again.
        g.program().frmprincipale.open();
        // Opening the board after the end must load nothing.
        QCOMPARE(g.loaded(), QStringList{});
    }

    // Each of these closes the only loaded window before it opens the next.
    void closeThenOpenInOneHandlerGoesOn_data()
    {
        // Each setup leaves exactly one window loaded; action closes it and opens the next inside
        // one handler; after is the single window expected then.
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("action");
        QTest::addColumn<QStringList>("after");

        // The intro's timer fires at exactly 3500 ms: 3499 ms in setup, the last millisecond in
        // the action.
        QTest::newRow("intro's timer") << Step([](Game& g) { g.start(); g.advance(3499); })
                                       << Step([](Game& g) { g.advance(1); }) << QStringList{"frmstart"};
        QTest::newRow("ACCETTO") << Step([](Game& g) { g.start(); g.advance(3500); })
                                 << Step([](Game& g) { g.click(g.program().frmstart, "Command1"); })
                                 << QStringList{"frmprincipale"};
        QTest::newRow("ACCETTO by Alt+A") << Step([](Game& g) { g.start(); g.advance(3500); })
                                          << Step([](Game& g) { g.accessKey(g.program().frmstart, 'a'); })
                                          << QStringList{"frmprincipale"};
        // NUOVO GIOVO closes the board and opens the countdown, whether or not play is going.
        QTest::newRow("NUOVO GIOVO, idle") << Step([](Game& g) { g.toIdleBoard(); })
                                           << Step([](Game& g) { g.click(board(g), "Command1"); })
                                           << QStringList{"frmcont"};
        QTest::newRow("NUOVO GIOVO during play") << Step([](Game& g) { g.toArmedBoard(); g.advance(3000); })
                                                 << Step([](Game& g) { g.click(board(g), "Command1"); })
                                                 << QStringList{"frmcont"};
        // The countdown opens the board 4500 ms after NUOVO GIOVO: 4499 ms in setup, then 1 ms.
        QTest::newRow("end of the countdown") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command1");
            g.advance(4499);
        }) << Step([](Game& g) { g.advance(1); }) << QStringList{"frmprincipale"};
    }
    // For a moment no window is loaded, yet the run must go on: no exit code and no message.
    void closeThenOpenInOneHandlerGoesOn()
    {
        QFETCH(Step, setup);
        QFETCH(Step, action);
        QFETCH(QStringList, after);

        Game g;
        setup(g);
        QCOMPARE(g.loaded().size(), 1);
        action(g);
        QCOMPARE(g.loaded(), after);
        QVERIFY(!g.exitCode);
        QCOMPARE(g.messages().shown.size(), size_t(0));
    }

    // Opening a loaded window only brings it to the front.
    void openingAnOpenWindowChangesNothing_data()
    {
        QTest::addColumn<Step>("setup");
        QTest::addColumn<QString>("window");

        // One hit takes targetsLeft from 10 to 9 and play is still going at 300 ms after it.
        QTest::newRow("board during play, after a hit") << Step([](Game& g) {
            g.toArmedBoard();
            g.advance(1000);
            hitOne(g);
            g.advance(300);
            QCOMPARE(g.state().targetsLeft, 9);
        }) << "frmprincipale";
        // 60000 ms after the hit play has timed out and playArmed is back to 0.
        QTest::newRow("board after a time-out") << Step([](Game& g) {
            g.toArmedBoard();
            g.advance(1000);
            hitOne(g);
            g.advance(60000);
            QCOMPARE(g.state().playArmed, 0);
        }) << "frmprincipale";
        QTest::newRow("countdown mid-count") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command1");
            g.advance(2345);
        }) << "frmcont";
        QTest::newRow("intro") << Step([](Game& g) { g.start(); g.advance(1000); }) << "frmintro";
        QTest::newRow("disclaimer") << Step([](Game& g) { g.start(); g.advance(3500); }) << "frmstart";
        // The window is moved and resized first, so a second open must not put it back to its
        // first geometry.
        QTest::newRow("instructions, moved and resized") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command2");
            g.program().Frmistr.window()->setGeometry(10, 40, 500, 200);
        }) << "Frmistr";
        QTest::newRow("about") << Step([](Game& g) { g.toIdleBoard(); g.click(board(g), "Command4"); }) << "frmAbout";
    }
    // Records the window pointer, its snapshot, the state text, the running timer count and the
    // loaded list, then opens the form again and expects all of them unchanged.
    void openingAnOpenWindowChangesNothing()
    {
        QFETCH(Step, setup);
        QFETCH(QString, window);

        Game g;
        setup(g);
        // A failed check inside setup ends the slot here.
        if (QTest::currentTestFailed())
            return;
        Form& f = form(g, window);
        QVERIFY(f.loaded());
        QWidget* const before = f.window();
        const QStringList controls = snapshot(f);
        const QString state = g.stateText();
        const int running = g.clock().running();
        const QStringList loaded = g.loaded();

        f.open();

        QCOMPARE(f.window(), before);
        QCOMPARE(snapshot(f), controls);
        QCOMPARE(g.stateText(), state);
        QCOMPARE(g.clock().running(), running);
        QCOMPARE(g.loaded(), loaded);
        int windows = 0;
        // Counts visible top-level widgets carrying the form's name; the bool adds 0 or 1, and
        // exactly one is required.
        for (QWidget* w : QApplication::topLevelWidgets())
            windows += w->objectName() == window && w->isVisible();
        QCOMPARE(windows, 1);
    }

    // A closed window opens again exactly as a first opening shows it,
    // whatever happened to it before, and its Form_Load runs again.
    void reopeningAfterCloseLoadsAfresh_data()
    {
        QTest::addColumn<Step>("fresh");   // a new run that opens the window for the first time
        QTest::addColumn<Step>("used");    // a run that uses the window, closes it and reopens it
        QTest::addColumn<QString>("window");

        // The board is used through a full timed-out game, closed with the instructions keeping
        // the run alive, tampered with, then reopened.
        QTest::newRow("board, after a game and the close button") << Step([](Game& g) { g.toIdleBoard(); }) << Step([](Game& g) {
            g.toArmedBoard();
            g.advance(1000);
            hitOne(g);
            g.advance(60000); // time-out: "0" on the clock, the score stays
            QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("0"));
            QCOMPARE(g.caption(board(g), "Lblpoint"), QStringLiteral("10"));
            g.click(board(g), "Command2"); // keeps the run going
            g.closeByPlatform(board(g));
            g.state().level = 7; // Form_Load must set these again
            g.state().targetsLeft = 3;
            board(g).open();
            QCOMPARE(g.state().level, 1);
            QCOMPARE(g.state().targetsLeft, 10);
        }) << "frmprincipale";
        // A hit, then the about window keeps the run alive while the board closes mid-play; the
        // fresh run compared against is an armed board too, since play restarts on reopening.
        QTest::newRow("board, closed during play") << Step([](Game& g) { g.toArmedBoard(); }) << Step([](Game& g) {
            g.toArmedBoard();
            g.advance(1000);
            hitOne(g);
            g.advance(100);
            g.click(board(g), "Command4");
            g.closeByPlatform(board(g));
            g.state().targetsLeft = 3;
            board(g).open(); // playArmed is still 1: Form_Load starts play again
            QCOMPARE(g.state().targetsLeft, 10);
            QCOMPARE(g.state().points, 0);
            QCOMPARE(g.state().secondsLeft, 60);
        }) << "frmprincipale";
        // The countdown is closed 2350 ms in and reopened at once; countdownValue must be back to
        // 5 and countdownTicks to 0, as in a first opening.
        QTest::newRow("countdown, closed mid-count") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command1");
        }) << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command2");
            g.click(board(g), "Command1");
            g.advance(2350);
            g.closeByPlatform(g.program().frmcont);
            g.program().frmcont.open();
            QCOMPARE(g.state().countdownValue, 5);
            QCOMPARE(g.state().countdownTicks, 0);
        }) << "frmcont";
        // The instructions are moved, resized and minimised, closed with RITORNA and opened again
        // from the board; none of that may carry over.
        QTest::newRow("instructions, moved, resized and minimised") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command2");
        }) << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command2");
            QWidget* w = g.program().Frmistr.window();
            w->setGeometry(3, 50, 900, 120);
            w->showMinimized();
            g.click(g.program().Frmistr, "Command1");
            g.click(board(g), "Command2");
        }) << "Frmistr";
        // The about window is moved, closed with OK and opened again; its geometry must be the
        // first-opening one.
        QTest::newRow("about, moved") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command4");
        }) << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command4");
            g.program().frmAbout.window()->move(0, 60);
            g.click(g.program().frmAbout, "cmdOK");
            g.click(board(g), "Command4");
        }) << "frmAbout";
    }
    // Builds the expected snapshot from a fresh run, then compares the used run's window with it
    // line by line.
    void reopeningAfterCloseLoadsAfresh()
    {
        QFETCH(Step, fresh);
        QFETCH(Step, used);
        QFETCH(QString, window);

        QStringList expected;
        {
            Game first;
            fresh(first);
            expected = snapshot(form(first, window));
        }
        Game g;
        used(g);
        if (QTest::currentTestFailed())
            return;
        // Reopening must not have ended the run.
        QVERIFY(!g.exitCode);
        QCOMPARE(snapshot(form(g, window)), expected);
    }

    // Closing a window writes no game state.
    void closingAWindowChangesNoState_data()
    {
        // setup leaves the run going with some window open beside the one close shuts; close must
        // leave the state text as it was.
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("close");

        // Play has scored one hit and gone on 3 s, and the instructions keep the run alive when
        // the board closes.
        const Step playingBesideInstructions = [](Game& g) {
            g.toArmedBoard();
            g.advance(1000);
            hitOne(g);
            g.advance(3000);
            g.click(board(g), "Command2");
        };
        QTest::newRow("board's close button during play")
            << playingBesideInstructions << Step([](Game& g) { g.closeByPlatform(board(g)); });
        QTest::newRow("RITORNA during play")
            << playingBesideInstructions << Step([](Game& g) { g.click(g.program().Frmistr, "Command1"); });
        QTest::newRow("about's OK during play") << Step([](Game& g) {
            g.toArmedBoard();
            g.advance(1000);
            hitOne(g);
            g.click(board(g), "Command4");
        }) << Step([](Game& g) { g.click(g.program().frmAbout, "cmdOK"); });
        // The countdown is closed 1300 ms in, with the instructions keeping the run going.
        QTest::newRow("countdown's close command") << Step([](Game& g) {
            g.toIdleBoard();
            g.click(board(g), "Command2");
            g.click(board(g), "Command1");
            g.advance(1300);
        }) << Step([](Game& g) { g.closeByPlatform(g.program().frmcont); });
    }
    // The whole state text, not single fields, must be the same before and after the close, and
    // the run must still be going.
    void closingAWindowChangesNoState()
    {
        QFETCH(Step, setup);
        QFETCH(Step, close);
        Game g;
        setup(g);
        if (QTest::currentTestFailed())
            return;
        const QString state = g.stateText();
        close(g);
        QCOMPARE(g.stateText(), state);
        QVERIFY(!g.exitCode);
    }

    // A closed board's timers stop with it: play cannot go on unseen.
    void aClosedBoardPlaysNoMore()
    {
        // The instructions keep the run going, so closing the board does not end it; then no timer
        // may run and 120 s of clock must change no state.
        Game g;
        g.toArmedBoard();
        g.click(board(g), "Command2");
        g.advance(5000);
        g.closeByPlatform(board(g));
        const QString state = g.stateText();
        QCOMPARE(g.clock().running(), 0);
        g.advance(120000);
        QCOMPARE(g.stateText(), state);
        QCOMPARE(g.loaded(), QStringList{"Frmistr"});
    }

    // The offscreen screen is smaller than the layouts expect: every window
    // is moved just enough to lie on it.
    void windowsStayOnTheScreen()
    {
        // Every window's geometry must lie wholly inside the primary screen's available area.
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        Game g;
        QStringList seen;
        // A failing QVERIFY2 returns only from the lambda and skips the append, so the final count
        // of six catches any window that failed.
        const auto check = [&](Form& f) {
            QVERIFY2(f.window(), f.name());
            const QRect r = f.window()->geometry();
            QVERIFY2(avail.contains(r), qPrintable(QStringLiteral("%1 at %2 is off %3")
                                                        .arg(f.name(), QDebug::toString(r), QDebug::toString(avail))));
            seen << f.name();
        };
        // Walks the windows in the order a player meets them: intro, disclaimer after 3500 ms,
        // board by ACCETTO, instructions, about, then countdown by NUOVO GIOVO.
        g.start();
        check(g.program().frmintro);
        g.advance(3500);
        check(g.program().frmstart);
        g.click(g.program().frmstart, "Command1");
        check(board(g));
        g.click(board(g), "Command2");
        check(g.program().Frmistr);
        g.click(board(g), "Command4");
        check(g.program().frmAbout);
        g.click(board(g), "Command1");
        check(g.program().frmcont);
        QCOMPARE(seen.size(), 6);
    }
};

// QTEST_MAIN creates the QApplication and runs the slots; the moc include supplies the meta-object
// for this Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(Lifecycle)
#include "tst_lifecycle.moc"
