/*
 * Runs two dialogs, each as a run function with a message procedure that share one context. For
 * "TxtString" the context is the caller's own TXTSTRING_RUN: a new style is written into it at
 * once and stays after a cancel, while the line is copied into it only by the buttons that end the
 * dialog with a result. The sample is painted from the edit's current text on WM_PAINT, so
 * whatever changes text or style only has to invalidate. "Txt_Snap" works on a copy of the anchor
 * instead, and the caller's value changes only on OK.
 */
#include "ui/dialogs/text_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "frame/help.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/shape_font.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kTxtHelpTopic = 12021;
constexpr std::uint32_t kTxtSampleBackground = 0xFFFFFF, kTxtSampleInk = 0x000000;

struct TxtSegments {
  std::vector<D_POINT> ends;  // pairs
};
// Called once for each laid-out segment. It adds both end points together, so the vector's size
// stays even and the points can be read in pairs.
int txt_collect_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* s = static_cast<TxtSegments*>(user);
  s->ends.push_back(*a);
  s->ends.push_back(*b);
  return 1;
}

// Cuts only the returned copy at TXTSTRING_MAX; the edit keeps its longer text.
std::string txt_line_of(plat::TmplDialog& d) {
  std::string t = d.text(TXTSTRING_LINE);
  if (t.size() > TXTSTRING_MAX) t.resize(TXTSTRING_MAX);
  return t;
}

void txt_keep_line(plat::TmplDialog& d, TXTSTRING_RUN& run) {
  std::snprintf(run.line, sizeof run.line, "%s", txt_line_of(d).c_str());
}

// The picked text put in place of the selection; the caret behind it.
void txt_insert_at_caret(plat::TmplDialog& d, const char* insert) {
  const std::string text = d.text(TXTSTRING_LINE);
  int start = 0, end = 0;
  d.edit_selection(TXTSTRING_LINE, &start, &end);
  // The start is limited first and the end then against it, so the two substr calls stay in range
  // and in order. With "abcdef", selection 2..4 and "XY" the result is "abXYef" with the caret at
  // 4.
  start = std::clamp(start, 0, int(text.size()));
  end = std::clamp(end, start, int(text.size()));
  std::string made = text.substr(0, std::size_t(start)) + insert + text.substr(std::size_t(end));
  // When the result is too long, characters are lost at its end, not from the selection on; the
  // caret below is limited to what remains.
  if (made.size() > TXTSTRING_MAX) made.resize(TXTSTRING_MAX);
  d.set_text(TXTSTRING_LINE, made.c_str());
  const int caret = std::min(int(made.size()), start + int(std::string(insert).size()));
  d.edit_select(TXTSTRING_LINE, caret, caret);
  d.set_focus(TXTSTRING_LINE);
}

}  // namespace

int txtstring_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect, const char* text,
                           const TEXT_STYLE* style, std::int32_t font) {
  if (!text || !*text || !style) return 0;
  std::int32_t length = 0;
  const std::uint8_t* bytes = draft_font_bytes(font, &length);
  // The font block is checked against its length before anything is laid out from it.
  if (!bytes || length <= 0 || !shape_font_fits(bytes, std::size_t(length))) return 0;
  TxtSegments s;
  // The layout takes a pointer it could write through, so it gets a copy and the caller's const
  // style stays untouched.
  TEXT_STYLE st = *style;
  draft_draw_styled_text(bytes, &st, text, &txt_collect_segment, &s);
  if (s.ends.empty()) return 0;
  // The box starts at the first point, not at zero, so that the origin is not counted in when the
  // text lies away from it.
  double lo[2] = {s.ends[0].x, s.ends[0].y}, hi[2] = {lo[0], lo[1]};
  for (const D_POINT& p : s.ends) {
    lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
  }
  const double w = rect.right - rect.left, h = rect.bottom - rect.top;
  const double room_w = w * 0.9, room_h = h * 0.9;
  // A text with no height or no width, such as a single straight stroke, would divide by zero;
  // with this floor the other direction sets the scale.
  const double bw = std::max(hi[0] - lo[0], 1e-9), bh = std::max(hi[1] - lo[1], 1e-9);
  const double scale = std::min(room_w / bw, room_h / bh);
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  // Centred both ways; y grows downwards on the surface.
  const double ox = rect.left + (w - bw * scale) / 2, oy = rect.top + (h + bh * scale) / 2;
  const auto sx = [&](double x) { return int(std::lround(ox + (x - lo[0]) * scale)); };
  const auto sy = [&](double y) { return int(std::lround(oy - (y - lo[1]) * scale)); };
  surface.set_clip(&rect);
  for (std::size_t k = 0; k + 1 < s.ends.size(); k += 2)
    surface.draw_line(sx(s.ends[k].x), sy(s.ends[k].y), sx(s.ends[k + 1].x), sy(s.ends[k + 1].y), kTxtSampleInk, 1);
  // The clip is lifted again so that later drawing on the same surface is not limited to the
  // sample.
  surface.set_clip(nullptr);
  return int(s.ends.size() / 2);
}

