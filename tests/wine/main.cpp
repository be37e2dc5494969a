// GetKeyValue, the advapi32 binding and the Windows shell, run against the
// real system calls (under Wine on Linux). Registry values are made under
// HKEY_CURRENT_USER\Software\BrombiTest and removed again.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "about/getkeyvalue.h"
#include "fixture.h"
#include "getkeyvalue_cases.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "recording_registry.h"

namespace {

// Totals over the whole run, printed by main; a skipped case counts only in skipped.
int passed = 0;
int failed = 0;
int skipped = 0;

// One case at a time: it passes when none of its checks failed.
std::string current;
// FAIL lines counted since begin; end decides pass or fail from it alone.
int caseFailures = 0;

void begin(const std::string& name)
{
    current = name;
    caseFailures = 0;
}

void end()
{
    if (caseFailures == 0) {
        ++passed;
        std::printf("ok   %s\n", current.c_str());
    } else {
        ++failed;
    }
}

void skip(const std::string& why)
{
    ++skipped;
    std::printf("SKIP %s: %s\n", current.c_str(), why.c_str());
}

void note(const std::string& text)
{
    std::printf("NOTE %s: %s\n", current.c_str(), text.c_str());
}

void fail(const std::string& what, int line)
{
    ++caseFailures;
    std::printf("FAIL %s: %s (line %d)\n", current.c_str(), what.c_str(), line);
}

std::string shown(const std::string& text)
{
    std::string out = "\"";
    int run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Long runs of one byte, as in the 1024-byte strings, shortened.
        run = (i > 0 && text[i] == text[i - 1]) ? run + 1 : 0;
        // Shortens runs of five or more equal bytes. For 1024 'y': i = 0 to 2 print "yyy"; at i =
        // 3, run is 3 and the next byte matches, so last reaches 1023 and "...(1024 in all)" is
        // added, since last - i + 4 = 1023 - 3 + 4. A run of exactly four prints in full.
        if (run == 3 && i + 1 < text.size() && text[i + 1] == text[i]) {
            std::size_t last = i;
            while (last + 1 < text.size() && text[last + 1] == text[i])
                ++last;
            out += "...(" + std::to_string(last - i + 4) + " in all)";
            i = last;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += static_cast<char>(byte);
        } else {
            char escaped[8];
            // "\x" plus two hex digits and the terminator need 5 of the 8 bytes.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    return out + "\"";
}

std::string shown(long long number)
{
    return std::to_string(number);
}

// Prints the condition's own text with the line of the check.
#define CHECK(condition)                                                                         \
    do {                                                                                         \
        if (!(condition))                                                                        \
            fail(#condition, __LINE__);                                                          \
    } while (0)

// Each argument is evaluated once. shown has overloads only for std::string and long long, which
// is why the callers cast numbers to long long.
#define CHECK_EQ(actual, expected)                                                               \
    do {                                                                                         \
        const auto a_ = (actual);                                                                \
        const auto e_ = (expected);                                                              \
        if (!(a_ == e_))                                                                         \
            fail(std::string(#actual) + " is " + shown(a_) + ", expected " + shown(e_),          \
                 __LINE__);                                                                      \
    } while (0)

// The value name is always "PATH", the name table stores its data under. Only InvalidArgument
// becomes Throws; any other exception leaves run and reaches main's catch.
Outcome run(Registry& registry, const std::string& key, std::string& keyVal)
{
    try {
        return GetKeyValue(registry, HKEY_CURRENT_USER, key, "PATH", keyVal) ? Outcome::True
                                                                             : Outcome::False;
    } catch (const InvalidArgument&) {
        return Outcome::Throws;
    }
}

// The table the Qt suite runs against the in-memory hive.
void table(Registry& system, const std::string& base, bool securityEnforced)
{
    const std::vector<GetKeyValueCase> cases = getKeyValueCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const GetKeyValueCase& c = cases[i];
        begin("table: " + c.name);
        // Skipped before anything is created, since without enforcement a refused right cannot
        // produce the expected failure.
        if (c.refused && !securityEnforced) {
            skip("this Wine does not enforce key security");
            continue;
        }
        // One key per row, named by the row's index, e.g. base\case3 for the fourth row.
        const std::string path = base + "\\case" + std::to_string(i);
        if (c.keyExists) {
            CHECK(fixture::createKey(path));
            if (c.valueExists) {
                DWord stored = 0;
                CHECK(fixture::setValue(path, "PATH", c.type, c.data, stored));
                // Confirms the system stored exactly the row's bytes, so a wrong KeyVal cannot
                // come from the setup.
                CHECK_EQ(static_cast<long long>(stored), static_cast<long long>(c.data.size()));
            }
            // The DACL is replaced only after the value is set, because setValue opens with
            // KEY_ALL_ACCESS, which the restricted key would refuse.
            if (c.refused)
                CHECK(fixture::grantOnly(path, KEY_ALL_ACCESS & ~c.refused));
        }

        // Every row must show one open with KEY_READ, the row's close count, nothing in open and
        // no faults from the recording wrapper.
        RecordingRegistry registry(system);
        std::string keyVal = c.keyValIn;
        const Outcome outcome = run(registry, path, keyVal);
        CHECK_EQ(std::string(outcomeName(outcome)), std::string(outcomeName(c.outcome)));
        CHECK_EQ(keyVal, c.keyValOut);
        CHECK(registry.masks == std::vector<DWord>{KEY_READ});
        CHECK_EQ(static_cast<long long>(registry.closes), static_cast<long long>(c.closes));
        CHECK(registry.open.empty());
        for (const std::string& fault : registry.faults)
            fail(fault, __LINE__);
        end();
    }
}

// A key everyone may only read: the read-write mask 0x2003F is refused,
// KEY_READ is not.
// Returns whether the system enforced that.
bool readOnlyKey(Registry& system, const std::string& base)
{
    begin("read-only key: 0x2003F refused, KEY_READ granted");
    const std::string path = base + "\\readonly";
    const std::string program = "C:\\Windows\\System32\\msinfo32.exe";
    DWord stored = 0;
    CHECK(fixture::createKey(path));
    CHECK(fixture::setValue(path, "PATH", REG_SZ, program + '\0', stored));
    CHECK(fixture::grantOnly(path, KEY_READ));

    // Any non-zero start value makes the later check that a failed open writes 0 meaningful.
    HKey key = 0x1234;
    const RegStatus status =
        system.RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ_WRITE, &key);
    // Succeeding means the DACL was not enforced. The case returns without end and counts only as
    // skipped; the key stays in the fixture's locked list until removeTree.
    if (status == ERROR_SUCCESS) {
        system.RegCloseKey(key);
        note("the open with 0x2003F succeeded on a key whose DACL grants Everyone KEY_READ "
             "only: this Wine does not enforce registry key security");
        skip("nothing to compare the masks against");
        return false;
    }
    CHECK_EQ(static_cast<long long>(status), static_cast<long long>(ERROR_ACCESS_DENIED));
    CHECK_EQ(static_cast<long long>(key), 0LL);

    // The same key must still open with KEY_READ, showing the earlier refusal came from the wider
    // mask alone.
    key = 0;
    CHECK_EQ(static_cast<long long>(
                 system.RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key)),
             0LL);
    CHECK_EQ(static_cast<long long>(system.RegCloseKey(key)), 0LL);

    RecordingRegistry registry(system);
    std::string keyVal;
    CHECK_EQ(std::string(outcomeName(run(registry, path, keyVal))), std::string("true"));
    CHECK_EQ(keyVal, program);
    CHECK_EQ(static_cast<long long>(registry.closes), 1LL);
    end();
    return true;
}

// What the in-memory hive copies from the real calls.
void callContract(Registry& system, const std::string& base)
{
    const std::string path = base + "\\contract";
    DWord stored = 0;
    // Setup results go unchecked; every value is stored without a terminator: 10 bytes for "text"
    // and "bytes", 3 for "abc".
    fixture::createKey(path);
    fixture::setValue(path, "text", REG_SZ, "0123456789", stored);
    fixture::setValue(path, "bytes", REG_BINARY, "0123456789", stored);
    fixture::setValue(path, "abc", REG_SZ, "abc", stored);
    HKey key = 0;
    system.RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);

