/*
 * Runs a minimal X session manager for one client inside the test process. The constructor
 * registers with libSM and opens ICE listening sockets, and their network ids become the address a
 * client uses to find it. process() polls those listeners and the one accepted ICE connection, and
 * libSM passes each incoming message to the callbacks below. The callbacks reach the manager
 * through a file-level pointer and set its flags. wait_for_client and save_yourself send a request
 * or wait, then keep calling process() until a flag turns true, the client goes away or time runs
 * out.
 */
#include "tests/app/session_manager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace pricelookup::test {
namespace {

// Turns the callback data back into the manager; new_client always sets it to the_manager.
SessionManager* manager_of(SmPointer data) {
    return static_cast<SessionManager*>(data);
}

// Ignores any earlier client id and always hands out a fresh one. The id is freed after the reply
// is sent, and returning 1 accepts the registration.
Status register_client(SmsConn connection, SmPointer data, char* /*previous_id*/) {
    char* id = SmsGenerateClientID(connection);
    SmsRegisterClientReply(connection, id);
    std::free(id);
    manager_of(data)->on_registered();
    return 1;
}
// Grants interaction at once, so a client that asks never waits for the user.
void interact_request(SmsConn connection, SmPointer, int) {
    SmsInteract(connection);
}
void interact_done(SmsConn, SmPointer, Bool) {}
void save_yourself_request(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
// Grants phase 2 at once, because no other clients need to save first.
void save_yourself_phase2_request(SmsConn connection, SmPointer) {
    SmsSaveYourselfPhase2(connection);
}
void save_yourself_done(SmsConn, SmPointer data, Bool) {
    manager_of(data)->on_save_done();
}
// Takes the ICE connection before SmsCleanUp frees the SmsConn it belongs to. It then closes that
// connection without shutdown negotiation, so the close happens now. on_closed clears the
// manager's pointers first, so the destructor does not close the connection a second time.
void close_connection(SmsConn connection, SmPointer data, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    manager_of(data)->on_closed();
    IceConn ice = SmsGetIceConnection(connection);
    SmsCleanUp(connection);
    IceSetShutdownNegotiation(ice, False);
    IceCloseConnection(ice);
}
// The manager keeps no properties; it frees each one and the array that libSM passed it.
void set_properties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}
void delete_properties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}
// Replies with an empty property list.
void get_properties(SmsConn connection, SmPointer) {
    SmsReturnProperties(connection, 0, nullptr);
}

// The only way new_client finds the manager, so only one manager may exist at a time; set by the
// constructor and cleared by the destructor.
SessionManager* the_manager = nullptr;

// Called by libSM for each accepted connection. It records the connection as the client and points
// all ten callbacks at the manager, and the mask enables every one of them.
Status new_client(SmsConn connection, SmPointer, unsigned long* mask, SmsCallbacks* callbacks,
                  char** /*failure_reason*/) {
    the_manager->set_client(connection);
    const SmPointer data = the_manager;
    callbacks->register_client = {register_client, data};
    callbacks->interact_request = {interact_request, data};
    callbacks->interact_done = {interact_done, data};
    callbacks->save_yourself_request = {save_yourself_request, data};
    callbacks->save_yourself_phase2_request = {save_yourself_phase2_request, data};
    callbacks->save_yourself_done = {save_yourself_done, data};
    callbacks->close_connection = {close_connection, data};
    callbacks->set_properties = {set_properties, data};
    callbacks->delete_properties = {delete_properties, data};
    callbacks->get_properties = {get_properties, data};
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
            SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
            SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    return 1;
}

// Any local client may connect: the test's own program, on this machine.
Bool any_host(char*) {
    return True;
}

}  // namespace

// Sets the_manager before SmsInitialize, since new_client may run as soon as connections are
// processed. Each failure throws with libSM's or ICE's message from the error buffer.
SessionManager::SessionManager() {
    the_manager = this;
    char error[256] = {};
    if (!SmsInitialize("pricelookup-tests", "1", new_client, this, any_host, sizeof error, error)) {
        throw std::runtime_error(std::string("SmsInitialize: ") + error);
    }
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&m_listener_count, &listeners, sizeof error, error)) {
        throw std::runtime_error(std::string("IceListenForConnections: ") + error);
    }
    // Stored as void** so that the header needs no ICE types; it is cast back wherever it is used.
    m_listeners = reinterpret_cast<void**>(listeners);
    for (int i = 0; i < m_listener_count; ++i) IceSetHostBasedAuthProc(listeners[i], any_host);
    // The composed id list is malloc'd by ICE; it is copied into m_address, then freed.
    char* ids = IceComposeNetworkIdList(m_listener_count, listeners);
    m_address = ids;
    std::free(ids);
}

