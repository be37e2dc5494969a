/*
 * Checks the about window opened by the board's Command4: focus on OK when it opens, every way of
 * closing it, pressing System Info, its Tab order, its layout, its etched rule, and play running
 * on beside it. Each test builds a fresh Game on the virtual clock and reaches the idle or armed
 * board before acting. Data-driven rows carry Step callables, so the same check runs for mouse,
 * Return, Enter, Space, Esc, title-bar and Alt+letter input. RecordingMsgBox's whileShown hook
 * lets a test act while a message is up, as a user taking time to answer would.
 */
#include <QApplication>
#include <QImage>
#include <QtTest>
#include <functional>

#include "support/game.h"

// The about window: how it opens, takes keys and closes, and that the game
// goes on beside it.

using Step = std::function<void(Game&)>;
// Step must be a registered metatype to serve as a QTest column and be read with QFETCH.
Q_DECLARE_METATYPE(Step)

namespace {

// The exact message text that System Info is expected to raise, checked in two tests.
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");

Form& board(Game& g) { return g.program().frmprincipale; }
Form& about(Game& g) { return g.program().frmAbout; }

// Shortcuts (Esc, Alt+letter) work only in the active window.
void activate(Form& f)
{
    QVERIFY2(f.window(), f.name());
    f.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window()));
}

// The about box is left active, as the Esc and Alt+letter steps in later tests require.
void openAbout(Game& g)
{
    g.click(board(g), "Command4");
    QVERIFY(about(g).loaded());
    activate(about(g));
}

// Everything a player could see of the about window.
QStringList snapshot(Form& f)
{
    QWidget* w = f.window();
    if (!w)
        return {QStringLiteral("<not loaded>")};
    // The first line holds window-wide facts, the focus among them. pressesSystemInfo overwrites
    // this line so that focus moves are ignored.
    QStringList out{QStringLiteral("window %1 size=%2 min=%3 max=%4 flags=%5 focus=%6")
                        .arg(w->windowTitle(), QDebug::toString(w->size()), QDebug::toString(w->minimumSize()),
                             QDebug::toString(w->maximumSize()))
                        .arg(int(w->windowFlags()))
                        .arg(w->focusWidget() ? w->focusWidget()->objectName() : QString())};
    // Snapshots are compared line by line, so they match only when the controls come back in the
    // same order.
    for (QWidget* c : w->findChildren<QWidget*>()) {
        QString line = QStringLiteral("%1 %2 %3 hidden=%4 enabled=%5 font=%6 fg=%7 bg=%8")
                           .arg(c->objectName(), QLatin1String(c->metaObject()->className()),
                                QDebug::toString(c->geometry()))
                           .arg(c->isHidden())
                           .arg(c->isEnabled())
                           .arg(c->font().toString(), c->palette().color(QPalette::WindowText).name(),
                                c->palette().color(QPalette::Window).name());
        // Labels and buttons add their caption, so changed texts show up in the comparison.
        if (auto* l = qobject_cast<QLabel*>(c))
            line += QStringLiteral(" text=[%1]").arg(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            line += QStringLiteral(" text=[%1]").arg(b->text());
        out << line;
    }
    return out;
}

// Changes a player could make, or that a reload would undo.
void disturb(Game& g)
{
    // These edits persist in a window that stays open but would be undone by a fresh load. The
    // reopen tests rely on that to tell reuse from reload.
    g.control<QLabel>(about(g), "lblTitle")->setText("changed");
    g.control<QLabel>(about(g), "lblDescription")->setText("changed too");
    g.control<QPushButton>(about(g), "cmdSysInfo")->setFocus(Qt::TabFocusReason);
}

} // namespace

