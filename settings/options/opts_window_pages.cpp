/*
 * Three pages that edit the command window's look, the work window's drawing and input values, and
 * a set of dialog switches. The command window page keeps its style and font edits in look_, from
 * which the preview is painted, and copies them to ui_record only in ApplyPage. The work window
 * page holds just the highlight colour in a member and otherwise reads its controls on OK. Numbers
 * go through store_value, which marks the page changed only on a real difference, and the pages
 * store nothing unless they were shown.
 */
#include "settings/options/opts_window_pages.h"

#include "core/app/app_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/window/main_loop.h"
#include "input/point_state.h"
#include "macro/macro_state.h"
#include "platform/ui/ui.h"
#include "render/gl/gl_settings.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"
#include "settings/options/opts_exp_pages.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kButtonFace = 15;  // the system colour of a button's face
constexpr int kKindTexts = 5414;

// Whole number of an edit; false when it is no number.
bool read_whole(COptsPage& page, int id, std::int32_t* value) {
  // The fraction is cut off and the result clamped before the cast, because converting a double
  // outside the integer's range is undefined: -2.7 gives -2, and 3000000000 gives 2147483647.
  double v = 0;
  std::string message;
  if (!opts_eval_edit(page.window()->text(id), &v, &message)) return false;
  *value = std::int32_t(std::clamp(std::trunc(v), -2147483648.0, 2147483647.0));
  return true;
}

// Field and value must have exactly the same type for T to be deduced, hence the casts at the
// calls.
template <typename T>
void store_value(COptsPage& page, T& field, T value) {
  if (field == value) return;
  field = value;
  page.mark_changed();
}

// The list position equals the field number, so a stored mode can be passed directly as
// `selected`. A missing field is added as an empty entry to keep the later positions in step.
void fill_fields(plat::TmplDialog& w, int id, int text, int selected) {
  w.list_reset(id);
  const int count = txt_res_field_count(text);
  for (int i = 0; i < count; ++i) {
    const char* field = txt_res_field(text, i);
    w.list_add(id, field ? field : "");
  }
  w.list_select(id, selected);
}

// Compares member by member. A member added to CMD_STYLE has to be added here too, or a change to
// it alone would not be noticed by ApplyPage.
bool styles_equal(const CMD_STYLE& a, const CMD_STYLE& b) {
  return a.text_color == b.text_color && a.back_color == b.back_color && a.word_a == b.word_a &&
         a.word_b == b.word_b && a.transparent == b.transparent && a.beep == b.beep;
}

}  // namespace

// ---------------------------------------------------------------- the command window

struct OPTS_CMD_LOOK {
  // What the command window page edits and compares as one unit: the font, its colour and the
  // styles of the four kinds of line.
  plat::LogFont font{};
  std::uint32_t font_colour = 0;
  CMD_STYLE styles[4]{};
};

namespace {

// Returns a copy, so editing it does not touch ui_record. Without a ui_record the look stays
// zeroed.
OPTS_CMD_LOOK cmd_look_current() {
  OPTS_CMD_LOOK look;
  if (!ui_record) return look;
  look.font = ui_record->cmd_font.font;
  look.font_colour = ui_record->cmd_font_colour;
  std::copy(ui_record->cmd_styles, ui_record->cmd_styles + 4, look.styles);
  return look;
}

// The face name is compared only up to its terminator, so leftover characters behind it do not
// make two equal fonts differ.
bool cmd_look_equal(const OPTS_CMD_LOOK& a, const OPTS_CMD_LOOK& b) {
  const plat::LogFont &f = a.font, &g = b.font;
  const bool fonts = f.height == g.height && f.width == g.width && f.escapement == g.escapement &&
                     f.orientation == g.orientation && f.weight == g.weight && f.italic == g.italic &&
                     f.underline == g.underline && f.strike_out == g.strike_out && f.char_set == g.char_set &&
                     f.out_precision == g.out_precision && f.clip_precision == g.clip_precision &&
                     f.quality == g.quality && f.pitch_and_family == g.pitch_and_family &&
                     std::strncmp(f.face_name, g.face_name, sizeof f.face_name) == 0;
  if (!fonts || a.font_colour != b.font_colour) return false;
  for (int i = 0; i < 4; ++i)
    if (!styles_equal(a.styles[i], b.styles[i])) return false;
  return true;
}

}  // namespace

