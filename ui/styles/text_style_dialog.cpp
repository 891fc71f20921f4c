/*
 * Edits a text style in a modal dialog and paints fonts as samples, both there and in the file
 * dialog's preview. text_style_dialog works on a TEXT_STYLE_EDIT copy, which the dialog procedure
 * finds through g_edit, and writes back to the caller only after OK. Typing merely marks a box;
 * its text is parsed by the next command that does not come from a box, and OK and Load check
 * every marked box. Load ends the dialog, asks for a font file and opens the dialog again on the
 * same copy. Samples are drawn in two passes over the same text, one to measure it and one to
 * paint it to scale.
 */
#include "ui/styles/text_style_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/containers/blist.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "geom/kernel/vec.h"
#include "macro/eval.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_texts.h"
#include "scene/drafting/shape_font.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/fileprompt.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/hatch_dialog.h"

// The pieces are separate literals because a hex escape runs on through every hex digit:
// "\x01AaBb" in one piece would be read as a single number. The text has zero bytes inside, so
// strlen does not give its full length.
const char font_sample_text[] = "\x01" "AaBb" "\x00" "\xC0\xE0\xC1\xE1" "\x00" "\x01";

namespace gt_style {

constexpr const char* kTemplate = "Gt_Style";
constexpr int kHeight = 1001, kWidth = 1002, kSlant = 1003, kSpacing = 1004, kLineSpacing = 1005;
constexpr int kOk = 1202, kCancelButton = 1203, kHelp = 1100, kLoad = 1201;
constexpr int kVertical = 1220, kFixed = 1221, kAsCurrent = 1222, kFonts = 1450, kSample = 1408;
// A combo box's list closed without a choice.
constexpr unsigned kSelEndCancel = 10;
constexpr int kHelpTopic = 12019, kPromptFont = 16182, kGlyphsButton = 32000;
constexpr int kMsgHeight = 13271, kMsgWidth = 13272, kMsgSlant = 13273;
constexpr double kSlantMax = 45;
constexpr int kBoxTextMax = 28;

// The record of the dialog now running. text_style_dialog sets it before the template runs and
// restores the former one afterwards, so nested dialogs each find their own.
TEXT_STYLE_EDIT* g_edit = nullptr;
std::string g_last_previewed;
constexpr std::size_t kDescriptionSize = 80;

// By member, not by pointer: the style record is packed, its doubles unaligned.
double value_of(const TEXT_STYLE& s, int box) {
  switch (box) {
    case kHeight: return s.height;
    case kWidth: return s.width_factor;
    case kSlant: return s.oblique;
    case kSpacing: return s.spacing;
    default: return s.line_spacing;
  }
}

// Must map the boxes exactly as value_of does, since text_style_take compares through the one and
// writes through the other.
void set_value_of(TEXT_STYLE& s, int box, double v) {
  switch (box) {
    case kHeight: s.height = v; break;
    case kWidth: s.width_factor = v; break;
    case kSlant: s.oblique = v; break;
    case kSpacing: s.spacing = v; break;
    default: s.line_spacing = v; break;
  }
}

// The five ids are consecutive; id - kHeight is the box's place in edited[], so an id has to pass
// this test first.
bool is_box(int id) { return id >= kHeight && id <= kLineSpacing; }

// A missing font, or one too short for a header, counts as having no modes, which disables the
// vertical box.
std::uint8_t font_modes(std::int32_t font) {
  std::int32_t length = 0;
  const std::uint8_t* bytes = draft_font_bytes(font, &length);
  return bytes && length >= SHAPE_HEAD_SIZE ? shape_font_head(bytes).modes : 0;
}

// 0 ends the walk through the font list, also when the links of a block cannot be found.
std::int32_t next_font(std::int32_t block) {
  const BLIST_LINKS* links = blist_links(&drafting_state.draft_info->blocks, block);
  return links ? links->next : 0;
}

// The list data of an entry is its font block. Position -1, no selection, gives 0, which callers
// take as no font.
std::int32_t listed_font(plat::TmplDialog& d, int position) {
  return position >= 0 && position < d.list_count(kFonts) ? static_cast<std::int32_t>(d.list_data(kFonts, position))
                                                           : 0;
}

// The vertical box follows the font shown: a font without vertical forms
// cannot write downwards.
void show_font(plat::TmplDialog& d, std::int32_t font) {
  d.enable(kVertical, font_modes(font) != 0);
  d.invalidate();
}

void show_box(plat::TmplDialog& d, TEXT_STYLE_EDIT& e, int box) {
  d.set_text(box, text_style_number(value_of(e.style, box)).c_str());
  // Cleared after the text is set: should setting it raise EN_CHANGE, proc marks the box as typed
  // into, and that mark must not stay.
  e.edited[box - kHeight] = 0;
}

// 1 when the box needs nothing more, 0 when its value was refused.
int validate(plat::TmplDialog& d, TEXT_STYLE_EDIT& e, int box) {
  // An untouched box is not read back, since it shows a rounded value. A spacing of 2.34567
  // appears with three decimals and keeps its full precision until someone types in the box.
  if (!e.edited[box - kHeight]) return 1;
  if (!text_style_take(&e, box, d.text(box).c_str())) return 0;
  // Shows the value taken in place of the typed text, so an expression such as 2*3 turns into its
  // result.
  show_box(d, e, box);
  d.invalidate();
  return 1;
}

// The box left last (and, for OK, every box typed into) validated; on a
// refusal the focus goes back to it.
int validate_pending(plat::TmplDialog& d, TEXT_STYLE_EDIT& e, bool all) {
  const int first = e.pending;
  // On a refusal pending keeps its value, so the next command tests the same box again.
  if (first && !validate(d, e, first)) {
    d.set_focus(first);
    return 0;
  }
  e.pending = 0;
  if (!all) return 1;
  // Also catches a box that was typed into but has not reported losing the focus.
  for (int box = kHeight; box <= kLineSpacing; ++box)
    if (!validate(d, e, box)) {
      d.set_focus(box);
      return 0;
    }
  return 1;
}

void init(plat::TmplDialog& d, TEXT_STYLE_EDIT& e) {
  for (int box = kHeight; box <= kLineSpacing; ++box) show_box(d, e, box);
  d.set_check(kVertical, e.style.flags & TEXT_STYLE_VERTICAL ? 1 : 0);
  d.set_check(kFixed, e.style.flags & TEXT_STYLE_FIXED_PITCH ? 1 : 0);
  d.set_check(kAsCurrent, e.set_as_current ? 1 : 0);
  // A value above 1 means that the caller offers no such choice; the box is then greyed.
  d.enable(kAsCurrent, e.set_as_current <= 1);
  d.list_reset(kFonts);
  // Stays -1, nothing selected, when the style's font is not in the list.
  e.font_position = -1;
  if (drafting_state.draft_info)
    for (std::int32_t b = drafting_state.draft_info->lists[DRAFT_LIST_FONTS].first; b; b = next_font(b)) {
      std::string name = draft_font_file_name(b);
      std::transform(name.begin(), name.end(), name.begin(),
                     [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
      const int at = d.list_add(kFonts, name.c_str());
      if (at < 0) continue;
      d.list_set_data(kFonts, at, b);
      if (b == e.font) e.font_position = static_cast<std::int16_t>(at);
    }
  d.list_select(kFonts, e.font_position);
  show_font(d, e.font);
  if (e.title) d.set_caption(e.title);
  wnd_center_on_desktop(d.handle());
}

// A font chosen in the list is shown and taken (the kit reports a choice as
// a selection change); a list closed without a choice shows the chosen font
// again.
void font_command(plat::TmplDialog& d, TEXT_STYLE_EDIT& e, unsigned code) {
  if (code == kSelEndCancel) {
    // Moving through the open list may have changed the selection, so it goes back to the font
    // held in the record.
    d.list_select(kFonts, e.font_position);
    show_font(d, e.font);
    return;
  }
  if (code != plat::CBN_SELCHANGE) return;
  const int position = d.list_selection(kFonts);
  const std::int32_t font = listed_font(d, position);
  show_font(d, font ? font : e.font);
  // Choosing the same font again does not count as a change, so Escape will not ask about it.
  if (font && font != e.font) {
    e.font = font;
    e.font_position = static_cast<std::int16_t>(position);
    e.modified = 1;
  }
}

// Marks a change even when the switch is set back to its first state.
void set_flag(TEXT_STYLE_EDIT& e, std::uint8_t bit, bool on) {
  e.style.flags = static_cast<std::uint8_t>(on ? e.style.flags | bit : e.style.flags & ~bit);
  e.modified = 1;
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void*) {
  TEXT_STYLE_EDIT& e = *g_edit;
  switch (message) {
    case plat::WM_INITDIALOG: init(d, e); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) {
        const int position = d.list_selection(kFonts);
        // The sample follows the list's selection and falls back to the record's font when nothing
        // is selected.
        const std::int32_t shown = position >= 0 ? listed_font(d, position) : e.font;
        std::int32_t length = 0;
        font_sample_paint(*s, d.rect(kSample), draft_font_bytes(shown, &length), e.style, font_sample_text);
      }
      return 0;
    // Closing the window takes the same path as Escape, including the check of the pending box and
    // the question about changes.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (is_box(id)) {
        if (code == plat::EN_CHANGE) e.edited[id - kHeight] = 1;
        else if (code == plat::EN_KILLFOCUS) e.pending = static_cast<std::int16_t>(id);
        // Leaving a box only notes it. Box messages return here, before validate_pending, so
        // moving from box to box brings up no refusal.
        return 1;
      }
      // Handled before the validation, so that a refused value cannot hold the user in the dialog.
      // It drops changes without asking.
      if (id == kCancelButton) {
        d.end(0);
        return 1;
      }
      // Nothing else is taken while a value stands refused in its box.
      if (!validate_pending(d, e, id == kOk || id == kLoad)) return 1;
      switch (id) {
        // Enter arrives as IDOK and only moves the focus; the OK button has its own id, kOk.
        case plat::IDOK: d.focus_next(false); return 1;
        case plat::IDCANCEL:
          if (!e.modified) {
            d.end(0);
            return 1;
          }
          switch (zwarn_ask_default(d.handle())) {
            // Posted rather than ended here, so that keeping the changes passes the full check of
            // all boxes. Any answer other than 0 and 1 leaves the dialog open.
            case 0: d.post(plat::WM_COMMAND, kOk, 0); break;
            case 1: d.end(0); break;
            default: break;
          }
          return 1;
        case kOk: d.end(1); return 1;
        case kLoad:
          // Load ends with 1 just as OK does; this flag is what tells the two apart in
          // text_style_dialog.
          e.load_request = 1;
          d.end(1);
          return 1;
        case kHelp: help_show_topic(kHelpTopic); return 1;
        case kVertical:
        case kFixed:
          set_flag(e, id == kVertical ? TEXT_STYLE_VERTICAL : TEXT_STYLE_FIXED_PITCH, d.check(id) != 0);
          d.invalidate();
          return 1;
        // Does not set modified, so Escape after changing this box alone closes without a
        // question.
        case kAsCurrent: e.set_as_current = d.check(kAsCurrent) ? 1 : 0; return 1;
        case kFonts: font_command(d, e, code); return 1;
        default: return 0;
      }
    }
    default: return 0;
  }
}

