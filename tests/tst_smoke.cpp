/*
 * Drives one Game from start-up through frmintro, frmstart and frmcont to an armed frmprincipale
 * on the virtual clock, so every timing is exact. The intro must last exactly 3500 ms, and the
 * countdown form 4500 ms. Arming starts three timers; 60 s later Lblsec reads 0, no timer runs and
 * no exit code is set.
 */
#include <QtTest>

#include "support/game.h"

// The road from start-up to an armed board, end to end on the virtual clock.
class Smoke : public QObject {
    Q_OBJECT
private slots:
    void startToArmedBoard()
    {
        Game g;
        g.start();
        QCOMPARE(g.loaded(), QStringList{"frmintro"});
        g.advance(3499);
        QCOMPARE(g.loaded(), QStringList{"frmintro"});
        g.advance(1);
        QCOMPARE(g.loaded(), QStringList{"frmstart"});
        g.click(g.program().frmstart, "Command1");
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.caption(g.program().frmprincipale, "Lblsec"), "60");
        QCOMPARE(g.clock().running(), 0);
        g.click(g.program().frmprincipale, "Command1");
        QCOMPARE(g.loaded(), QStringList{"frmcont"});
        g.advance(4500);
        QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
        QCOMPARE(g.state().playArmed, 1);
        QCOMPARE(g.clock().running(), 3);
        g.advance(60000);
        QCOMPARE(g.caption(g.program().frmprincipale, "Lblsec"), "0");
        QCOMPARE(g.clock().running(), 0);
        QVERIFY(!g.exitCode);
    }
};

QTEST_MAIN(Smoke)
#include "tst_smoke.moc"
