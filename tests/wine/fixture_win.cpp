// Our registry header (through fixture.h) first: <windows.h> defines many of
// its names as macros.
#include "fixture.h"

#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace fixture {

namespace {

// Paths of the keys whose DACL grantOnly replaced, in call order. removeTree walks this list to
// lift each key's limits before deleting, then clears it; nothing else empties it.
std::vector<std::string> lockedKeys;

// Builds a security descriptor on the stack that holds only a DACL and applies just that part to
// the key. Passing a null dacl with the present flag TRUE, as removeTree does, gives a DACL that
// sets no access limits.
bool setDacl(HKEY key, PACL dacl)
{
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)
        || !SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE))
        return false;
    return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
}

} // namespace

// Creates the key, or opens it if it is already there; both count as success. The handle is closed
// at once, since only the key's existence matters to callers.
bool createKey(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr)
        != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool setValue(const std::string& path, const std::string& name, DWord type,
              const std::string& bytes, DWord& storedSize)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    // The appended 'Q' gives the byte after the data a known non-NUL value, while the size passed
    // below stays bytes.size(). For "abc", the call gets 3 bytes with 'Q' behind them, not a NUL
    // that could be taken as a terminator.
    const std::string source = bytes + 'Q';
    bool ok = RegSetValueExA(key, name.c_str(), 0, type,
                             reinterpret_cast<const BYTE*>(source.data()),
                             static_cast<DWORD>(bytes.size()))
        == ERROR_SUCCESS;
    // Only the size is asked for, with null type and buffer, so callers can compare the stored
    // length with what they gave. If the set failed the query is skipped, and storedSize is then
    // 0.
    DWORD size = 0;
    ok = ok && RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    storedSize = size;
    RegCloseKey(key);
    return ok;
}

bool grantOnly(const std::string& path, DWord rights)
{
    HKEY key = nullptr;
    // WRITE_DAC is the only right needed to replace the DACL, so this open works whatever the
    // key's current rights allow.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS)
        return false;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    bool ok = AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                       &everyone);
    // 256 bytes of room for the ACL; one access-allowed ACE for the one-sub-authority Everyone SID
    // needs far less. If adding the ACE failed, ok would be false and nothing would be recorded.
    std::vector<unsigned char> aclBytes(256);
    auto* acl = reinterpret_cast<PACL>(aclBytes.data());
    ok = ok && InitializeAcl(acl, static_cast<DWORD>(aclBytes.size()), ACL_REVISION)
        && AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone) && setDacl(key, acl);
    if (everyone)
        FreeSid(everyone);
    RegCloseKey(key);
    // Only keys whose DACL was actually replaced are recorded, so removeTree restores no others.
    if (ok)
        lockedKeys.push_back(path);
    return ok;
}

bool removeTree(const std::string& path)
{
    bool ok = true;
    for (const std::string& locked : lockedKeys) {
        HKEY key = nullptr;
        // As its owner we may always rewrite its DACL; none means no limits.
        ok = RegOpenKeyExA(HKEY_CURRENT_USER, locked.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS
            && setDacl(key, nullptr) && ok;
        if (key)
            RegCloseKey(key);
    }
    lockedKeys.clear();
    // Deletes the key and everything below it. The result is false if the deletion or any restore
    // above failed.
    return RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS && ok;
}

bool removeEmptyKey(const std::string& path)
{
    return RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
}

unsigned ansiCodePage()
{
    return GetACP();
}

std::string uniqueName()
{
    // Process id and tick count joined by a dash, so test processes running side by side get
    // distinct key and folder names.
    return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
}

std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    // Keeps the executable's folder without a trailing backslash. If no backslash is found, npos
    // makes substr return the whole string.
    return folder.substr(0, folder.find_last_of('\\'));
}

bool makeFolder(const std::string& path)
{
    // A folder that already exists counts as success, so calling this twice is harmless.
    return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool writeFile(const std::string& path, const std::string& content)
{
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                              nullptr)
        && written == content.size();
    CloseHandle(file);
    return ok;
}

bool copyFile(const std::string& from, const std::string& to)
{
    // FALSE lets the copy overwrite an existing target.
    return CopyFileA(from.c_str(), to.c_str(), FALSE);
}

bool setHiddenSystem(const std::string& path, bool hidden, bool system)
{
    // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it is replaced whenever a flag is asked
    // for. Either way every other attribute, read-only among them, is cleared.
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if (hidden || system)
        attributes = (hidden ? FILE_ATTRIBUTE_HIDDEN : 0) | (system ? FILE_ATTRIBUTE_SYSTEM : 0);
    return SetFileAttributesA(path.c_str(), attributes);
}

bool fileAttributes(const std::string& path, DWord& attributes)
{
    attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// Depth first: entries are removed before their folder. Failures on entries are ignored; only the
// final RemoveDirectoryA decides the result.
bool removeFolderTree(const std::string& path)
{
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string full = path + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeFolderTree(full);
            } else {
                // Attributes are cleared first, so a file marked read-only or by setHiddenSystem
                // is deleted like any other.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    return RemoveDirectoryA(path.c_str());
}

FileRead readFile(const std::string& path)
{
    // FILE_SHARE_READ lets others read alongside but not write. Any process holding the file in a
    // conflicting mode makes the open fail with ERROR_SHARING_VIOLATION, which becomes InUse
    // below.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return {FileRead::Missing, error, {}};
        if (error == ERROR_SHARING_VIOLATION)
            return {FileRead::InUse, error, {}};
        return {FileRead::Refused, error, {}};
    }
    FileRead result{FileRead::Read, 0, {}};
    char buffer[4096];
    DWORD got = 0;
    BOOL ok = TRUE;
    // ReadFile reports the end of the file as success with got at 0, which ends the loop.
    while ((ok = ReadFile(file, buffer, sizeof buffer, &got, nullptr)) && got > 0)
        result.content.append(buffer, got);
    if (!ok)
        result = {FileRead::Refused, GetLastError(), {}};
    CloseHandle(file);
    return result;
}

void pause(unsigned milliseconds)
{
    Sleep(milliseconds);
}

unsigned long long now()
{
    // The 64-bit tick count does not wrap the way the 32-bit one does, so a deadline set from it
    // stays comparable.
    return GetTickCount64();
}

} // namespace fixture