class About : public QObject {
    Q_OBJECT
private slots:
    // Without this, closing the board and then the about box, as closingItLastEndsTheRun does,
    // would quit the application and end the test run.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void opensFromTheBoardWithFocusOnOK_data()
    {
        QTest::addColumn<Step>("setup");
        QTest::addColumn<Step>("press");
        const Step idle = [](Game& g) { g.toIdleBoard(); };
        // Arms the board and plays 1.5 s, so play is under way when the about box opens.
        const Step playing = [](Game& g) { g.toArmedBoard(); g.advance(1500); };
        const Step mouse = [](Game& g) { g.click(board(g), "Command4"); };
        const Step altA = [](Game& g) { g.accessKey(board(g), 'a'); };
        QTest::newRow("mouse, idle board") << idle << mouse;
        QTest::newRow("Alt+A, idle board") << idle << altA;
        QTest::newRow("mouse, during play") << playing << mouse;
        QTest::newRow("Alt+A, during play") << playing << altA;
    }
    void opensFromTheBoardWithFocusOnOK()
    {
        QFETCH(Step, setup);
        QFETCH(Step, press);
        Game g;
        setup(g);
        // The state is taken just before the press, so any change caused by opening the box shows
        // up.
        const QString state = g.stateText();
        press(g);
        // QTRY polls through the event loop, so an access key that is handled later still counts.
        QTRY_VERIFY(about(g).loaded());
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "frmAbout"}));
        QVERIFY(about(g).window()->isVisible());
        QCOMPARE(about(g).window()->windowTitle(), QStringLiteral("About brombi"));
        QCOMPARE(g.focus(about(g)), QStringLiteral("cmdOK"));
        // Window activation is asynchronous in the window system, hence the retrying compare.
        QTRY_COMPARE(QApplication::activeWindow(), about(g).window());
        QCOMPARE(g.stateText(), state); // it shares nothing with the game
        QCOMPARE(g.messages().shown.size(), std::size_t(0));
    }

    // Every way the about box closes, beside the board: the run goes on.
    void closes_data()
    {
        QTest::addColumn<Step>("action");
        // One Tab moves the focus from OK to System Info, the two-button order that
        // tabMovesBetweenTheTwoButtonsOnly checks.
        const auto tabToSysInfo = [](Game& g) { QTest::keyClick(about(g).window()->focusWidget(), Qt::Key_Tab); };
        QTest::newRow("OK by mouse") << Step([](Game& g) { g.click(about(g), "cmdOK"); });
        QTest::newRow("Return on OK") << Step([](Game& g) { g.key(about(g), Qt::Key_Return); });
        QTest::newRow("keypad Enter on OK") << Step([](Game& g) { g.key(about(g), Qt::Key_Enter, Qt::KeypadModifier); });
        QTest::newRow("Space on OK") << Step([](Game& g) { g.key(about(g), Qt::Key_Space); });
        QTest::newRow("Esc") << Step([](Game& g) { g.key(about(g), Qt::Key_Escape); });
        QTest::newRow("Esc with the focus on System Info") << Step([=](Game& g) {
            tabToSysInfo(g);
            QCOMPARE(g.focus(about(g)), QStringLiteral("cmdSysInfo"));
            g.key(about(g), Qt::Key_Escape);
        });
        QTest::newRow("title-bar close") << Step([](Game& g) { g.closeByPlatform(about(g)); });
    }
    void closes()
    {
        QFETCH(Step, action);
        Game g;
        g.toIdleBoard();
        openAbout(g);
        action(g);
        // At once, by key as by mouse: nothing is left pending.
        QVERIFY(!about(g).loaded());
        // Only the board stays loaded and no exit code is set: closing the about box alone never
        // ends the run.
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QVERIFY(!g.exitCode);
        QCOMPARE(g.messages().shown.size(), std::size_t(0));
        QCOMPARE(g.shell().launched.size(), std::size_t(0));
    }

    void tabMovesBetweenTheTwoButtonsOnly()
    {
        Game g;
        g.toIdleBoard();
        openAbout(g);
        // Each direction lists exactly two names because the walk stops when the focus returns to
        // cmdOK. Any third control in the tab chain would lengthen it.
        QCOMPARE(g.tabCycle(about(g)), (QStringList{"cmdOK", "cmdSysInfo"}));
        QCOMPARE(g.tabCycle(about(g), true), (QStringList{"cmdOK", "cmdSysInfo"}));
        QCOMPARE(g.focus(about(g)), QStringLiteral("cmdOK"));
        QVERIFY(about(g).loaded());
        QCOMPARE(g.messages().shown.size(), std::size_t(0));
    }

    // Every way to press "&System Info...": one message (the registry here
    // is empty), and the window stays.
    void pressesSystemInfo_data()
    {
        QTest::addColumn<Step>("action");
        const auto tab = [](Game& g) { QTest::keyClick(about(g).window()->focusWidget(), Qt::Key_Tab); };
        QTest::newRow("mouse") << Step([](Game& g) { g.click(about(g), "cmdSysInfo"); });
        QTest::newRow("Return on System Info") << Step([=](Game& g) { tab(g); g.key(about(g), Qt::Key_Return); });
        QTest::newRow("keypad Enter on System Info")
            << Step([=](Game& g) { tab(g); g.key(about(g), Qt::Key_Enter, Qt::KeypadModifier); });
        QTest::newRow("Space on System Info") << Step([=](Game& g) { tab(g); g.key(about(g), Qt::Key_Space); });
        QTest::newRow("Alt+S, focus on OK") << Step([](Game& g) { g.accessKey(about(g), 's'); });
        QTest::newRow("Alt+S, focus on System Info") << Step([=](Game& g) { tab(g); g.accessKey(about(g), 's'); });
    }
    void pressesSystemInfo()
    {
        QFETCH(Step, action);
        Game g;
        g.toIdleBoard();
        openAbout(g);
        const QStringList before = snapshot(about(g));
        const QString state = g.stateText();
        QStringList loadedAtMessage;
        // Records the loaded forms at the moment the message is raised, to show that the about box
        // stays loaded beneath it.
        g.messages().whileShown = [&] { loadedAtMessage = g.loaded(); };

        action(g);
        QCOMPARE(g.messages().shown.size(), std::size_t(1));
        QCOMPARE(g.messages().shown[0].text, unavailable);
        QCOMPARE(g.messages().shown[0].title, QString());
        QCOMPARE(g.messages().shown[0].style, 0);
        // It stands over the about box and hands the focus back to it.
        QCOMPARE(g.messages().shown[0].owner, QStringLiteral("frmAbout"));
        QCOMPARE(loadedAtMessage, (QStringList{"frmprincipale", "frmAbout"}));
        QVERIFY(about(g).loaded());
        QVERIFY(about(g).window()->isVisible());
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "frmAbout"}));
        QCOMPARE(g.stateText(), state);
        // Nothing of the window changed but, perhaps, where the focus is.
        QStringList after = snapshot(about(g));
        // The first snapshot line carries the focus, which may move, so it is copied over before
        // the compare.
        after[0] = before[0];
        QCOMPARE(after, before);
        QVERIFY(!g.exitCode);
    }

    void openingWhileOpenOnlyBringsItToTheFront()
    {
        Game g;
        g.toIdleBoard();
        openAbout(g);
        QWidget* const window = about(g).window();
        // The window pointer and its child list are kept to show that the second click reuses them
        // rather than building new ones.
        const QList<QWidget*> controls = window->findChildren<QWidget*>();
        disturb(g);
        const QStringList disturbed = snapshot(about(g));

        activate(board(g));
        g.click(board(g), "Command4");
        // The same window object comes back, and below the disturbed captions and focus are still
        // there: nothing was reloaded.
        QCOMPARE(about(g).window(), window);
        QCOMPARE(window->findChildren<QWidget*>(), controls);
        QCOMPARE(snapshot(about(g)), disturbed);
        QTRY_COMPARE(QApplication::activeWindow(), window);
        int aboutWindows = 0;
        // Counts visible top-level widgets named frmAbout, to rule out a second copy.
        for (QWidget* w : QApplication::topLevelWidgets())
            aboutWindows += w->objectName() == QLatin1String("frmAbout") && w->isVisible();
        QCOMPARE(aboutWindows, 1);
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "frmAbout"}));
    }

    // Each opening shows the layout: the first, and any after a close.
    void reopenShowsTheLayoutAgain_data()
    {
        QTest::addColumn<Step>("close");
        QTest::newRow("OK") << Step([](Game& g) { g.click(about(g), "cmdOK"); });
        QTest::newRow("Esc") << Step([](Game& g) { activate(about(g)); g.key(about(g), Qt::Key_Escape); });
        QTest::newRow("title-bar close") << Step([](Game& g) { g.closeByPlatform(about(g)); });
    }
    void reopenShowsTheLayoutAgain()
    {
        QFETCH(Step, close);
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command4");
        const QStringList first = snapshot(about(g));
        disturb(g);
        // System Info is pressed before the close, so the message path must not leave anything
        // behind that the reopen would show.
        g.click(about(g), "cmdSysInfo");
        close(g);
        // QTRY allows a close that completes through later events.
        QTRY_VERIFY(!about(g).loaded());

        g.click(board(g), "Command4");
        // Matching the first snapshot shows that the disturbed captions and focus were not carried
        // over to the new load.
        QCOMPARE(snapshot(about(g)), first);
        QCOMPARE(g.focus(about(g)), QStringLiteral("cmdOK"));
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        // Geometry is given in twips and turned into pixels with px. A width of 0 skips the size
        // check.
        QTest::addColumn<QRect>("twips"); // left, top, width, height
        QTest::addColumn<QString>("caption");
        QTest::newRow("lblTitle") << "lblTitle" << QRect(960, 120, 3885, 480) << "BROMBI SFOLCANTI";
        QTest::newRow("lblVersion") << "lblVersion" << QRect(3945, 780, 0, 0) << "Version 2.0"; // sized to its caption
        QTest::newRow("lblDescription") << "lblDescription" << QRect(960, 1125, 3885, 1170)
            << QString::fromUtf8("Questo gioco è stato concepito per i celebrolesi quindi non stupitevi se dopo poco vi stancherete di giocarci: è normalissimo!");
        QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRect(255, 2625, 3870, 825)
            << "Warning: SE IL PROGRAMMA NON VIENE CORRETTAMENTE INSALLATO LA VOSTRA VERSIONE DI WINDOWS IMPAZZIRA' INCOMINCIANDO A SPACCIARE MARJUWANA.";
        QTest::newRow("cmdOK") << "cmdOK" << QRect(4245, 2640, 1260, 345) << "OK";
        QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRect(4260, 3075, 1245, 345) << "&System Info...";
    }
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command4");
        QWidget* w = about(g).window();
        // The window has a fixed size: min equal to max means it cannot be resized.
        QCOMPARE(w->size(), QSize(px(5730), px(3555)));
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QWidget* c = w->findChild<QWidget*>(name);
        QVERIFY(c);
        QCOMPARE(c->pos(), QPoint(px(twips.x()), px(twips.y())));
        if (twips.width())
            QCOMPARE(c->size(), QSize(px(twips.width()), px(twips.height())));
        // The caption helper reads labels and buttons alike.
        QCOMPARE(g.caption(about(g), name.toLatin1().constData()), caption);
        QVERIFY(!c->isHidden());
        QVERIFY(c->isEnabled());
    }

    // Two lines, grey over white, draw an etched rule between the
    // description and the buttons, all across the window.
    void etchedRule()
    {
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command4");
        QWidget* w = about(g).window();
        QVERIFY(w->findChild<QWidget*>("Line1(0)"));
        QVERIFY(w->findChild<QWidget*>("Line1(1)"));
        QCOMPARE(w->findChild<QWidget*>("Line1(0)")->parentWidget(), w);
        QCOMPARE(w->findChild<QWidget*>("Line1(1)")->parentWidget(), w);

        // The window is rendered to an image, so the rule is checked by pixel colour rather than
        // by widget.
        const QImage image = w->grab().toImage();
        // The band runs from the description's bottom at 1125 + 1170 = 2295 twips to the
        // disclaimer's top at 2625 twips.
        const int from = px(1125 + 1170), to = px(2625); // description bottom, disclaimer top
        const QColor grey(0x80, 0x80, 0x80), white(Qt::white);
        // Every 7th column from just inside px(105) to just inside px(5654) is checked. Each must
        // have exactly one grey pixel in the band, with white directly below it.
        for (int x = px(105) + 1; x < px(5654) - 1; x += 7) {
            int greys = 0, whites = 0, etched = 0;
            for (int y = from; y < to; ++y) {
                const QColor c = image.pixelColor(x, y);
                greys += c == grey;
                whites += c == white;
                etched += c == grey && image.pixelColor(x, y + 1) == white;
            }
            QVERIFY2(etched == 1 && greys == 1 && whites >= 1,
                     qPrintable(QStringLiteral("column %1: %2 grey, %3 white, %4 grey over white")
                                    .arg(x).arg(greys).arg(whites).arg(etched)));
        }
    }

    // Play goes on while the about box is open, and under its message.
    void boardPlaysOnBesideTheAboutBoxAndItsMessage()
    {
        Game g;
        g.toArmedBoard();
        openAbout(g);
        // Lblsec reads 60 when play starts and loses one per 1000 ms, so 3000 ms takes it to 57.
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("60"));
        g.advance(3000);
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("57"));

        QStringList boards;
        QString secondsBefore, secondsAfter;
        g.messages().whileShown = [&] {
            secondsBefore = g.caption(board(g), "Lblsec");
            // Fifty 100 ms steps make 5000 ms while the message is up, taking 57 to 52. A board is
            // recorded only when it differs from the last one.
            for (int i = 0; i < 50; ++i) {
                g.advance(100);
                if (boards.isEmpty() || boards.last() != g.board())
                    boards << g.board();
            }
            secondsAfter = g.caption(board(g), "Lblsec");
        };
        g.click(about(g), "cmdSysInfo");
        QCOMPARE(g.messages().shown.size(), std::size_t(1));
        QCOMPARE(secondsBefore, QStringLiteral("57"));
        QCOMPARE(secondsAfter, QStringLiteral("52"));
        // Waves came and went: creatures rose and dropped back.
        QVERIFY2(boards.size() >= 3, qPrintable(boards.join(' ')));
        QVERIFY2(boards.join(QString()).contains('X'), qPrintable(boards.join(' ')));
        QCOMPARE(g.state().secondsLeft, 52);
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "frmAbout"}));

        // And a creature can still be hit once the message is gone.
        for (int i = 0; i < 30 && !g.board().contains('X'); ++i)
            g.advance(100);
        // Waits up to 3 s, in 100 ms steps, for a creature to come up. The first one up is
        // clicked, and a single hit must leave points at 10.
        const int up = int(g.board().indexOf('X'));
        QVERIFY(up >= 0);
        g.clickCreature(up);
        QCOMPARE(g.state().points, 10);
    }

    // The about box closed last, after the board: the run ends normally,
    // with the farewell.
    void closingItLastEndsTheRun_data()
    {
        QTest::addColumn<Step>("finish");
        QTest::addColumn<int>("unavailableMessages");
        QTest::newRow("OK") << Step([](Game& g) { g.click(about(g), "cmdOK"); }) << 0;
        QTest::newRow("Return") << Step([](Game& g) { g.key(about(g), Qt::Key_Return); }) << 0;
        QTest::newRow("Esc") << Step([](Game& g) { activate(about(g)); g.key(about(g), Qt::Key_Escape); }) << 0;
        QTest::newRow("title-bar close") << Step([](Game& g) { g.closeByPlatform(about(g)); }) << 0;
        // With the board gone, System Info alone must not end the run. Only the OK after it does,
        // so one unavailable message comes before the farewell.
        QTest::newRow("OK after System Info") << Step([](Game& g) {
            g.click(about(g), "cmdSysInfo");
            QVERIFY(!g.exitCode);
            g.click(about(g), "cmdOK");
        }) << 1;
    }
    void closingItLastEndsTheRun()
    {
        QFETCH(Step, finish);
        QFETCH(int, unavailableMessages);
        Game g;
        g.toArmedBoard();
        g.click(board(g), "Command4");
        // Closing the board while the about box is open leaves the box as the only loaded form,
        // with no exit yet.
        g.closeByPlatform(board(g));
        QCOMPARE(g.loaded(), QStringList{"frmAbout"});
        QVERIFY(!g.exitCode);

        finish(g);
        // The exit may arrive through queued events after the last window closes, hence QTRY.
        QTRY_VERIFY(g.exitCode.has_value());
        QCOMPARE(*g.exitCode, 0);
        QCOMPARE(g.loaded(), QStringList{});
        const auto n = std::size_t(unavailableMessages);
        // Messages come in order: n unavailable ones, then the farewell at index n.
        QCOMPARE(g.messages().shown.size(), n + 1);
        for (std::size_t i = 0; i < n; ++i)
            QCOMPARE(g.messages().shown[i].text, unavailable);
        QCOMPARE(g.messages().shown[n].text, QStringLiteral("stai per uscire dal programma.continuare"));
        QCOMPARE(g.messages().shown[n].title, QStringLiteral("Uscita"));
        QCOMPARE(g.messages().shown[n].style, 64);
        // Raised with no window left: it belongs to none.
        QCOMPARE(g.messages().shown[n].owner, QString());
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs every private slot of About. The
// moc include supplies the Q_OBJECT meta-code for a class defined in this .cpp.
QTEST_MAIN(About)
#include "tst_about.moc"
