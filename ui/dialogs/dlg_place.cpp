/*
 * Moves and stretches a dialog's controls with its client size, keeps its placement as six
 * comma-separated numbers in a setting, and composes button hints. DlgAnchors::take has to come
 * first: each later size is worked out from the rectangles it recorded, not from the current ones,
 * so rounding does not add up over many resizes. A saved placement joins the window's corner to
 * the client's size, which is why restoring sizes the client first and then measures the window.
 */
#include "ui/dialogs/dlg_place.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/settings/opt.h"
#include "platform/ui/messages.h"
#include "core/text/resfield.h"

void DlgAnchors::take(plat::TmplDialog& d, const std::vector<DLG_ANCHOR>& anchors) {
  const plat::UiRect client = d.rect(0);
  width_ = client.right - client.left;
  height_ = client.bottom - client.top;
  taken_.clear();
  for (const DLG_ANCHOR& a : anchors)
    if (d.has_item(a.id)) taken_.push_back({a, d.rect(a.id)});
}

int DlgAnchors::on_size_message(plat::TmplDialog& d, unsigned message, std::intptr_t lparam) const {
  // Zero width means take has not run: a size message that arrives earlier stays unhandled and
  // moves nothing.
  if (width_ <= 0) return 0;
  if (message == plat::WM_GETMINMAXINFO) {
    auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lparam);
    if (!mm) return 0;
    mm->min_width = width_, mm->min_height = height_;
    return 1;
  }
  if (message != plat::WM_SIZE) return 0;
  const auto size = static_cast<std::uintptr_t>(lparam);
  apply(d, static_cast<int>(plat::lo_word(size)), static_cast<int>(plat::hi_word(size)));
  return 1;
}

void DlgAnchors::apply(plat::TmplDialog& d, int width, int height) const {
  const int dx = width - width_, dy = height - height_;
  for (const Taken& t : taken_) {
    const plat::UiRect& r = t.rect;
    // With a taken width of 300 and a new one of 400, dx is 100: a control at 10..110 anchored 0
    // and 100 stretches to 10..210, one anchored 50 and 50 moves to 60..160.
    plat::UiRect moved{r.left + dx * t.anchor.left / 100, r.top + dy * t.anchor.top / 100,
                       r.right + dx * t.anchor.right / 100, r.bottom + dy * t.anchor.bottom / 100};
    moved.right = std::max(moved.right, moved.left);
    moved.bottom = std::max(moved.bottom, moved.top);
    d.move(t.anchor.id, moved);
  }
}

void dlg_placement_save(plat::TmplDialog& d, const char* key) {
  const plat::UiRect frame = plat::ui().window_rect(d.handle()), client = d.rect(0);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return;
  char text[96];
  std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d,%d", 0, 1, frame.left, frame.top, frame.left + w, frame.top + h);
  opt_set_text(key, text);
}

int dlg_placement_restore(plat::TmplDialog& d, const char* key, int min_width, int min_height) {
  std::string text;
  opt_get_string(&text, key, "");
  int v[6] = {};
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return 0;
  const plat::UiRect area = plat::ui().work_area();
  const int area_w = area.right - area.left, area_h = area.bottom - area.top;
  // The upper bound is raised to min_width on a smaller work area, because std::clamp needs its
  // low bound not above its high one.
  const int w = std::clamp(v[4] - v[2], min_width, std::max(area_w, min_width));
  const int h = std::clamp(v[5] - v[3], min_height, std::max(area_h, min_height));
  if (v[4] - v[2] <= 0 || v[5] - v[3] <= 0) return 0;
  d.move(0, {0, 0, w, h});
  const plat::UiRect frame = plat::ui().window_rect(d.handle());
  const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
  // The whole window on the work area, its caption first.
  const int x = std::max(std::min(v[2], area.right - fw), area.left);
  // The max comes last so that the top edge wins: with an area of 0..1080 and a window 1200 high,
  // min gives at most -120 and max brings it back to 0.
  const int y = std::max(std::min(v[3], area.bottom - fh), area.top);
  plat::ui().window_move(d.handle(), {x, y, x + fw, y + fh});
  return 1;
}

std::string dlg_button_hint(int id) {
  constexpr int kButtonHints = 16713;
  const int field = id == plat::IDOK ? 0 : id == plat::IDCANCEL ? 1 : 3;
  std::string hint = txt_res_field(kButtonHints, field);
  if (field != 3) hint = hint + "\n" + txt_res_field(kButtonHints, 3);
  if (!reg_settings.reg_work_tall_hint) std::replace(hint.begin(), hint.end(), '\n', ' ');
  return hint;
}
