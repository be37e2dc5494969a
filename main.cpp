#include <QApplication>
#include <QIcon>

#include "game/program.h"
#include "platform/desktop.h"

int main(int argc, char* argv[])
{
    if (!chooseDisplay())
        return 1;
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
