#include "platform/msgbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include "platform/desktop.h"

#include <vector>

namespace {

// winId() would make the box a native child of its owner, and with it
// every control of the owner: create() makes just the box's window.
class Box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    using QWidget::create;

    // However it is answered, the focus goes back to the window it belongs to.
    void setVisible(bool visible) override
    {
        const bool hiding = !visible && isVisible();
        QMessageBox::setVisible(visible);
        QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        if (hiding && owner && owner->isVisible() && windowHandle() && owner->windowHandle())
            focusBackAfterHiding(*windowHandle(), *owner->windowHandle());
    }
};

// Input that Qt took in before the box could block the windows beneath
// it, behind the event that raised it: a key typed right after the one
// that pressed the button. Keys are the box's, clicks and close requests
// are no one's.
class EarlyInput final : public QObject {
public:
    explicit EarlyInput(QWidget& box) : box_(box) { qApp->installEventFilter(this); }
    ~EarlyInput() override { stop(); }

    void stop()
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

    // Each key held, pressed and let go, to the box.
    void deliver()
    {
        for (const Key& k : keys_) {
            for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(type, k.key, k.modifiers, k.scanCode, k.virtualKey, k.nativeModifiers, k.text);
                QCoreApplication::sendEvent(box_.focusWidget() ? box_.focusWidget() : &box_, &e);
                if (!box_.isVisible())
                    return; // answered
            }
        }
        keys_.clear();
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        const QWindow* window = target->isWindowType() ? static_cast<QWindow*>(target)
                              : target->isWidgetType() ? static_cast<QWidget*>(target)->window()->windowHandle()
                                                       : nullptr;
        if (!window || window == box_.windowHandle())
            return false;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            event->accept(); // no shortcut of the window beneath
            return true;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            keys_.push_back({k->key(), k->modifiers(), k->nativeScanCode(), k->nativeVirtualKey(),
                             k->nativeModifiers(), k->text()});
            return true;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    struct Key {
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode, virtualKey, nativeModifiers;
        QString text;
    };
    QWidget& box_;
    std::vector<Key> keys_;
};

} // namespace

int QtMsgBox::show(const QString& text, const QString& title, int style, QWidget* owner)
{
    QPointer<QWidget> ownerWindow = owner ? owner->window() : nullptr;
    Box box(ownerWindow);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    box.setIcon((style & MsgStyle::IconMask) == MsgStyle::Information ? QMessageBox::Information
                                                                     : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.create();
    // A box that belongs to a window is part of it, not a window of its own
    // on the taskbar.
    if (ownerWindow)
        setNoTaskbarEntry(*box.windowHandle());
    {
        // Keys typed after the one that raised the box are the box's: those
        // the X server has still to send to the window beneath, and those
        // Qt already holds, which it would drop once the box blocks their
        // window.
        KeysToWindow later(*box.windowHandle());
        EarlyInput early(box);
        QCoreApplication::processEvents();
        early.stop();
        QTimer::singleShot(0, &box, [&early] { early.deliver(); });
        box.exec();
    }
    return 1;
}
