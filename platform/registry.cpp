/*
 * Keeps a registry in memory. Keys sit in one map under a lowercased full path whose first part is
 * the root's value in hex, and each key holds its values and the rights it refuses. The building
 * calls create a key together with every key above it. RegOpenKeyExA turns a root or an open
 * handle into a path, adds the subkey, checks the refused rights and hands out a new handle that
 * records the path and the rights granted. RegQueryValueExA reads through such a handle, and
 * RegCloseKey forgets it, after which the handle gives ERROR_INVALID_HANDLE.
 */
#include "platform/registry.h"

#include <algorithm>
#include <cstdio>

namespace {

// Only ASCII A to Z are lowered, so any other byte must match exactly.
std::string folded(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// HKEY_CURRENT_USER (0x80000001) gives "80000001"; 24 bytes hold even a full 16-digit value.
std::string rootPath(HKey root)
{
    char name[24];
    std::snprintf(name, sizeof name, "%llx", static_cast<unsigned long long>(root));
    return name;
}

// The path is already folded, so only sub is folded here; an empty sub gives the key itself, so
// opening "" reopens it.
std::string joined(const std::string& path, const std::string& sub)
{
    return sub.empty() ? path : path + '\\' + folded(sub);
}

// Rights that only steer which view of the registry is opened.
constexpr DWord viewFlags = KEY_WOW64_64KEY | KEY_WOW64_32KEY;

} // namespace

bool MemoryHive::isRoot(HKey hKey)
{
    return hKey == HKEY_CLASSES_ROOT || hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE
        || hKey == HKEY_USERS || hKey == HKEY_CURRENT_CONFIG;
}

bool MemoryHive::pathOf(HKey hKey, std::string& path) const
{
    if (isRoot(hKey)) {
        path = rootPath(hKey);
        return true;
    }
    const auto handle = handles_.find(hKey);
    if (handle == handles_.end())
        return false;
    path = handle->second.path;
    return true;
}

MemoryHive::Key& MemoryHive::makeKey(HKey root, const std::string& path)
{
    const std::string full = joined(rootPath(root), path);
    // Every key above this one exists too.
    for (std::size_t at = full.find('\\'); at != std::string::npos; at = full.find('\\', at + 1))
        keys_[full.substr(0, at)];
    return keys_[full];
}

void MemoryHive::addKey(HKey root, const std::string& path)
{
    makeKey(root, path);
}

void MemoryHive::setValue(HKey root, const std::string& path, const std::string& name, DWord type,
                          std::vector<std::uint8_t> data)
{
    makeKey(root, path).values[folded(name)] = Value{type, std::move(data)};
}

void MemoryHive::setString(HKey root, const std::string& path, const std::string& name,
                           const std::string& bytes, DWord type)
{
    setValue(root, path, name, type, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void MemoryHive::refuse(HKey root, const std::string& path, DWord rights)
{
    makeKey(root, path).refused |= rights;
}

RegStatus MemoryHive::RegOpenKeyExA(HKey hKey, const char* lpSubKey, DWord /*ulOptions*/,
                                    DWord samDesired, HKey* phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;

    std::string path;
    if (!pathOf(hKey, path))
        return ERROR_INVALID_HANDLE;
    path = joined(path, lpSubKey ? lpSubKey : "");

    // KEY_READ | KEY_WOW64_64KEY is checked and granted as plain KEY_READ.
    const DWord rights = samDesired & ~viewFlags;
    const auto key = keys_.find(path);
    if (key == keys_.end()) {
        // A missing path with no backslash is a bare root that nothing was added under.
        if (path.find('\\') != std::string::npos)
            return ERROR_FILE_NOT_FOUND;
        // A root opened again: it always exists and refuses nothing.
    } else if (key->second.refused & rights) {
        return ERROR_ACCESS_DENIED;
    }

    // Handles start at 0x1000, step by 4 and are never reused.
    const HKey handle = nextHandle_;
    nextHandle_ += 4;
    handles_[handle] = Handle{path, rights};
    *phkResult = handle;
    return ERROR_SUCCESS;
}

RegStatus MemoryHive::RegQueryValueExA(HKey hKey, const char* lpValueName, DWord* lpReserved,
                                       DWord* lpType, std::uint8_t* lpData, DWord* lpcbData)
{
    std::string path;
    if (!pathOf(hKey, path))
        return ERROR_INVALID_HANDLE;
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    // A root is read without a rights check; at() cannot throw because pathOf found the handle.
    if (!isRoot(hKey) && !(handles_.at(hKey).granted & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;

    const auto key = keys_.find(path);
    if (key == keys_.end())
        return ERROR_FILE_NOT_FOUND;
    const auto value = key->second.values.find(folded(lpValueName ? lpValueName : ""));
    if (value == key->second.values.end())
        return ERROR_FILE_NOT_FOUND;

    const std::vector<std::uint8_t>& data = value->second.data;
    const auto size = static_cast<DWord>(data.size());
    RegStatus status = ERROR_SUCCESS;
    // With no buffer this is a size probe: only the type and length are written.
    if (lpData) {
        if (*lpcbData < size)
            status = ERROR_MORE_DATA;
        else
            std::copy(data.begin(), data.end(), lpData);
    }
    if (lpType)
        *lpType = value->second.type;
    if (lpcbData)
        *lpcbData = size;
    return status;
}

RegStatus MemoryHive::RegCloseKey(HKey hKey)
{
    // Closing a root is allowed and does nothing, as on Windows.
    if (isRoot(hKey))
        return ERROR_SUCCESS;
    // erase returns 0 for an unknown or already closed handle.
    return handles_.erase(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
