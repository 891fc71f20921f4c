/*
 * Edits the text template, rounding step, angle format and text style of a dimension's text,
 * either for one dimension or for the four groups of the current style. dim_text_style_dialog
 * loads a DIM_TEXT_EDIT and runs the template with proc, which hands its messages to init, paint
 * and command. Typed text is first merely flagged; take_all brings it into the record before
 * dim_text_store_group turns the lines into a template block. The record outlives the window, so
 * the dialog can close for the text style dialog and reopen with the edits intact. After OK,
 * put_style_group carries the groups into the drafting settings.
 */
#include "ui/styles/dim_text_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/msg/txt.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "frame/help.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/vp2.h"
#include "macro/eval.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "scene/drafting/dim_layout.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/dialogs/zwarn.h"
#include "ui/styles/dim_style_dialog.h"
#include "ui/styles/draft_codes.h"
#include "ui/styles/hatch_dialog.h"
#include "ui/styles/text_style_dialog.h"

namespace dim_t_style {

constexpr const char* kTemplate = "Dim_T_Style";
constexpr int kLine1 = 1001, kLine4 = 1004, kValue = 1401, kSample = 1408;
constexpr int kSteps = 1450, kAngleFormats = 1451, kKinds = 1452, kAsCurrent = 1220;
constexpr int kGlyphs = 1201, kOk = 1202, kCancelButton = 1203, kSymbols = 1204, kTextStyle = 1205, kHelp = 1100;
constexpr int kHelpTopic = 12022;
constexpr int kTitleStyle = 16244, kTitleSingle = 16245, kKindTexts = 16246, kAngleTexts = 16239;
constexpr int kTextStyleTitle = 16184;
// The Windows combo box notices CBN_SELENDOK and CBN_SELENDCANCEL.
constexpr unsigned kSelEndOk = 9, kSelEndCancel = 10;
// Counted in bytes, and applied alike to typed, loaded and inserted text.
constexpr int kLineMax = 256;
constexpr double kStyleSample = 123.456789, kAngleSample = 1.23456789;
constexpr double kSteps8[8] = {10, 1, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001};

bool is_line(int id) { return id >= kLine1 && id <= kLine4; }

// The settings' four groups; null without drafting data.
DIM_TEXT_STYLE* style_groups() {
  return drafting_state.draft_settings ? drafting_state.draft_settings->dim_styles : nullptr;
}

// Kind k's group of the current style takes `group`; the settings keep one
// use of their template block.
void put_style_group(int k, const DIM_TEXT_STYLE& group) {
  DRAFT_SETTINGS* s = drafting_state.draft_settings;
  if (!s || k < 0 || k > 3) return;
  // templates[k] holds one use of its block, so a change of block takes a use of the new one and
  // gives back that of the old. With the same block the use is already held.
  if (s->templates[k] != group.text_template) {
    draft_text_use(group.text_template);
    draft_text_release(s->templates[k]);
    s->templates[k] = group.text_template;
  }
  s->dim_styles[k] = group;
}

void show_value(plat::TmplDialog& d, const DIM_TEXT_EDIT& e) {
  char text[DIM_TEXT_SIZE];
  const DIM_TEXT_STYLE group = e.group;
  d.set_text(kValue, dim_format_value(e.sample, &group, text));
}

// Shows the current group and lines in the controls; used at opening and after a change of kind.
void fill(plat::TmplDialog& d, DIM_TEXT_EDIT& e) {
  for (int i = 0; i < 4; ++i) d.set_text(kLine1 + i, e.lines[i].c_str());
  // Cleared after the texts are set, so that a change notice raised by set_text does not count as
  // typing.
  e.lines_typed = 0;
  show_value(d, e);
  d.list_reset(kSteps);
  int chosen = -1;
  const double step = e.group.step;
  for (int i = 0; i < 8; ++i) {
    d.list_add(kSteps, dim_text_step_text(kSteps8[i]).c_str());
    // The tolerance lies far below the smallest listed step, 0.000001, so neighbours cannot be
    // confused. A step such as 0.5 matches no entry and leaves chosen at -1.
    if (std::fabs(kSteps8[i] - step) < 1e-12) chosen = i;
  }
  d.list_select(kSteps, chosen);
  // Set after the selection, so that a step outside the list still shows in the box.
  d.set_text(kSteps, dim_text_step_text(step).c_str());
  e.step_typed = 0;
  d.list_reset(kAngleFormats);
  const bool angular = e.group_kind == DIM_KIND_ANGULAR;
  if (angular) {
    for (int i = 0; i < 4; ++i) d.list_add(kAngleFormats, txt_load(kAngleTexts + i));
    // The low three bits of format hold the angle format; the other bits are masked off here and
    // kept when a new one is chosen.
    d.list_select(kAngleFormats, e.group.format & 7);
  }
  d.enable(kAngleFormats, angular);
  d.invalidate();
}

// Runs again at each reopening, so it takes everything from the record. In single mode the kind
// list holds one fixed entry; in style mode the check box is fixed as checked.
void init(plat::TmplDialog& d, DIM_TEXT_EDIT& e) {
  const bool style_mode = e.kind == DIM_TEXT_STYLE_MODE;
  d.set_caption(txt_load(style_mode ? kTitleStyle : kTitleSingle));
  d.list_reset(kKinds);
  if (style_mode) {
    for (int k = 0; k < 4; ++k) d.list_add(kKinds, txt_load(kKindTexts + k));
    d.list_select(kKinds, e.group_kind);
  } else {
    d.list_add(kKinds, txt_load(kKindTexts + e.kind));
    d.list_select(kKinds, 0);
  }
  d.enable(kKinds, style_mode);
  d.set_check(kAsCurrent, style_mode ? 1 : e.as_current);
  d.enable(kAsCurrent, !style_mode);
  fill(d, e);
  wnd_center_on_desktop(d.handle());
}

// The edits' texts into the record.
void take_lines(plat::TmplDialog& d, DIM_TEXT_EDIT& e) {
  // Without typing since the last take the record already matches the boxes.
  if (!e.lines_typed) return;
  for (int i = 0; i < 4; ++i) {
    std::string line = d.text(kLine1 + i);
    if (line.size() > kLineMax) line.resize(kLineMax);
    // Compared after the cut to kLineMax and before the assignment, so text typed and then
    // restored does not by itself mark a change.
    if (line != e.lines[i]) e.modified = 1;
    e.lines[i] = line;
  }
  e.lines_typed = 0;
  d.invalidate();
}

// The box is rewritten from the record whether or not the text was accepted: with a step of 0.01,
// typing "abc" brings 0.01 back.
void take_step(plat::TmplDialog& d, DIM_TEXT_EDIT& e, const std::string& text) {
  dim_text_take_step(&e, text.c_str());
  e.step_typed = 0;
  d.set_text(kSteps, dim_text_step_text(e.group.step).c_str());
  show_value(d, e);
  d.invalidate();
}

void take_all(plat::TmplDialog& d, DIM_TEXT_EDIT& e) {
  take_lines(d, e);
  if (e.step_typed) take_step(d, e, d.text(kSteps));
}

// Start and end are equal, so a code inserted next replaces nothing: for "R<>" both become 3.
void remember_caret(plat::TmplDialog& d, DIM_TEXT_EDIT& e, int id) {
  e.caret_edit = id;
  const std::string text = d.text(id);
  // The toolkits' caret is not reached through the template: behind the text.
  e.caret_start = e.caret_end = static_cast<int>(text.size());
}

void insert_code(plat::TmplDialog& d, DIM_TEXT_EDIT& e, const std::string& code) {
  // Typed text must be in the record first, since the box is rewritten from e.lines below and
  // would lose it.
  take_lines(d, e);
  if (code.empty()) return;
  dim_text_insert_code(&e, code);
  d.set_text(e.caret_edit, e.lines[e.caret_edit - kLine1].c_str());
  e.lines_typed = 0;
  d.set_focus(e.caret_edit);
  d.invalidate();
}

// Draws the sample in two passes: the first collects the extent of the strokes, the second draws
// them through a map fitted to that extent. Without a font the background alone remains.
void paint(plat::Surface2D& s, const plat::UiRect& rect, const DIM_TEXT_EDIT& e) {
  style_sample_paint(s, rect);
  std::int32_t n = 0;
  const std::uint8_t* font = e.group.font ? draft_font_bytes(e.group.font, &n) : nullptr;
  if (!font) return;
  const std::string bytes = dim_text_template_bytes(e.lines);
  const DIM_TEXT_STYLE group = e.group;
  struct BOX {
    // Starts inside out, so that a text without strokes is recognised afterwards by x0 > x1.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    static int grow(const D_POINT* a, const D_POINT* b, void* user) {
      auto* box = static_cast<BOX*>(user);
      for (const D_POINT* p : {a, b}) {
        box->x0 = std::min(box->x0, p->x), box->x1 = std::max(box->x1, p->x);
        box->y0 = std::min(box->y0, p->y), box->y1 = std::max(box->y1, p->y);
      }
      return 1;
    }
  } box;
  dim_text_draw(e.sample, &group, bytes.c_str(), font, 1.0, &BOX::grow, &box);
  if (box.x0 > box.x1 || box.y0 > box.y1) return;
  // A margin of 5 percent on each side: an extent of 40 by 10 gets 2 and 0.5. The least value
  // keeps the window from having no height or width when the strokes lie on one line.
  const double mx = std::max((box.x1 - box.x0) * 0.05, 1e-6), my = std::max((box.y1 - box.y0) * 0.05, 1e-6);
  struct PEN {
    plat::Surface2D* surface;
    VP2_MAP map;
    static int line(const D_POINT* a, const D_POINT* b, void* user) {
      auto* p = static_cast<PEN*>(user);
      std::int16_t ax, ay, bx, by;
      vp2_world_to_device(&p->map, a->x, a->y, &ax, &ay);
      vp2_world_to_device(&p->map, b->x, b->y, &bx, &by);
      p->surface->draw_line(ax, ay, bx, by, pal_rgb_of_index(0), 1);
      return 1;
    }
  } pen{&s, {}};
  vp2_init(&pen.map);
  // For a rectangle from 0 to 100 the map runs from 2 to 97 and the clip area below from 2 to 98.
  pen.map.dx0 = static_cast<std::int16_t>(rect.left + 2), pen.map.dy0 = static_cast<std::int16_t>(rect.top + 2);
  pen.map.dx1 = static_cast<std::int16_t>(rect.right - 3), pen.map.dy1 = static_cast<std::int16_t>(rect.bottom - 3);
  if (vp2_set_world_window(&pen.map, box.x0 - mx, box.y0 - my, box.x1 + mx, box.y1 + my) != 0) return;
  const plat::UiRect area{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  s.set_clip(&area);
  dim_text_draw(e.sample, &group, bytes.c_str(), font, 1.0, &PEN::line, &pen);
  s.set_clip(nullptr);
}

void ask_to_keep(plat::TmplDialog& d, DIM_TEXT_EDIT& e) {
  if (!e.modified) {
    d.end(0);
    return;
  }
  switch (zwarn_ask_default(d.handle())) {
    // Keeping goes through the OK command, so the lines, the step and the check box are taken just
    // as by the button. Answers other than 0 and 1 leave the dialog open.
    case 0: d.post(plat::WM_COMMAND, kOk, 0); break;
    case 1: d.end(0); break;
    default: break;
  }
}

void command(plat::TmplDialog& d, DIM_TEXT_EDIT& e, int id, unsigned code) {
  switch (id) {
    case plat::IDOK: d.focus_next(false); return;
    case plat::IDCANCEL: ask_to_keep(d, e); return;
    case kCancelButton: d.end(0); return;
    case kOk:
    case kTextStyle:
      // Both buttons store the edits and end with 1; style_request tells dim_text_style_dialog
      // whether to finish or to open the text style dialog and come back. The lines must be taken
      // before the group is stored.
      take_all(d, e);
      e.as_current = d.check(kAsCurrent) ? 1 : 0;
      dim_text_store_group(&e);
      e.style_request = id == kTextStyle;
      d.end(1);
      return;
    case kHelp: help_show_topic(kHelpTopic); return;
    case kGlyphs: {
      char out[16];
      int glyph = 0;
      if (font_style_copy_clipboard(d.handle(), e.group.font, &glyph, out, sizeof out)) insert_code(d, e, out);
      return;
    }
    case kSymbols: {
      char out[16];
      int symbol = 0;
      if (font_style_copy_clipboard_dpc(d.handle(), &symbol, out, sizeof out)) insert_code(d, e, out);
      return;
    }
    case kAsCurrent: e.modified = 1; return;
    case kSteps:
      if (code == plat::CBN_EDITCHANGE) {
        // Typing is evaluated when the box loses the focus or at take_all, so a half typed number
        // is not rejected and overwritten.
        e.step_typed = 1;
      } else if (code == plat::CBN_KILLFOCUS && e.step_typed) {
        take_step(d, e, d.text(kSteps));
      } else if (code == plat::CBN_SELCHANGE || code == kSelEndOk) {
        const int at = d.list_selection(kSteps);
        // The text comes from the list entry, because a Windows combo box may not yet show the new
        // choice in its edit field during this notice.
        if (at >= 0) take_step(d, e, d.list_text(kSteps, at));
      }
      return;
    case kAngleFormats:
      if (code == plat::CBN_SELCHANGE || code == kSelEndOk) {
        const int at = d.list_selection(kAngleFormats);
        // One choice can raise both notices; the second finds the format already set and does
        // nothing.
        if (at >= 0 && at < 8 && at != (e.group.format & 7)) {
          // Replaces the low three bits alone: format 10 with entry 3 becomes 8 | 3 = 11.
          e.group.format = static_cast<std::uint8_t>((e.group.format & ~7) | at);
          e.modified = 1;
          show_value(d, e);
          d.invalidate();
        }
      } else if (code == kSelEndCancel) {
        // A list closed without a choice goes back to the format in the record.
        d.list_select(kAngleFormats, e.group.format & 7);
      }
      return;
    case kKinds:
      if (e.kind == DIM_TEXT_STYLE_MODE && (code == plat::CBN_SELCHANGE || code == kSelEndOk)) {
        const int k = d.list_selection(kKinds);
        if (k < 0 || k > 3 || k == e.group_kind) return;
        // Pending text belongs to the old kind, so it is taken before the switch stores that group
        // and loads the next.
        take_all(d, e);
        dim_text_switch_kind(&e, k);
        fill(d, e);
      }
      return;
    default:
      if (is_line(id)) {
        if (code == plat::EN_CHANGE) {
          e.lines_typed = 1;
        } else if (code == plat::EN_SETFOCUS || code == plat::EN_KILLFOCUS) {
          // Remembered on leaving too, so that the glyph and symbol buttons, which take the focus,
          // still know the line.
          remember_caret(d, e, id);
          if (code == plat::EN_KILLFOCUS) take_lines(d, e);
        }
      }
      return;
  }
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                   void* context) {
  DIM_TEXT_EDIT& e = *static_cast<DIM_TEXT_EDIT*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: init(d, e); return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) paint(*s, d.rect(kSample), e);
      return 0;
    // Closing the window takes the same path as Escape, with its question.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDCANCEL, 0); return 1;
    case plat::WM_COMMAND:
      command(d, e, static_cast<int>(plat::lo_word(wparam)), plat::hi_word(wparam));
      return 1;
    default: return 0;
  }
}

