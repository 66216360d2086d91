#pragma once

// The last ways out for failures that no handler can catch, so that they too end the
// program as a fatal run-time error, with exit code -1, instead of an abort or a hang:
// - an exception that leaves the toolkit's code or start-up (std::bad_alloc thrown
//   where the toolkit's code does not let it pass): the run-time error box where the
//   toolkit can still show it, otherwise the standard-error line;
// - a thread that cannot be started for want of memory or threads, in the program or
//   in any library it uses: the toolkit would wait for it for ever and the web engine
//   would abort. The standard-error line: the box cannot be shown safely from
//   inside whatever code started the thread.
//   install_fatal_backstops();   // first thing at start

namespace pricelookup::app {

void install_fatal_backstops() noexcept;

}  // namespace pricelookup::app
