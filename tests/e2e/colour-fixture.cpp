// What the colour end-to-end test needs beside ImageMagick: the test profiles as files, and a
// display profile set on (or taken off) the X server's root window, as a colour manager does.
//   colour-fixture profile NAME OUT
//   colour-fixture display FILE | --remove
#include <xcb/xcb.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/ColourFixtures.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "profile") == 0)
        return tarvelo::test::WriteProfile(argv[2], argv[3]) ? 0 : 1;
    if (argc != 3 || std::strcmp(argv[1], "display") != 0) {
        std::fputs("usage: colour-fixture profile NAME OUT | display FILE|--remove\n", stderr);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_ICC_PROFILE"), nullptr);
    if (!atom) return 1;
    xcb_void_cookie_t done;
    if (std::strcmp(argv[2], "--remove") == 0) {
        done = xcb_delete_property_checked(c, root, atom->atom);
    } else {
        QFile in(argv[2]);
        if (!in.open(QIODevice::ReadOnly)) return 1;
        const QByteArray icc = in.readAll();
        done = xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_CARDINAL, 8,
                                           static_cast<uint32_t>(icc.size()), icc.constData());
    }
    std::free(atom);
    xcb_generic_error_t* error = xcb_request_check(c, done);
    const int rc = error ? 1 : 0;
    std::free(error);
    xcb_flush(c);
    xcb_disconnect(c);
    return rc;
}
