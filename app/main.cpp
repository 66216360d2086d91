/*
 * Runs the program with no hooks and hands its exit code to the system.
 */
#include "app/program.h"

int main() {
    return pricelookup::app::run_program();
}
