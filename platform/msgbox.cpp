#include "platform/msgbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include "platform/desktop.h"

namespace {

// winId() would make the box a native child of its owner, and with it
// every control of the owner: create() makes just the box's window.
class Box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    using QWidget::create;
};

// While the box is up, a key that the window system still sends to
// another of our windows (the box has just shown, and the focus has not
// reached it yet) goes to the box: nothing reaches a window beneath it,
// and a key typed right after the one that raised it is not lost.
class KeysToBox final : public QObject {
public:
    explicit KeysToBox(QMessageBox& box) : box_(box) { qApp->installEventFilter(this); }
    ~KeysToBox() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // A key press asks its window about shortcuts first; that is the
        // one step that reaches a window the box blocks.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* window = qobject_cast<QWindow*>(target);
        QWindow* boxWindow = box_.windowHandle();
        if (!window || !boxWindow || window == boxWindow || boxWindow->isAncestorOf(window))
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        key->accept(); // no shortcut of the window beneath
        QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                        key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                        key->count());
        QWidget* receiver = box_.focusWidget() ? box_.focusWidget() : &box_;
        QCoreApplication::sendEvent(receiver, &press);
        return true;
    }

private:
    QMessageBox& box_;
};

} // namespace

int QtMsgBox::show(const QString& text, const QString& title, int style, QWidget* owner)
{
    QPointer<QWidget> ownerWindow = owner ? owner->window() : nullptr;
    Box box(ownerWindow);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box.setIcon((style & 0x70) == MsgStyle::Information ? QMessageBox::Information : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    // A box that belongs to a window is part of it, not a window of its own
    // on the taskbar.
    if (ownerWindow) {
        box.create();
        setNoTaskbarEntry(*box.windowHandle());
    }
    {
        KeysToBox keys(box);
        box.exec();
    }
    // Window managers differ on where the focus goes when a box closes:
    // back to the window it belongs to.
    if (ownerWindow && ownerWindow->isVisible())
        ownerWindow->activateWindow();
    return 1;
}
