// Our registry header first: <windows.h> defines many of its names as macros.
#include "platform/registry.h"

#include <stdexcept>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using OpenKeyFn = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
using QueryValueFn = LONG(WINAPI*)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using CloseKeyFn = LONG(WINAPI*)(HKEY);

HMODULE advapi32()
{
    static const HMODULE module = [] {
        const HMODULE loaded = LoadLibraryA("advapi32.dll");
        if (!loaded)
            throw std::runtime_error("advapi32.dll cannot be loaded, error "
                                     + std::to_string(GetLastError()));
        return loaded;
    }();
    return module;
}

// Looks a call up by name. A failure throws: the about box catches it and
// says System Information is unavailable, as for any other failure.
template <typename Fn>
Fn bound(const char* name)
{
    const FARPROC proc = GetProcAddress(advapi32(), name);
    if (!proc)
        throw std::runtime_error(std::string(name) + " is not in advapi32.dll, error "
                                 + std::to_string(GetLastError()));
    // Through void(*)(): the one function pointer type that converts without a warning.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// The predefined roots are 32-bit values that the system headers sign-extend
// into a pointer-wide HKEY; every other handle passes unchanged.
HKEY native(HKey key)
{
    if ((key >> 32) == 0 && (key & 0x80000000u))
        return reinterpret_cast<HKEY>(
            static_cast<LONG_PTR>(static_cast<LONG>(static_cast<DWORD>(key))));
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(key));
}

HKey ours(HKEY key)
{
    return static_cast<HKey>(reinterpret_cast<ULONG_PTR>(key));
}

// DWord and DWORD are the same size but different types: values pass through
// a local DWORD and come back whatever the call did with them.
class DwordArg {
public:
    explicit DwordArg(DWord* ours) : ours_(ours), value_(ours ? *ours : 0) {}
    ~DwordArg()
    {
        if (ours_)
            *ours_ = static_cast<DWord>(value_);
    }
    DwordArg(const DwordArg&) = delete;
    DwordArg& operator=(const DwordArg&) = delete;
    LPDWORD get() { return ours_ ? &value_ : nullptr; }

private:
    DWord* ours_;
    DWORD value_;
};

// The three calls of advapi32, each bound on its first use and kept for the
// rest of the run.
class Advapi32Registry final : public Registry {
public:
    RegStatus RegOpenKeyExA(HKey hKey, const char* lpSubKey, DWord ulOptions, DWord samDesired,
                            HKey* phkResult) override
    {
        static const auto call = bound<OpenKeyFn>("RegOpenKeyExA");
        HKEY result = phkResult ? native(*phkResult) : nullptr;
        const LONG status =
            call(native(hKey), lpSubKey, ulOptions, samDesired, phkResult ? &result : nullptr);
        if (phkResult)
            *phkResult = ours(result);
        return status;
    }

    RegStatus RegQueryValueExA(HKey hKey, const char* lpValueName, DWord* lpReserved,
                               DWord* lpType, std::uint8_t* lpData, DWord* lpcbData) override
    {
        static const auto call = bound<QueryValueFn>("RegQueryValueExA");
        DwordArg reserved(lpReserved), type(lpType), size(lpcbData);
        return call(native(hKey), lpValueName, reserved.get(), type.get(), lpData, size.get());
    }

    RegStatus RegCloseKey(HKey hKey) override
    {
        static const auto call = bound<CloseKeyFn>("RegCloseKey");
        return call(native(hKey));
    }
};

} // namespace

std::unique_ptr<Registry> systemRegistry()
{
    return std::make_unique<Advapi32Registry>();
}