    auto query = [&](const char* name, DWord& type, DWord& size, unsigned char* buffer) {
        return static_cast<long long>(
            system.RegQueryValueExA(key, name, nullptr, &type, buffer, &size));
    };
    // Buffers are filled with 0xAA first, so any byte no longer 0xAA was written by the call.
    auto untouched = [](const unsigned char* buffer, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (buffer[i] != 0xAA)
                return false;
        }
        return true;
    };

    for (const char* name : {"text", "bytes"}) {
        begin(std::string("contract: a short buffer gives the size needed (") + name + ")");
        unsigned char buffer[8];
        std::memset(buffer, 0xAA, sizeof buffer);
        DWord type = 0;
        // Room for 4 of the 10 bytes must give ERROR_MORE_DATA and report the 10 needed.
        DWord size = 4;
        CHECK_EQ(query(name, type, size, buffer), static_cast<long long>(ERROR_MORE_DATA));
        CHECK_EQ(static_cast<long long>(size), 10LL);
        if (!untouched(buffer, 0, sizeof buffer))
            note("the buffer was written on ERROR_MORE_DATA (its content is undefined then; "
                 "the in-memory hive leaves it alone)");
        end();
    }

    begin("contract: a missing value writes nothing");
    {
        unsigned char buffer[8];
        std::memset(buffer, 0xAA, sizeof buffer);
        // 77 is a starting value to see whether a failed query writes the type.
        DWord type = 77;
        DWord size = 8;
        CHECK_EQ(query("missing", type, size, buffer), static_cast<long long>(ERROR_FILE_NOT_FOUND));
        CHECK_EQ(static_cast<long long>(size), 8LL);
        if (type != 77)
            note("the type was set to " + std::to_string(type)
                 + " (the in-memory hive leaves it alone; a reader sees no type after a failure)");
        CHECK(untouched(buffer, 0, sizeof buffer));
    }
    end();

    begin("contract: the exact byte count of an unterminated string");
    {
        unsigned char buffer[8];
        std::memset(buffer, 0xAA, sizeof buffer);
        DWord type = 0;
        // Room for 8 bytes, more than the 3 stored, so a NUL appended after them would fit and
        // show up in buffer[3].
        DWord size = 8;
        CHECK_EQ(query("abc", type, size, buffer), 0LL);
        CHECK_EQ(static_cast<long long>(size), 3LL);
        CHECK(std::memcmp(buffer, "abc", 3) == 0);
        if (buffer[3] != 0xAA)
            note("a NUL was written after the 3 bytes counted (room was left for it); "
                 "GetKeyValue's buffer is zeroed, so it sees no difference");
        // Only buffer[3] may differ from the fill; bytes 4 to 7 must stay as they were.
        CHECK(untouched(buffer, 4, sizeof buffer));
    }
    end();

    begin("contract: a failed open sets the handle to null");
    {
        HKey failedKey = 0x1234;
        CHECK_EQ(static_cast<long long>(system.RegOpenKeyExA(
                     HKEY_CURRENT_USER, (base + "\\nothing").c_str(), 0, KEY_READ, &failedKey)),
                 static_cast<long long>(ERROR_FILE_NOT_FOUND));
        CHECK_EQ(static_cast<long long>(failedKey), 0LL);
    }
    end();

    begin("contract: closing a handle twice or a made-up one");
    // key is still open from above. The first close succeeds; closing it again, or closing 0, must
    // report ERROR_INVALID_HANDLE.
    CHECK_EQ(static_cast<long long>(system.RegCloseKey(key)), 0LL);
    CHECK_EQ(static_cast<long long>(system.RegCloseKey(key)),
             static_cast<long long>(ERROR_INVALID_HANDLE));
    CHECK_EQ(static_cast<long long>(system.RegCloseKey(0)),
             static_cast<long long>(ERROR_INVALID_HANDLE));
    end();
}

