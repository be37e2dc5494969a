/*
 * Qt Test cases for the instructions window Frmistr, which the board's Command2 button opens. They
 * cover its opening, its ways of closing, the geometry it reopens with, how resizing treats its
 * controls, and its texts. Each case builds a Game, brings up the board armed or idle, and reaches
 * both forms through the board and istr helpers. Closing the board through the platform before
 * closing the instructions shows that closing the last window ends the run, with exit code 0 and
 * one message titled "Uscita".
 */
#include <QApplication>
#include <QtTest>

#include "support/game.h"

// The instructions window beside the board.
class Instructions : public QObject {
    Q_OBJECT

    static Form& board(Game& g) { return g.program().frmprincipale; }
    static Form& istr(Game& g) { return g.program().Frmistr; }

private slots:
    // Stops Qt from quitting the test application when the program closes its last window, so the
    // end of the run is seen only through g.exitCode.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void opensBesideTheBoardWithFocusOnRitorna()
    {
        Game g;
        g.toArmedBoard();
        g.click(board(g), "Command2");
        QCOMPARE(g.loaded(), (QStringList{"frmprincipale", "Frmistr"}));
        // Focus starts on RITORNA, which is why Enter and Space close the window in the closing
        // cases.
        QCOMPARE(g.focus(istr(g)), QStringLiteral("Command1"));
        QCOMPARE(istr(g).window()->windowTitle(), QStringLiteral("Istruzioni per l'uso"));
        QCOMPARE(g.caption(istr(g), "Command1"), QStringLiteral("&RITORNA"));
        // Play goes on beneath it.
        g.advance(5000);
        // Five seconds after opening, the level clock has ticked five times down from 60.
        QCOMPARE(g.caption(board(g), "Lblsec"), QStringLiteral("55"));
    }

    // Four ways to close it, each with the same result: the window goes,
    // and the run ends (with the farewell) only if the board has gone too.
    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("boardOpen");
        // Each of the five closing ways is paired with the board open and with the board closed,
        // giving ten rows.
        for (const char* how : {"RITORNA", "Alt+R", "Enter", "Space", "title-bar close"}) {
            QTest::addRow("%s beside the board", how) << QString::fromLatin1(how) << true;
            QTest::addRow("%s after the board closed", how) << QString::fromLatin1(how) << false;
        }
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(bool, boardOpen);
        Game g;
        g.toArmedBoard();
        g.click(board(g), "Command2");
        if (!boardOpen)
            g.closeByPlatform(board(g));
        g.advance(1000);

        if (how == "RITORNA")
            g.click(istr(g), "Command1");
        else if (how == "Alt+R")
            g.accessKey(istr(g), 'r');
        else if (how == "Enter")
            g.key(istr(g), Qt::Key_Return);
        else if (how == "Space")
            g.key(istr(g), Qt::Key_Space);
        else
            g.closeByPlatform(istr(g));

