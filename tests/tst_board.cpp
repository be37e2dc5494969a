/*
 * Drives the main board form through the Game harness, opening it idle or armed and checking
 * captions, running timers, state fields and keyboard focus. Each test builds a fresh Game and
 * reaches the board with toIdleBoard or toArmedBoard. It then moves simulated time with advance,
 * so timer-driven play can be checked without waiting. Slots with a _data partner run one body
 * over many rows, such as every button pressed five ways. expectedTabCycle computes the focus
 * order expected while creatures are up, and tabOrder compares it in both directions against
 * tabCycle.
 */
#include <QApplication>
#include <QtTest>

#include "support/game.h"

// The board as it opens, idle or armed, and its four buttons by mouse and
// keyboard.
class Board : public QObject {
    Q_OBJECT

    static Form& board(Game& g) { return g.program().frmprincipale; }

    // The focus order while the creatures in `up` ("..X....X") are up,
    // starting from Command1.
    static QStringList expectedTabCycle(const QString& up)
    {
        // Creature widgets are named after their index, e.g. 3 gives "Picture1(3)".
        const auto creature = [](int i) { return QStringLiteral("Picture1(%1)").arg(i); };
        QStringList order;
        // Creature 0 sits ahead of Command1 in the chain, so after the rotation below it comes
        // last, just before the order wraps back.
        if (up.at(0) == 'X')
            order << creature(0);
        order << "Command1" << "Command3" << "Command4";
        // Creatures 1 to 7 fall between Command4 and Command2; hidden ones are left out of the
        // order entirely.
        for (int i = 1; i < 8; ++i)
            if (up.at(i) == 'X')
                order << creature(i);
        order << "Command2";
        // Rotates the list to begin at Command1: for "X......X" the chain [Picture1(0), Command1,
        // Command3, Command4, Picture1(7), Command2] becomes [Command1, Command3, Command4,
        // Picture1(7), Command2, Picture1(0)].
        const qsizetype at = order.indexOf("Command1");
        return order.mid(at) + order.first(at);
    }

private slots:
    // Without this, a test that closes every form would quit the application that the later tests
    // still run in.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // "&ACCETTO" opens the board idle; the countdown opens it armed. Both
    // start with the layout captions, all creatures down and Command1 focused.
    void boardAsItOpens_data()
    {
        QTest::addColumn<bool>("armed");
        // Compared after sorting, so rows list the timer names alphabetically; the idle board runs
        // none.
        QTest::addColumn<QStringList>("timers");
        // The state field differs (0 idle, 60 armed) even though Lblsec shows "60" in both rows.
        QTest::addColumn<int>("secondsLeft");
        QTest::newRow("idle, from ACCETTO") << false << QStringList{} << 0;
        QTest::newRow("armed, after the countdown") << true << QStringList{"Tmrclear", "Tmrgioco", "Tmrsec"} << 60;
    }
    void boardAsItOpens()
    {
        QFETCH(bool, armed);
        QFETCH(QStringList, timers);
        QFETCH(int, secondsLeft);

        Game g;
        if (armed)
            g.toArmedBoard();
        else
            g.toIdleBoard();
        // Only the board is loaded, whichever way it was reached.
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        Form& f = board(g);
        QCOMPARE(g.caption(f, "Lblsec"), QStringLiteral("60"));
        QCOMPARE(g.caption(f, "Lblpoint"), QStringLiteral("0"));
        QCOMPARE(g.caption(f, "lblbromb"), QStringLiteral("10"));
        QCOMPARE(g.caption(f, "Lbllevel"), QStringLiteral("1"));
        QCOMPARE(g.caption(f, "Lblliv"), QStringLiteral(" "));
        QCOMPARE(g.board(), QStringLiteral("........"));
        // Sorted so the comparison does not depend on the order counting returns.
        QStringList on = g.counting(f);
        on.sort();
        QCOMPARE(on, timers);
        // Timer1 stays off in both rows, and Tmrgioco holds a 1000 ms interval even when it is not
        // counting.
        QCOMPARE(g.timer(f, "Timer1")->isEnabled(), false);
        QCOMPARE(g.timer(f, "Tmrgioco")->interval(), 1000);
        QCOMPARE(g.state().playArmed, armed ? 1 : 0);
        QCOMPARE(g.state().targetsLeft, 10);
        QCOMPARE(g.state().level, 1);
        QCOMPARE(g.state().secondsLeft, secondsLeft);
        QCOMPARE(g.state().points, 0);
        QCOMPARE(g.focus(f), QStringLiteral("Command1"));
    }