bool waitForFile(const std::string& path, unsigned milliseconds)
{
    DWord attributes = 0;
    // Polls every 50 ms and looks once more at the end: 2000 ms gives 40 polls and a final check.
    for (unsigned waited = 0; waited < milliseconds; waited += 50) {
        if (fixture::fileAttributes(path, attributes))
            return true;
        fixture::pause(50);
    }
    return fixture::fileAttributes(path, attributes);
}

// The started program's report, once it can be read whole. The program
// writes it under another name and renames it; the new name can show while
// the rename still holds the file, and an open then is refused as in use
// (error 32), so that is waited out like a report not yet there. The file
// holds only whole reports, so one that opens is read to its end.
bool waitForReport(const std::string& path, unsigned milliseconds, std::string& report,
                   std::string& why)
{
    const unsigned long long deadline = fixture::now() + milliseconds;
    int refusedInUse = 0;
    for (;;) {
        const fixture::FileRead read = fixture::readFile(path);
        if (read.outcome == fixture::FileRead::Read) {
            if (refusedInUse)
                note("the report was refused as in use " + std::to_string(refusedInUse)
                     + " time(s) before it opened");
            report = read.content;
            return true;
        }
        // Only InUse refusals are counted; the bool adds 0 or 1.
        refusedInUse += read.outcome == fixture::FileRead::InUse;
        // The reason is chosen from the last attempt's outcome only, even when earlier attempts
        // failed differently.
        if (fixture::now() >= deadline) {
            const std::string code = std::to_string(read.error);
            const std::string within = std::to_string(milliseconds) + " ms";
            if (read.outcome == fixture::FileRead::Missing)
                why = "the program did not run: no report within " + within;
            else if (read.outcome == fixture::FileRead::InUse)
                why = "its report was still refused as in use by another process (error " + code
                    + ", a sharing violation) after " + within;
            else
                why = "its report could not be read (error " + code + ")";
            return false;
        }
        // A report not yet there is polled every 50 ms; a file in use or refused every 10 ms,
        // since it should open soon.
        fixture::pause(read.outcome == fixture::FileRead::Missing ? 50 : 10);
    }
}