// Starts inside out; if no segment arrives, min stays above max and font_sample_paint stops there.
struct FIT {
  double min_x = 1e35, min_y = 1e35, max_x = -1e35, max_y = -1e35;
  static int grow(const D_POINT* a, const D_POINT* b, void* user) {
    auto* f = static_cast<FIT*>(user);
    for (const D_POINT* p : {a, b}) {
      f->min_x = std::min(f->min_x, p->x), f->max_x = std::max(f->max_x, p->x);
      f->min_y = std::min(f->min_y, p->y), f->max_y = std::max(f->max_y, p->y);
    }
    return 1;
  }
};

// Maps text units to pixels, turning y round because pixels count downwards. With y0 = 0, scale 2
// and bottom 98, a point at y = 10 lands on row 78.
struct SAMPLE {
  plat::Surface2D* surface;
  double x0, y0, scale;
  int left, bottom;
  std::uint32_t colour;
  int segments = 0;
  static int draw(const D_POINT* a, const D_POINT* b, void* user) {
    auto* s = static_cast<SAMPLE*>(user);
    const auto sx = [s](double x) { return s->left + static_cast<int>(std::lround((x - s->x0) * s->scale)); };
    const auto sy = [s](double y) { return s->bottom - static_cast<int>(std::lround((y - s->y0) * s->scale)); };
    s->surface->draw_line(sx(a->x), sy(a->y), sx(b->x), sy(b->y), s->colour, 1);
    ++s->segments;
    return 1;
  }
};

}  // namespace gt_style