    // The idle board never starts by itself, and clicks on its burrows do
    // nothing.
    void idleBoardStaysIdle()
    {
        Game g;
        g.toIdleBoard();
        // Snapshot of the whole state, compared after every burrow has been clicked and two
        // simulated minutes have passed.
        const QString state = g.stateText();
        for (int i = 0; i < 8; ++i)
            g.clickCreature(i);
        g.advance(120000);
        QCOMPARE(g.stateText(), state);
        QCOMPARE(g.board(), QStringLiteral("........"));
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("60"));
        QCOMPARE(g.caption(board(g), "Lblpoint"), QStringLiteral("0"));
        // No timers run at all on the idle board.
        QCOMPARE(g.clock().running(), 0);
    }

    // Each button by mouse, by its access key, and by Enter or Space once
    // Tab has brought the focus to it.
    void buttons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("after");
        // Marks the one button that quits the program, checked through exitCode.
        QTest::addColumn<bool>("ends");

        const struct {
            const char* name;
            QStringList after;
            bool ends;
        } buttons[] = {
            {"Command1", {"frmcont"}, false},
            {"Command2", {"frmprincipale", "Frmistr"}, false},
            {"Command4", {"frmprincipale", "frmAbout"}, false},
            {"Command3", {}, true},
        };
        // Four buttons times five ways gives twenty rows, named like "Command2 by alt".
        for (const auto& b : buttons) {
            for (const char* how : {"mouse", "alt", "Return", "Enter", "Space"})
                QTest::addRow("%s by %s", b.name, how) << QString::fromLatin1(b.name) << QString::fromLatin1(how)
                                                      << b.after << b.ends;
        }
    }
    void buttons()
    {
        QFETCH(QString, button);
        QFETCH(QString, how);
        QFETCH(QStringList, after);
        QFETCH(bool, ends);

        Game g;
        g.toArmedBoard();
        // Lets 1.5 s of play pass first, so a game is under way when the button is pressed.
        g.advance(1500);
        Form& f = board(g);
        if (how == "mouse") {
            g.click(f, qPrintable(button));
        } else if (how == "alt") {
            // The access key is the letter after '&', lowercased: "&ISTRUZIONI" gives 'i'.
            const QString caption = g.caption(f, qPrintable(button));
            g.accessKey(f, caption.at(caption.indexOf('&') + 1).toLower().toLatin1());
        } else {
            // Tabs until the button has focus, at most 12 times, so a button missing from the
            // chain fails the comparison below instead of looping forever.
            for (int i = 0; i < 12 && g.focus(f) != button; ++i)
                g.key(f, Qt::Key_Tab);
            QCOMPARE(g.focus(f), button);
            const Qt::Key k = how == "Space" ? Qt::Key_Space : how == "Enter" ? Qt::Key_Enter : Qt::Key_Return;
            // Enter is sent with the keypad modifier so it stands apart from Return.
            g.key(f, k, how == "Enter" ? Qt::KeypadModifier : Qt::NoModifier);
        }
        QCOMPARE(g.loaded(), after); // at once, whichever way it was pressed
        if (ends) {
            // Only ESCI ends the program, with exit code 0 and no form left.
            QCOMPARE(g.exitCode, std::optional<int>(0));
        } else {
            QVERIFY(!g.exitCode);
        }
        // No button shows a message box.
        QCOMPARE(g.messages().shown.size(), size_t(0));
        // Instructions and about leave play running beneath them.
        if (after.contains("frmprincipale")) {
            // All three game timers keep running: 1500 ms before plus 3000 ms now is 4.5 s, so
            // four whole seconds are ticked off 60, giving 56.
            QCOMPARE(g.clock().running(), 3);
            g.advance(3000);
            QCOMPARE(g.caption(f, "Lblsec"), QStringLiteral("56"));
        }
    }

    // The access keys are the letters after "&" in the captions.
    void buttonCaptions()
    {
        Game g;
        g.toIdleBoard();
        QCOMPARE(g.caption(board(g), "Command1"), QStringLiteral("&NUOVO GIOVO"));
        QCOMPARE(g.caption(board(g), "Command2"), QStringLiteral("&ISTRUZIONI"));
        QCOMPARE(g.caption(board(g), "Command4"), QStringLiteral("&ABOUT"));
        QCOMPARE(g.caption(board(g), "Command3"), QStringLiteral("&ESCI"));
        QCOMPARE(board(g).window()->windowTitle(), QStringLiteral("Annienta i brombi assatanati"));
    }

    // Tab passes over hidden creatures; creatures that are up take their
    // place in the order.
    void tabOrder_data()
    {
        QTest::addColumn<int>("playFor"); // ms of play after the countdown; -1: idle board
        QTest::newRow("idle board") << -1;
        QTest::newRow("armed, before the first wave") << 999;
        // Each wave row lands 100 ms after a 2200 ms step, e.g. wave 3 at 1000 + 4400 + 100 = 5500
        // ms.
        for (int wave = 0; wave < 6; ++wave)
            QTest::addRow("wave %d up", wave + 1) << 1000 + 2200 * wave + 100;
        // 61 s is past the 60 s clock, so no creature is up any more.
        QTest::newRow("after a time-out") << 61000;
    }
    void tabOrder()
    {
        QFETCH(int, playFor);
        Game g;
        if (playFor < 0) {
            g.toIdleBoard();
        } else {
            g.toArmedBoard();
            g.advance(playFor);
        }
        Form& f = board(g);
        const QString up = g.board();
        // Between the first wave and the time-out at least one creature must be up, or the row
        // would not put any creature into the order.
        if (playFor >= 1000 && playFor < 60000)
            QVERIFY2(up.contains('X'), qPrintable(up));
        else
            QCOMPARE(up, QStringLiteral("........"));

        // Focus is reset onto Command1 so both cycles start from the same place, whatever play did
        // to the focus.
        f.window()->focusWidget()->clearFocus();
        g.control(f, "Command1")->setFocus();
        QCOMPARE(g.focus(f), QStringLiteral("Command1"));
        const QStringList cycle = expectedTabCycle(up);
        QCOMPARE(g.tabCycle(f), cycle);
        // The backward cycle keeps Command1 first and reverses the rest: [Command1, Command3,
        // Command4, Command2] gives [Command1, Command2, Command4, Command3].
        QStringList back = cycle.mid(1);
        std::reverse(back.begin(), back.end());
        back.prepend(cycle.first());
        QCOMPARE(g.tabCycle(f, true), back);
    }

    // "&NUOVO GIOVO" abandons a game: the board and its creatures vanish and
    // come back, after the count, at level 1 with the score gone.
    void newGameDuringPlay()
    {
        Game g;
        g.toArmedBoard();
        g.advance(1000);
        // One second in, the first wave has put at least one creature up.
        const int up = int(g.board().indexOf('X'));
        QVERIFY(up >= 0);
        g.clickCreature(up);
        // A hit scores 10 and leaves 9 targets.
        QCOMPARE(g.caption(board(g), "Lblpoint"), QStringLiteral("10"));
        QCOMPARE(g.caption(board(g), "lblbromb"), QStringLiteral("9"));
        QVERIFY(g.board().contains('X'));
        g.advance(5000);
        g.click(board(g), "Command1");
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        // Once the countdown has replaced the board, all eight burrows read '-'.
        QCOMPARE(g.board(), QStringLiteral("--------"));
        // 4.5 s covers the whole countdown, after which a fresh armed board is back.
        g.advance(4500);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.board(), QStringLiteral("........"));
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("60"));
        QCOMPARE(g.caption(board(g), "Lblpoint"), QStringLiteral("0"));
        QCOMPARE(g.caption(board(g), "lblbromb"), QStringLiteral("10"));
        QCOMPARE(g.caption(board(g), "Lbllevel"), QStringLiteral("1"));
        QCOMPARE(g.state().points, 0);
        QCOMPARE(g.state().targetsLeft, 10);
        // The new game's clock starts from 60 again.
        g.advance(1000);
        // 59 after one second shows the clock restarted from 60 rather than resuming the abandoned
        // game.
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("59"));
    }

    // "&ISTRUZIONI" and "&ABOUT" pressed again bring the one window to the
    // front; play goes on meanwhile.
    void secondPressBringsTheSameWindowForward_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("ISTRUZIONI") << "Command2" << "Frmistr";
        QTest::newRow("ABOUT") << "Command4" << "frmAbout";
    }
    void secondPressBringsTheSameWindowForward()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        Game g;
        g.toArmedBoard();
        g.click(board(g), qPrintable(button));
        Form* other = nullptr;
        // Finds the instructions or about form by its name among all the program's forms.
        for (Form* f : g.program().forms())
            if (QLatin1String(f->name()) == window)
                other = f;
        QVERIFY(other && other->loaded());
        // Remembered so the second press can be shown to reuse this window rather than open
        // another.
        QWidget* const first = other->window();
        g.advance(2000);

        // The board is made active first, so the other window becoming active afterwards shows the
        // second press brought it forward.
        board(g).window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(board(g).window()));
        g.click(board(g), qPrintable(button));
        QCOMPARE(other->window(), first);
        // QTRY_ because activation arrives through the event loop.
        QTRY_COMPARE(QApplication::activeWindow(), first);
        int shown = 0;
        // Counts visible top-level widgets carrying the form's name; exactly one means no
        // duplicate was opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            shown += w->objectName() == window && w->isVisible();
        QCOMPARE(shown, 1);
        QCOMPARE(g.clock().running(), 3);
        g.advance(1000);
        // 2000 ms plus 1000 ms of play is three seconds, so 60 has dropped to 57.
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("57"));
    }

    // Command1 has the focus when the board opens, so Enter or Space
    // starts a new game straight away.
    void enterOrSpaceOnTheOpenedBoardStartsANewGame_data()
    {
        QTest::addColumn<bool>("armed");
        // Stored as int and cast back to Qt::Key when sent.
        QTest::addColumn<int>("key");
        QTest::newRow("idle, Enter") << false << int(Qt::Key_Return);
        QTest::newRow("idle, Space") << false << int(Qt::Key_Space);
        QTest::newRow("armed, Enter") << true << int(Qt::Key_Return);
        QTest::newRow("armed, Space") << true << int(Qt::Key_Space);
    }
    void enterOrSpaceOnTheOpenedBoardStartsANewGame()
    {
        QFETCH(bool, armed);
        QFETCH(int, key);
        Game g;
        if (armed)
            g.toArmedBoard();
        else
            g.toIdleBoard();
        // Sent to the board without moving focus, so it lands on Command1.
        g.key(board(g), Qt::Key(key));
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
    }
};

// QTEST_MAIN builds the application object that the widget-based forms need.
QTEST_MAIN(Board)
#include "tst_board.moc"