void shell(const std::string& folder)
{
    const std::unique_ptr<Shell> shell = systemShell();
    // Characters a command interpreter would act on.
    const std::string odd = folder + "\\a b & (c) ;%PATH%^!";
    fixture::makeFolder(folder);
    fixture::makeFolder(odd);

    const std::string plain = odd + "\\plain.txt";
    const std::string hidden = odd + "\\hidden.txt";
    const std::string system = odd + "\\system.txt";
    fixture::writeFile(plain, "x");
    fixture::writeFile(hidden, "x");
    fixture::writeFile(system, "x");
    fixture::setHiddenSystem(hidden, true, false);
    fixture::setHiddenSystem(system, false, true);
    // What a folder value ending in two NULs becomes once \MSINFO32.EXE is joined.
    const std::string afterNul("\0\\MSINFO32.EXE", 14);

    struct FileCase {
        const char* name;
        std::string path;
        std::string expected;
        // Checked by reading the attributes back; 0 means nothing to check.
        DWord attribute; // the fixture must have managed to set it
    };
    const FileCase files[] = {
        {"regular file", plain, "plain.txt", 0},
        {"folder", odd, "", 0},
        {"hidden file", hidden, "", 0x2},
        {"system file", system, "", 0x4},
        {"missing", odd + "\\nothing.txt", "", 0},
        {"empty path", "", "", 0},
        {"pattern", odd + "\\*.txt", "", 0},
        {"path holding a NUL after a file", plain + afterNul, "", 0},
    };
    for (const FileCase& f : files) {
        begin(std::string("existingFileName: ") + f.name);
        DWord attributes = 0;
        // If the fixture could not set the attribute, the expectation of an empty name would test
        // nothing, so the case is skipped.
        if (f.attribute && !(fixture::fileAttributes(f.path, attributes) && (attributes & f.attribute))) {
            skip("the file attribute could not be set here");
            continue;
        }
        // Only the regular file gives a name, its file name alone; each other case must give an
        // empty string.
        CHECK_EQ(shell->existingFileName(f.path), f.expected);
        end();
    }

    const std::string program = odd + "\\run me & (x) ;%PATH%.exe";
    const std::string tools = folder + "\\Program Files\\Shared Tools";
    fixture::makeFolder(folder + "\\Program Files");
    fixture::makeFolder(tools);
    struct StartCase {
        const char* name;
        std::string path;
    };
    const StartCase started[] = {
        {"a program whose path a shell would misread", program},
        {"a program in folders with blanks", tools + "\\MSINFO32.EXE"},
    };
    for (const StartCase& s : started) {
        begin(std::string("launch: ") + s.name);
        // The same executable is copied under each case's name; its report is expected at that
        // path plus ".ran".
        CHECK(fixture::copyFile(fixture::programFolder() + "\\marker.exe", s.path));
        CHECK(shell->launch(s.path));
        std::string report;
        std::string why;
        if (waitForReport(s.path + ".ran", 20000, report, why)) {
            std::printf("     the program saw: %s\n", shown(report).c_str());
            // The report's first line must read 1, and somewhere a line must hold the bare path
            // and a line the quoted path.
            CHECK_EQ(report.substr(0, report.find('\n')), std::string("1")); // argc
            CHECK(report.find("\n" + s.path + "\n") != std::string::npos);  // argv[0]
            // Its own path, quoted, and nothing else.
            CHECK(report.find("\n\"" + s.path + "\"\n") != std::string::npos);
        } else {
            fail(why, __LINE__);
        }
        end();
    }

    // A batch file would run through cmd.exe, which expands %PATH% in its path.
    const std::string batch = odd + "\\script.bat";
    const std::string ran = folder + "\\batch.ran";
    // If the batch file ever ran, it would create the ran file, which is checked for after every
    // refused launch.
    fixture::writeFile(batch, "echo ran > \"" + ran + "\"\r\n");
    const std::string disguised = odd + "\\program.cmd";
    fixture::copyFile(fixture::programFolder() + "\\marker.exe", disguised);
    const std::string beforeNul = odd + "\\before nul.exe";
    fixture::copyFile(fixture::programFolder() + "\\marker.exe", beforeNul);
    struct LaunchCase {
        const char* name;
        std::string path;
    };
    const LaunchCase refused[] = {
        {"empty path", ""},
        {"missing", odd + "\\nothing.exe"},
        {"folder", odd},
        {"not a program", plain},
        {"batch file", batch},
        {"batch file named with a trailing dot", batch + "."},
        {"batch file named in capitals", odd + "\\SCRIPT.BAT"},
        {"program named as a batch file", disguised},
        {"program named without its .exe", program.substr(0, program.size() - 4)},
        {"path holding a NUL after a program", beforeNul + afterNul},
    };
    for (const LaunchCase& l : refused) {
        begin(std::string("launch fails: ") + l.name);
        CHECK(!shell->launch(l.path));
        end();
    }
    begin("launch fails: no batch file ran");
    // Waits up to 2000 ms, since a wrongly started batch file might write its file only after
    // launch returned.
    CHECK(!waitForFile(ran, 2000));
    end();
    begin("launch fails: the program before the NUL did not run");
    // The program is confirmed to exist, so a missing report means it was not started, not that it
    // was absent.
    CHECK(!shell->existingFileName(beforeNul).empty()); // it would have run if started
    CHECK(!waitForFile(beforeNul + ".ran", 2000));
    end();
}

} // namespace

