#include "DisplayProfile.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "codec/ColourProfile.h"
#include "codec/ColourTransform.h"

namespace tarvelo {

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t Root(xcb_connection_t* c) {
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem > 0 ? it.data->root : 0;
}

xcb_atom_t Atom(xcb_connection_t* c, int screen) {
    // Screen 0 uses the bare name; screen 2 gives _ICC_PROFILE_2.
    const QByteArray name = screen > 0 ? "_ICC_PROFILE_" + QByteArray::number(screen) : "_ICC_PROFILE";
    // The 0 has the server create an atom it lacks, so a profile published later can still be
    // recognised by it.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<uint16_t>(name.size()), name.constData());
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
        xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : 0;
}

}  // namespace

QByteArray ReadDisplayProfile(int screen) {
    xcb_connection_t* c = Connection();
    if (!c) return {};
    const xcb_atom_t atom = Atom(c, screen);
    if (!atom) return {};
    // Read in one request up to the largest profile taken (the length is counted in 32-bit words).
    const xcb_get_property_cookie_t cookie = xcb_get_property(c, 0, Root(c), atom, XCB_GET_PROPERTY_TYPE_ANY,
                                                              0, static_cast<uint32_t>(kMaxProfileBytes / 4));
    const std::unique_ptr<xcb_get_property_reply_t, FreeReply> reply(
        xcb_get_property_reply(c, cookie, nullptr));
    // A missing property has format 0. Bytes left over mean a profile above the limit, which is
    // dropped rather than used cut short.
    if (!reply || reply->format != 8 || reply->bytes_after != 0) return {};
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

TDisplayProfileWatch::TDisplayProfileWatch(QObject* parent, bool managed)
    : QObject(parent), FManaged(managed) {
    SetColourManaged(managed);
    if (Connection()) QCoreApplication::instance()->installNativeEventFilter(this);
    Listen();
    Read();
}

void TDisplayProfileWatch::Listen() {
    xcb_connection_t* c = Connection();
    if (!c) return;
    // Property changes of the root window are told to this client too, Qt's own choice of the
    // root window's events kept. Asked again once the window is shown: the toolkit sets its
    // choice while it sets up its screens, and that replaces an earlier one.
    const xcb_window_t root = Root(c);
    const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr));
    const uint32_t had = attributes ? attributes->your_event_mask : 0;
    if (had & XCB_EVENT_MASK_PROPERTY_CHANGE) return;
    // The request replaces this client's whole mask for the window, so the events it had are put
    // back in.
    const uint32_t mask = had | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    // No reply is awaited, so the request could otherwise wait in the output buffer.
    xcb_flush(c);
}

TDisplayProfileWatch::~TDisplayProfileWatch() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TDisplayProfileWatch::SetScreen(int screen) {
    // Before the early return, so that even a call for the same screen renews a lost event choice.
    Listen();
    if (screen == FScreen || screen < 0) return;
    FScreen = screen;
    const int generation = DisplayGeneration();
    Read();
    if (DisplayGeneration() != generation) emit Changed();
}

void TDisplayProfileWatch::Follow(QWindow* handle) {
    if (!handle || FFollowing) return;
    FFollowing = true;
    const auto follow = [this](QScreen* screen) {
        SetScreen(static_cast<int>(QGuiApplication::screens().indexOf(screen)));
    };
    connect(handle, &QWindow::screenChanged, this, follow);
    follow(handle->screen());
}

void TDisplayProfileWatch::Read() {
    xcb_connection_t* c = Connection();
    FAtom = c ? Atom(c, FScreen) : 0;
    SetDisplayProfile(ReadDisplayProfile(FScreen));
}

bool TDisplayProfileWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || !FManaged) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The mask takes off the top bit, which marks an event made with SendEvent.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->atom != FAtom || FAtom == 0) return false;
    const int generation = DisplayGeneration();
    // A deleted property is told in the same way, and the read then gives an empty profile.
    SetDisplayProfile(ReadDisplayProfile(FScreen));
    if (DisplayGeneration() != generation) emit Changed();
    return false;  // Qt sees it too
}

}  // namespace tarvelo
