#include "platform/desktop.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QWindow>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstring>
#include <vector>
#endif

#if QT_CONFIG(xcb)
namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// An X server answers at DISPLAY.
bool xReachable()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
}

// A Wayland compositor listens at WAYLAND_DISPLAY: a socket of that name
// in XDG_RUNTIME_DIR, or at that path.
bool waylandReachable(const QByteArray& name)
{
    QByteArray path = name;
    if (!path.startsWith('/')) {
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        if (dir.isEmpty())
            return false;
        path = dir + '/' + name;
    }
    sockaddr_un address{};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The program's own X connection, when its windows are X windows (the
// offscreen platform may have a connection of its own).
xcb_connection_t* xConnection()
{
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace
#endif

void setNoTaskbarEntry(QWindow& window)
{
#if QT_CONFIG(xcb)
    if (window.isVisible() || !window.handle())
        return; // the window manager reads it only when the window maps
    xcb_connection_t* c = xConnection();
    if (!c)
        return;
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE)
        return;
    // Set on the window before it maps, where the window manager reads it;
    // Qt adds its own states to it when it shows the window.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, xcb_window_t(window.winId()), state, XCB_ATOM_ATOM, 32, 1,
                        &skip);
    xcb_flush(c);
#else
    Q_UNUSED(window);
#endif
}

#if QT_CONFIG(xcb)
class KeysToWindow::Filter final : public QAbstractNativeEventFilter {
public:
    Filter(xcb_connection_t* c, xcb_window_t target) : c_(c), target_(target) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_FOCUS_IN && reinterpret_cast<xcb_focus_in_event_t*>(event)->event == target_) {
            focused_ = true;
            for (const xcb_key_press_event_t& key : held_)
                resend(key);
            held_.clear();
            return false;
        }
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        if (key->event == target_)
            return false;
        // Sent again, it comes back after the focus has moved, and Qt
        // gives it to the window that has the focus.
        if (focused_)
            resend(*key);
        else
            held_.push_back(*key);
        return true;
    }

private:
    void resend(xcb_key_press_event_t key)
    {
        const bool press = (key.response_type & 0x7f) == XCB_KEY_PRESS;
        key.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        key.event = target_;
        key.child = XCB_NONE;
        xcb_send_event(c_, 0, target_, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    xcb_window_t target_;
    bool focused_ = false;
    std::vector<xcb_key_press_event_t> held_;
};
#else
class KeysToWindow::Filter {};
#endif

KeysToWindow::KeysToWindow(QWindow& window)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xConnection();
    if (!c || !window.handle())
        return;
    filter_ = new Filter(c, xcb_window_t(window.winId()));
    qApp->installNativeEventFilter(filter_);
#else
    Q_UNUSED(window);
#endif
}

KeysToWindow::~KeysToWindow()
{
#if QT_CONFIG(xcb)
    if (filter_)
        qApp->removeNativeEventFilter(filter_);
#endif
    delete filter_;
}

bool chooseDisplay()
{
#if QT_CONFIG(xcb)
    const QByteArray forced = qgetenv("QT_QPA_PLATFORM");
    if (!forced.isEmpty() && forced != "xcb")
        return true; // somebody else's choice, which Qt reports on
    const bool mayUseWayland = forced.isEmpty();
    const QByteArray x = qgetenv("DISPLAY");
    const QByteArray wayland = mayUseWayland ? qgetenv("WAYLAND_DISPLAY") : QByteArray();
    if (x.isEmpty() && wayland.isEmpty()) {
        std::fputs(mayUseWayland ? "brombi: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"
                                 : "brombi: no display found (DISPLAY is not set)\n",
                   stderr);
        return false;
    }
    if (!x.isEmpty() && xReachable()) {
        if (mayUseWayland)
            qputenv("QT_QPA_PLATFORM", "xcb;wayland");
        return true;
    }
    if (!wayland.isEmpty() && waylandReachable(wayland)) {
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    std::fprintf(stderr, "brombi: cannot connect to display %s\n", (x.isEmpty() ? wayland : x).constData());
    return false;
#else
    return true;
#endif
}
