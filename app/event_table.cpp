/*
 * Maps each window event to one handler through a constant table and delivers events to it. The
 * dispatcher finds the binding by a linear search, does nothing while the event gate is raised,
 * and turns any exception a handler throws into a fatal error report. The one exception let
 * through untouched is lifecycle::ProgramEnd, which signals that the program is already ending.
 */
#include "app/event_table.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "lifecycle/failed_allocation.h"
#include "lifecycle/fatal_error_message.h"
#include "lifecycle/lifecycle_handlers.h"
#include "lifecycle/program_end.h"
#include "search/paging.h"
#include "search/search_command.h"
#include "view/clock_handler.h"
#include "view/item_activation.h"

namespace pricelookup::app {
namespace {

// Builds a fresh SearchContext on each call from the same references, so every search command
// works on the one shared search state and page source.
search::SearchContext search_context(HandlerContext& c) {
    return {c.controls, c.search_state, c.page_source, c.query_prefix};
}

// find_if takes the first match, so if an event were listed twice, only its first binding would
// ever be called.
constexpr EventBinding bindings[] = {
    {Event::window_created, [](HandlerContext& c) { lifecycle::created_handler(c.controls); }},
    {Event::window_can_be_closed,
     [](HandlerContext& c) { lifecycle::can_be_closed_handler(c.shell); }},
    {Event::window_size_changed, [](HandlerContext&) { lifecycle::size_changed_handler(); }},
    {Event::search_button_clicked,
     [](HandlerContext& c) { search::search_command(search_context(c)); }},
    {Event::keyword_changed, [](HandlerContext& c) { search::keyword_change_handler(c.controls); }},
    {Event::auto_search_tick,
     [](HandlerContext& c) { search::auto_search_tick(search_context(c)); }},
    {Event::clock_tick, [](HandlerContext& c) { view::clock_handler(c.controls); }},
    {Event::previous_page_selected,
     [](HandlerContext& c) { search::previous_page_command(search_context(c)); }},
    {Event::next_page_selected,
     [](HandlerContext& c) { search::next_page_command(search_context(c)); }},
    {Event::first_page_selected,
     [](HandlerContext& c) { search::first_page_command(search_context(c)); }},
    {Event::refresh_selected, [](HandlerContext& c) { lifecycle::refresh_command(c.shell); }},
    {Event::result_list_clicked,
     [](HandlerContext& c) { view::item_activation_handler(c.controls); }},
};

}  // namespace

std::span<const EventBinding> event_table() {
    return bindings;
}

EventDispatcher::EventDispatcher(HandlerContext context, const lifecycle::EventGate& gate,
                                 std::span<const EventBinding> table)
    : m_context(context), m_gate(gate), m_table(table) {}

void EventDispatcher::raise(Event event) {
    // While the gate is raised, events are dropped rather than queued.
    if (m_gate.is_raised()) return;
    const auto binding = std::find_if(m_table.begin(), m_table.end(),
                                      [event](const EventBinding& b) { return b.event == event; });
    if (binding == m_table.end()) return;
    try {
        // The nested try exists so that a ProgramEnd thrown by report_fatal_error inside the
        // catches below still reaches the outer catch.
        try {
            binding->handler(m_context);
        } catch (const lifecycle::ProgramEnd&) {
            // Rethrown first, so the catch (...) below cannot turn a deliberate end into a fatal
            // error.
            throw;
        } catch (const std::bad_alloc&) {
            // Building the message needs memory too; without it the box goes without.
            std::string message;
            // If this fails too, the message stays empty and the report goes out without text.
            try {
                message =
                    lifecycle::allocation_failure_message(lifecycle::last_failed_allocation_size());
            } catch (const std::bad_alloc&) {
            }
            m_context.shell.report_fatal_error(0, message);
        } catch (const std::exception& error) {
            // Nothing may leave a handler into the toolkit's signal code, which would
            // abort the process without a word: any other failure is a fatal error.
            m_context.shell.report_fatal_error(0, error.what());
        } catch (...) {
            // An exception of an unknown type has no text to pass on, so the report carries an
            // empty message.
            m_context.shell.report_fatal_error(0, {});
        }
    } catch (const lifecycle::ProgramEnd&) {
        // The handler ended the program; the event loop is already on its way out.
    }
}

}  // namespace pricelookup::app