SessionManager::~SessionManager() {
    // Closes the connection only if the client has not closed it already, because close_connection
    // has then done this and cleared the pointers.
    if (m_ice_connection != nullptr && !m_client_gone) {
        IceConn ice = static_cast<IceConn>(m_ice_connection);
        if (m_client != nullptr) SmsCleanUp(static_cast<SmsConn>(m_client));
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }
    IceFreeListenObjs(m_listener_count, reinterpret_cast<IceListenObj*>(m_listeners));
    the_manager = nullptr;
}

// Each pass polls for 20 ms. Listener descriptors come first and the client connection, if any,
// comes last, so fds.back() is the client only when fds holds more than the listeners.
void SessionManager::process(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    auto* listeners = reinterpret_cast<IceListenObj*>(m_listeners);
    while (std::chrono::steady_clock::now() < deadline && !m_client_gone) {
        std::vector<pollfd> fds;
        for (int i = 0; i < m_listener_count; ++i) {
            fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        }
        if (m_ice_connection != nullptr) {
            fds.push_back({IceConnectionNumber(static_cast<IceConn>(m_ice_connection)), POLLIN, 0});
        }
        // A timeout or poll error just starts the next pass, until the deadline.
        if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
        for (int i = 0; i < m_listener_count; ++i) {
            if ((fds[static_cast<std::size_t>(i)].revents & POLLIN) == 0) continue;
            IceAcceptStatus status;
            IceConn ice = IceAcceptConnection(listeners[i], &status);
            if (ice == nullptr) continue;
            // The connection setup is a few messages long.
            while (IceConnectionStatus(ice) == IceConnectPending) {
                if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) break;
            }
            // Only an accepted connection becomes the client's; a new acceptance replaces the
            // stored one.
            if (IceConnectionStatus(ice) == IceConnectAccepted) m_ice_connection = ice;
        }
        // The size check matters when the connection was accepted during this same pass. It was
        // not polled then, so fds.back() is still a listener.
        if (m_ice_connection != nullptr &&
            fds.size() > static_cast<std::size_t>(m_listener_count) &&
            (fds.back().revents & (POLLIN | POLLHUP)) != 0) {
            // An I/O error means the client went away without a clean close, which ends processing
            // as well.
            if (IceProcessMessages(static_cast<IceConn>(m_ice_connection), nullptr, nullptr) ==
                IceProcessMessagesIOError) {
                m_client_gone = true;
            }
        }
    }
}

// The flag is taken by reference so that changes made by the callbacks during process() are seen.
// Each 50 ms slice is followed by a fresh check. The result is false on timeout or when the client
// is gone.
bool SessionManager::process_until(const bool& flag, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!flag && !m_client_gone && std::chrono::steady_clock::now() < deadline) {
        process(std::chrono::milliseconds(50));
    }
    return flag;
}

bool SessionManager::wait_for_client(std::chrono::milliseconds limit) {
    return process_until(m_registered, limit);
}

bool SessionManager::save_yourself(bool shutdown, std::chrono::milliseconds limit) {
    if (m_client == nullptr) return false;
    // Reset before the request, so that a done message from an earlier save does not count.
    m_save_done = false;
    // Asks for both local and global saving and allows any interaction, without the fast flag.
    SmsSaveYourself(static_cast<SmsConn>(m_client), SmSaveBoth, shutdown ? True : False,
                    SmInteractStyleAny, False);
    return process_until(m_save_done, limit);
}

void SessionManager::die() {
    if (m_client == nullptr) return;
    SmsDie(static_cast<SmsConn>(m_client));
    // Flushed at once because nothing may process the connection again before the test checks the
    // client.
    IceFlush(static_cast<IceConn>(m_ice_connection));
}

}  // namespace pricelookup::test
