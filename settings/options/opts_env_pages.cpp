/*
 * Fills the mouse wheel and autosave pages from reg_settings once and, on OK, writes back the
 * values that differ, marking the page changed.
 */
#include "settings/options/opts_env_pages.h"

#include <cmath>

#include "core/settings/opt.h"

namespace {

// The edit's whole number, stored when it reads and differs.
void store_whole(COptsPage& page, int edit, std::int32_t& field) {
  double v = 0;
  std::string message;
  // A text that does not evaluate keeps the old value, and the message is dropped.
  if (!opts_eval_edit(page.window()->text(edit), &v, &message)) return;
  // Truncation goes toward zero: 12.9 is stored as 12 and -0.5 as 0.
  const auto value = static_cast<std::int32_t>(std::trunc(v));
  if (value != field) field = value, page.mark_changed();
}

}  // namespace

bool COptsMousePage::OnInitDialog() {
  window()->set_text(101, std::to_string(reg_settings.reg_wheel_percent).c_str());
  window()->set_check(431, reg_settings.reg_wheel_direction ? 1 : 0);
  return true;
}

bool COptsMousePage::ApplyPage() {
  // A page that was never shown cannot have been edited, so there is nothing to store.
  if (!was_shown()) return true;
  store_whole(*this, 101, reg_settings.reg_wheel_percent);
  store_flag(431, reg_settings.reg_wheel_direction);
  return true;
}

bool COptsAutosavePage::OnInitDialog() {
  window()->set_check(431, reg_settings.reg_autosave_usage ? 1 : 0);
  window()->set_text(101, std::to_string(reg_settings.reg_autosave_rate).c_str());
  window()->set_check(432, reg_settings.reg_autosave_recover ? 1 : 0);
  return true;
}

bool COptsAutosavePage::ApplyPage() {
  if (!was_shown()) return true;
  store_flag(431, reg_settings.reg_autosave_usage);
  store_whole(*this, 101, reg_settings.reg_autosave_rate);
  store_flag(432, reg_settings.reg_autosave_recover);
  return true;
}
