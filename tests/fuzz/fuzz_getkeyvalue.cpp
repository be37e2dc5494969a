// libFuzzer target: GetKeyValue over an in-memory hive filled with values
// of any type, size and bytes, keys that refuse rights, and lookups by any
// name. AddressSanitizer watches every read of the value buffer; the checks
// below hold GetKeyValue to what its header promises, measured against the
// hive read directly.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "about/getkeyvalue.h"

namespace {

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "GetKeyValue broke its promise: %s\n", what);
        std::abort();
    }
}

// Names drawn from a few that clash by case and nesting, or made up.
std::string pickName(FuzzedDataProvider& in, const std::vector<std::string>& known)
{
    if (in.ConsumeBool())
        return known[in.ConsumeIntegralInRange<std::size_t>(0, known.size() - 1)];
    return in.ConsumeRandomLengthString(40);
}

const std::vector<std::string> keyNames = {
    "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO",
    "software\\microsoft\\shared tools\\msinfo",
    "SOFTWARE\\Microsoft\\Shared Tools Location",
    "SOFTWARE\\Microsoft",
    "SOFTWARE",
    "",
};
const std::vector<std::string> valueNames = {"PATH", "path", "MSINFO", ""};
const std::vector<HKey> roots = {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, 0, 0x1000};
const std::vector<DWord> types = {REG_NONE, REG_SZ, REG_EXPAND_SZ, REG_BINARY, REG_DWORD,
                                  REG_DWORD_BIG_ENDIAN, REG_MULTI_SZ, REG_QWORD};

// Data lengths around the edges that matter: empty, a DWORD, the buffer.
std::vector<std::uint8_t> pickData(FuzzedDataProvider& in)
{
    static const std::size_t sizes[] = {0, 1, 3, 4, 5, 1023, 1024, 1025, 4096};
    std::size_t size;
    if (in.ConsumeBool())
        size = sizes[in.ConsumeIntegralInRange<std::size_t>(0, std::size(sizes) - 1)];
    else
        size = in.ConsumeIntegralInRange<std::size_t>(0, 1100);
    std::vector<std::uint8_t> data = in.ConsumeBytes<std::uint8_t>(size);
    // Short input: pad with a byte taken from it, so sizes stay as drawn.
    data.resize(size, data.empty() ? 0 : data.back());
    return data;
}

// The value as the hive holds it, read with room to spare.
struct Direct {
    bool opened = false;
    RegStatus status = ERROR_FILE_NOT_FOUND;
    DWord type = 0;
    std::vector<std::uint8_t> data;
};

Direct readDirect(MemoryHive& hive, HKey root, const std::string& key, const std::string& value)
{
    Direct d;
    HKey h = 0;
    if (hive.RegOpenKeyExA(root, key.c_str(), 0, GetKeyValueAccess, &h) != ERROR_SUCCESS)
        return d;
    d.opened = true;
    std::vector<std::uint8_t> buffer(8192);
    DWord size = DWord(buffer.size());
    d.status = hive.RegQueryValueExA(h, value.c_str(), nullptr, &d.type, buffer.data(), &size);
    if (d.status == ERROR_SUCCESS)
        d.data.assign(buffer.begin(), buffer.begin() + size);
    hive.RegCloseKey(h);
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length)
{
    FuzzedDataProvider in(bytes, length);
    MemoryHive hive;

    const int values = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < values; ++i) {
        const HKey root = roots[in.ConsumeIntegralInRange<std::size_t>(0, 2)];
        const std::string key = pickName(in, keyNames);
        const std::string name = pickName(in, valueNames);
        const DWord type = in.ConsumeBool() ? types[in.ConsumeIntegralInRange<std::size_t>(0, types.size() - 1)]
                                            : in.ConsumeIntegral<DWord>();
        hive.setValue(root, key, name, type, pickData(in));
    }
    if (in.ConsumeBool())
        hive.refuse(roots[in.ConsumeIntegralInRange<std::size_t>(0, 2)], pickName(in, keyNames),
                    in.ConsumeIntegral<DWord>());

    const HKey root = roots[in.ConsumeIntegralInRange<std::size_t>(0, roots.size() - 1)];
    const std::string key = pickName(in, keyNames);
    const std::string value = pickName(in, valueNames);
    const std::string before = in.ConsumeRandomLengthString(16);

    const Direct direct = readDirect(hive, root, key, value);
    require(hive.openHandles() == 0, "the direct read left a key open");

    std::string got = before;
    bool ok = false;
    bool threw = false;
    try {
        ok = GetKeyValue(hive, root, key, value, got);
    } catch (const InvalidArgument&) {
        threw = true;
    }

    require(hive.openHandles() == 0, "a key stayed open");
    const bool readable = direct.opened && direct.status == ERROR_SUCCESS && direct.data.size() <= 1024;
    if (threw) {
        require(readable && direct.data.empty(), "threw for a value with data");
        require(got == before, "changed the text before throwing");
        return 0;
    }
    require(ok == readable, "found a value the hive does not give, or missed one it does");
    if (!ok) {
        require(got.empty(), "left text behind on failure");
        return 0;
    }
    require(!direct.data.empty(), "returned a value with no data");

    std::string text(direct.data.begin(), direct.data.end());
    if (text.back() == '\0')
        text.pop_back();
    if (direct.type == REG_SZ) {
        require(got == text, "REG_SZ text differs");
    } else if (direct.type == REG_DWORD) {
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < direct.data.size() && i < 4; ++i)
            number |= std::uint32_t(direct.data[i]) << (8 * i);
        require(got == std::to_string(number), "REG_DWORD digits differ");
    } else {
        require(got == before, "a value of another type changed the text");
    }
    return 0;
}