int main()
{
    // Unbuffered, so every line is out even if the process ends abruptly mid-run.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("ANSI code page %u\n", fixture::ansiCodePage());

    // A subkey unique to this process, so parallel runs neither see nor delete each other's keys.
    const std::string base = "Software\\BrombiTest\\" + fixture::uniqueName();
    std::unique_ptr<Registry> system = systemRegistry();
    bool enforced = false;
    // An exception ends the registry part: the case in progress is failed and later registry cases
    // do not run, but cleanup and the shell cases still do.
    try {
        fixture::createKey(base);
        enforced = readOnlyKey(*system, base);
        table(*system, base, enforced);
        callContract(*system, base);
    } catch (const std::exception& error) {
        fail(std::string("unexpected exception: ") + error.what(), __LINE__);
        end();
    }

    begin("registry: the test's keys are gone afterwards");
    // removeTree first restores every DACL grantOnly replaced, so restricted keys do not stop the
    // deletion.
    CHECK(fixture::removeTree(base));
    fixture::removeEmptyKey("Software\\BrombiTest"); // others may still be using it
    HKey left = 0;
    // The base key must be gone: opening it again must find nothing.
    CHECK_EQ(static_cast<long long>(system->RegOpenKeyExA(HKEY_CURRENT_USER, base.c_str(), 0,
                                                           KEY_READ, &left)),
             static_cast<long long>(ERROR_FILE_NOT_FOUND));
    end();

    // A folder beside the executable, made unique like the registry key, and removed whole after
    // the shell cases.
    const std::string folder = fixture::programFolder() + "\\shell " + fixture::uniqueName();
    shell(folder);
    fixture::removeFolderTree(folder);

    if (!enforced)
        std::printf("NOTE key security was not enforced: the rows that need it were skipped\n");
    std::printf("%d passed, %d failed, %d skipped\n", passed, failed, skipped);
    // Skipped cases do not fail the run; any failed check makes the exit code 1.
    return failed == 0 ? 0 : 1;
}
