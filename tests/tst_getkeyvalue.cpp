/*
 * Checks GetKeyValue against an in-memory registry, and checks that registry's imitation of the
 * Windows calls it relies on. readsValue runs each row of getKeyValueCases on a MemoryHive wrapped
 * in a RecordingRegistry. The recorder logs the access masks, options and closes GetKeyValue uses,
 * the handles still open and any faults found along the way. The remaining slots call MemoryHive's
 * RegOpenKeyExA, RegQueryValueExA and RegCloseKey directly to pin down result codes, size
 * reporting and which output arguments stay untouched.
 */
#include <QtTest>

#include <array>
#include <cstring>

#include "about/getkeyvalue.h"
#include "platform/registry.h"
#include "wine/getkeyvalue_cases.h"
#include "wine/recording_registry.h"

namespace {

// Every table case reads the value PATH under this key of HKEY_LOCAL_MACHINE.
const std::string msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// Built from data and size, so embedded NUL bytes take part in the comparison instead of ending
// the string early.
QByteArray bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

class tst_GetKeyValue : public QObject {
    Q_OBJECT

private slots:
    void readsValue_data();
    void readsValue();

    void hiveOpenResult_data();
    void hiveOpenResult();
    void hiveShortBufferGivesSizeOnly();
    void hiveMissingValueWritesNothing();
    void hiveCopiesExactBytes();
    void hiveSizeQueryWithoutBuffer();
    void hiveQueryNeedsQueryRight();
    void hiveKeysIgnoreCase();
    void hiveOpensBelowAnOpenKey();
    void hiveCloseOfUnknownHandle();
};

void tst_GetKeyValue::readsValue_data()
{
    QTest::addColumn<int>("index");
    // One row per case, named after the case and carrying only its index.
    const auto cases = getKeyValueCases();
    for (std::size_t i = 0; i < cases.size(); ++i)
        QTest::newRow(cases[i].name.c_str()) << static_cast<int>(i);
}

void tst_GetKeyValue::readsValue()
{
    QFETCH(int, index);
    const GetKeyValueCase c = getKeyValueCases().at(static_cast<std::size_t>(index));

    MemoryHive hive;
    // The key above is always there, so a missing key misses only its last part.
    hive.addKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Shared Tools");
    // With the key absent, neither the value nor the refused rights are set.
    if (c.keyExists) {
        hive.addKey(HKEY_LOCAL_MACHINE, msinfoKey);
        if (c.valueExists)
            hive.setString(HKEY_LOCAL_MACHINE, msinfoKey, "PATH", c.data, c.type);
        // c.refused holds the access rights that opening this key is denied.
        hive.refuse(HKEY_LOCAL_MACHINE, msinfoKey, c.refused);
    }
    RecordingRegistry registry(hive);

    // keyVal starts from the case's input, so what GetKeyValue leaves in it on failure is checked
    // too.
    std::string keyVal = c.keyValIn;
    // Stays Throws when GetKeyValue raises InvalidArgument, which the empty catch absorbs.
    Outcome outcome = Outcome::Throws;
    try {
        outcome = GetKeyValue(registry, HKEY_LOCAL_MACHINE, msinfoKey, "PATH", keyVal)
            ? Outcome::True
            : Outcome::False;
    } catch (const InvalidArgument&) {
    }

    QCOMPARE(outcomeName(outcome), outcomeName(c.outcome));
    QCOMPARE(bytes(keyVal), bytes(c.keyValOut));
    // The key must be opened exactly once, for KEY_READ with no options.
    QCOMPARE(registry.masks, std::vector<DWord>{KEY_READ});
    QCOMPARE(registry.options, std::vector<DWord>{0});
    // How many closes are expected comes from each case.
    QCOMPARE(registry.closes, c.closes);
    // Nothing may stay open, either in the recorder's view or in the hive itself.
    QVERIFY(registry.open.empty());
    QCOMPARE(hive.openHandles(), std::size_t{0});
    // Any fault the recorder noted while GetKeyValue ran fails the row with that text.
    for (const std::string& fault : registry.faults)
        QFAIL(fault.c_str());
}

void tst_GetKeyValue::hiveOpenResult_data()
{
    QTest::addColumn<HKey>("root");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<DWord>("mask");
    QTest::addColumn<RegStatus>("status");

    // The key exists under HKLM and refuses to set values.
    QTest::newRow("read") << HKEY_LOCAL_MACHINE << QByteArray("SOFTWARE\\Brombi") << KEY_READ
                          << ERROR_SUCCESS;
    // Write access on the refused key is denied, while SOFTWARE above it carries no refusal.
    QTest::newRow("read and write") << HKEY_LOCAL_MACHINE << QByteArray("SOFTWARE\\Brombi")
                                    << KEY_READ_WRITE << ERROR_ACCESS_DENIED;
    QTest::newRow("key above it") << HKEY_LOCAL_MACHINE << QByteArray("SOFTWARE")
                                  << KEY_READ_WRITE << ERROR_SUCCESS;
    // An empty path opens the root itself.
    QTest::newRow("root itself") << HKEY_LOCAL_MACHINE << QByteArray("") << KEY_READ
                                 << ERROR_SUCCESS;
    QTest::newRow("missing key") << HKEY_LOCAL_MACHINE << QByteArray("SOFTWARE\\Other")
                                 << KEY_READ << ERROR_FILE_NOT_FOUND;
    // The key exists only under HKEY_LOCAL_MACHINE.
    QTest::newRow("other root") << HKEY_CURRENT_USER << QByteArray("SOFTWARE\\Brombi")
                                << KEY_READ << ERROR_FILE_NOT_FOUND;
    // A handle the hive never gave out is rejected.
    QTest::newRow("unknown handle") << HKey{0x1234} << QByteArray("SOFTWARE\\Brombi")
                                    << KEY_READ << ERROR_INVALID_HANDLE;
}

void tst_GetKeyValue::hiveOpenResult()
{
    QFETCH(HKey, root);
    QFETCH(QByteArray, path);
    QFETCH(DWord, mask);
    QFETCH(RegStatus, status);

    MemoryHive hive;
    hive.refuse(HKEY_LOCAL_MACHINE, "SOFTWARE\\Brombi", KEY_SET_VALUE);
    // Starts non-zero so a failed open can be seen to set it to 0.
    HKey key = 0x5678;
    QCOMPARE(hive.RegOpenKeyExA(root, path.constData(), 0, mask, &key), status);
    if (status == ERROR_SUCCESS) {
        QVERIFY(key != 0);
        QCOMPARE(hive.RegCloseKey(key), ERROR_SUCCESS);
    } else {
        QCOMPARE(key, HKey{0});
    }
}

void tst_GetKeyValue::hiveShortBufferGivesSizeOnly()
{
    MemoryHive hive;
    hive.setString(HKEY_CURRENT_USER, "Software\\Brombi", "v", "0123456789");
    HKey key = 0;
    QCOMPARE(hive.RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brombi", 0, KEY_READ, &key),
             ERROR_SUCCESS);

    std::array<std::uint8_t, 8> buffer;
    buffer.fill(0xAA);
    // 4 bytes are offered for a 10-byte value, so the call reports ERROR_MORE_DATA and the size
    // needed, and writes nothing into the 0xAA-filled buffer.
    DWord size = 4;
    DWord type = 0;
    QCOMPARE(hive.RegQueryValueExA(key, "v", nullptr, &type, buffer.data(), &size),
             ERROR_MORE_DATA);
    QCOMPARE(size, DWord{10});
    for (std::uint8_t byte : buffer)
        QCOMPARE(byte, std::uint8_t{0xAA});
}

void tst_GetKeyValue::hiveMissingValueWritesNothing()
{
    MemoryHive hive;
    hive.setString(HKEY_CURRENT_USER, "Software\\Brombi", "v", "abc");
    HKey key = 0;
    QCOMPARE(hive.RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brombi", 0, KEY_READ, &key),
             ERROR_SUCCESS);

    std::array<std::uint8_t, 8> buffer;
    buffer.fill(0xAA);
    DWord size = 8;
    // 8 and 77 are sentinels that must survive the lookup of a missing value.
    DWord type = 77;
    QCOMPARE(hive.RegQueryValueExA(key, "w", nullptr, &type, buffer.data(), &size),
             ERROR_FILE_NOT_FOUND);
    QCOMPARE(size, DWord{8});
    QCOMPARE(type, DWord{77});
    for (std::uint8_t byte : buffer)
        QCOMPARE(byte, std::uint8_t{0xAA});
}

void tst_GetKeyValue::hiveCopiesExactBytes()
{
    MemoryHive hive;
    hive.setString(HKEY_CURRENT_USER, "Software\\Brombi", "v", "abc");
    HKey key = 0;
    QCOMPARE(hive.RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brombi", 0, KEY_READ, &key),
             ERROR_SUCCESS);

    std::array<std::uint8_t, 8> buffer;
    buffer.fill(0xAA);
    DWord size = 8;
    DWord type = 0;
    QCOMPARE(hive.RegQueryValueExA(key, "v", nullptr, &type, buffer.data(), &size),
             ERROR_SUCCESS);
    // Three bytes and no terminating NUL: the bytes after "abc" stay 0xAA.
    QCOMPARE(size, DWord{3});
    QCOMPARE(type, REG_SZ);
    QVERIFY(std::memcmp(buffer.data(), "abc\xAA\xAA\xAA\xAA\xAA", 8) == 0);
}

void tst_GetKeyValue::hiveSizeQueryWithoutBuffer()
{
    MemoryHive hive;
    hive.setValue(HKEY_CURRENT_USER, "Software\\Brombi", "v", REG_BINARY, {1, 2, 3, 4, 5});
    HKey key = 0;
    QCOMPARE(hive.RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brombi", 0, KEY_READ, &key),
             ERROR_SUCCESS);
    DWord size = 0;
    DWord type = 0;
    // A null data pointer asks only for size and type, and that succeeds.
    QCOMPARE(hive.RegQueryValueExA(key, "v", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, DWord{5});
    QCOMPARE(type, REG_BINARY);
}

void tst_GetKeyValue::hiveQueryNeedsQueryRight()
{
    MemoryHive hive;
    hive.setString(HKEY_CURRENT_USER, "Software\\Brombi", "v", "abc");
    HKey key = 0;
    // Opened with set rights only, so the query below is denied.
    QCOMPARE(hive.RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Brombi", 0, KEY_SET_VALUE, &key),
             ERROR_SUCCESS);
    std::array<std::uint8_t, 8> buffer{};
    DWord size = 8;
    QCOMPARE(hive.RegQueryValueExA(key, "v", nullptr, nullptr, buffer.data(), &size),
             ERROR_ACCESS_DENIED);
}

void tst_GetKeyValue::hiveKeysIgnoreCase()
{
    MemoryHive hive;
    hive.setString(HKEY_LOCAL_MACHINE, "Software\\Brombi", "Path", "abc");
    RecordingRegistry registry(hive);
    std::string keyVal;
    // Key path and value name are given in a different case than stored, and still match.
    QVERIFY(GetKeyValue(registry, HKEY_LOCAL_MACHINE, "SOFTWARE\\BROMBI", "path", keyVal));
    QCOMPARE(bytes(keyVal), QByteArray("abc"));
}

void tst_GetKeyValue::hiveOpensBelowAnOpenKey()
{
    MemoryHive hive;
    hive.setString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Brombi", "v", "abc");
    HKey software = 0;
    QCOMPARE(hive.RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software),
             ERROR_SUCCESS);
    RecordingRegistry registry(hive);
    std::string keyVal;
    // The open handle serves as the root; once software is closed, no handle remains in the hive.
    QVERIFY(GetKeyValue(registry, software, "Microsoft\\Brombi", "v", keyVal));
    QCOMPARE(bytes(keyVal), QByteArray("abc"));
    QCOMPARE(hive.RegCloseKey(software), ERROR_SUCCESS);
    QCOMPARE(hive.openHandles(), std::size_t{0});
}

void tst_GetKeyValue::hiveCloseOfUnknownHandle()
{
    MemoryHive hive;
    hive.addKey(HKEY_CURRENT_USER, "Software");
    HKey key = 0;
    QCOMPARE(hive.RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(hive.RegCloseKey(key), ERROR_SUCCESS);
    // A second close of the same handle and a close of 0 are both invalid.
    QCOMPARE(hive.RegCloseKey(key), ERROR_INVALID_HANDLE);
    QCOMPARE(hive.RegCloseKey(0), ERROR_INVALID_HANDLE);
    // Closing a predefined root succeeds even though it was never opened.
    QCOMPARE(hive.RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// The registry tests need no application object, so the appless main is used.
QTEST_APPLESS_MAIN(tst_GetKeyValue)
#include "tst_getkeyvalue.moc"
