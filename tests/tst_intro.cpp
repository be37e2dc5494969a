/*
 * Qt Test cases for the start of a run. The intro window frmintro hands over to the disclaimer
 * frmstart at 3500 ms. The cases cover the keys and clicks that do or do not end the run early,
 * the disclaimer's ACCETTO and FUGGO buttons, and the texts and layout of both forms. Each case
 * calls g.start(), moves the Game's clock with advance, then checks which forms are loaded,
 * g.exitCode and the messages shown. Accepting leaves only the idle board with no timers running;
 * fleeing ends the run with exit code 0 and no board ever created.
 */
#include <QApplication>
#include <QFrame>
#include <QScreen>
#include <QtTest>

#include "support/game.h"

// The intro's hand-over to the disclaimer, its key rule, and the
// disclaimer's two buttons.
class Intro : public QObject {
    Q_OBJECT
private slots:
    // Stops Qt from quitting when the program closes its last window, so a run's end shows only in
    // g.exitCode.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void disclaimerReplacesIntroAt3500ms()
    {
        Game g;
        g.start();
        // At 3499 ms the disclaimer has not even been created.
        g.advance(3499);
        QCOMPARE(g.loaded(), QStringList{"frmintro"});
        QVERIFY(!g.program().frmstart.created());
        g.advance(1);
        QCOMPARE(g.loaded(), QStringList{"frmstart"});
        // The intro's window is gone entirely, not merely hidden.
        QVERIFY(!g.program().frmintro.window());
        QCOMPARE(g.focus(g.program().frmstart), QStringLiteral("Command1"));
        QVERIFY(g.program().frmstart.window()->isVisible());

        // Centred on the screen.
        const QRect r = g.program().frmstart.window()->geometry();
        const QPoint off = r.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
        // Allows one pixel of rounding either way when centring a window of odd size.
        QVERIFY2(qAbs(off.x()) <= 1 && qAbs(off.y()) <= 1, qPrintable(QDebug::toString(r)));

        // The intro's tick happens once: nothing more comes of it.
        g.advance(60000);
        QCOMPARE(g.loaded(), QStringList{"frmstart"});
        // No timer is left running, so the hand-over cannot repeat.
        QCOMPARE(g.clock().running(), 0);
        QVERIFY(!g.exitCode);
    }

    // A key that types a character (codes 1 to 126, and beyond ASCII) ends
    // the run at once and normally; any other key leaves the intro to its
    // timer.
    void keysOnTheIntro_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("ends");

