/*
 * Runs a modal dialog over the running job's settings and edits its pen options.
 * print_options_dialog keeps a PRINT_OPTIONS_STATE on its stack and passes it to the procedure as
 * context. The procedure fills the controls on WM_INITDIALOG and writes the two colour choices and
 * the pen width back on OK. The unit chosen here lives in that state alone, so settings.unit keeps
 * its value.
 */
#include "exchange/print/print_options_dlg.h"

#include <algorithm>
#include <string>

#include "core/text/resfield.h"
#include "exchange/print/print_job.h"
#include "frame/help.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"

namespace {

enum : int { OPT_UNIT = 231, OPT_WIDTH = 101, OPT_BLACK = 431, OPT_GREY = 432, OPT_HELP = 80 };
constexpr int kOptionsHelpTopic = 12441, TXT_UNIT_NAMES = 4119;
constexpr double kOptionsPenMax = 25.5;

void options_show_width(plat::TmplDialog& d, double mm, int unit) {
  d.set_text(OPT_WIDTH, print_number_text(mm, unit, 0).c_str());
}

// The typed width in millimetres, limited; the settings' own when it is not a number.
double options_read_width(plat::TmplDialog& d, int unit) {
  double mm = 0;
  if (!print_number_parse(d.text(OPT_WIDTH).c_str(), unit, &mm)) return print_ctx->settings.pen_width_mm;
  return std::clamp(mm, 0.0, kOptionsPenMax);
}

}  // namespace

std::intptr_t print_options_dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam,
                                        std::intptr_t, void* context) {
  auto* state = static_cast<PRINT_OPTIONS_STATE*>(context);
  if (!print_ctx || !state) return 0;
  PRINT_SETTINGS& s = print_ctx->settings;
  if (message == plat::WM_INITDIALOG) {
    state->unit = std::clamp(s.unit, 0, PRINT_UNIT_COUNT - 1);
    d.list_reset(OPT_UNIT);
    for (int u = 0; u < PRINT_UNIT_COUNT; ++u) d.list_add(OPT_UNIT, txt_res_field(TXT_UNIT_NAMES, u));
    d.list_select(OPT_UNIT, state->unit);
    d.set_check(OPT_BLACK, s.black_white != 0);
    d.set_check(OPT_GREY, s.white_as_grey != 0);
    options_show_width(d, s.pen_width_mm, state->unit);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  // The low word is the control, the high word its notification: 0x000100E7 gives id 231
  // (OPT_UNIT) and code 1.
  const int id = static_cast<int>(wparam & 0xFFFF), code = static_cast<int>(wparam >> 16);
  switch (id) {
    case OPT_UNIT: {
      if (code != plat::CBN_SELCHANGE) return 0;
      // The width as shown, read in the old unit, shown again in the new one.
      const double mm = options_read_width(d, state->unit);
      // Replaced only after the read above, because the typed text is still in the old unit.
      state->unit = std::clamp(d.list_selection(OPT_UNIT), 0, PRINT_UNIT_COUNT - 1);
      options_show_width(d, mm, state->unit);
      return 1;
    }
    case plat::IDOK:
      // The settings are first touched here, so Cancel has nothing to undo.
      s.black_white = d.check(OPT_BLACK) ? 1 : 0;
      s.white_as_grey = d.check(OPT_GREY) ? 1 : 0;
      s.pen_width_mm = options_read_width(d, state->unit);
      d.end(1);
      return 1;
    case plat::IDCANCEL:
      d.end(0);
      return 1;
    case OPT_HELP:
      if (code == plat::BN_CLICKED) help_show_topic(kOptionsHelpTopic);
      return 1;
    default:
      return 0;
  }
}

int print_options_dialog(plat::WindowHandle owner) {
  if (!print_ctx) return 0;
  PRINT_OPTIONS_STATE state;
  return plat::tmpl_host().run_modal(owner, "#101", &print_options_dialog_proc, &state, 0) == 1;
}