std::string text_style_number(double value) {
  char out[TEXT_NUMBER_SIZE];
  return text_format_number(value, 8, 3, 0, 0, 0, out);
}

// Takes one box's text into the record, or leaves the style as it was and sets refused. On a
// refusal edited stays set, so the box is tested again later.
int text_style_take(TEXT_STYLE_EDIT* e, int box, const char* text) {
  if (!gt_style::is_box(box)) return 0;
  char trimmed[gt_style::kBoxTextMax + 1];
  // Text beyond 28 characters is cut off, and null is read as an empty text.
  std::snprintf(trimmed, sizeof trimmed, "%s", text ? text : "");
  text_trim(trimmed);
  double v = 0;
  // Empty text skips the evaluation and leaves v at 0, which is fine for slant and spacings but is
  // refused below for height and width. An expression that overflows to infinity is refused here.
  if (trimmed[0] && (!mac_eval_number(trimmed, &v, 1) || !std::isfinite(v))) {
    e->refused = 1;
    return 0;
  }
  int refusal = 0;
  // Only the size counts, not the sign: a height of -5 passes, one of 0 does not.
  if (box == gt_style::kHeight && std::fabs(v) < geo_tolerance) refusal = gt_style::kMsgHeight;
  else if (box == gt_style::kWidth && std::fabs(v) < geo_angle_tolerance) refusal = gt_style::kMsgWidth;
  else if (box == gt_style::kSlant && (v < -gt_style::kSlantMax || v > gt_style::kSlantMax))
    refusal = gt_style::kMsgSlant;
  if (refusal) {
    msg_show(refusal, nullptr, 0);
    e->refused = 1;
    return 0;
  }
  // Typing the value already held, say 5.0 over 5, is accepted without marking the style as
  // changed.
  if (gt_style::value_of(e->style, box) != v) {
    gt_style::set_value_of(e->style, box, v);
    e->modified = 1;
  }
  e->edited[box - gt_style::kHeight] = 0;
  e->refused = 0;
  return 1;
}