        // The modifier columns are stored as int, so each row casts its Qt enums.
        const int none = Qt::NoModifier;
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << none << 1000 << true;
        QTest::newRow("capital letter") << int(Qt::Key_Z) << "Z" << int(Qt::ShiftModifier) << 1000 << true;
        QTest::newRow("digit") << int(Qt::Key_7) << "7" << none << 1000 << true;
        // A key at 10 ms still ends the run, long before the hand-over.
        QTest::newRow("space") << int(Qt::Key_Space) << " " << none << 10 << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << none << 2000 << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier) << 2000 << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << "\x1b" << none << 3000 << true;
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << "\b" << none << 3000 << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << "\t" << none << 1000 << true;
        // Ctrl+C types code 3, inside the 1-to-126 range, so it counts as typing.
        QTest::newRow("Ctrl+letter") << int(Qt::Key_C) << "\x03" << int(Qt::ControlModifier) << 1000 << true;
        // Ctrl+Z types code 26.
        QTest::newRow("Ctrl+Z, the last control letter") << int(Qt::Key_Z) << "\x1a" << int(Qt::ControlModifier) << 1000 << true;
        QTest::newRow("tilde") << int(Qt::Key_AsciiTilde) << "~" << int(Qt::ShiftModifier) << 1000 << true;
        QTest::newRow("accented letter of an Italian keyboard") << int(Qt::Key_Egrave) << QString::fromUtf8("è") << none << 1000 << true;
        // AltGr is a shift level, not Alt: what it types counts.
        QTest::newRow("AltGr+E on an Italian keyboard") << 0x20ac << QString::fromUtf8("€") << none << 1000 << true;
        QTest::newRow("AltGr+ò on an Italian keyboard") << int(Qt::Key_At) << "@" << none << 1000 << true;
        // 3499 ms is the last moment before the hand-over at 3500 ms.
        QTest::newRow("letter at the last moment") << int(Qt::Key_X) << "x" << none << 3499 << true;
        // At 0 ms the key arrives before the clock has moved at all.
        QTest::newRow("letter at once") << int(Qt::Key_B) << "b" << none << 0 << true;

        // X11 gives Delete a text, and Alt+letter its letter: neither types one.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << "\x7f" << none << 1000 << false;
        QTest::newRow("Alt+letter") << int(Qt::Key_A) << "a" << int(Qt::AltModifier) << 1000 << false;
        QTest::newRow("Alt+digit") << int(Qt::Key_1) << "1" << int(Qt::AltModifier) << 2000 << false;
        QTest::newRow("Alt+Shift+letter") << int(Qt::Key_Q) << "Q" << int(Qt::AltModifier | Qt::ShiftModifier) << 1000 << false;
        // Ctrl+Alt+D carries a control code, but Alt alone is enough to keep it from ending the
        // run.
        QTest::newRow("Ctrl+Alt+letter") << int(Qt::Key_D) << "\x04" << int(Qt::ControlModifier | Qt::AltModifier) << 1000 << false;
        QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << "\r" << int(Qt::AltModifier) << 1000 << false;

        // Keys from here on carry empty text and type nothing.
        QTest::newRow("Shift") << int(Qt::Key_Shift) << "" << int(Qt::ShiftModifier) << 1000 << false;
        QTest::newRow("Ctrl") << int(Qt::Key_Control) << "" << int(Qt::ControlModifier) << 1000 << false;
        QTest::newRow("Alt") << int(Qt::Key_Alt) << "" << int(Qt::AltModifier) << 1000 << false;
        QTest::newRow("left arrow") << int(Qt::Key_Left) << "" << none << 1000 << false;
        QTest::newRow("up arrow") << int(Qt::Key_Up) << "" << none << 2000 << false;
        QTest::newRow("F1") << int(Qt::Key_F1) << "" << none << 1000 << false;
        QTest::newRow("F12") << int(Qt::Key_F12) << "" << none << 3499 << false;
        QTest::newRow("Caps Lock") << int(Qt::Key_CapsLock) << "" << none << 1000 << false;
    }
    void keysOnTheIntro()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, at);
        QFETCH(bool, ends);

        Game g;
        g.start();
        g.advance(at);
        // The key goes to the intro with its text and modifiers as given, so the rule is judged on
        // what the key types, not on its code alone.
        g.key(g.program().frmintro, Qt::Key(key), text, Qt::KeyboardModifiers(modifiers));
        if (ends) {
            QCOMPARE(g.exitCode, std::optional<int>(0));
            QCOMPARE(g.loaded(), QStringList{});
            QCOMPARE(g.messages().shown.size(), size_t(0));
            g.advance(10000);
            // Ten more seconds create no later form, so the intro's timer never fires once the run
            // has ended.
            QVERIFY(!g.program().frmstart.created());
            QVERIFY(!g.program().frmprincipale.created());
            QCOMPARE(g.messages().shown.size(), size_t(0));
        } else {
            QVERIFY(!g.exitCode);
            QCOMPARE(g.loaded(), QStringList{"frmintro"});
            // 3500 - at - 1 brings the total to 3499 ms. For example, at 1000 the clock advances
            // 2499 ms.
            g.advance(3500 - at - 1);
            QCOMPARE(g.loaded(), QStringList{"frmintro"});
            g.advance(1);
            QCOMPARE(g.loaded(), QStringList{"frmstart"});
        }
    }

    void mouseClicksLeaveTheIntro_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::newRow("left on the window") << "" << int(Qt::LeftButton);
        QTest::newRow("right on the window") << "" << int(Qt::RightButton);
        QTest::newRow("left on the title") << "Label2" << int(Qt::LeftButton);
        QTest::newRow("left on the logo") << "Image2" << int(Qt::LeftButton);
        QTest::newRow("double click on the frame") << "Frame1" << int(Qt::LeftButton);
    }
    void mouseClicksLeaveTheIntro()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        Game g;
        g.start();
        g.advance(1000);
        // An empty target means the intro's window itself rather than one of its controls.
        QWidget* w = target.isEmpty() ? g.program().frmintro.window()
                                      : g.control(g.program().frmintro, qPrintable(target));
        QVERIFY(w);
        QTest::mouseClick(w, Qt::MouseButton(button));
        // The frame gets a double click after its single click.
        if (target == "Frame1")
            QTest::mouseDClick(w, Qt::MouseButton(button));
        // Clicks neither end the intro nor hasten it. The hand-over still comes at 1000 + 2500 =
        // 3500 ms.
        QCOMPARE(g.loaded(), QStringList{"frmintro"});
        g.advance(2499);
        QCOMPARE(g.loaded(), QStringList{"frmintro"});
        g.advance(1);
        QCOMPARE(g.loaded(), QStringList{"frmstart"});
        QVERIFY(!g.exitCode);
    }

    // After the hand-over keys reach the disclaimer, which only presses its
    // buttons with them.
    void keysOnTheDisclaimerDoNothingButPressButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_Q);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("F1") << int(Qt::Key_F1);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }
    void keysOnTheDisclaimerDoNothingButPressButtons()
    {
        QFETCH(int, key);
        Game g;
        g.start();
        g.advance(3500);
        // After the hand-over at 3500 ms, keys that press no button leave the disclaimer loaded
        // and the run going.
        g.key(g.program().frmstart, Qt::Key(key));
        QCOMPARE(g.loaded(), QStringList{"frmstart"});
        QVERIFY(!g.exitCode);
    }

    // "&ACCETTO" leaves exactly the idle board; "&FUGGO" ends everything.
    void disclaimerButtons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("accepts");
        QTest::newRow("ACCETTO by mouse") << "mouse" << "Command1" << true;
        QTest::newRow("ACCETTO by Alt+A") << "alt" << "a" << true;
        QTest::newRow("ACCETTO by Enter") << "key" << "Return" << true;
        QTest::newRow("ACCETTO by keypad Enter") << "key" << "Enter" << true;
        QTest::newRow("ACCETTO by Space") << "key" << "Space" << true;
        QTest::newRow("FUGGO by mouse") << "mouse" << "Command2" << false;
        QTest::newRow("FUGGO by Alt+F") << "alt" << "f" << false;
        QTest::newRow("FUGGO by Tab, Space") << "tab" << "Space" << false;
        QTest::newRow("FUGGO by Tab, Enter") << "tab" << "Return" << false;
    }
    void disclaimerButtons()
    {
        QFETCH(QString, how);
        QFETCH(QString, button);
        QFETCH(bool, accepts);

        Game g;
        g.start();
        g.advance(3500);
        Form& f = g.program().frmstart;
        // "Space" maps to Space and "Enter" to keypad Enter. Anything else, here "Return", maps to
        // the main Return key.
        const auto keyOf = [](const QString& name) {
            return name == "Space" ? Qt::Key_Space : name == "Enter" ? Qt::Key_Enter : Qt::Key_Return;
        };
        if (how == "mouse") {
            g.click(f, qPrintable(button));
        } else if (how == "alt") {
            // The button column holds the access letter, sent as the first Latin-1 character.
            g.accessKey(f, button.at(0).toLatin1());
        } else if (how == "tab") {
            g.key(f, Qt::Key_Tab);
            // Tab moves focus from Command1 to Command2, so the next key presses FUGGO.
            QCOMPARE(g.focus(f), QStringLiteral("Command2"));
            g.key(f, keyOf(button));
        } else {
            QCOMPARE(g.focus(f), QStringLiteral("Command1"));
            // The keypad's Enter carries KeypadModifier, which sets it apart from Return.
            g.key(f, keyOf(button), button == "Enter" ? Qt::KeypadModifier : Qt::NoModifier);
        }

        if (accepts) {
            QCOMPARE(g.loaded(), QStringList{"frmprincipale"});
            QVERIFY(!g.exitCode);
            QCOMPARE(g.caption(g.program().frmprincipale, "Lblsec"), QStringLiteral("60"));
            QCOMPARE(g.caption(g.program().frmprincipale, "Lblpoint"), QStringLiteral("0"));
            QCOMPARE(g.caption(g.program().frmprincipale, "lblbromb"), QStringLiteral("10"));
            QCOMPARE(g.caption(g.program().frmprincipale, "Lbllevel"), QStringLiteral("1"));
            // The board is idle: no timers run and play is not armed.
            QCOMPARE(g.clock().running(), 0);
            QCOMPARE(g.state().playArmed, 0);
        } else {
            QCOMPARE(g.exitCode, std::optional<int>(0));
            QCOMPARE(g.loaded(), QStringList{});
            // Fleeing never creates the board at all.
            QVERIFY(!g.program().frmprincipale.created());
        }
        QCOMPARE(g.messages().shown.size(), size_t(0));
    }

    // Frame1 sits 120 twips above the client area and covers all of it.
    void introFrameOverhangsTheClientArea()
    {
        Game g;
        g.start();
        QWidget* w = g.program().frmintro.client();
        auto* frame = g.control<QFrame>(g.program().frmintro, "Frame1");
        QVERIFY(frame);
        // Frame1's top is 120 twips above the client area, converted to pixels by px.
        QCOMPARE(frame->geometry().top(), px(-120));
        QCOMPARE(frame->geometry().left(), 0);
        QVERIFY(frame->geometry().contains(w->rect()));
        // The frame reaches past the client area's bottom as well.
        QVERIFY(frame->geometry().bottom() > w->rect().bottom());
        // Children count from the frame's corner: top 480 is 360 below the
        // client area's top.
        QWidget* title = g.control(g.program().frmintro, "Label2");
        QCOMPARE(title->parentWidget(), frame);
        QCOMPARE(title->mapTo(w, QPoint(0, 0)).y(), px(360));

        // So the whole client area is black, corners included.
        const QImage shot = w->grab().toImage();
        // The four corner pixels of a grab of the client area must all be black.
        for (const QPoint p : {QPoint(0, 0), QPoint(shot.width() - 1, 0), QPoint(0, shot.height() - 1),
                               QPoint(shot.width() - 1, shot.height() - 1)})
            QCOMPARE(shot.pixelColor(p), QColor(Qt::black));
    }

    void introTexts()
    {
        Game g;
        g.start();
        QCOMPARE(g.caption(g.program().frmintro, "Label2"), QStringLiteral("BROMBI SFOLCANTI"));
        QCOMPARE(g.caption(g.program().frmintro, "Label1"), QStringLiteral("!!  attendere  !!"));
        QCOMPARE(g.caption(g.program().frmintro, "lblWarning"),
                 QStringLiteral("Warning:when this program is bad running the orbita of pianeta rischia di to be deviata."));
        QCOMPARE(g.caption(g.program().frmintro, "lblVersion"), QStringLiteral("Versione 2.00"));
        QCOMPARE(g.caption(g.program().frmintro, "lblPlatform"), QStringLiteral("PIATTAFORMA:Windows nove otto e successivi"));
        // The licence and company labels are checked only for holding some visible text.
        QVERIFY(!g.caption(g.program().frmintro, "lblLicenseTo").trimmed().isEmpty());
        QVERIFY(!g.caption(g.program().frmintro, "lblCompanyProduct").trimmed().isEmpty());
    }

    void disclaimerTexts()
    {
        Game g;
        g.start();
        g.advance(3500);
        Form& f = g.program().frmstart;
        const QString story = g.caption(f, "Label1");
        QCOMPARE(story, QStringLiteral("  ANNO 2005;I brombi sbucano dal sottosuolo e                portano il messaggio "
                                       "satanico:                          morte agli esseri umani.              SOLO TU "
                                       "PUOI SALVARE LA TERRA!"));
        // The runs of blanks, counted apart from the text above.
        QList<int> runs;
        // Static, so the pattern is built only once.
        static const QRegularExpression blanks(QStringLiteral(" {2,}"));
        for (auto it = blanks.globalMatch(story); it.hasNext();)
            runs << int(it.next().capturedLength());
        // Each run is two or more blanks: the leading 2, then the runs of 16, 26 and 14 between
        // the sentences.
        QCOMPARE(runs, (QList<int>{2, 16, 26, 14}));
        QCOMPARE(g.caption(f, "Label2"), QStringLiteral("INVASIONE DEI BROMBI SATANICI:"));
        QCOMPARE(g.caption(f, "Command1"), QStringLiteral("&ACCETTO"));
        QCOMPARE(g.caption(f, "Command2"), QStringLiteral("&FUGGO"));
        QVERIFY(!g.caption(f, "Label3").trimmed().isEmpty());
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order.
QTEST_MAIN(Intro)
#include "tst_intro.moc"