// The text style of the group, and of all four kinds when the answer says so.
void edit_text_style(DIM_TEXT_EDIT& e) {
  TEXT_STYLE style = e.group.text;
  std::int32_t font = e.group.font;
  std::uint8_t all = 0;
  // The first field of the text serves as title, the whole text when that field is missing or
  // empty.
  const char* field = txt_res_field(kTextStyleTitle, 1);
  const std::string title = field && *field ? field : txt_load(kTextStyleTitle);
  if (text_style_dialog(title.c_str(), &style, &font, &all) != 3) return;
  e.group.text = style;
  e.group.font = font;
  // Makes Escape in the reopened dialog ask before dropping the new style.
  e.modified = 1;
  if (e.kind == DIM_TEXT_STYLE_MODE) e.groups[e.group_kind] = e.group;
  if (!all) return;
  for (DIM_TEXT_STYLE& g : e.groups) g.text = style, g.font = font;
  if (DIM_TEXT_STYLE* current = style_groups())
    for (int k = 0; k < 4; ++k) current[k].text = style, current[k].font = font;
}

}  // namespace dim_t_style

std::string dim_text_template_bytes(const std::string lines[4]) {
  // Empty lines between filled ones are kept, so each line holds its position: "<>", "", "x", ""
  // gives last = 2 and three ended lines between the marks. Four empty lines still give one empty
  // line.
  int last = 0;
  for (int i = 0; i < 4; ++i)
    if (!lines[i].empty()) last = i;
  std::string out(1, DRAFT_TEXT_LIST_MARK);
  for (int i = 0; i <= last; ++i) {
    out += lines[i];
    out.push_back('\0');
  }
  out.push_back(DRAFT_TEXT_LIST_MARK);
  return out;
}

