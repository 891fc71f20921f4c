#include "ui/dialogs/colorx.h"

#include <algorithm>

#include "platform/ui/dlg_template.h"
#include "ui/dialogs/clridxbtn.h"
#include "ui/dialogs/color_pair.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kFirstCell = 1000, kCells = 240;

struct Chooser {
  int current;
  int chosen = -1;
};

std::intptr_t chooser_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context) {
  auto& c = *static_cast<Chooser*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      if (c.current >= 0 && c.current < kCells) d.set_focus(kFirstCell + c.current);
      return 0;
    case plat::WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const plat::DrawItem*>(lparam);
      if (!item || item->ctl_id < kFirstCell || item->ctl_id >= kFirstCell + kCells) return 0;
      CClrIdxBtn cell;
      cell.m_nColorIndex = std::uint8_t(item->ctl_id - kFirstCell);
      cell.m_bFocusFrame = 1;
      cell.DrawItem(item);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      if (plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
      if (id >= kFirstCell && id < kFirstCell + kCells) {
        c.chosen = id - kFirstCell;
        d.end(plat::IDOK);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(plat::IDCANCEL);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

}  // namespace

int PickColorIndex(plat::WindowHandle owner, std::uint8_t* index) {
  Chooser c{*index};
  const int code = dlg_run_template("ColorX", owner, chooser_proc, &c, 1);
  if (code != plat::IDOK || c.chosen < 0) return 0;
  *index = std::uint8_t(c.chosen);
  return 1;
}

void colour_chooser_install() {
  color_pair_seams.pick_colour_index = [](int* index) {
    std::uint8_t at = std::uint8_t(std::clamp(*index, 0, 255));
    if (!PickColorIndex(nullptr, &at)) return 0;
    *index = at;
    return 1;
  };
}
