#pragma once

// The X server of $DISPLAY as the user meets it: its screen's pixels, the mouse and the
// keyboard (through XTest), and which processes have a window on it.
//   XScreen screen;  screen.click(612, 230);  screen.pixel(400, 500)  -> {0, 139, 139}
//   screen.wait_for_window(pid)  -> when a window of `pid` was first seen viewable

#include <sys/types.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace pricelookup::bench {

using namespace std::chrono_literals;

struct Colour {
    int red, green, blue;
};

class XScreen {
  public:
    using Clock = std::chrono::steady_clock;

    XScreen() {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            throw std::runtime_error("no X server at $DISPLAY");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_pid_atom = atom("_NET_WM_PID");
        m_return = keycode_of(0xff0d);  // XK_Return
    }
    ~XScreen() { xcb_disconnect(m_connection); }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    // Waits until a top-level window of `pid` is viewable; gives when it was seen.
    Clock::time_point wait_for_window(pid_t pid) {
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            if (has_viewable_window(pid)) return Clock::now();
            std::this_thread::sleep_for(2ms);
        }
        throw std::runtime_error("no window of process " + std::to_string(pid));
    }

    // The pixel at (x, y) of the screen.
    Colour pixel(int x, int y) {
        auto* reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 1, 1, ~0U),
            nullptr);
        if (reply == nullptr) throw std::runtime_error("cannot read the screen");
        const std::uint8_t* data = xcb_get_image_data(reply);
        const Colour c{data[2], data[1], data[0]};  // 32 bits per pixel, BGRX
        std::free(reply);
        return c;
    }

    // A left click at (x, y), as the mouse makes it; returns once the X server has it.
    void click(int x, int y) {
        xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root,
                            static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        sync();
    }

    void press_return() {
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, m_return, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                            0);
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, m_return, XCB_CURRENT_TIME, XCB_NONE, 0,
                            0, 0);
        sync();
    }

  private:
    void sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            m_connection,
            xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return a;
    }

    xcb_keycode_t keycode_of(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            m_connection,
            xcb_get_keyboard_mapping(m_connection, setup->min_keycode, static_cast<uint8_t>(count)),
            nullptr);
        if (reply == nullptr) throw std::runtime_error("no keyboard mapping");
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t found = 0;
        for (int i = 0; i < count * reply->keysyms_per_keycode && found == 0; ++i) {
            if (syms[i] == keysym)
                found =
                    static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
        }
        std::free(reply);
        if (found == 0) throw std::runtime_error("no key for Return");
        return found;
    }

    bool has_viewable_window(pid_t pid) {
        auto* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (tree == nullptr) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        const int n = xcb_query_tree_children_length(tree);
        std::vector<xcb_get_window_attributes_cookie_t> attributes;
        std::vector<xcb_get_property_cookie_t> pids;
        for (int i = 0; i < n; ++i) {
            attributes.push_back(xcb_get_window_attributes(m_connection, children[i]));
            pids.push_back(xcb_get_property(m_connection, 0, children[i], m_pid_atom,
                                            XCB_ATOM_CARDINAL, 0, 1));
        }
        bool found = false;
        for (int i = 0; i < n; ++i) {
            auto* a = xcb_get_window_attributes_reply(
                m_connection, attributes[static_cast<std::size_t>(i)], nullptr);
            auto* p =
                xcb_get_property_reply(m_connection, pids[static_cast<std::size_t>(i)], nullptr);
            if (a != nullptr && p != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE &&
                xcb_get_property_value_length(p) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(p)) ==
                    static_cast<std::uint32_t>(pid)) {
                found = true;
            }
            std::free(a);
            std::free(p);
        }
        std::free(tree);
        return found;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pid_atom = XCB_NONE;
    xcb_keycode_t m_return = 0;
};

}  // namespace pricelookup::bench
