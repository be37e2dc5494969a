/*
 * Tests the about box's System Info button against an in-memory registry and a fake shell. Each
 * Run builds a Program from fake services and opens frmAbout, and a Setup then fills the hive and
 * shell before press() clicks cmdSysInfo. In the table rows, the program value is read first and,
 * when it yields a path, launched without an existence test. Otherwise the folder value is read,
 * \MSINFO32.EXE is appended, and the result is tested and then launched. Each failure must end in
 * exactly one message shown over the still-open about box.
 */
#include <QApplication>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/program.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "support/fakes.h"

// "&System Info...": where the registry leads, and what the player sees.

namespace {

const std::string infoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::string folderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const std::string exe = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
const std::string folder = "C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo";
const std::string joined = folder + "\\MSINFO32.EXE";
// The only message text any row accepts, always shown with an empty title and style 0.
const QString unavailable = QStringLiteral("System Information Is Unavailable At This Time");

// The hive, noting which of the two keys each lookup opens, with what
// rights, and which values it reads.
class NotingHive final : public MemoryHive {
public:
    QStringList lookups;               // "program" or "folder", per open
    std::vector<DWord> masks;          // per open
    QStringList queries;               // "program:PATH", ...

    // Names each open by which of the two keys it is and records the rights asked for. It
    // remembers the handle only on success, so later queries can be traced to their key.
    RegStatus RegOpenKeyExA(HKey hKey, const char* lpSubKey, DWord ulOptions, DWord samDesired,
                            HKey* phkResult) override
    {
        const std::string key = lpSubKey ? lpSubKey : "";
        const QString name = key == infoKey ? QStringLiteral("program")
                           : key == folderKey ? QStringLiteral("folder")
                                              : QString::fromStdString(key);
        lookups << name;
        masks.push_back(samDesired);
        const RegStatus status = MemoryHive::RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
        if (status == ERROR_SUCCESS)
            keyOf_[*phkResult] = name;
        return status;
    }
    RegStatus RegQueryValueExA(HKey hKey, const char* lpValueName, DWord* lpReserved, DWord* lpType,
                               std::uint8_t* lpData, DWord* lpcbData) override
    {
        // For a handle never mapped, operator[] inserts an empty name, so such a query would read
        // ":PATH" and fail the test's check.
        queries << keyOf_[hKey] + ':' + QLatin1String(lpValueName ? lpValueName : "<null>");
        return MemoryHive::RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
    }

private:
    // Entries are never erased on close; whether handles were closed is checked through
    // MemoryHive's openHandles.
    std::map<HKey, QString> keyOf_;
};

using Setup = std::function<void(MemoryHive&, FakeShell&)>;

// A run with nothing open but the about box, on our own hive.
struct Run {
    // Non-owning views of the fakes, taken from the unique_ptrs before they are moved, since a
    // moved-from unique_ptr is null.
    NotingHive* hive;
    FakeShell* shell;
    RecordingMsgBox* messages;
    std::unique_ptr<Program> program;
    // Set only if the program calls onExit; every test expects it to stay empty.
    std::optional<int> exitCode;