std::intptr_t txtstring_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context) {
  auto* run = static_cast<TXTSTRING_RUN*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.set_text(TXTSTRING_LINE, run->line);
      // From 0 to -1 selects the whole line, so typing replaces it.
      d.edit_select(TXTSTRING_LINE, 0, -1);
      d.set_focus(TXTSTRING_LINE);
      return 0;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) {
        const plat::UiRect r = d.rect(TXTSTRING_SAMPLE);
        // Two pixels on each side are left unpainted around the sample.
        const plat::UiRect inner{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
        s->fill_rect(inner, kTxtSampleBackground);
        txtstring_sample_paint(*s, inner, txt_line_of(d).c_str(), &run->style, run->font);
      }
      return 0;
    // Closing the window is turned into a cancel command, so both leave by the same path.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      switch (id) {
        case plat::IDOK:
        case TXTSTRING_EDITOR:
        case TXTSTRING_ATTRIBUTE:
          // The text is taken before end, while the edit can still be read; a cancel skips this
          // and run->line keeps its old text.
          txt_keep_line(d, *run);
          d.end(id);
          return 1;
        case plat::IDCANCEL: d.end(0); return 1;
        case TXTSTRING_HELP: help_show_topic(kTxtHelpTopic); return 1;
        case TXTSTRING_LINE:
          if (code == plat::EN_CHANGE) d.invalidate();
          return 1;
        case TXTSTRING_SYMBOL:
        case TXTSTRING_SPECIAL: {
          char picked[TXTSTRING_MAX + 1] = {};
          // The buffer starts zeroed, so a picker that answers 1 but writes nothing inserts
          // nothing.
          if (run->insert_pick && run->insert_pick(id, picked, sizeof picked) == 1 && picked[0]) {
            txt_insert_at_caret(d, picked);
            d.invalidate();
          }
          return 1;
        }
        case TXTSTRING_STYLE:
          if (run->style_pick && run->style_pick(&run->style, &run->font) == 3) d.invalidate();
          // The focus goes back to the line whether or not the style changed.
          d.set_focus(TXTSTRING_LINE);
          return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

int txtstring_dialog_run(TXTSTRING_RUN* run) {
  if (!run) return 0;
  const int r = dlg_run_template("TxtString", plat::ui().main_window(), &txtstring_proc, run, 1);
  if (r == plat::IDOK || r == TXTSTRING_EDITOR || r == TXTSTRING_ATTRIBUTE) return r;
  return r < 0 ? -1 : 0;
}

std::intptr_t txtsnap_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* anchor = static_cast<int*>(context);
  // Sets all nine buttons on each call, so exactly one is checked afterwards.
  const auto check_only = [&d](int chosen) {
    for (int k = 0; k < 9; ++k) d.set_check(TXTSNAP_FIRST + k, TXTSNAP_FIRST + k == chosen ? 1 : 0);
  };
  switch (message) {
    case plat::WM_INITDIALOG:
      check_only(TXTSNAP_FIRST + std::clamp(*anchor, 0, 8));
      d.set_focus(TXTSNAP_FIRST + std::clamp(*anchor, 0, 8));
      return 0;
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = int(plat::lo_word(wparam));
      if (id >= TXTSNAP_FIRST && id < TXTSNAP_FIRST + 9) {
        if (plat::hi_word(wparam) == plat::BN_CLICKED) check_only(id);
        return 1;
      }
      if (id == plat::IDOK) {
        // If no button is checked, *anchor keeps the value it came with.
        for (int k = 0; k < 9; ++k)
          if (d.check(TXTSNAP_FIRST + k) == 1) *anchor = k;
        d.end(3);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(0);
        return 1;
      }
      return 0;
    }
    default: return 0;
  }
}

int txtsnap_dialog_run(int* anchor) {
  if (!anchor) return 0;
  // An index out of range is pulled to the nearest end, such as 12 to 8, and only a result of 3
  // writes it back.
  int chosen = std::clamp(*anchor, 0, 8);
  const int r = dlg_run_template("Txt_Snap", plat::ui().main_window(), &txtsnap_proc, &chosen, 1);
  if (r == 3) *anchor = chosen;
  return r < 0 ? -1 : r == 3 ? 3 : 0;
}