COptsCmdWindowPage::COptsCmdWindowPage(COptsStackedDlg* owner)
    : COptsPage(10037, owner), look_(std::make_unique<OPTS_CMD_LOOK>()) {}
// Defined here, where OPTS_CMD_LOOK is a complete type, because unique_ptr needs the full type to
// delete it.
COptsCmdWindowPage::~COptsCmdWindowPage() = default;

namespace {
constexpr int kFirstKind = 501, kTextColour = 202, kBackColour = 203, kTransparent = 431, kBeep = 432;
constexpr int kFont = 201, kPreview = 304, kEcho = 433, kReport = 434;
}  // namespace

bool COptsCmdWindowPage::OnInitDialog() {
  *look_ = cmd_look_current();
  kind_ = 0;
  window()->set_check(kEcho, macro_state.mac_echo ? 1 : 0);
  window()->set_check(kReport, macro_state.mac_position_report ? 1 : 0);
  show_kind();
  return true;
}

// One set of controls serves all four kinds: this loads them from the style of kind_. The colour
// controls show the palette indices, not the RGB values.
void COptsCmdWindowPage::show_kind() {
  plat::TmplDialog& w = *window();
  for (int i = 0; i < 4; ++i) w.set_check(kFirstKind + i, i == kind_ ? 1 : 0);
  const CMD_STYLE& s = look_->styles[kind_];
  w.set_check(kTransparent, s.transparent ? 1 : 0);
  w.set_check(kBeep, s.beep ? 1 : 0);
  w.set_text(kTextColour, std::to_string(s.word_a).c_str());
  w.set_text(kBackColour, std::to_string(s.word_b).c_str());
  paint_preview();
}

// Writes the two check boxes into the style of the current kind_, so it must run before kind_
// moves on; otherwise the marks would land in the newly chosen style.
void COptsCmdWindowPage::keep_checks() {
  CMD_STYLE& s = look_->styles[kind_];
  s.transparent = window()->check(kTransparent) == 1 ? 1 : 0;
  s.beep = window()->check(kBeep) == 1 ? 1 : 0;
}

void COptsCmdWindowPage::paint_preview() {
  plat::UiBackend& ui = plat::ui();
  plat::WindowHandle item = ui.dialog_item(window()->handle(), kPreview);
  plat::Surface2D* s = item ? ui.window_surface(item) : nullptr;
  if (!s) return;
  plat::UiRect r{4, 10, s->width() - 4, s->height() - 4};
  // A control too small for the margins is left unpainted.
  if (r.right <= r.left || r.bottom <= r.top) return;
  s->fill_rect(r, ui.system_color(kButtonFace));
  r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  s->select_font(look_->font);
  int cx = 0, height = 0;
  s->text_extent("99", 2, &cx, &height);
  // The line height comes from the chosen font. At least 1 is used, so the four lines never
  // collapse onto one another.
  height = std::max(height, 1);
  for (int i = 0; i < 4; ++i) {
    const CMD_STYLE& style = look_->styles[i];
    const plat::UiRect line{r.left + 2, r.top + 2 + i * height, r.right - 2, r.top + 2 + (i + 1) * height};
    // A transparent style gets no fill of its own, so the button face painted above shows through.
    if (!style.transparent) s->fill_rect(line, style.back_color);
    // The names of the four kinds are fields 4 to 7 of this text; a missing one leaves its line
    // without words.
    const char* text = text_field_of(txt_load(kKindTexts), i + 4);
    if (text) s->draw_text(line.left, line.top, text, int(std::strlen(text)), style.text_color);
  }
  // Takes the preview font off the surface again, so that later drawing on it does not inherit the
  // font.
  s->select_default_font();
}

bool COptsCmdWindowPage::ApplyPage() {
  if (!was_shown()) return true;
  store_flag(kEcho, macro_state.mac_echo);
  store_flag(kReport, macro_state.mac_position_report);
  // Takes the check boxes of the kind on display into look_ before it is compared.
  keep_checks();
  // The whole look is compared: one colour is enough to make the font and lay the frame out anew.
  if (ui_record && !cmd_look_equal(*look_, cmd_look_current())) {
    // Colour indices and RGB values travel together inside the styles. Both flag bits are set
    // because opts_effects reports command_font only when the page is also marked changed.
    ui_record->cmd_font.font = look_->font;
    ui_record->cmd_font_colour = look_->font_colour;
    std::copy(look_->styles, look_->styles + 4, ui_record->cmd_styles);
    m_nFlags |= OPTS_FLAG_CMD_FONT | OPTS_FLAG_CHANGED;
  }
  return true;
}

