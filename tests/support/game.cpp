#include "support/game.h"

#include <QCoreApplication>

Game::Game()
{
    Services s;
    auto clock = std::make_unique<VirtualClock>();
    auto messages = std::make_unique<RecordingMsgBox>();
    auto registry = std::make_unique<MemoryHive>();
    auto shell = std::make_unique<FakeShell>();
    clock_ = clock.get();
    messages_ = messages.get();
    registry_ = registry.get();
    shell_ = shell.get();
    s.clock = std::move(clock);
    s.messages = std::move(messages);
    s.registry = std::move(registry);
    s.shell = std::move(shell);
    program_ = std::make_unique<Program>(std::move(s));
    program_->onExit = [this](int code) {
        if (!exitCode)
            exitCode = code;
    };
}

Game::~Game()
{
    program_.reset();
    // Windows closed during the test are deleted later; let that happen now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void Game::toIdleBoard()
{
    start();
    advance(3500);
    click(program_->frmstart, "Command1");
}

void Game::toArmedBoard()
{
    toIdleBoard();
    click(program_->frmprincipale, "Command1");
    advance(4500);
}

QString Game::caption(Form& form, const char* name)
{
    if (auto* l = control<QLabel>(form, name))
        return l->text();
    if (auto* b = control<QPushButton>(form, name))
        return b->text();
    return QStringLiteral("<no %1>").arg(QLatin1String(name));
}

PictureBox* Game::creature(int index)
{
    const QByteArray name = "Picture1(" + QByteArray::number(index) + ")";
    return control<PictureBox>(program_->frmprincipale, name.constData());
}

QString Game::board()
{
    if (!program_->frmprincipale.loaded())
        return QStringLiteral("--------");
    QString s;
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
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

void Game::clickCreature(int index)
{
    PictureBox* b = creature(index);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
}

QStringList Game::loaded()
{
    QStringList names;
    for (Form* f : program_->forms())
        if (f->loaded())
            names << QString::fromLatin1(f->name());
    return names;
}
