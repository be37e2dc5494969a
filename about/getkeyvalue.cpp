#include "about/getkeyvalue.h"

#include <array>
#include <cstdint>

namespace {

constexpr DWord bufferSize = 1024;

// The key opened by a successful open, closed exactly once: on purpose at
// each way out, or here if something throws in between.
class OpenedKey {
public:
    OpenedKey(Registry& registry, HKey key) : registry_(registry), key_(key) {}
    ~OpenedKey()
    {
        try {
            close();
        } catch (...) {
        }
    }
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;

    void close()
    {
        if (!open_)
            return;
        open_ = false;
        registry_.RegCloseKey(key_); // nothing to do if it fails
    }

private:
    Registry& registry_;
    HKey key_;
    bool open_ = true;
};

std::uint32_t littleEndian(const std::array<std::uint8_t, bufferSize>& data, DWord size)
{
    std::uint32_t number = 0;
    for (DWord i = 0; i < size && i < 4; ++i)
        number |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    return number;
}

} // namespace

bool GetKeyValue(Registry& registry, HKey KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal)
{
    HKey hKey = 0;
    if (registry.RegOpenKeyExA(KeyRoot, KeyName.c_str(), 0, GetKeyValueAccess, &hKey)
        != ERROR_SUCCESS) {
        KeyVal.clear();
        return false;
    }
    OpenedKey key(registry, hKey);

    std::array<std::uint8_t, bufferSize> buffer{};
    DWord size = bufferSize;
    DWord type = 0;
    if (registry.RegQueryValueExA(hKey, SubKeyRef.c_str(), nullptr, &type, buffer.data(), &size)
        != ERROR_SUCCESS) {
        KeyVal.clear();
        key.close();
        return false;
    }

    // Our text holds the code page's bytes as they are, so the whole buffer
    // becomes 1024 characters, character k being byte k.
    const std::string text(buffer.begin(), buffer.end());
    const std::size_t n = size;
    if (n == 0 || n > text.size()) {
        key.close();
        throw InvalidArgument("registry value " + SubKeyRef + " has no character "
                              + std::to_string(n));
    }
    // Only character n is looked at: one trailing NUL goes, any before it stay.
    const std::string value = text.substr(0, text[n - 1] == '\0' ? n - 1 : n);

    switch (type) {
    case REG_SZ:
        KeyVal = value;
        break;
    case REG_DWORD:
        KeyVal = std::to_string(littleEndian(buffer, size));
        break;
    default:
        break;
    }
    key.close();
    return true;
}