std::intptr_t COptsCmdWindowPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message == plat::WM_PAINT) {
    // The preview is drawn directly on the item's surface, so it has to be drawn again whenever
    // the window is painted.
    paint_preview();
    return 0;
  }
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
  const int id = int(plat::lo_word(wparam));
  if (id >= kFirstKind && id < kFirstKind + 4) {
    // The old kind's marks are saved first, then kind_ changes, then show_kind overwrites the
    // controls.
    keep_checks();
    kind_ = id - kFirstKind;
    show_kind();
  } else if (id == kTransparent || id == kBeep) {
    keep_checks();
    paint_preview();
  } else if (id == kTextColour || id == kBackColour) {
    CMD_STYLE& s = look_->styles[kind_];
    // A reference into the style, so that the assignment below changes the stored index, while
    // `chosen` stays separate until the choice is known to be valid.
    std::int32_t& index = id == kTextColour ? s.word_a : s.word_b;
    int chosen = index;
    // A cancelled choice or an index outside 0..255 leaves both the index and its RGB value as
    // they were, which keeps the pair consistent.
    if (!opts_pick_colour_index(&chosen) || chosen < 0 || chosen > 255) return 1;
    index = chosen;
    (id == kTextColour ? s.text_color : s.back_color) = pal_rgb_of_index(chosen);
    show_kind();
  } else if (id == kFont) {
    // Works on look_, so a new font shows in the preview but reaches ui_record only in ApplyPage.
    if (plat::ui().choose_font(window()->handle(), look_->font, look_->font_colour)) paint_preview();
  } else {
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- the work window

namespace {
constexpr int kThick = 101, kLive = 102, kBreak = 103, kBlink = 104, kDash = 105, kCell = 106, kPlaceBreak = 107;
constexpr int kNested = 431, kCornerTransparent = 433, kMissingTables = 434, kShowPending = 435;
constexpr int kDisplayMode = 231, kHighlightMode = 232, kGlPreset = 233, kHighlightColour = 202;
constexpr int kDisplayTexts = 13941, kHighlightTexts = 13940, kGlTexts = 13988;
// The order must match the values array in OnInitDialog, which is paired with this list by
// position.
constexpr int kWholeEdits[] = {kLive, kBreak, kBlink, kDash, kCell, kPlaceBreak};

// Without an app_record the edit shows 0, and ApplyPage does not store that edit.
std::int32_t cell_size() { return app_record ? app_record->colour_cell_size : 0; }
}  // namespace

bool COptsWorkWindowPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  const int thick = app_record ? app_record->thick_line_limit : 0;
  // The limit is stored in tenths: 25 is shown as 2.5.
  w.set_text(kThick, opts_number_text(thick / 10.0).c_str());
  const std::int32_t values[] = {inp_live_interval,         redraw_state.poll_interval,
                                 std::int32_t(redraw_state.blink_interval), redraw_state.checker_cell,
                                 cell_size(),               redraw_state.poll_step_default};
  for (int i = 0; i < 6; ++i) w.set_text(kWholeEdits[i], std::to_string(values[i]).c_str());
  // The box has the opposite sense of the variable: it is checked when the value is 0. ApplyPage
  // reverses it again.
  w.set_check(kNested, view_menu_nested_list ? 0 : 1);
  w.set_check(kCornerTransparent, redraw_state.pic_corner_transparent ? 1 : 0);
  w.set_check(kMissingTables, app_state.app_report_missing_tables ? 1 : 0);
  w.set_check(kShowPending, start_show_pending ? 1 : 0);
  fill_fields(w, kDisplayMode, kDisplayTexts, views_state.view_display_mode);
  fill_fields(w, kHighlightMode, kHighlightTexts, reg_settings.reg_screen_highlight_strong);
  fill_fields(w, kGlPreset, kGlTexts, glset_preset());
  // Holds the choice while the dialog is open; the setting itself changes only in ApplyPage.
  highlight_colour_ = reg_settings.reg_screen_highlight_strong_colour;
  w.set_text(kHighlightColour, std::to_string(highlight_colour_).c_str());
  return true;
}

void COptsWorkWindowPage::PageHide() {
  HideTip(kThick);
  for (int id : kWholeEdits) HideTip(id);
}

