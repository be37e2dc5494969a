// Started by the Windows test program: writes what it was given to
// "<its own path>.ran", so the test can see that it ran and how.

#include <string>

#include <windows.h>

int main(int argc, char** argv)
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    const std::string report = std::to_string(argc) + "\n" + (argc > 0 ? argv[0] : "") + "\n"
        + GetCommandLineA() + "\n";

    // Written whole under another name first, so the test never reads half.
    const std::string target = std::string(self) + ".ran";
    const std::string partial = target + ".part";
    const HANDLE file = CreateFileA(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
    CloseHandle(file);
    return MoveFileA(partial.c_str(), target.c_str()) ? 0 : 1;
}