        QVERIFY(!istr(g).loaded());
        if (boardOpen) {
            QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
            // While the board is open, no exit code is set, no message appears, and the three play
            // timers keep running.
            QVERIFY(!g.exitCode);
            QCOMPARE(g.messages().shown.size(), size_t(0));
            QCOMPARE(g.clock().running(), 3);
        } else {
            QCOMPARE(g.loaded(), QStringList{});
            QCOMPARE(g.exitCode, std::optional<int>(0));
            QCOMPARE(g.messages().shown.size(), size_t(1));
            QCOMPARE(g.messages().shown[0].title, QStringLiteral("Uscita"));
        }
    }

    // Whatever was done to the window, the next opening puts it back at its
    // layout place and size.
    void reopensAtItsLayoutGeometry_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("close");
        for (const char* change : {"moved", "resized", "moved and resized", "minimised", "maximised"})
            for (const char* close : {"RITORNA", "title-bar close"})
                QTest::addRow("%s, %s", change, close) << QString::fromLatin1(change) << QString::fromLatin1(close);
    }
    void reopensAtItsLayoutGeometry()
    {
        QFETCH(QString, change);
        QFETCH(QString, close);
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command2");
        QWidget* w = istr(g).window();
        const QRect layout = w->geometry();

        // "moved" matches both "moved" and "moved and resized", and so does "resized" below.
        if (change.contains("moved"))
            w->move(layout.topLeft() + QPoint(-40, 25));
        if (change.contains("resized"))
            w->resize(layout.size() / 2);
        if (change == "minimised")
            w->showMinimized();
        if (change == "maximised")
            w->showMaximized();
        // QTRY_VERIFY keeps processing events until the window manager applies the change. A
        // minimised window may keep its geometry, hence the second condition.
        QTRY_VERIFY(w->geometry() != layout || w->isMinimized());

        if (close == "RITORNA")
            g.click(istr(g), "Command1");
        else
            g.closeByPlatform(istr(g));
        QVERIFY(!istr(g).loaded());
        g.click(board(g), "Command2");
        QVERIFY(istr(g).loaded());
        // Reopening restores the exact geometry saved at first opening, and undoes any minimised
        // or maximised state.
        QCOMPARE(istr(g).window()->geometry(), layout);
        QVERIFY(!istr(g).window()->isMinimized());
        QVERIFY(!istr(g).window()->isMaximized());
    }

    // Opening it while it is open leaves it where the player put it.
    void openWhileOpenKeepsThePlayersGeometry()
    {
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command2");
        QWidget* w = istr(g).window();
        const QRect moved(30, 60, 500, 180);
        w->setGeometry(moved);
        g.click(board(g), "Command2");
        // The second click reuses the same window object rather than creating a new one.
        QCOMPARE(istr(g).window(), w);
        QCOMPARE(w->geometry(), moved);
    }

    // Resizing or maximising moves no control.
    void resizingLeavesTheControlsInPlace_data()
    {
        QTest::addColumn<QSize>("size"); // empty: maximise
        QTest::newRow("smaller") << QSize(300, 120);
        QTest::newRow("larger") << QSize(790, 400);
        QTest::newRow("maximised") << QSize();
    }
    void resizingLeavesTheControlsInPlace()
    {
        QFETCH(QSize, size);
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command2");
        QWidget* w = istr(g).window();
        // The window must be resizable at all, or the resize would prove nothing.
        QVERIFY(w->minimumSize() != w->maximumSize());
        const auto geometries = [w] {
            QStringList out;
            for (QWidget* c : w->findChildren<QWidget*>())
                out << c->objectName() + QDebug::toString(c->geometry());
            return out;
        };
        const QStringList before = geometries();
        const QSize layout = w->size();
        if (size.isEmpty())
            w->showMaximized();
        else
            w->resize(size);
        // The test waits until the new size has really been applied before comparing the controls.
        QTRY_VERIFY(w->size() != layout);
        QCOMPARE(geometries(), before);
    }

    void texts()
    {
        Game g;
        g.toIdleBoard();
        g.click(board(g), "Command2");
        const QString rules = g.caption(istr(g), "Label3");
        QCOMPARE(rules,
                 QStringLiteral("Lo scopo del gioco è essenzialmente tentare di passare un po' di tempo facendo finta di "
                                "salvare il pianeta Terra dall'invasione dei Brombi Satanici.Per ogni livello di gioco "
                                "bisogna respingere nel sottosuolo un certo numero di brombi [ livello1 = 10 brombi ,  "
                                "livello2 = 15  brombi , livello3 = 20 brombi ...]per poter accedere al livello "
                                "successivo.Il tutto deve essere fatto in meno di 60 secondi.BUON DIVERTIMENTO!"));
        // Exactly two double blanks, and none after a full stop.
        QCOMPARE(rules.count(QStringLiteral("  ")), 2);
        // The two double blanks are the one after the comma before livello2 and the one inside "15
        // brombi".
        QVERIFY(rules.contains(QStringLiteral(",  livello2")));
        QVERIFY(rules.contains(QStringLiteral("15  brombi")));
        QVERIFY(!rules.contains(QStringLiteral(". ")));
        QCOMPARE(g.caption(istr(g), "Label1"),
                 QStringLiteral("Attenzione: accertarsi che il cervello sia acceso prima di cominciare una nuova partita!"));
        QCOMPARE(g.caption(istr(g), "Label2"), QStringLiteral("Istruzioni per l'uso"));
        // The heading sizes itself to its one line.
        auto* heading = g.control<QLabel>(istr(g), "Label2");
        QVERIFY(!heading->wordWrap());
        // With word wrap off, the label must be at least as wide as its text measured in its own
        // font.
        QVERIFY(heading->width() >= heading->fontMetrics().horizontalAdvance(heading->text()));
    }
};

QTEST_MAIN(Instructions)
#include "tst_instructions.moc"
