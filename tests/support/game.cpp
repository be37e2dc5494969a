/*
 * Builds a test run of the game on fake services and drives its real windows through Qt Test. The
 * constructor moves a virtual clock, a recording message box, an in-memory registry and a fake
 * shell into the Program, and keeps raw pointers so tests can read and steer them while the
 * Program owns them. The other helpers find controls by object name inside a form's window, send
 * mouse and key input, and read back the board, focus, timers and state as text for comparisons.
 * toIdleBoard and toArmedBoard replay the start-up sequence on the virtual clock.
 */
#include "support/game.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWindow>

Game::Game()
{
    Services s;
    auto clock = std::make_unique<VirtualClock>();
    auto messages = std::make_unique<RecordingMsgBox>();
    auto registry = std::make_unique<MemoryHive>();
    auto shell = std::make_unique<FakeShell>();
    // The raw pointers are taken before the unique_ptrs are moved into Services. They stay valid
    // only while program_, which then owns the fakes, is alive.
    clock_ = clock.get();
    messages_ = messages.get();
    registry_ = registry.get();
    shell_ = shell.get();
    s.clock = std::move(clock);
    s.messages = std::move(messages);
    s.registry = std::move(registry);
    s.shell = std::move(shell);
    program_ = std::make_unique<Program>(std::move(s));
    // Only the first exit is recorded. A later onExit call, with any code, leaves exitCode
    // unchanged.
    program_->onExit = [this](int code) {
        if (!exitCode)
            exitCode = code;
    };
}

Game::~Game()
{
    // The Program goes first and takes the fakes with it, so the raw service pointers dangle from
    // here on.
    program_.reset();
    // Windows closed during the test are deleted later; let that happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Game::toIdleBoard()
{
    start();
    // The 3500 ms on the virtual clock get past the intro before the start window's button is
    // clicked.
    advance(3500);
    click(program_->frmstart, "Command1");
}

void Game::toArmedBoard()
{
    toIdleBoard();
    click(program_->frmprincipale, "Command1");
    // The 4500 ms run the whole countdown that follows the new-game click.
    advance(4500);
}

QString Game::caption(Form& form, const char* name)
{
    if (auto* l = control<QLabel>(form, name))
        return l->text();
    if (auto* b = control<QPushButton>(form, name))
        return b->text();
    // A missing control gives a placeholder such as "<no lblTitle>" instead of failing, so the
    // comparison shows which name was absent.
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

PictureBox* Game::creature(int index)
{
    // Index 3 is looked up as "Picture1(3)". The result is nullptr when the board window is not
    // loaded.
    const QByteArray name = "Picture1(" + QByteArray::number(index) + ")";
    return control<PictureBox>(program_->frmprincipale, name.constData());
}

QString Game::board()
{
    if (!program_->frmprincipale.loaded())
        return QStringLiteral("--------");
    QString s;
    // This relies on all eight Picture1 controls existing while the board is loaded. With
    // creatures 2 and 7 up the result is "..X....X".
    for (int i = 0; i < 8; ++i) {
        PictureBox* b = creature(i);
        const bool up = !b->isHidden(), enabled = b->isEnabled();
        // Up and down always go together; anything else shows as '?'.
        s += up && enabled ? QChar('X') : (!up && !enabled ? QChar('.') : QChar('?'));
    }
    return s;
}

void Game::click(Form& form, const char* name)
{
    auto* b = control<QPushButton>(form, name);
    // On failure QVERIFY2 returns only from this helper. The test is marked failed, but the caller
    // keeps running.
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void Game::clickCreature(int index)
{
    PictureBox* b = creature(index);
    QVERIFY(b);
    // The event goes straight to the picture at its centre, whatever its state, not through the
    // board's window.
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

QStringList Game::loaded()
{
    QStringList names;
    // The order follows program_->forms().
    for (Form* f : program_->forms())
        if (f->loaded())
            names << QString::fromLatin1(f->name());
    return names;
}

void Game::closeByPlatform(Form& form)
{
    QVERIFY2(form.window(), form.name());
    // QWidget::close takes the same path as the title-bar button, so the form's own close handling
    // runs.
    form.window()->close();
}

void Game::key(Form& form, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const char ascii = QTest::keyToAscii(key);
    // keyToAscii gives 0 for keys such as arrows or Shift, and those then carry empty text.
    this->key(form, key, ascii ? QString(QChar::fromLatin1(ascii)) : QString(), modifiers);
}

void Game::key(Form& form, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers)
{
    QVERIFY2(form.window(), form.name());
    // The event is sent to the native window handle, so it passes through the window system to
    // whichever widget has focus, as real typing does.
    QWindow* handle = form.window()->windowHandle();
    QVERIFY(handle);
    QTest::sendKeyEvent(QTest::Click, handle, key, text, modifiers);
}

void Game::accessKey(Form& form, char letter)
{
    QVERIFY2(form.window(), form.name());
    // Access keys are window shortcuts: they need the window to be active.
    form.window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.window()));
    // 's' and 'S' both give Key_A + 18 = Key_S. The event text stays lower case, with Alt held.
    const auto k = Qt::Key(Qt::Key_A + (QChar::toUpper(uint(letter)) - 'A'));
    key(form, k, QString(QChar::fromLatin1(letter).toLower()), Qt::AltModifier);
}

QString Game::focus(Form& form)
{
    if (!form.window() || !form.window()->focusWidget())
        return {};
    return form.window()->focusWidget()->objectName();
}

QStringList Game::tabCycle(Form& form, bool backwards)
{
    QStringList names;
    QWidget* w = form.window();
    if (!w || !w->focusWidget())
        return names;
    QWidget* start = w->focusWidget();
    names << start->objectName();
    // The 64 steps bound the walk if the focus never returns to start; a longer cycle is cut off
    // there. The starting control is listed once, at the front.
    for (int i = 0; i < 64; ++i) {
        QTest::keyClick(w->focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        if (w->focusWidget() == start)
            break;
        names << (w->focusWidget() ? w->focusWidget()->objectName() : QStringLiteral("<none>"));
    }
    return names;
}

QStringList Game::counting(Form& form)
{
    QStringList names;
    // Only timers that are children of the form's window are seen, so an unloaded form gives an
    // empty list.
    if (form.window())
        for (Timer* t : form.window()->findChildren<Timer*>())
            if (t->isCounting())
                names << t->objectName();
    return names;
}

QString Game::stateText()
{
    const Module1& s = program_->state;
    // All fields sit on one line so two snapshots compare with a single QCOMPARE. lastBurrow is
    // converted to double for formatting.
    return QStringLiteral("secondsLeft=%1 points=%2 targetsLeft=%3 level=%4 playArmed=%5 "
                          "countdownValue=%6 countdownTicks=%7 lastBurrow=%8")
        .arg(s.secondsLeft).arg(s.points).arg(s.targetsLeft).arg(s.level).arg(s.playArmed)
        .arg(s.countdownValue).arg(s.countdownTicks).arg(double(s.lastBurrow));
}
