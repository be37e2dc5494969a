/*
 * Holds the GetKeyValue cases as data. Each row describes one key under test: whether it and its
 * value exist, the value's type and exact bytes, the rights its DACL refuses, KeyVal before the
 * call, and the outcome, KeyVal and close count expected afterwards. getKeyValueCases builds most
 * rows with two lambdas that differ only in which fields they set. It then appends the rows that
 * need key, value or rights flags the lambdas do not take. A runner creates the key and value from
 * each row, calls GetKeyValue and compares its results with the row.
 */
#pragma once

// One table of GetKeyValue cases, run against the in-memory hive by the Qt
// suite and against the real registry under Wine. Each case stands for one
// key holding at most one value; the runner names them.

#include <string>
#include <vector>

#include "platform/registry.h"

enum class Outcome { True, False, Throws };

// Gives the text printed when outcomes differ. Throws is shown as the name of the exception that
// counts as throwing.
inline const char* outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::True:
        return "true";
    case Outcome::False:
        return "false";
    case Outcome::Throws:
        return "InvalidArgument";
    }
    // Reached only for a value outside the three enumerators.
    return "?";
}

struct GetKeyValueCase {
    std::string name;
    // False means the runner creates neither the key nor its value.
    bool keyExists = true;
    bool valueExists = true;
    DWord type = REG_SZ;
    std::string data;   // the value's bytes, exactly
    // The runner grants Everyone KEY_ALL_ACCESS without these bits; 0 leaves the key's security
    // alone.
    DWord refused = 0;  // rights the key refuses
    std::string keyValIn;
    Outcome outcome = Outcome::True;
    std::string keyValOut;
    // Expected RegCloseKey calls: 1 once the key was opened, 0 when the open itself fails.
    int closes = 1;
};

