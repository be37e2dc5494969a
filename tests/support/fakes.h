#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/msgbox.h"
#include "platform/shell.h"

// Records every message box instead of showing it.
class RecordingMsgBox final : public MsgBox {
public:
    struct Shown {
        QString text;
        QString title;
        int style;
        QString owner; // object name of the owner's window, "" for none
    };
    int show(const QString& text, const QString& title, int style, QWidget* owner) override
    {
        shown.push_back({text, title, style, owner ? owner->window()->objectName() : QString()});
        if (whileShown)
            whileShown();
        return 1;
    }
    std::vector<Shown> shown;
    // Runs while the box is "up", as the user would take time to answer.
    std::function<void()> whileShown;
};

// A shell that knows a fixed set of files and records what it is asked.
class FakeShell final : public Shell {
public:
    std::string existingFileName(const std::string& path) override
    {
        tested.push_back(path);
        if (throwOnTest)
            throw std::runtime_error("file test failed");
        for (const std::string& f : files)
            if (f == path)
                return path.substr(path.find_last_of('\\') + 1);
        return {};
    }
    bool launch(const std::string& path) override
    {
        launched.push_back(path);
        if (throwOnLaunch)
            throw std::runtime_error("launch failed");
        for (const std::string& p : startable)
            if (p == path)
                return true;
        return false;
    }
    std::vector<std::string> files;      // ordinary files that exist
    std::vector<std::string> startable;  // programs that start
    std::vector<std::string> tested;
    std::vector<std::string> launched;
    bool throwOnTest = false;
    bool throwOnLaunch = false;
};
