// The workbench's process-wide service objects without a window: made once at
// start-up after the database library is bound, torn down in reverse at exit.
#pragma once

#include <memory>

#include "tesmar/core/settings.h"

namespace tesmar {

struct Services {
  std::unique_ptr<CCirFile> history;  // reads "Logging.log" at once
  std::unique_ptr<CIni> settings;     // in the program folder
};

// Binds the database library and makes the services: 1, or 0 when the
// binding failed (its box shown) and nothing was made. A second call while
// they stand changes nothing.
int StartServices();
// Deletes the services in reverse order of their making; the libraries stay loaded.
void StopServices();
// The services; null members before StartServices and after StopServices.
Services& services();

}  // namespace tesmar