const TEXT_STYLE& font_sample_style() {
  // Filled by position, so it depends on the member order of TEXT_STYLE.
  static const TEXT_STYLE style{0, 5, 100, 0, 0, 50};
  return style;
}

int font_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect, const std::uint8_t* font,
                      const TEXT_STYLE& style, const char* text) {
  // The background comes first, so every early return below still leaves a clean sample area.
  style_sample_paint(surface, rect);
  if (!font || !text) return 0;
  gt_style::FIT box;
  // Measuring pass. It needs the same font, style and text as the drawing pass, otherwise the fit
  // would not match what is drawn.
  draft_draw_styled_text(font, &style, text, &gt_style::FIT::grow, &box);
  if (box.min_x > box.max_x || box.min_y > box.max_y) return 0;
  const double dx = (box.max_x - box.min_x) * 0.1, dy = (box.max_y - box.min_y) * 0.1;
  // A tenth is added on both sides, so w and h are 1.2 times the text. A text of 100 by 20 in a
  // rectangle of 124 by 64 gives w = 120, h = 24 and 120 by 60 pixels of room; the scale is min(1,
  // 2.5) = 1, and the 36 units left in height are split 18 below and 18 above.
  const double w = box.max_x - box.min_x + 2 * dx, h = box.max_y - box.min_y + 2 * dy;
  const int pw = rect.right - rect.left - 4, ph = rect.bottom - rect.top - 4;
  if (pw <= 0 || ph <= 0) return 0;
  // A text without width or without height is scaled by its other side alone; with neither, 1e35
  // remains and the next line uses 1.
  double scale = std::min(w > 0 ? pw / w : 1e35, h > 0 ? ph / h : 1e35);
  if (!(scale < 1e34)) scale = 1;
  // Centred in the room the rectangle leaves.
  const double x0 = box.min_x - dx - (pw / scale - w) / 2, y0 = box.min_y - dy - (ph / scale - h) / 2;
  gt_style::SAMPLE s{&surface, x0, y0, scale, rect.left + 2, rect.bottom - 2, pal_rgb_of_index(0)};
  const plat::UiRect area{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  surface.set_clip(&area);
  draft_draw_styled_text(font, &style, text, &gt_style::SAMPLE::draw, &s);
  surface.set_clip(nullptr);
  return s.segments;
}

const std::string& font_file_last_previewed() { return gt_style::g_last_previewed; }

int font_file_preview_show(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle, int,
                           const char* path, int, int) {
  // Without a preview window only the description is worked out; the font is still read and
  // remembered.
  plat::Surface2D* surface = preview ? plat::ui().window_surface(preview) : nullptr;
  const plat::UiRect area = surface ? plat::UiRect{0, 0, surface->width(), surface->height()} : plat::UiRect{};
  std::string description;
  int result = 1;
  if (path && path[0]) {
    // Read here rather than through the loader, which reports every failure.
    const auto bytes = plat::read_file(plat::cp1251_to_utf8(path), 40u * 65536u);
    // Preset so that a file that could not be read at all, where the parser is not called, ends in
    // the same branch as a read error.
    int error = DRAFT_ERR_IO;
    std::size_t size = 0;
    char name[gt_style::kDescriptionSize] = {};
    std::uint8_t* font =
        bytes ? shape_font_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(),
                                      std::string(plat::path_file_name(path)).c_str(), &size, name, sizeof name, &error)
              : nullptr;
    if (font) {
      // Set only for a file that parsed as a font, so after a bad file the glyph button still has
      // the last good one.
      gt_style::g_last_previewed = path;
      description = name;
      if (surface) font_sample_paint(*surface, area, font, font_sample_style(), font_sample_text);
      // The font bytes belong to this function and are needed until the sample is painted.
      std::free(font);
    } else if (error == DRAFT_ERR_IO) {
      result = 0;
    } else {
      description = txt_load(draft_font_error_text(error));
      if (surface) style_sample_paint(*surface, area);
    }
  } else if (surface) {
    style_sample_paint(*surface, area);
  }
  // Also done with an empty description, which clears the text left by the file shown before.
  if (info) plat::ui().window_set_text(info, description.c_str());
  return result;
}