void dim_text_template_lines(std::int32_t block, std::string lines[4]) {
  for (int i = 0; i < 4; ++i) lines[i].clear();
  const std::vector<std::string> got = draft_text_lines(block);
  // Lines beyond the fourth are left out.
  for (std::size_t i = 0; i < got.size() && i < 4; ++i) lines[i] = got[i].substr(0, dim_t_style::kLineMax);
}

std::string dim_text_step_text(double step) {
  char out[TEXT_NUMBER_SIZE];
  return text_skip_blanks(text_format_number(step, 0, 6, 1, 0, 0, out));
}

int dim_text_take_step(DIM_TEXT_EDIT* e, const char* text) {
  char trimmed[128];
  std::snprintf(trimmed, sizeof trimmed, "%s", text ? text : "");
  text_trim(trimmed);
  double v = 0;
  // The finite test is needed beside the lower bound, because a NaN compares false with everything
  // and would pass it.
  if (!trimmed[0] || !mac_eval_number(trimmed, &v, 1) || !std::isfinite(v) || v < geo_angle_tolerance) return 0;
  if (v != e->group.step) {
    e->group.step = v;
    e->modified = 1;
  }
  return 1;
}

void dim_text_store_group(DIM_TEXT_EDIT* e) {
  // A block of the same lines stays, also one kept in the plain one-line form.
  std::string old[4];
  dim_text_template_lines(e->group.text_template, old);
  // A group without a block counts as different even when its four lines are empty, and so gets
  // one.
  bool same = e->group.text_template != 0;
  for (int i = 0; i < 4; ++i) same = same && old[i] == e->lines[i];
  if (!same) {
    const std::string bytes = dim_text_template_bytes(e->lines);
    // Changed lines go into a block of their own. When no block comes back (0), the group keeps
    // its former template.
    if (const std::int32_t block =
            draft_set_block(DRAFT_LIST_TEXTS, bytes.data(), static_cast<std::int32_t>(bytes.size())))
      e->group.text_template = block;
  }
  // Copied last, so that the slot receives the new template number as well.
  if (e->kind == DIM_TEXT_STYLE_MODE) e->groups[e->group_kind] = e->group;
}

