#include "platform/msgbox.h"

#include <QCoreApplication>
#include <QMessageBox>

int QtMsgBox::show(const QString& text, const QString& title, int style)
{
    QMessageBox box;
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box.setIcon((style & 0x70) == MsgStyle::Information ? QMessageBox::Information : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return 1;
}
