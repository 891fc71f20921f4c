/*
 * Keeps the services in one function-local static; the history pointer doubles as the started
 * mark, so a repeated start returns before binding anything.
 */
#include "tesmar/core/services.h"

#include "tesmar/core/bind.h"

namespace tesmar {

Services& services() {
  static Services all;
  return all;
}

int StartServices() {
  Services& s = services();
  if (s.history) return 1;
  if (!BindAdoLibrary()) return 0;
  s.history = std::make_unique<CCirFile>();
  s.settings = std::make_unique<CIni>(1);
  return 1;
}

void StopServices() {
  Services& s = services();
  s.settings.reset();
  s.history.reset();
}

}  // namespace tesmar