void dim_text_switch_kind(DIM_TEXT_EDIT* e, int kind) {
  if (kind < 0 || kind > 3) return;
  // Stored while group_kind still names the old slot; after the next line the group would land in
  // the wrong one.
  dim_text_store_group(e);
  e->group_kind = kind;
  e->group = e->groups[kind];
  e->sample = kind == DIM_KIND_ANGULAR ? dim_t_style::kAngleSample : dim_t_style::kStyleSample;
  dim_text_template_lines(e->group.text_template, e->lines);
}

void dim_text_insert_code(DIM_TEXT_EDIT* e, const std::string& code) {
  if (!dim_t_style::is_line(e->caret_edit)) e->caret_edit = dim_t_style::kLine1, e->caret_start = e->caret_end = 0;
  std::string& line = e->lines[e->caret_edit - dim_t_style::kLine1];
  const int size = static_cast<int>(line.size());
  // The caret can lie beyond the line, for instance when it was taken from a text since cut to
  // kLineMax. Start and end are brought into the line in this order, so that end is not before
  // start.
  const int start = std::clamp(std::min(e->caret_start, e->caret_end), 0, size);
  const int end = std::clamp(std::max(e->caret_start, e->caret_end), start, size);
  line.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), code);
  if (line.size() > dim_t_style::kLineMax) line.resize(dim_t_style::kLineMax);
  // The caret follows the cut: a code of 4 bytes behind a line of 255 gives 259, so line and caret
  // both stop at 256.
  e->caret_start = e->caret_end = std::min(start + static_cast<int>(code.size()), dim_t_style::kLineMax);
  e->modified = 1;
}

