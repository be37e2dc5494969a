#include "platform/desktop.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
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
namespace {

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

// A window property's first value, or none.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t v = XCB_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        v = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return v;
}

// A window manager runs and takes activation requests.
bool wmActivates(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active)
{
    if (windowProperty(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK")) == XCB_NONE)
        return false;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool found = false;
    if (r && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0, n = xcb_get_property_value_length(r) / 4; i < n && !found; ++i)
            found = atoms[i] == active;
    }
    std::free(r);
    return found;
}

xcb_window_t inputFocus(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t w = r ? r->focus : xcb_window_t(XCB_NONE);
    std::free(r);
    return w;
}

// Asks the window manager to activate a window. Stamped with the time of
// the user's last key, the request would be older than the window
// manager's own move of the focus, and xfwm4 ignores such requests.
void requestActivation(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active, xcb_window_t target)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = target;
    event.type = active;
    event.data.data32[0] = 1; // from an application
    event.data.data32[1] = XCB_CURRENT_TIME;
    event.data.data32[2] = inputFocus(c);
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

// For a moment after a window has been hidden, the window manager may still
// hand the focus to a window of its own choice (xfwm4 does so late, and
// passes over windows kept off the taskbar), after the request for the
// right one has been honoured. Each time it does, the request is made
// again. A click of the user's, or the window going, ends the watch.
class FocusKeeper final : public QObject, public QAbstractNativeEventFilter {
public:
    FocusKeeper(xcb_connection_t* c, xcb_window_t root, xcb_atom_t active, QWindow& to)
        : QObject(&to), c_(c), root_(root), active_(active), to_(&to), target_(xcb_window_t(to.winId()))
    {
        qApp->installNativeEventFilter(this);
        QTimer::singleShot(watchMs, this, [this] { deleteLater(); });
    }
    ~FocusKeeper() override
    {
        if (qApp)
            qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || done_)
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_BUTTON_PRESS:
            done_ = true; // the user chooses
            break;
        case XCB_FOCUS_IN: {
            auto* focus = reinterpret_cast<xcb_focus_in_event_t*>(event);
            if (focus->detail == XCB_NOTIFY_DETAIL_POINTER || focus->event == target_ || !ours(focus->event))
                break;
            if (!to_ || !to_->isVisible() || ++asked_ > maxAsks) {
                done_ = true;
                break;
            }
            requestActivation(c_, root_, active_, target_);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int watchMs = 1000, maxAsks = 3;

    static bool ours(xcb_window_t w)
    {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window->handle() && xcb_window_t(window->winId()) == w)
                return true;
        return false;
    }

    xcb_connection_t* c_;
    xcb_window_t root_;
    xcb_atom_t active_;
    QPointer<QWindow> to_;
    xcb_window_t target_;
    int asked_ = 0;
    bool done_ = false;
};

} // namespace
#endif

void focusBackAfterHiding(QWindow& hidden, QWindow& to)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xConnection();
    if (!c || !hidden.handle() || !to.handle() || !to.isVisible())
        return;
    const auto target = xcb_window_t(to.winId());
    const xcb_window_t root = rootOf(c);
    const xcb_atom_t active = atom(c, "_NET_ACTIVE_WINDOW");
    xcb_flush(c); // the unmap
    if (!wmActivates(c, root, active)) {
        // Nobody else moves the focus.
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
        xcb_flush(c);
        return;
    }
    // The window manager sees the unmap before the request, and the
    // keeper asks again should it choose another window after all.
    requestActivation(c, root, active, target);
    new FocusKeeper(c, root, active, to);
#else
    Q_UNUSED(hidden);
    Q_UNUSED(to);
#endif
}

void focusFallsBack(QWindow& hidden)
{
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xConnection();
    if (!c || !hidden.handle())
        return;
    const xcb_window_t root = rootOf(c);
    xcb_flush(c); // the unmap
    if (wmActivates(c, root, atom(c, "_NET_ACTIVE_WINDOW")))
        return; // the window manager's choice
    const xcb_window_t focus = inputFocus(c);
    if (focus != XCB_NONE && focus != root && focus != XCB_INPUT_FOCUS_POINTER_ROOT)
        return; // somebody has it
    // The top-most of the program's windows still shown: the root's
    // children come bottom first.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    xcb_window_t next = XCB_NONE;
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0 && next == XCB_NONE; --i) {
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w != &hidden && w->isVisible() && w->handle() && xcb_window_t(w->winId()) == children[i]
                && !(w->flags() & Qt::WindowDoesNotAcceptFocus)) {
                next = children[i];
                break;
            }
        }
    }
    std::free(tree);
    if (next != XCB_NONE) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, next, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
#else
    Q_UNUSED(hidden);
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
