// The program's one start-up order: every owner's install, in a fixed order,
// before the core starts.
#pragma once

namespace wiring {

// Installs every owner; qt_ui: the program runs on Qt widgets. The module's
// entry it names checks, once the core has started, that the start-up
// assigned no slot a second time.
void install_owners(bool qt_ui);

// Asks the entry to print the empty slots once the core has started, and to
// end there: "table slot" a line.
void list_empty_slots_at_start();

}  // namespace wiring
