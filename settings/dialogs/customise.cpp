#include "settings/dialogs/customise.h"

#include "core/settings/opt.h"
#include "frame/help.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr const char* kActsMapKey = "ActsMap";
constexpr std::int32_t kActsMapBytes = 20;

constexpr const char* kParamsTemplate = "ME_MENUPARS";
constexpr int kParamsFirst = 1001, kParamsSecond = 1002, kParamsHelp = 80, kParamsHelpTopic = 12425;

std::int32_t acts_get_i32(const unsigned char* p) {
  return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                                   std::uint32_t{p[3]} << 24);
}
void acts_put_i32(unsigned char* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

struct ParamsRun {
  std::string first, second;
};

std::intptr_t params_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* run = static_cast<ParamsRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.set_text(kParamsFirst, run->first.c_str());
      d.set_text(kParamsSecond, run->second.c_str());
      d.enable(plat::IDOK, !run->first.empty());
      return 1;
    case plat::WM_HELP: help_show_topic(kParamsHelpTopic); return 1;
    case plat::WM_CLOSE: d.end(plat::IDCANCEL); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case kParamsFirst:
          if (code == plat::EN_CHANGE) d.enable(plat::IDOK, !d.text(kParamsFirst).empty());
          return 1;
        case kParamsHelp: help_show_topic(kParamsHelpTopic); return 1;
        case plat::IDOK:
          // A script's Enter reaches OK even while it is greyed.
          if (d.text(kParamsFirst).empty()) return 1;
          run->first = d.text(kParamsFirst).substr(0, MENU_PARAM_MAX);
          run->second = d.text(kParamsSecond).substr(0, MENU_PARAM_MAX);
          d.end(plat::IDOK);
          return 1;
        case plat::IDCANCEL: d.end(plat::IDCANCEL); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

}  // namespace

ACTS_MAP acts_map_read() {
  unsigned char bytes[kActsMapBytes + 1] = {};
  ACTS_MAP map;
  if (opt_get_raw(kActsMapKey, bytes, sizeof bytes, OPT_ANY) != kActsMapBytes) return map;
  for (int i = 0; i < 3; ++i) map.columns[i] = acts_get_i32(bytes + 4 * i);
  map.width = acts_get_i32(bytes + 12);
  map.height = acts_get_i32(bytes + 16);
  return map;
}

int acts_map_write(const ACTS_MAP& map) {
  unsigned char bytes[kActsMapBytes];
  for (int i = 0; i < 3; ++i) acts_put_i32(bytes + 4 * i, map.columns[i]);
  acts_put_i32(bytes + 12, map.width);
  acts_put_i32(bytes + 16, map.height);
  return opt_set_raw(kActsMapKey, bytes, kActsMapBytes, OPT_ANY);
}

int menu_params_dialog(plat::WindowHandle owner, std::string& first, std::string& second, int, int) {
  ParamsRun run{first, second};
  const int result = dlg_run_template(kParamsTemplate, owner ? owner : plat::ui().main_window(), &params_proc, &run, 1);
  if (result == plat::IDOK) {
    first = run.first;
    second = run.second;
  }
  return result;
}
