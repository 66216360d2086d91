#pragma once

// What a window manager sends a window when the user clicks the close box of its frame
// (WM_DELETE_WINDOW), sent by a test as another X client.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace pricelookup::test {

// The X atom named `name`, or XCB_ATOM_NONE when the server gives none.
//   intern_atom(connection, "WM_PROTOCOLS")
inline xcb_atom_t intern_atom(xcb_connection_t* connection, std::string_view name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// Sends the close request for `window`, checked: whether the server delivered it.
//   EXPECT_TRUE(send_close_request(connection, main_window));
inline bool send_close_request(xcb_connection_t* connection, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = intern_atom(connection, "WM_PROTOCOLS");
    event.data.data32[0] = intern_atom(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    const bool sent = error == nullptr && event.type != XCB_ATOM_NONE;
    std::free(error);
    return sent;
}

}  // namespace pricelookup::test