int font_glyphs_hook(plat::WindowHandle owner, const char* path) {
  // The remembered path is copied, so a later preview cannot change it while the glyph table is
  // open.
  const std::string file = path && path[0] ? std::string(path) : gt_style::g_last_previewed;
  // Without a table to show it in, the font is not loaded into the record.
  if (file.empty() || !draft_code_seams.glyph_pick || !drafting_state.draft_info) return 1;
  int error = 0;
  const std::int32_t font = draft_load_file(file.c_str(), &error);
  int code = 0;
  // The glyph chosen in the table is dropped; here the table only serves for looking.
  if (font) draft_code_seams.glyph_pick(owner, font, &code);
  return 1;
}

// The former hook and its text are saved in the initialiser list, before the body replaces them.
FontGlyphsHookScope::FontGlyphsHookScope() : before_(file_dialog_look()), text_before_(file_dialog_look_text()) {
  // No button while there is no glyph table to open.
  if (draft_code_seams.glyph_pick) file_dialog_look_set(&font_glyphs_hook, txt_load(gt_style::kGlyphsButton));
}

// Restores unconditionally, also when the constructor set nothing; scopes must therefore end in
// the reverse order of their start.
FontGlyphsHookScope::~FontGlyphsHookScope() { file_dialog_look_set(before_, text_before_.c_str()); }

int font_file_choose(std::int32_t* font) {
  DRAFT_INFO* info = drafting_state.draft_info;
  if (!info) return 0;
  char path[DRAFT_PATH_SIZE];
  // The prompt edits a copy. The record's path changes only after a successful load, so a bad file
  // does not become the next default.
  std::snprintf(path, sizeof path, "%s", info->font_path);
  // The file prompt marks its own question, on the line and in the dialog's title.
  const std::string prompt = txt_load(gt_style::kPromptFont);
  const FontGlyphsHookScope glyphs;
  const int r = inp_file_name_prompt_va(path, prompt.c_str(), 0, 1, nullptr, ".shx", nullptr);
  // Any answer but 3 counts as cancelled. From here on the result is 3 even if the load fails, so
  // callers must check the font block as well.
  if (r != 3) return 2;
  int error = 0;
  // The loader names the file and what is wrong with it.
  if (const std::int32_t block = draft_load_file(path, &error)) {
    std::snprintf(info->font_path, sizeof info->font_path, "%s", path);
    if (font) *font = block;
  }
  return 3;
}

int text_style_dialog(const char* title, TEXT_STYLE* style, std::int32_t* font, std::uint8_t* set_as_current) {
  TEXT_STYLE_EDIT e;
  e.title = title;
  e.style = *style;
  e.font = *font;
  // A null pointer becomes 2, which makes init disable the box.
  e.set_as_current = set_as_current ? *set_as_current : 2;
  // Runs once for OK or Cancel and again after each Load. Load has checked every box first, so the
  // copy holds the typed values and init shows them when the dialog reopens.
  for (;;) {
    TEXT_STYLE_EDIT* const outer = gt_style::g_edit;
    gt_style::g_edit = &e;
    const int r = dlg_run_template(gt_style::kTemplate, plat::ui().main_window(), &gt_style::proc, nullptr, 1);
    gt_style::g_edit = outer;
    // Cancelling drops the whole copy, including a font chosen through an earlier Load; the
    // caller's style and font stay untouched.
    if (r != 1) return 0;
    if (!e.load_request) break;
    e.load_request = 0;
    std::int32_t loaded = 0;
    // A cancelled prompt, a failed load or the same font leaves the record as it was, and the
    // dialog simply opens again.
    if (font_file_choose(&loaded) == 3 && loaded && loaded != e.font) {
      e.font = loaded;
      e.modified = 1;
    }
    e.set_as_current = set_as_current ? *set_as_current : 2;
  }
  *style = e.style;
  *font = e.font;
  if (set_as_current) *set_as_current = e.set_as_current;
  return 3;
}