    Run()
    {
        Services s;
        auto h = std::make_unique<NotingHive>();
        auto sh = std::make_unique<FakeShell>();
        auto m = std::make_unique<RecordingMsgBox>();
        hive = h.get();
        shell = sh.get();
        messages = m.get();
        s.clock = std::make_unique<VirtualClock>();
        s.registry = std::move(h);
        s.shell = std::move(sh);
        s.messages = std::move(m);
        program = std::make_unique<Program>(std::move(s));
        // Capturing this is sound because Run, with a user-declared destructor and a unique_ptr
        // member, can be neither copied nor moved.
        program->onExit = [this](int code) { exitCode = code; };
        program->frmAbout.open();
    }
    ~Run()
    {
        // The program goes first, then deferred deletions are delivered, so objects scheduled for
        // deletion during teardown are destroyed before the next row.
        program.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The player clicks "&System Info...".
    void press()
    {
        QWidget* w = program->frmAbout.window();
        QVERIFY(w);
        // A failing QVERIFY returns from press only, and the calling slot then fails on its own
        // comparisons.
        auto* b = w->findChild<QPushButton*>("cmdSysInfo");
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

QStringList list(const std::vector<std::string>& v)
{
    QStringList out;
    for (const std::string& s : v)
        out << QString::fromStdString(s);
    return out;
}

// Registry string data carries its terminator, so sz("2.0") is four bytes; omitting sz stores a
// value with no terminator.
std::string sz(const std::string& text) { return text + '\0'; }

Setup all(std::initializer_list<Setup> steps)
{
    // The initializer_list's backing array ends when all returns, so the steps are copied into a
    // vector. They run in order, so a later refuse applies to keys an earlier step created.
    return [steps = std::vector<Setup>(steps)](MemoryHive& h, FakeShell& s) {
        for (const Setup& step : steps)
            step(h, s);
    };
}
Setup programValue(const std::string& bytes, DWord type = REG_SZ)
{
    // Anything other than REG_SZ is stored as given, for the rows where the reader must not
    // convert the value.
    return [=](MemoryHive& h, FakeShell&) { h.setString(HKEY_LOCAL_MACHINE, infoKey, "PATH", bytes, type); };
}
Setup folderValue(const std::string& bytes, DWord type = REG_SZ)
{
    return [=](MemoryHive& h, FakeShell&) { h.setString(HKEY_LOCAL_MACHINE, folderKey, "MSINFO", bytes, type); };
}
// A value stored with no data at all: the reader throws.
Setup noData(const std::string& key, const std::string& name)
{
    return [=](MemoryHive& h, FakeShell&) { h.setValue(HKEY_LOCAL_MACHINE, key, name, REG_SZ, {}); };
}
Setup key(const std::string& key)
{
    return [=](MemoryHive& h, FakeShell&) { h.addKey(HKEY_LOCAL_MACHINE, key); };
}
Setup refuse(const std::string& key, DWord rights)
{
    return [=](MemoryHive& h, FakeShell&) { h.refuse(HKEY_LOCAL_MACHINE, key, rights); };
}
// A program that starts, but is no ordinary file to the existence test.
Setup startable(const std::string& path)
{
    // Only the launch succeeds; the existence test still fails for this path.
    return [=](MemoryHive&, FakeShell& s) { s.startable.push_back(path); };
}
// An ordinary file, which may or may not start.
Setup file(const std::string& path)
{
    return [=](MemoryHive&, FakeShell& s) { s.files.push_back(path); };
}
// Both an existing ordinary file and startable, so it passes both the test and the launch.
Setup installed(const std::string& path) { return all({file(path), startable(path)}); }
const Setup testThrows = [](MemoryHive&, FakeShell& s) { s.throwOnTest = true; };
const Setup launchThrows = [](MemoryHive&, FakeShell& s) { s.throwOnLaunch = true; };
// The folder value, and the program in it: enough on its own for a launch.
const Setup goodFolder = all({folderValue(sz(folder)), installed(joined)});

// Rights a read never needs: refusing them must leave a KEY_READ open working.
constexpr DWord writeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

} // namespace

// Needed so Setup can be a QTest data column.
Q_DECLARE_METATYPE(Setup)

class SysInfo : public QObject {
    Q_OBJECT
private slots:
    // Keeps the application from quitting when the last window closes during a row.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void startSysInfo_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("lookups");  // keys opened, in order
        QTest::addColumn<QStringList>("tested");   // existence tests
        QTest::addColumn<QStringList>("launched"); // launch attempts
        QTest::addColumn<bool>("message");

        const QStringList first{"program"}, both{"program", "folder"};
        const QString qexe = QString::fromStdString(exe), qjoined = QString::fromStdString(joined);

        // The first value names the program itself.
        QTest::newRow("program value: launched untested, folder not read")
            << all({programValue(sz(exe)), startable(exe), goodFolder}) << first << QStringList{} << QStringList{qexe} << false;
        // Leading and trailing blanks, quotes and a missing terminator: the stored bytes are
        // launched exactly as they are, with no trimming or parsing.
        QTest::newRow("program value taken literally, blanks and no terminator")
            << all({programValue("  C:\\My Tools\\\"si\" /all "), startable("  C:\\My Tools\\\"si\" /all "), goodFolder})
            << first << QStringList{} << QStringList{"  C:\\My Tools\\\"si\" /all "} << false;
        QTest::newRow("program value naming nothing startable: message, folder not read")
            << all({programValue(sz("C:\\gone\\msinfo32.exe")), goodFolder})
            << first << QStringList{} << QStringList{"C:\\gone\\msinfo32.exe"} << true;
        QTest::newRow("program value an ordinary file that does not start")
            << all({programValue(sz(exe)), file(exe), goodFolder}) << first << QStringList{} << QStringList{qexe} << true;
        // A single NUL reads as an empty path; the launch of "" is still attempted, fails and
        // leads to the message instead of the folder.
        QTest::newRow("program value empty text: launch of nothing fails")
            << all({programValue(std::string(1, '\0')), goodFolder}) << first << QStringList{} << QStringList{""} << true;
        // REG_EXPAND_SZ is not converted, so the path stays empty and "" is launched even though
        // the program is installed.
        QTest::newRow("program value of another type: path stays empty")
            << all({programValue(sz(exe), REG_EXPAND_SZ), installed(exe), goodFolder})
            << first << QStringList{} << QStringList{""} << true;
        QTest::newRow("program value with no data: failure, folder not read")
            << all({noData(infoKey, "PATH"), goodFolder}) << first << QStringList{} << QStringList{} << true;
        QTest::newRow("program launch throws: folder not read")
            << all({programValue(sz(exe)), startable(exe), launchThrows, goodFolder})
            << first << QStringList{} << QStringList{qexe} << true;
        QTest::newRow("program key refuses writing, grants reading")
            << all({programValue(sz(exe)), startable(exe), refuse(infoKey, writeRights), goodFolder})
            << first << QStringList{} << QStringList{qexe} << false;

        // The first lookup answers false: the folder is consulted.
        QTest::newRow("nothing in the registry") << Setup([](MemoryHive&, FakeShell&) {}) << both << QStringList{} << QStringList{} << true;
        QTest::newRow("both keys there, values missing")
            << all({key(infoKey), key(folderKey), installed(joined)}) << both << QStringList{} << QStringList{} << true;
        QTest::newRow("folder holds the program") << goodFolder << both << QStringList{qjoined} << QStringList{qjoined} << false;
        QTest::newRow("program key with other values only")
            << all({Setup([](MemoryHive& h, FakeShell&) { h.setString(HKEY_LOCAL_MACHINE, infoKey, "Version", sz("2.0")); }),
                    installed(exe), goodFolder})
            << both << QStringList{qjoined} << QStringList{qjoined} << false;
        // 1024 characters plus the NUL make 1025 bytes, one more than the reader takes, so the
        // startable 1024-x path is ignored and the folder is used.
        QTest::newRow("program value too long (1025 bytes)")
            << all({programValue(std::string(1024, 'x') + '\0'), startable(std::string(1024, 'x')), goodFolder})
            << both << QStringList{qjoined} << QStringList{qjoined} << false;
        QTest::newRow("program key refuses reading")
            << all({programValue(sz(exe)), installed(exe), refuse(infoKey, KEY_QUERY_VALUE), goodFolder})
            << both << QStringList{qjoined} << QStringList{qjoined} << false;
        QTest::newRow("folder key refuses writing, grants reading")
            << all({goodFolder, refuse(folderKey, writeRights)}) << both << QStringList{qjoined} << QStringList{qjoined} << false;
        // The folder's trailing backslash and the one prefixed to MSINFO32.EXE give two in a row,
        // and that exact path is tested and launched.
        QTest::newRow("folder ending in a backslash: two in a row")
            << all({folderValue(sz(folder + "\\")), installed(folder + "\\\\MSINFO32.EXE")})
            << both << QStringList{QString::fromStdString(folder + "\\\\MSINFO32.EXE")}
            << QStringList{QString::fromStdString(folder + "\\\\MSINFO32.EXE")} << false;
        // Startable but not an ordinary file, so the existence test fails and nothing is launched.
        QTest::newRow("folder without the program")
            << all({folderValue(sz(folder)), startable(joined)}) << both << QStringList{qjoined} << QStringList{} << true;
        QTest::newRow("folder whose program does not start")
            << all({folderValue(sz(folder)), file(joined)}) << both << QStringList{qjoined} << QStringList{qjoined} << true;
        // The empty folder leaves only the appended part, \MSINFO32.EXE; the installed joined path
        // is never considered.
        QTest::newRow("folder value empty text: test of the file name alone")
            << all({folderValue(std::string(1, '\0')), installed(joined)})
            << both << QStringList{"\\MSINFO32.EXE"} << QStringList{} << true;
        QTest::newRow("folder value empty text, file name alone there")
            << all({folderValue(std::string(1, '\0')), installed("\\MSINFO32.EXE")})
            << both << QStringList{"\\MSINFO32.EXE"} << QStringList{"\\MSINFO32.EXE"} << false;
        QTest::newRow("folder value of another type: test of the file name alone")
            << all({folderValue(sz(folder), REG_BINARY), installed(joined)})
            << both << QStringList{"\\MSINFO32.EXE"} << QStringList{} << true;
        QTest::newRow("folder value with no data: failure")
            << all({noData(folderKey, "MSINFO"), installed(joined)}) << both << QStringList{} << QStringList{} << true;
        // 1025 bytes with no terminator are rejected before any path is built, so nothing is
        // tested.
        QTest::newRow("folder value too long")
            << all({folderValue(std::string(1025, 'x')), installed(std::string(1025, 'x') + "\\MSINFO32.EXE")})
            << both << QStringList{} << QStringList{} << true;
        // A throwing existence test counts as failure, and no launch follows.
        QTest::newRow("existence test throws") << all({goodFolder, testThrows}) << both << QStringList{qjoined} << QStringList{} << true;
        QTest::newRow("launch of the joined path throws")
            << all({goodFolder, launchThrows}) << both << QStringList{qjoined} << QStringList{qjoined} << true;
    }
    void startSysInfo()
    {
        QFETCH(Setup, setup);
        QFETCH(QStringList, lookups);
        QFETCH(QStringList, tested);
        QFETCH(QStringList, launched);
        QFETCH(bool, message);

        Run r;
        // The hive and shell are filled after frmAbout is open; they are first read on the press.
        setup(*r.hive, *r.shell);
        std::size_t launchesAtMessage = 0;
        QStringList loadedAtMessage;
        // Runs while the message box is up, capturing how many launches had happened by then and
        // which forms were loaded.
        r.messages->whileShown = [&] {
            launchesAtMessage = r.shell->launched.size();
            loadedAtMessage.clear();
            for (Form* f : r.program->forms())
                if (f->loaded())
                    loadedAtMessage << QLatin1String(f->name());
        };
        r.press();

        QCOMPARE(r.hive->lookups, lookups);
        // Each lookup reads its own value, with read rights only, and
        // leaves no key open.
        for (const QString& q : r.hive->queries)
            QVERIFY2(q == "program:PATH" || q == "folder:MSINFO", qPrintable(q));
        // No key is read twice, and a failed open leads to no query.
        QVERIFY(r.hive->queries.size() <= r.hive->lookups.size());
        for (DWord mask : r.hive->masks)
            QCOMPARE(mask, KEY_READ);
        // Every handle opened during the press has been closed again.
        QCOMPARE(r.hive->openHandles(), std::size_t(0));

        QCOMPARE(list(r.shell->tested), tested);
        QCOMPARE(list(r.shell->launched), launched);

        QCOMPARE(r.messages->shown.size(), std::size_t(message ? 1 : 0));
        if (message) {
            QCOMPARE(r.messages->shown[0].text, unavailable);
            QCOMPARE(r.messages->shown[0].title, QString());
            QCOMPARE(r.messages->shown[0].style, 0);
            // The message is the last thing: nothing is tried after it,
            // and the about box is up beneath it.
            QCOMPARE(launchesAtMessage, r.shell->launched.size());
            QCOMPARE(loadedAtMessage, QStringList{"frmAbout"});
        }

        // Whatever happened, the about box stays open and the run goes on.
        QVERIFY(r.program->frmAbout.loaded());
        QVERIFY(r.program->frmAbout.window()->isVisible());
        QVERIFY(!r.exitCode);
    }

    void eachPressStartsTheProgramAgain()
    {
        Run r;
        // Each press reads the program key and launches again; nothing is cached between presses.
        programValue(sz(exe))(*r.hive, *r.shell);
        startable(exe)(*r.hive, *r.shell);
        for (int i = 0; i < 3; ++i)
            r.press();
        QCOMPARE(list(r.shell->launched), (QStringList(3, QString::fromStdString(exe))));
        QCOMPARE(r.hive->lookups, (QStringList(3, "program")));
        QCOMPARE(r.messages->shown.size(), std::size_t(0));
        QVERIFY(r.program->frmAbout.loaded());
    }

    // Every press reads the registry afresh into an empty path; each
    // failing press shows the message once.
    void eachPressStartsFromNothing()
    {
        Run r;
        const QString qexe = QString::fromStdString(exe), qjoined = QString::fromStdString(joined);
        all({programValue(sz(exe)), startable(exe), goodFolder})(*r.hive, *r.shell);
        r.press();
        QCOMPARE(list(r.shell->launched), QStringList{qexe});

        // A value of a type the reader does not convert leaves the path as
        // this press began it: empty, not what the last press found.
        programValue(sz(exe), REG_EXPAND_SZ)(*r.hive, *r.shell);
        r.press();
        QCOMPARE(list(r.shell->launched), (QStringList{qexe, ""}));
        QCOMPARE(r.messages->shown.size(), std::size_t(1));

        // The program key can no longer be read: the folder gives the path.
        r.hive->refuse(HKEY_LOCAL_MACHINE, infoKey, KEY_QUERY_VALUE);
        r.press();
        QCOMPARE(list(r.shell->launched), (QStringList{qexe, "", qjoined}));
        QCOMPARE(list(r.shell->tested), QStringList{qjoined});
        QCOMPARE(r.messages->shown.size(), std::size_t(1));

        // Neither key: nothing left over from the presses before.
        r.hive->refuse(HKEY_LOCAL_MACHINE, folderKey, KEY_QUERY_VALUE);
        // Both of these presses open both keys, launch and test nothing, and add one message each:
        // with the one from the second press, that makes three.
        r.press();
        r.press();
        QCOMPARE(list(r.shell->launched), (QStringList{qexe, "", qjoined}));
        QCOMPARE(list(r.shell->tested), QStringList{qjoined});
        QCOMPARE(r.messages->shown.size(), std::size_t(3));
        // Eight opens: one per press for the first two presses, and two for each of the last
        // three, where the program key fails and the folder is tried.
        QCOMPARE(r.hive->lookups, (QStringList{"program", "program", "program", "folder", "program", "folder",
                                               "program", "folder"}));
        QVERIFY(r.program->frmAbout.loaded());
    }
};

QTEST_MAIN(SysInfo)
#include "tst_sysinfo.moc"
