/*
 * Runs the POSIX Shell from systemShell() against real files in a temporary folder that is also
 * the working directory. existingFileName must return the name after the last slash only for
 * regular files and links to them. launch must refuse empty, missing, folder, non-executable,
 * formatless and bare-name paths, and must start real programs with no arguments and without
 * waiting for them. The fixture files are written once in initTestCase. After every test, cleanup
 * polls until each child has been reaped, so a launch that leaves a zombie fails the test that
 * made it. On Windows the class only skips.
 */
#include <QtTest>

#include "platform/shell.h"

#ifndef Q_OS_WIN

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates or truncates the file, then sets its mode. A failing QVERIFY returns from this helper
// only: the failure is recorded, but the calling slot carries on.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

// Owner-only modes; the execute bit is the only difference between the scripts that launch may run
// and those it must refuse.
const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner;
const QFile::Permissions executable = readWrite | QFile::ExeOwner;

// True once every child of this process has been waited for, looking
// without reaping any: a zombie keeps this false.
bool noChildLeft()
{
    siginfo_t info{};
    // With WNOHANG, a live child gives 0, and WNOWAIT keeps an exited one waitable, so only a -1
    // with ECHILD proves there is no child of any kind.
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
}

} // namespace

class tst_Shell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void existingFileName_data();
    void existingFileName();

    void launchRefuses_data();
    void launchRefuses();
    void launchStartsProgram();
    void launchPassesNothingButThePath();
    void launchDoesNotWait();

    void pathHoldingNul_data();
    void pathHoldingNul();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    // One shell instance serves every slot and every data row.
    std::unique_ptr<Shell> shell_ = systemShell();
};

void tst_Shell::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Programs named without a folder must not be looked up anywhere.
    QVERIFY(QDir::setCurrent(dir_.path()));

    QDir dir(dir_.path());
    writeFile(path("msinfo32.exe"), "x", readWrite);
    writeFile(path(".hidden"), "x", readWrite);
    // On POSIX the backslash is an ordinary character, so this is one file in the test folder, not
    // a subfolder.
    writeFile(path("Shared Tools\\MSINFO32.EXE"), "x", readWrite);
    QVERIFY(dir.mkdir("folder"));
    QVERIFY(dir.mkdir(".dir"));
    writeFile(path(".dir/shown"), "x", readWrite);
    // Links to a file, to a folder and to a target never created, so the dangling case points at
    // nothing.
    QVERIFY(QFile::link(path("msinfo32.exe"), path("link")));
    QVERIFY(QFile::link(path("folder"), path("folderlink")));
    QVERIFY(QFile::link(path("nothing"), path("dangling")));

    // plain.sh has a shebang but no execute bit. If launch ran it anyway, the script would create
    // plain.ran, which launchRefuses checks for.
    writeFile(path("plain.sh"), "#!/bin/sh\n: > '" + path("plain.ran").toUtf8() + "'\n",
              readWrite);
    // Executable, but no program format: only a shell would run it.
    writeFile(path("noformat"), ": > '" + path("noformat.ran").toUtf8() + "'\n", executable);
    // program is a real runnable script; pathHoldingNul uses its marker to see whether the part
    // before an embedded NUL got started.
    writeFile(path("program"), "#!/bin/sh\n: > '" + path("program.ran").toUtf8() + "'\n",
              executable);
}

void tst_Shell::cleanup()
{
    // Waits up to 10 s for every child to be reaped, which launchStartsProgram relies on instead
    // of waiting itself.
    QTRY_VERIFY_WITH_TIMEOUT(noChildLeft(), 10000);
}

void tst_Shell::existingFileName_data()
{
    QTest::addColumn<QString>("name"); // in the test folder; null: the empty path
    QTest::addColumn<QString>("expected");

    QTest::newRow("regular file") << "msinfo32.exe" << "msinfo32.exe";
    QTest::newRow("folder") << "folder" << "";
    QTest::newRow("hidden file") << ".hidden" << "";
    QTest::newRow("missing") << "nothing" << "";
    QTest::newRow("empty path") << QString() << "";
    QTest::newRow("file in a hidden folder") << ".dir/shown" << "shown";
    // A trailing slash asks for a folder, which a regular file is not, so the result is empty.
    QTest::newRow("file with a slash after it") << "msinfo32.exe/" << "";
    QTest::newRow("backslash is part of the name")
        << "Shared Tools\\MSINFO32.EXE" << "Shared Tools\\MSINFO32.EXE";
    QTest::newRow("link to a file") << "link" << "link";
    QTest::newRow("link to a folder") << "folderlink" << "";
    QTest::newRow("dangling link") << "dangling" << "";
    // The asterisk is a literal character, and no file has that name, so no globbing takes place.
    QTest::newRow("pattern is no pattern") << "*.exe" << "";
}

void tst_Shell::existingFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // A null name gives an empty std::string rather than a path inside the test folder.
    const std::string full = name.isNull() ? std::string() : path(name).toStdString();
    QCOMPARE(QString::fromStdString(shell_->existingFileName(full)), expected);
}

