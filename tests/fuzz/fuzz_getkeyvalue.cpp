// libFuzzer target for GetKeyValue, in two modes chosen by the first byte:
// - over an in-memory hive filled with values of any type, size and bytes,
//   keys that refuse rights, and lookups by any name, held to what its
//   header promises, measured against the hive read directly;
// - over a registry that breaks the contract (any status, any claimed size,
//   any number of bytes written up to the buffer's size), held to what it
//   can still promise.
// AddressSanitizer watches every read and write of the value buffer.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "about/getkeyvalue.h"

#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#error "build with -fsanitize=address: the buffer checks rely on it"
#endif
#endif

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

// A value read whole (data: its n bytes, n > 0) as GetKeyValue must give
// it: the text less one trailing NUL, the little-endian number, or the
// caller's text untouched.
void requireConverted(DWord type, const std::vector<std::uint8_t>& data, const std::string& got,
                      const std::string& before)
{
    std::string text(data.begin(), data.end());
    if (text.back() == '\0')
        text.pop_back();
    if (type == REG_SZ) {
        require(got == text, "REG_SZ text differs");
    } else if (type == REG_DWORD) {
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < data.size() && i < 4; ++i)
            number |= std::uint32_t(data[i]) << (8 * i);
        require(got == std::to_string(number), "REG_DWORD digits differ");
    } else {
        require(got == before, "a value of another type changed the text");
    }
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

void fromHive(FuzzedDataProvider& in)
{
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
        return;
    }
    require(ok == readable, "found a value the hive does not give, or missed one it does");
    if (!ok) {
        require(got.empty(), "left text behind on failure");
        return;
    }
    require(!direct.data.empty(), "returned a value with no data");
    requireConverted(direct.type, direct.data, got, before);
}

constexpr DWord bufferSize = 1024; // what GetKeyValue reads at most

// A registry that keeps none of its promises except the one every caller
// relies on: it writes no more than the buffer size it is given. It draws
// every answer from the input and remembers what it said.
class LyingRegistry final : public Registry {
public:
    explicit LyingRegistry(FuzzedDataProvider& in) : in_(in) {}

    bool opened = false;
    HKey handle = 0;
    bool queried = false;
    RegStatus queryStatus = ERROR_FILE_NOT_FOUND;
    DWord claimed = 0;
    DWord type = 0;
    std::vector<std::uint8_t> written;
    int closes = 0;

    RegStatus RegOpenKeyExA(HKey, const char*, DWord, DWord, HKey* phkResult) override
    {
        require(!opened && !queried && closes == 0, "opened a second key");
        const RegStatus status = pickStatus();
        // A handle even when it fails, and any value when it succeeds.
        *phkResult = in_.ConsumeIntegral<HKey>();
        opened = status == ERROR_SUCCESS;
        handle = *phkResult;
        return status;
    }

    RegStatus RegQueryValueExA(HKey hKey, const char*, DWord*, DWord* lpType, std::uint8_t* lpData,
                               DWord* lpcbData) override
    {
        require(opened && hKey == handle, "queried a key it did not open");
        require(!queried && closes == 0, "queried twice, or after the close");
        require(lpType && lpData && lpcbData, "gave no room for the answer");
        queried = true;
        const DWord room = *lpcbData;
        // The buffer ends where its size says: one byte past it, ASan would
        // stop a write.
        require(!__asan_region_is_poisoned(lpData, room), "buffer smaller than its size says");
        require(__asan_address_is_poisoned(lpData + room), "buffer larger than its size says");

        queryStatus = pickStatus();
        const DWord count = in_.ConsumeBool() ? room : in_.ConsumeIntegralInRange<DWord>(0, room);
        written = in_.ConsumeBytes<std::uint8_t>(count);
        written.resize(count, written.empty() ? 'x' : written.back());
        if (!written.empty())
            std::memcpy(lpData, written.data(), written.size());

        static const DWord sizes[] = {0, 1, 2, 3, 4, 5, 1023, 1024, 1025, 0x80000000, 0xFFFFFFFF};
        switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0:
            claimed = sizes[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(sizes) - 1)];
            break;
        case 1:
            claimed = count + in_.ConsumeIntegralInRange<DWord>(0, 8); // up to 8 unwritten
            break;
        case 2:
            claimed = count;
            break;
        default:
            claimed = in_.ConsumeIntegral<DWord>();
            break;
        }
        type = in_.ConsumeBool() ? types[in_.ConsumeIntegralInRange<std::size_t>(0, types.size() - 1)]
                                 : in_.ConsumeIntegral<DWord>();
        *lpcbData = claimed;
        *lpType = type;
        return queryStatus;
    }

    RegStatus RegCloseKey(HKey hKey) override
    {
        require(opened && hKey == handle, "closed a key it did not open");
        ++closes;
        return in_.ConsumeIntegral<RegStatus>();
    }

private:
    RegStatus pickStatus()
    {
        return in_.ConsumeBool() ? ERROR_SUCCESS : in_.ConsumeIntegral<RegStatus>();
    }

    FuzzedDataProvider& in_;
};

void fromLiar(FuzzedDataProvider& in)
{
    const std::string before = in.ConsumeRandomLengthString(16);
    LyingRegistry registry(in);
    std::string got = before;
    bool ok = false;
    bool threw = false;
    try {
        ok = GetKeyValue(registry, HKEY_LOCAL_MACHINE, keyNames[0], valueNames[0], got);
    } catch (const InvalidArgument&) {
        threw = true;
    }

    require(registry.closes == (registry.opened ? 1 : 0), "an opened key not closed exactly once");
    if (!registry.opened || registry.queryStatus != ERROR_SUCCESS) {
        require(registry.opened == registry.queried, "did not read the key it opened");
        require(!ok && !threw, "a failed open or read did not give false");
        require(got.empty(), "left text behind on failure");
        return;
    }
    if (registry.claimed == 0 || registry.claimed > bufferSize) {
        require(threw, "did not throw for a size outside the buffer");
        require(got == before, "changed the text before throwing");
        return;
    }
    require(ok && !threw, "did not take a value of a size inside the buffer");

    // What the buffer held: the bytes written, then the zeros it started with.
    std::vector<std::uint8_t> buffer(bufferSize, 0);
    std::copy(registry.written.begin(), registry.written.end(), buffer.begin());
    buffer.resize(registry.claimed);
    requireConverted(registry.type, buffer, got, before);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t length)
{
    if (length == 0)
        return 0;
    FuzzedDataProvider in(bytes + 1, length - 1);
    if (bytes[0] & 1)
        fromLiar(in);
    else
        fromHive(in);
    return 0;
}
