/*
 * Starts a new search: clears the list, resets the page to 1, stores the keyword's first-page
 * address, sets both status parts, then loads that page.
 */
#include "search/search_command.h"

#include "search/number_text.h"
#include "search/query_address.h"
#include "search/result_page_load.h"
#include "search/search_texts.h"

namespace pricelookup::search {

void search_command(const SearchContext& context) {
    controls::Controls& controls = context.controls;
    controls.clear_rows();
    context.state.page_number = 1;
    const std::string page_text = integer_text(context.state.page_number);
    const std::string keyword = controls.read_text();
    // This must be stored before stored_address_load runs, because that call fetches only the
    // stored address.
    context.state.first_page_address = query_address(context.query_prefix, keyword, page_text);
    controls.set_part_text(0, texts::searching);
    controls.set_part_text(
        1, join_text(
               {texts::page_before, integer_text(context.state.page_number), texts::page_after}));
    stored_address_load(context);
}

}  // namespace pricelookup::search