void tst_Shell::launchRefuses_data()
{
    QTest::addColumn<QString>("program"); // null: the empty path
    QTest::addColumn<QString>("ranMarker");

    QTest::newRow("empty path") << QString() << QString();
    QTest::newRow("missing") << path("nothing") << QString();
    QTest::newRow("folder") << path("folder") << QString();
    QTest::newRow("not executable") << path("plain.sh") << path("plain.ran");
    QTest::newRow("no program format") << path("noformat") << path("noformat.ran");
    // A bare name is refused rather than resolved through a search path or the working directory.
    QTest::newRow("name without a folder") << "true" << QString();
}

void tst_Shell::launchRefuses()
{
    QFETCH(QString, program);
    QFETCH(QString, ranMarker);
    QVERIFY(!shell_->launch(program.isNull() ? std::string() : program.toStdString()));
    // Checked at once, with no timeout: a refusal must never have forked a child at all.
    QVERIFY(noChildLeft());
    // A marker file would show that the script body ran although launch reported failure.
    if (!ranMarker.isEmpty())
        QVERIFY(!QFile::exists(ranMarker));
}

void tst_Shell::launchStartsProgram()
{
    QVERIFY(shell_->launch("/bin/true"));
    // cleanup() waits until it has been reaped.
}

void tst_Shell::launchPassesNothingButThePath()
{
    const QString marker = path("args");
    // If the path went through a command interpreter, any of these metacharacters would create an
    // injected* file; ending in .sh changes nothing.
    const QString name = "run me; touch injected1 $(touch injected2) `touch injected3` "
                         "&& touch injected4 | tee injected5 > injected6 #.sh";
    // The script writes its PID, argument count and $0 to a temporary file and then renames it, so
    // the marker appears only once it is complete.
    writeFile(path(name),
              "#!/bin/sh\nprintf '%s\\n' \"$$\" \"$#\" \"$0\" > '" + marker.toUtf8()
                  + ".tmp'\nmv '" + marker.toUtf8() + ".tmp' '" + marker.toUtf8() + "'\n",
              executable);

    QVERIFY(shell_->launch(path(name).toStdString()));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);

    QFile file(marker);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    // The output "PID\n0\nPATH\n" splits into four parts, the last one empty.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1], "0"); // no arguments
    QCOMPARE(lines[2], path(name));
    QVERIFY(QDir(dir_.path()).entryList({"injected*"}).isEmpty());

    // Once it has ended, nothing is left of it, not even a zombie.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists("/proc/" + lines[0]), 10000);
}

void tst_Shell::launchDoesNotWait()
{
    const QString go = path("go");
    const QString done = path("done");
    // Waits up to 20 s for the go-ahead.
    writeFile(path("waits"),
              "#!/bin/sh\ni=0\nwhile [ ! -e '" + go.toUtf8() + "' ] && [ $i -lt 200 ]; do "
              "sleep 0.1; i=$((i+1)); done\n: > '" + done.toUtf8() + "'\n",
              executable);

    QVERIFY(shell_->launch(path("waits").toStdString()));
    // If launch had waited for the script to exit, its 20 s loop would have run out and done would
    // already exist.
    QVERIFY(!QFile::exists(done));
    writeFile(go, "", readWrite);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), 10000);
}

void tst_Shell::pathHoldingNul_data()
{
    QTest::addColumn<QString>("head"); // what the path names up to the NUL
    QTest::addColumn<QString>("ranMarker");

    // msinfo32.exe is a plain existing file; program can also run, so its marker would show that
    // the head was launched.
    QTest::newRow("ordinary file") << path("msinfo32.exe") << QString();
    QTest::newRow("program") << path("program") << path("program.ran");
}

// A folder value ending in two NULs keeps one, and \MSINFO32.EXE is joined
// after it: the file before the NUL is not the one asked for.
void tst_Shell::pathHoldingNul()
{
    QFETCH(QString, head);
    QFETCH(QString, ranMarker);
    const std::string before = head.toStdString();
    // A precondition: the head on its own is found.
    QVERIFY(!shell_->existingFileName(before).empty());

    // A NUL, a backslash and 12 name characters, plus the literal's terminator; sizeof minus one
    // keeps the embedded NUL and drops only the terminator, giving 14 bytes.
    const char tail[] = "\0\\MSINFO32.EXE";
    const std::string full = before + std::string(tail, sizeof tail - 1);
    QCOMPARE(full.size(), before.size() + 14);
    // Neither call may stop reading the string at the embedded NUL.
    QCOMPARE(QString::fromStdString(shell_->existingFileName(full)), QString());
    QVERIFY(!shell_->launch(full));
    QVERIFY(noChildLeft());
    if (!ranMarker.isEmpty())
        QVERIFY(!QFile::exists(ranMarker));
}

#else

// The Windows shell is tested under Wine, by tests/wine.
class tst_Shell : public QObject {
    Q_OBJECT
private slots:
    void posixOnly() { QSKIP("POSIX shell only"); }
};

#endif

QTEST_GUILESS_MAIN(tst_Shell)
#include "tst_shell.moc"