std::intptr_t COptsWorkWindowPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t) {
  if (message != plat::WM_COMMAND) return 0;
  const int id = int(plat::lo_word(wparam)), code = int(plat::hi_word(wparam));
  if (code == plat::EN_KILLFOCUS) {
    // The upper end 25.5 is the largest byte, 255, in tenths.
    if (id == kThick) opts_check_range(*this, id, 0, 25.5);
    else if (id >= kLive && id <= kPlaceBreak) opts_check_range(*this, id, 0, 0, 5);
    return 1;
  }
  if (id == kHighlightColour && code == plat::BN_CLICKED) {
    int chosen = highlight_colour_;
    // Only an index that fits the byte field is kept, so the cast in ApplyPage loses nothing.
    if (opts_pick_colour_index(&chosen) && chosen >= 0 && chosen <= 255) {
      highlight_colour_ = chosen;
      window()->set_text(kHighlightColour, std::to_string(chosen).c_str());
    }
    return 1;
  }
  return 0;
}

bool COptsWorkWindowPage::ApplyPage() {
  if (!was_shown()) return true;
  plat::TmplDialog& w = *window();
  double v = 0;
  std::string message;
  // Back to tenths, cut and clamped to a byte: 2.57 is stored as 25 and 30 as 255.
  if (app_record && opts_eval_edit(w.text(kThick), &v, &message))
    store_value(*this, app_record->thick_line_limit, std::uint8_t(std::clamp(std::trunc(v * 10), 0.0, 255.0)));
  std::int32_t n = 0;
  if (read_whole(*this, kLive, &n)) store_value(*this, inp_live_interval, n);
  if (read_whole(*this, kBreak, &n)) store_value(*this, redraw_state.poll_interval, int(n));
  // A period below 0 means no blinking, as 0 does.
  if (read_whole(*this, kBlink, &n)) store_value(*this, redraw_state.blink_interval, unsigned(std::max(n, 0)));
  if (read_whole(*this, kDash, &n)) store_value(*this, redraw_state.checker_cell, int(n));
  if (app_record && read_whole(*this, kCell, &n)) store_value(*this, app_record->colour_cell_size, n);
  store_value(*this, view_menu_nested_list, std::int32_t(w.check(kNested) == 1 ? 0 : 1));
  store_flag(kCornerTransparent, redraw_state.pic_corner_transparent);
  store_flag(kMissingTables, app_state.app_report_missing_tables);
  store_flag(kShowPending, start_show_pending);
  // A negative selection means that no entry is chosen, and the stored mode is kept. The two lists
  // below follow the same rule.
  if (const int mode = w.list_selection(kDisplayMode); mode >= 0)
    store_value(*this, views_state.view_display_mode, std::int32_t(mode));
  if (const int mode = w.list_selection(kHighlightMode); mode >= 0)
    store_value(*this, reg_settings.reg_screen_highlight_strong, std::uint8_t(mode));
  store_value(*this, reg_settings.reg_screen_highlight_strong_colour, std::uint8_t(highlight_colour_));
  if (read_whole(*this, kPlaceBreak, &n)) store_value(*this, redraw_state.poll_step_default, int(n));
  // glset_preset returns a reference, so store_value compares and assigns the preset itself
  // through it.
  if (const int preset = w.list_selection(kGlPreset); preset >= 0) store_value(*this, glset_preset(), preset);
  return true;
}

// ---------------------------------------------------------------- dialogs

namespace {
struct DialogBox {
  int control;
  std::int32_t* variable;
};
// Pairs each check box with its variable for both filling and storing, so a new switch needs only
// one more row here. The control ids are not consecutive, which is why they are written out.
std::vector<DialogBox> dialog_boxes() {
  return {{431, &dlg_keep_place},
          {432, &reg_settings.reg_work_no_help_button},
          {433, &reg_settings.reg_work_button_hint},
          {434, &reg_settings.reg_work_tall_hint},
          {437, &reg_settings.reg_hk_show_in_menu},
          {438, &reg_settings.reg_hk_single_char}};
}
}  // namespace

bool COptsDialogBoxPage::OnInitDialog() {
  for (const DialogBox& b : dialog_boxes()) window()->set_check(b.control, *b.variable ? 1 : 0);
  return true;
}

bool COptsDialogBoxPage::ApplyPage() {
  if (!was_shown()) return true;
  for (const DialogBox& b : dialog_boxes()) store_flag(b.control, *b.variable);
  return true;
}
