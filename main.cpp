#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "game/program.h"

int main(int argc, char* argv[])
{
    // Wayland lets no client place its own windows, and the game's windows
    // have their places: go through X11 (XWayland) where it can.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
            std::fputs("brombi: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n", stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
    }
    // Whole scale factors keep the pictures crisp.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);

    QApplication app(argc, argv);
    QApplication::setApplicationName("brombi");
    // The program decides when the run ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    Program program(Services::system());
    QApplication::setWindowIcon(QIcon(":/assets/brombi.ico"));
    program.start();
    return QApplication::exec();
}
