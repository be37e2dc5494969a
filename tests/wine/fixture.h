#pragma once

// What the Windows test program needs of the system beyond the code under
// test: making and removing registry keys and values, key security, files.
// Kept apart so the test itself never sees <windows.h>.

#include <string>

#include "platform/registry.h"

namespace fixture {

// Keys below HKEY_CURRENT_USER.
bool createKey(const std::string& path);
// Stores exactly these bytes. A non-NUL byte follows them in memory, so the
// system cannot take a NUL behind them for a forgotten terminator. The
// stored length comes back in storedSize.
bool setValue(const std::string& path, const std::string& name, DWord type,
              const std::string& bytes, DWord& storedSize);
// The key's DACL becomes a single ACE: Everyone may do `rights`.
bool grantOnly(const std::string& path, DWord rights);
// Gives back every key grantOnly locked, then deletes path and all below it.
bool removeTree(const std::string& path);
// Deletes the key if nothing is below it.
bool removeEmptyKey(const std::string& path);

unsigned ansiCodePage();
std::string uniqueName();

// Files.
std::string programFolder();
bool makeFolder(const std::string& path);
bool writeFile(const std::string& path, const std::string& content);
bool copyFile(const std::string& from, const std::string& to);
bool setHiddenSystem(const std::string& path, bool hidden, bool system);
bool fileAttributes(const std::string& path, DWord& attributes);
bool removeFolderTree(const std::string& path);

// A file read whole, or why not: the system's error code comes back too.
struct FileRead {
    enum Outcome { Read, Missing, InUse, Refused } outcome;
    DWord error = 0;
    std::string content;
};
FileRead readFile(const std::string& path);

void pause(unsigned milliseconds);
// Milliseconds from a fixed moment, for deadlines in real time.
unsigned long long now();

} // namespace fixture
