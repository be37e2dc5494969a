#pragma once

// The registry as the about box sees it: three calls shaped like the Windows
// ones, with the same argument order and result codes. The names below are
// the Windows names, which <windows.h> also defines as macros: a file that
// needs both includes this header first and then uses only the Windows
// spelling of anything it takes from <windows.h>.
#if defined(HKEY_LOCAL_MACHINE) || defined(ERROR_SUCCESS) || defined(KEY_READ) || defined(REG_SZ)
#error "include platform/registry.h before <windows.h>"
#endif

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

using DWord = std::uint32_t;     // DWORD
using RegStatus = std::int32_t;  // LONG result of a registry call
// HKEY: wide enough for a handle of a 64-bit process. The predefined roots
// keep their 32-bit values here; the Windows binding widens them the way
// the system headers do.
using HKey = std::uint64_t;

inline constexpr HKey HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKey HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKey HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKey HKEY_USERS = 0x80000003;
inline constexpr HKey HKEY_CURRENT_CONFIG = 0x80000005;

inline constexpr RegStatus ERROR_SUCCESS = 0;
inline constexpr RegStatus ERROR_FILE_NOT_FOUND = 2;
inline constexpr RegStatus ERROR_ACCESS_DENIED = 5;
inline constexpr RegStatus ERROR_INVALID_HANDLE = 6;
inline constexpr RegStatus ERROR_INVALID_PARAMETER = 87;
inline constexpr RegStatus ERROR_MORE_DATA = 234;

// Access rights of a key.
inline constexpr DWord KEY_QUERY_VALUE = 0x0001;
inline constexpr DWord KEY_SET_VALUE = 0x0002;
inline constexpr DWord KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr DWord KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr DWord KEY_NOTIFY = 0x0010;
inline constexpr DWord KEY_CREATE_LINK = 0x0020;
inline constexpr DWord KEY_WOW64_64KEY = 0x0100;
inline constexpr DWord KEY_WOW64_32KEY = 0x0200;
inline constexpr DWord READ_CONTROL = 0x00020000;
inline constexpr DWord KEY_READ = 0x00020019;
inline constexpr DWord KEY_WRITE = 0x00020006;
// Reading together with writing (0x2003F). An open that asks for it fails
// where write rights are refused, even if reading alone is granted.
inline constexpr DWord KEY_READ_WRITE = KEY_READ | KEY_WRITE | KEY_CREATE_LINK;
static_assert(KEY_READ_WRITE == 0x2003F);
inline constexpr DWord KEY_ALL_ACCESS = 0x000F003F;

// Value types.
inline constexpr DWord REG_NONE = 0;
inline constexpr DWord REG_SZ = 1;
inline constexpr DWord REG_EXPAND_SZ = 2;
inline constexpr DWord REG_BINARY = 3;
inline constexpr DWord REG_DWORD = 4;
inline constexpr DWord REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWord REG_MULTI_SZ = 7;
inline constexpr DWord REG_QWORD = 11;

class Registry {
public:
    virtual ~Registry() = default;

    // Opens lpSubKey below hKey (a root or an open key). On success writes
    // the new handle; on failure writes 0.
    virtual RegStatus RegOpenKeyExA(HKey hKey, const char* lpSubKey, DWord ulOptions,
                                    DWord samDesired, HKey* phkResult) = 0;
    // Reads a value: on 0 the type, the data and its length in bytes (no
    // terminator added); on ERROR_MORE_DATA the length needed, the data
    // untouched; when the value is missing nothing is written.
    virtual RegStatus RegQueryValueExA(HKey hKey, const char* lpValueName, DWord* lpReserved,
                                       DWord* lpType, std::uint8_t* lpData,
                                       DWord* lpcbData) = 0;
    virtual RegStatus RegCloseKey(HKey hKey) = 0;
};

// A registry held in memory: what the program reads where there is no
// Windows registry, and what tests fill. Key paths compare without regard
// to ASCII case, as on Windows; values keep their raw bytes.
class MemoryHive : public Registry {
public:
    // Creates the key and every key above it.
    void addKey(HKey root, const std::string& path);
    // Stores a value (name "" is the key's default value), creating the key.
    void setValue(HKey root, const std::string& path, const std::string& name, DWord type,
                  std::vector<std::uint8_t> data);
    void setString(HKey root, const std::string& path, const std::string& name,
                   const std::string& bytes, DWord type = REG_SZ);
    // An open of this key that asks for any of these rights is refused.
    void refuse(HKey root, const std::string& path, DWord rights);

    // Handles opened and not yet closed.
    std::size_t openHandles() const { return handles_.size(); }

    RegStatus RegOpenKeyExA(HKey hKey, const char* lpSubKey, DWord ulOptions, DWord samDesired,
                            HKey* phkResult) override;
    RegStatus RegQueryValueExA(HKey hKey, const char* lpValueName, DWord* lpReserved,
                               DWord* lpType, std::uint8_t* lpData, DWord* lpcbData) override;
    RegStatus RegCloseKey(HKey hKey) override;

private:
    struct Value {
        DWord type = REG_NONE;
        std::vector<std::uint8_t> data;
    };
    struct Key {
        std::map<std::string, Value> values; // by folded name
        DWord refused = 0;
    };
    struct Handle {
        std::string path; // folded, root included
        DWord granted = 0;
    };

    static bool isRoot(HKey hKey);
    Key& makeKey(HKey root, const std::string& path);
    // The folded full path that hKey stands for, or nothing for a bad handle.
    bool pathOf(HKey hKey, std::string& path) const;

    std::map<std::string, Key> keys_; // by folded full path
    std::map<HKey, Handle> handles_;
    HKey nextHandle_ = 0x1000;
};

// The registry of this system: advapi32 on Windows, an empty MemoryHive
// elsewhere.
std::unique_ptr<Registry> systemRegistry();
