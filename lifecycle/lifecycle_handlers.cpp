/*
 * Passes the main window's events on to the controls and the Shell; refresh starts the same
 * program file again before this instance ends.
 */
#include "lifecycle/lifecycle_handlers.h"

#include "lifecycle/program_path.h"

namespace pricelookup::lifecycle {

void created_handler(controls::Controls& controls) {
    controls.set_focus();
}

void can_be_closed_handler(Shell& shell) {
    shell.end_program(exit_normal);
}

void size_changed_handler() {}

void refresh_command(Shell& shell) {
    // The path is rebuilt from the Shell's two parts; an empty directory gives "/" plus the file
    // name.
    const std::string path =
        join_program_path(shell.program_directory(), shell.program_file_name());
    shell.start_program(path);  // whether it started or not, this instance ends
    shell.destroy_window();
}

}  // namespace pricelookup::lifecycle
