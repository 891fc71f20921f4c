/*
 * Builds the start state as a constant expression, so it exists before dynamic initializers run,
 * and a reset assigns the same values again.
 */
#include "core/app/app_state.h"

#include <cstddef>

namespace {

constexpr APP_STATE state_at_start() {
  APP_STATE s{};
  s.views_idle_processing = 1;
  constexpr char kUserMenu[] = "j7wumenu.ini";
  for (std::size_t i = 0; i < sizeof kUserMenu; ++i) s.umenu_file_name[i] = kUserMenu[i];
  s.app_report_missing_tables = 1;
  return s;
}

}  // namespace

constinit APP_STATE app_state = state_at_start();

void app_state_reset() { app_state = state_at_start(); }