int dim_text_style_dialog(int kind, double sample, DIM_TEXT_STYLE* group) {
  if (kind < 0 || kind > DIM_TEXT_STYLE_MODE) return 2;
  DIM_TEXT_EDIT e;
  e.kind = kind;
  if (kind == DIM_TEXT_STYLE_MODE) {
    const DIM_TEXT_STYLE* current = dim_t_style::style_groups();
    // Style mode needs the drafting settings. A single dimension can be edited without them;
    // put_style_group then does nothing.
    if (!current) return 2;
    for (int k = 0; k < 4; ++k) e.groups[k] = current[k];
    e.group_kind = 0;
    e.group = e.groups[0];
    e.sample = dim_t_style::kStyleSample;
  } else {
    if (!group) return 2;
    e.group_kind = kind;
    e.group = *group;
    e.sample = sample;
  }
  dim_text_template_lines(e.group.text_template, e.lines);
  // Each pass opens the dialog anew on the same record, until OK ends it without a text style
  // request or another result cancels.
  for (;;) {
    const int r = dlg_run_template(dim_t_style::kTemplate, plat::ui().main_window(), &dim_t_style::proc, &e, 1);
    if (r != 1) return 2;
    if (!e.style_request) break;
    e.style_request = 0;
    dim_t_style::edit_text_style(e);
  }
  if (kind == DIM_TEXT_STYLE_MODE) {
    // Groups whose template block did not change leave the use counts alone.
    for (int k = 0; k < 4; ++k) dim_t_style::put_style_group(k, e.groups[k]);
  } else {
    *group = e.group;
    if (e.as_current) dim_t_style::put_style_group(kind, e.group);
  }
  return 3;
}

// Until this has run, the seam has no text dialog to call.
void dim_text_dialog_install() { dim_style_dialog_seams.text_dialog = &dim_text_style_dialog; }
