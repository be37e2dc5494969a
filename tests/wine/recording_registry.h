#pragma once

// A registry in front of another that notes what GetKeyValue asks of it and
// how it treats handles. Plain C++: the Qt suite and the Windows test
// program both use it.

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

class RecordingRegistry final : public Registry {
public:
    explicit RecordingRegistry(Registry& inner) : inner_(inner) {}

    // Every open's access mask and options, in order.
    std::vector<DWord> masks;
    std::vector<DWord> options;
    int closes = 0;
    // Handles opened and not closed yet.
    std::set<HKey> open;
    // Breaches of how a reader must use the calls.
    std::vector<std::string> faults;

    RegStatus RegOpenKeyExA(HKey hKey, const char* lpSubKey, DWord ulOptions, DWord samDesired,
                            HKey* phkResult) override
    {
        masks.push_back(samDesired);
        options.push_back(ulOptions);
        const RegStatus status =
            inner_.RegOpenKeyExA(hKey, lpSubKey, ulOptions, samDesired, phkResult);
        if (status == 0)
            open.insert(*phkResult);
        return status;
    }

    RegStatus RegQueryValueExA(HKey hKey, const char* lpValueName, DWord* lpReserved,
                               DWord* lpType, std::uint8_t* lpData, DWord* lpcbData) override
    {
        if (!open.count(hKey))
            faults.push_back("query of a key that is not open");
        if (lpReserved)
            faults.push_back("reserved argument not null");
        if (!lpType || !lpData || !lpcbData) {
            faults.push_back("query without type, buffer or size");
        } else {
            if (*lpcbData != 1024)
                faults.push_back("size on the way in is " + std::to_string(*lpcbData));
            if (!std::all_of(lpData, lpData + std::min<DWord>(*lpcbData, 1024),
                             [](std::uint8_t byte) { return byte == 0; }))
                faults.push_back("buffer not zeroed before the query");
        }
        return inner_.RegQueryValueExA(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
    }

    RegStatus RegCloseKey(HKey hKey) override
    {
        ++closes;
        if (!open.erase(hKey))
            faults.push_back("close of a handle that is not open");
        return inner_.RegCloseKey(hKey);
    }

private:
    Registry& inner_;
};
