#include "core/app/app_state.h"

#include <cstring>

namespace {

APP_STATE state_at_start() {
  APP_STATE s{};
  s.views_idle_processing = 1;
  std::strcpy(s.umenu_file_name, "j7wumenu.ini");
  s.app_report_missing_tables = 1;
  return s;
}

}  // namespace

APP_STATE app_state = state_at_start();

void app_state_reset() { app_state = state_at_start(); }
