#include "platform/shell.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The system would stop reading the path at the NUL and act on the file
// before it, which is not the one asked for.
bool holdsNul(const std::string& path)
{
    return path.find('\0') != std::string::npos;
}

// CreateProcess hands a .bat or .cmd file to cmd.exe, which expands %...%
// and more in its path. The system drops trailing dots and blanks from a
// file name, so they do not hide the extension.
bool isBatchFile(std::string path)
{
    while (!path.empty() && (path.back() == '.' || path.back() == ' '))
        path.pop_back();
    if (path.size() < 4)
        return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".bat" || extension == ".cmd";
}

// Only a Windows program image is started, never a file that the system
// would hand to an interpreter.
bool isProgramImage(const std::string& path)
{
    DWORD kind = 0;
    return !isBatchFile(path) && GetBinaryTypeA(path.c_str(), &kind)
        && (kind == SCS_32BIT_BINARY || kind == SCS_64BIT_BINARY);
}

class WindowsShell final : public Shell {
public:
    std::string existingFileName(const std::string& path) override
    {
        if (path.empty() || holdsNul(path))
            return {};
        const DWORD attributes = GetFileAttributesA(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES
            || (attributes
                & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            return {};
        const std::size_t separator = path.find_last_of("\\/:");
        return path.substr(separator == std::string::npos ? 0 : separator + 1);
    }

    // By application path: no search path is tried and no command
    // interpreter runs. The command line is that path quoted (a path holds
    // no "), so the program gets it as its one argument whatever blanks it
    // holds; without one, the system would pass the path unquoted.
    bool launch(const std::string& path) override
    {
        // No file name holds a ": refusing one keeps the quoting whole.
        if (path.empty() || holdsNul(path) || path.find('"') != std::string::npos || !isProgramImage(path))
            return false;
        std::string commandLine = '"' + path + '"'; // CreateProcessA may write to it
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                            nullptr, &startup, &process))
            return false;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
};

} // namespace

std::unique_ptr<Shell> systemShell()
{
    return std::make_unique<WindowsShell>();
}