inline std::vector<GetKeyValueCase> getKeyValueCases()
{
    using namespace std::string_literals;
    const std::string text = "C:\\Program Files\\Common Files\\msinfo32.exe";
    // Write rights only; KEY_READ includes none of them, so refusing them all must still let a
    // read-only open through.
    const DWord writeRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;
    // A row that should succeed: outcome True and one close come from the member defaults.
    auto found = [](std::string name, DWord type, std::string data, std::string in,
                    std::string out) {
        GetKeyValueCase c;
        c.name = std::move(name);
        c.type = type;
        c.data = std::move(data);
        c.keyValIn = std::move(in);
        c.keyValOut = std::move(out);
        return c;
    };
    // A row that should not succeed, with the outcome and close count given.
    auto failing = [](std::string name, Outcome outcome, DWord type, std::string data,
                      std::string in, std::string out, int closes) {
        GetKeyValueCase c;
        c.name = std::move(name);
        c.type = type;
        c.data = std::move(data);
        c.keyValIn = std::move(in);
        c.outcome = outcome;
        c.keyValOut = std::move(out);
        c.closes = closes;
        return c;
    };

    // Worked rows: "abc\0\0" loses only its last NUL and gives "abc\0"; "ab\0c\0" keeps the inner
    // NUL as "ab\0c". 1023 x plus a NUL gives 1023 x, and 1024 y without a NUL gives all 1024, but
    // 1024 z plus a NUL fails. A dword is read little-endian: "\x01\0\x01\0" is 1 + 65536 = 65537,
    // "\x34\x12" is 0x1234 = 4660, and of eight bytes only the first four count, giving 1.
    std::vector<GetKeyValueCase> cases = {
        // Strings and the trailing NUL.
        found("string with one terminator", REG_SZ, text + '\0', "old", text),
        found("string without terminator", REG_SZ, "abc", "", "abc"),
        found("string ending in two NULs", REG_SZ, "abc\0\0"s, "", "abc\0"s),
        found("NUL inside a string", REG_SZ, "ab\0c\0"s, "", "ab\0c"s),
        found("empty string stored as one NUL", REG_SZ, "\0"s, "old", ""),
        found("byte above 127", REG_SZ, "caf\xe8\0"s, "", "caf\xe8"),
        found("1024 bytes, terminator included", REG_SZ, std::string(1023, 'x') + '\0', "",
              std::string(1023, 'x')),
        found("1024 bytes, no terminator", REG_SZ, std::string(1024, 'y'), "",
              std::string(1024, 'y')),
        failing("1025 bytes", Outcome::False, REG_SZ, std::string(1024, 'z') + '\0', "old", "",
                1),

        // No data: no character to test, whatever the type.
        failing("string with no data", Outcome::Throws, REG_SZ, "", "old", "old", 1),
        failing("dword with no data", Outcome::Throws, REG_DWORD, "", "old", "old", 1),
        failing("binary with no data", Outcome::Throws, REG_BINARY, "", "", "", 1),

        // Types that are not converted leave KeyVal alone.
        found("expandable string, empty KeyVal", REG_EXPAND_SZ, "%SystemRoot%\\x.exe\0"s, "",
              ""),
        found("expandable string, KeyVal kept", REG_EXPAND_SZ, "%SystemRoot%\\x.exe\0"s,
              "keep", "keep"),
        found("binary, KeyVal kept", REG_BINARY, "\x01\x02\x00"s, "keep", "keep"),
        found("list of strings, KeyVal kept", REG_MULTI_SZ, "a\0b\0\0"s, "keep", "keep"),
        found("big-endian dword, KeyVal kept", REG_DWORD_BIG_ENDIAN, "\0\0\0\x05"s, "keep",
              "keep"),
        found("qword, empty KeyVal", REG_QWORD, "\x01\0\0\0\0\0\0\0"s, "", ""),

        // Double words: the whole little-endian number, nothing of the old KeyVal.
        found("dword 0", REG_DWORD, "\0\0\0\0"s, "123", "0"),
        found("dword 5", REG_DWORD, "\x05\0\0\0"s, "99999999999", "5"),
        found("dword 256", REG_DWORD, "\0\x01\0\0"s, "old", "256"),
        found("dword 65537", REG_DWORD, "\x01\0\x01\0"s, "", "65537"),
        found("dword 16777216", REG_DWORD, "\0\0\0\x01"s, "7", "16777216"),
        found("dword 0x12345678", REG_DWORD, "\x78\x56\x34\x12"s, "", "305419896"),
        found("dword all ones", REG_DWORD, "\xff\xff\xff\xff"s, "", "4294967295"),
        found("dword of one byte", REG_DWORD, "\x07"s, "old", "7"),
        found("dword of two bytes", REG_DWORD, "\x34\x12"s, "", "4660"),
        found("dword of eight bytes", REG_DWORD, "\x01\0\0\0\xff\xff\xff\xff"s, "", "1"),
    };

    // Nothing is opened, so no close is expected; KeyVal still comes back empty rather than "old".
    GetKeyValueCase missingKey = failing("missing key", Outcome::False, REG_SZ, "", "old", "", 0);
    missingKey.keyExists = false;
    missingKey.valueExists = false;
    cases.push_back(missingKey);

    GetKeyValueCase missingValue =
        failing("missing value", Outcome::False, REG_SZ, "", "old", "", 1);
    // The key opens but holds no value: the one close expected shows the handle is released on
    // this failure too.
    missingValue.valueExists = false;
    cases.push_back(missingValue);

    // Rights: a refused read right fails the open; refused write rights do
    // not matter, as the key is opened for reading only.
    GetKeyValueCase noQuery =
        failing("key refusing to query values", Outcome::False, REG_SZ, "abc\0"s, "old", "", 0);
    // Refusing KEY_QUERY_VALUE or KEY_ENUMERATE_SUB_KEYS removes part of KEY_READ, so the open
    // itself fails and nothing is closed.
    noQuery.refused = KEY_QUERY_VALUE;
    cases.push_back(noQuery);

    GetKeyValueCase noEnumerate = failing("key refusing to enumerate subkeys", Outcome::False,
                                          REG_SZ, "abc\0"s, "old", "", 0);
    noEnumerate.refused = KEY_ENUMERATE_SUB_KEYS;
    cases.push_back(noEnumerate);

    GetKeyValueCase noSetValue =
        found("key refusing to set values", REG_SZ, text + '\0', "", text);
    // Only a write right is refused, so the read-only open goes through and the full path is read.
    noSetValue.refused = KEY_SET_VALUE;
    cases.push_back(noSetValue);

    GetKeyValueCase readOnly = found("key refusing every write right", REG_SZ, "abc\0"s, "", "abc");
    readOnly.refused = writeRights;
    cases.push_back(readOnly);

    return cases;
}
