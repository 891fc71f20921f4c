/*
 * Runs the layout dialog for printing a list of view images, with the question that confirms the
 * print. The dialog edits the job's settings and the list's entries directly, while the common
 * scale is kept apart and copied back on OK and before a printer is chosen. Commands, a printer
 * change and OK pass through the same readers, which parse a field, limit the value and show it
 * again. Fitting the images replaces the scales chosen for them, so the order of reading, fitting
 * and restoring typed text matters throughout. Settings are stored once the confirmation has been
 * accepted.
 */
#include "exchange/print/print_tvi_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "exchange/print/print_sheet_preview.h"
#include "exchange/print/tvi_dialogs.h"
#include "frame/help.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "render/views/view_image.h"

namespace {

enum : int {
  // The ids 102..105 must stay consecutive and in the order of the margins array, left, top,
  // right, bottom, because the fields are addressed as LAY_MARGIN_LEFT + i.
  LAY_NUMBER = 101, LAY_MARGIN_LEFT = 102, LAY_MARGIN_BOTTOM = 105, LAY_SCALE = 106, LAY_PEN = 109, LAY_GAP = 110,
  LAY_COMMON = 111, LAY_NOTE = 112, LAY_PRINTER = 201, LAY_FIRST = 202, LAY_PREVIOUS = 203, LAY_NEXT = 204,
  LAY_LAST = 205, LAY_UNIT = 232, LAY_SELECT = 233, LAY_ALIGN_X = 234, LAY_ALIGN_Y = 235, LAY_VISIBLE = 431,
  LAY_REDRAW = 432, LAY_FIT = 433, LAY_BLACK = 435, LAY_GREY = 436, LAY_FRAME_AREA = 437, LAY_FRAME_DRAWING = 438,
  LAY_PREVIEW_DRAWING = 439, LAY_SELECTED = 440, LAY_COMMON_ON = 441, LAY_COUNT = 480, LAY_PREVIEW = 481,
  LAY_COMMON_LABEL = 485, LAY_SCALE_LABEL = 476, LAY_LARGEST = 487, LAY_HELP = 80,
};
// The radio buttons run from 501 to 503, and the distance from the first one is the sheet option
// stored.
enum : int { WARN_LIST = 101, WARN_ONLY_FITTING = 201, WARN_FIRST_OPTION = 501, WARN_OPTIONS = 3 };
constexpr int kHelpTopic = 12442, TXT_SELECT_OPS = 4120, TXT_ALIGN_X = 4121, TXT_ALIGN_Y = 4122,
              TXT_CONFIRM = 4292;
// Indexed by unit: the smaller the unit, the fewer decimals the pen width needs.
constexpr int kLayoutUnitDecimals[PRINT_UNIT_COUNT] = {3, 2, 1, 1, 0};
constexpr double kLayoutScaleMin = 0.00001, kLayoutScaleMax = 100000, kGapMax = 25.4;
// The most frame widths or heights a drawing may spread over; set_scale refuses a scale that needs
// more.
constexpr double kFrameWidthsLimit = 32767;
// Posted to itself after a printer change: the margins taken again (1124), then the scale of
// the scale field edited last (1125), both against the new printer's limits.
constexpr unsigned kLayoutMarginsAgain = 1124, kLayoutScaleAgain = 1125;

std::string layout_number(double value, int decimals) {
  char buf[TEXT_NUMBER_SIZE];
  // Formatted in a wide field whose padding is then dropped, so long numbers have room and short
  // ones show no blanks.
  text_format_number(value, 20, decimals, 0, 0, 0, buf);
  std::string text;
  for (const char* p = buf; *p; ++p)
    if (*p != ' ') text += *p;
  return text;
}

std::string layout_field(int id, int n) {
  const char* t = txt_res_field(id, n);
  // A string must not be built from a null pointer, so a text without that field gives an empty
  // one.
  return t ? t : "";
}

void layout_fill(plat::TmplDialog& d, int id, int text, int selection) {
  d.list_reset(id);
  for (int i = 0, n = txt_res_field_count(text); i < n; ++i) d.list_add(id, layout_field(text, i).c_str());
  d.list_select(id, selection);
}

// The warning's procedure: its radio buttons show the sheet option; the answer is the button.
struct WarnState {
  // Both pointers belong to print_tvi_confirm, whose variables live until the modal run returns.
  const std::string* lines = nullptr;
  std::int32_t* option = nullptr;
};

std::intptr_t warn_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* w = static_cast<WarnState*>(context);
  if (message == plat::WM_INITDIALOG) {
    d.set_text(WARN_LIST, w->lines->c_str());
    *w->option = std::clamp(*w->option, 0, WARN_OPTIONS - 1);
    for (int i = 0; i < WARN_OPTIONS; ++i) d.set_check(WARN_FIRST_OPTION + i, i == *w->option);
    return 1;
  }
  // The low half of wparam is the control, the high half the event.
  if (message != plat::WM_COMMAND || (wparam >> 16) != plat::BN_CLICKED) return 0;
  const int id = static_cast<int>(wparam & 0xFFFF);
  // Written at the click, not at OK, so the option chosen stays in the settings whichever button
  // closes the warning.
  if (id >= WARN_FIRST_OPTION && id < WARN_FIRST_OPTION + WARN_OPTIONS) *w->option = id - WARN_FIRST_OPTION;
  if (id == plat::IDOK || id == plat::IDCANCEL || id == WARN_ONLY_FITTING) d.end(id);
  if (id == LAY_HELP) help_show_topic(kHelpTopic);
  return 1;
}

}  // namespace

std::vector<std::string> print_tvi_unfit_lines(const std::vector<PRINT_IMAGE_ENTRY>& entries, int fit_to_page,
                                               int common_scale_on, double common_scale) {
  std::vector<std::string> lines;
  // Images fitted to the page cannot be too large, so there is nothing to report.
  if (fit_to_page) return lines;
  const std::string format = layout_field(TXT_TVI_IMAGES, 1);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PRINT_IMAGE_ENTRY& e = entries[i];
    const double scale = print_image_scale(e, common_scale_on, common_scale);
    if (!e.selected || print_image_fits(e, scale)) continue;
    // The number shown is the place in the whole list, counted from 1, so skipped images leave
    // gaps in the numbering.
    lines.push_back(plat::c_format(format.c_str(), static_cast<int>(i) + 1, e.name.c_str(),
                                   print_image_fit_percent(e, scale).c_str()));
  }
  return lines;
}

bool print_tvi_confirm(std::vector<PRINT_IMAGE_ENTRY>* entries, PRINT_SETTINGS* s, void* owner) {
  const int count = static_cast<int>(
      std::count_if(entries->begin(), entries->end(), [](const PRINT_IMAGE_ENTRY& e) { return e.selected != 0; }));
  // Uses s->scale as the common scale, so the caller must have stored the current one there first.
  const std::vector<std::string> lines = print_tvi_unfit_lines(*entries, s->fit_to_page, s->common_scale, s->scale);
  // With nothing too large a plain question giving the number of selected images is enough;
  // otherwise the warning lists the images concerned.
  if (lines.empty()) {
    const std::string text = plat::c_format(txt_load(TXT_CONFIRM), count);
    return plat::ui().message_box(static_cast<plat::WindowHandle>(owner), text.c_str(), "Ordel",
                                  plat::MB_OKCANCEL | plat::MB_ICONINFORMATION) == plat::IDOK;
  }
  std::string joined;
  for (const std::string& line : lines) joined += line + "\r\n";
  WarnState state{&joined, &s->sheet_option};
  const int answer = static_cast<int>(
      plat::tmpl_host().run_modal(static_cast<plat::WindowHandle>(owner), "#114", &warn_proc, &state, 0));
  // Continues with the images that fit by clearing the selection of the others. That change is
  // made in the caller's list and remains after printing.
  if (answer == WARN_ONLY_FITTING) {
    for (PRINT_IMAGE_ENTRY& e : *entries)
      if (!print_image_fits(e, print_image_scale(e, s->common_scale, s->scale))) e.selected = 0;
    return true;
  }
  return answer == plat::IDOK;
}

// The layout's state over the job and the list; its procedure is the template's.
class CTviLayoutDlg {
 public:
  CTviLayoutDlg(PRINT_CONTEXT& job, TVI_CONTEXT& list) : c_(job), t_(list) {}

  int run() {
    const auto owner = t_.owner ? static_cast<plat::WindowHandle>(t_.owner) : plat::ui().main_window();
    // The dialog ends with 1 only from ok, so any other way of closing it counts as not printing.
    return plat::tmpl_host().run_modal(owner, "#113", &CTviLayoutDlg::proc, this, 0) == 1;
  }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
    auto* self = static_cast<CTviLayoutDlg*>(context);
    if (message == plat::WM_INITDIALOG) {
      self->init(d);
      return 1;
    }
    if (message == plat::WM_COMMAND) {
      self->command(d, static_cast<int>(wparam & 0xFFFF), static_cast<int>(wparam >> 16));
      // Every command repaints the picture, which is why the handlers do not ask for it
      // themselves.
      if (d.has_item(LAY_PREVIEW)) d.invalidate();
    }
    if (message == kLayoutMarginsAgain || message == kLayoutScaleAgain) {
      self->device_changed(d, message);
      if (d.has_item(LAY_PREVIEW)) d.invalidate();
    }
    if (message == plat::WM_PAINT) self->paint(d);
    return 0;
  }

  // The two messages of a printer change: margins limited again and every image fitted again;
  // the scale field edited last read again, then the current image and (still after the
  // change) the margins shown.
  void device_changed(plat::TmplDialog& d, unsigned message) {
    const bool changed = c_.device_changed;
    c_.device_changed = false;
    if (message == kLayoutMarginsAgain) {
      // Fitting again shows the fit scales; the scale typed waits for the second message.
      const std::string typed = d.text(last_scale_field_);
      read_margins(d);
      if (changed) d.set_text(last_scale_field_, typed.c_str());
      return;
    }
    // Comes after the margins have been read, because set_scale measures the scale against the new
    // frame.
    read_scale(d, last_scale_field_);
    show_current(d);
    show_pen(d);
    if (changed) show_margins(d);
  }

  PRINT_SETTINGS& s() { return c_.settings; }
  int count() const { return static_cast<int>(t_.entries.size()); }
  // Null without a list or with an index outside it; the picture then shows its background only.
  CViewImage* image() {
    return t_.list && t_.current >= 0 && t_.current < static_cast<int>(t_.list->images.size())
               ? t_.list->images[static_cast<std::size_t>(t_.current)]
               : nullptr;
  }
  // Tests the upper end only, and relies on init and go_to keeping the index at 0 or above.
  PRINT_IMAGE_ENTRY* entry() { return t_.current < count() ? &t_.entries[static_cast<std::size_t>(t_.current)] : nullptr; }
  // Uses common_ and not the scale in the settings, which lags behind until OK or a printer
  // change.
  double scale_of(const PRINT_IMAGE_ENTRY& e) { return print_image_scale(e, s().common_scale, common_); }

  void paint(plat::TmplDialog& d) {
    plat::WindowHandle item = plat::ui().dialog_item(d.handle(), LAY_PREVIEW);
    plat::Surface2D* surface = item ? plat::ui().window_surface(item) : nullptr;
    PRINT_IMAGE_ENTRY* e = entry();
    if (!surface) return;
    const plat::UiRect area{0, 0, surface->width(), surface->height()};
    if (e)
      print_image_sheet_preview(*surface, area, image(), *e, scale_of(*e));
    else
      surface->fill_rect(area, PRINT_PREVIEW_BACKGROUND);
  }

  void init(plat::TmplDialog& d) {
    // With an empty list the index becomes 0, which entry() then answers with null.
    t_.current = std::clamp(t_.current, 0, std::max(count() - 1, 0));
    d.set_text(LAY_COUNT, std::to_string(count()).c_str());
    d.set_check(LAY_COMMON_ON, s().common_scale != 0);
    layout_fill(d, LAY_SELECT, TXT_SELECT_OPS, 1);
    s().align_x = std::clamp(s().align_x, 0, 2), s().align_y = std::clamp(s().align_y, 0, 2);
    layout_fill(d, LAY_ALIGN_X, TXT_ALIGN_X, s().align_x);
    layout_fill(d, LAY_ALIGN_Y, TXT_ALIGN_Y, s().align_y);
    d.list_reset(LAY_UNIT);
    for (int u = 0; u < PRINT_UNIT_COUNT; ++u) d.list_add(LAY_UNIT, txt_res_field(4119, u));
    d.list_select(LAY_UNIT, std::clamp(s().unit, 0, PRINT_UNIT_COUNT - 1));
    d.set_text(LAY_GAP, layout_number(s().frame_gap_mm, 4).c_str());
    const std::pair<int, std::int32_t*> boxes[] = {
        {LAY_VISIBLE, &s().visible_only},       {LAY_FIT, &s().fit_to_page},
        {LAY_BLACK, &s().black_white},          {LAY_GREY, &s().white_as_grey},
        {LAY_FRAME_AREA, &s().frame_print_area}, {LAY_FRAME_DRAWING, &s().frame_drawing},
        {LAY_PREVIEW_DRAWING, &s().preview_drawing}};
    for (const auto& [id, value] : boxes) d.set_check(id, *value != 0);
    d.set_check(LAY_REDRAW, 0);
    // Must be set before take_printer, since the fitting there shows the common scale.
    common_ = s().scale;
    take_printer(d);
    show_current(d);
    enable_states(d);
  }

  // A printer (new or the first): its description as the title, every image's fit scale on its frame.
  void take_printer(plat::TmplDialog& d) {
    d.set_caption(c_.device ? c_.device->description().c_str() : txt_load(4191));
    // Without metrics there is no frame to fit to, and the scales stay as they are.
    if (c_.device && c_.has_metrics) refit(d);
    show_pen(d);
    show_margins(d);
  }

  void refit(plat::TmplDialog& d) {
    if (!t_.list) return;
    // Fitting works on a copy, and only the resulting fit scale is carried over. It becomes the
    // chosen and the kept scale as well, so anything typed for single images is lost; callers that
    // need the typed text save it first or skip the fitting.
    std::vector<PRINT_IMAGE_ENTRY> fitted = t_.entries;
    const double largest = print_images_fit_scales(t_.list->images, &fitted);
    for (std::size_t i = 0; i < fitted.size(); ++i) {
      PRINT_IMAGE_ENTRY& e = t_.entries[i];
      e.fit_scale = fitted[i].fit_scale;
      e.chosen_scale = e.kept_scale = fitted[i].fit_scale;
    }
    d.set_text(LAY_LARGEST,
               plat::c_format(layout_field(TXT_TVI_IMAGES, 4).c_str(), layout_number(largest, 2).c_str()).c_str());
    if (PRINT_IMAGE_ENTRY* e = entry()) set_scale(d, scale_of(*e), s().common_scale != 0);
  }

  // The current image's scale (or the common one) set when its sheets can be counted; fitted with fit-to-page.
  bool set_scale(plat::TmplDialog& d, double scale, bool common) {
    PRINT_IMAGE_ENTRY* e = entry();
    if (!e) return false;
    // With fit-to-page the scale passed in is ignored. A fit scale that is not above 0 leaves the
    // chosen one standing.
    if (s().fit_to_page) {
      e->chosen_scale = e->fit_scale > 0 ? e->fit_scale : e->chosen_scale;
      show_scales(d);
      return true;
    }
    scale = std::clamp(scale, kLayoutScaleMin, kLayoutScaleMax);
    double w[4];
    const PRINT_MRECT& f = c_.page.frame_mm;
    const double fw = f.right - f.left, fh = f.bottom - f.top;
    // Refuses a scale so small that the drawing would spread over too many frames. With a frame
    // 200 mm wide the limit is 6,553,400 mm: a window 200,000 units wide is accepted at scale 1,
    // but at 0.01 it would take 20,000,000 mm. Without metrics or a window the test is left out.
    if (c_.has_metrics && print_image_window(image(), s().visible_only, w) &&
        (fw <= 0 || fh <= 0 || (w[2] - w[0]) / scale > kFrameWidthsLimit * fw ||
         (w[3] - w[1]) / scale > kFrameWidthsLimit * fh)) {
      // Nothing has been stored yet, so this puts the previous scale back into the field.
      show_scales(d);
      return false;
    }
    if (common)
      common_ = scale;
    else
      e->chosen_scale = scale;
    show_scales(d);
    return true;
  }

  void show_scales(plat::TmplDialog& d) {
    // The image's own scale is shown here even while the common one is in force.
    if (PRINT_IMAGE_ENTRY* e = entry()) d.set_text(LAY_SCALE, layout_number(e->chosen_scale, 2).c_str());
    d.set_text(LAY_COMMON, layout_number(common_, 2).c_str());
    show_note(d);
  }

  void show_note(plat::TmplDialog& d) {
    PRINT_IMAGE_ENTRY* e = entry();
    if (!e) {
      d.set_text(LAY_NOTE, "");
      return;
    }
    std::string note = e->name;
    const double scale = scale_of(*e);
    // A fit scale of 0 means no fitting result to compare with, so the name stands alone.
    if (e->fit_scale != 0 && !s().fit_to_page && !print_image_fits(*e, scale))
      note += plat::c_format(layout_field(TXT_TVI_IMAGES, 3).c_str(), print_image_fit_percent(*e, scale).c_str());
    d.set_text(LAY_NOTE, note.c_str());
  }

  void show_current(plat::TmplDialog& d) {
    const int n = count();
    const bool any = n > 0;
    d.enable(LAY_NUMBER, any);
    // Buttons that would lead nowhere are off: of three images, the first has only next and last.
    d.enable(LAY_FIRST, any && t_.current > 0);
    d.enable(LAY_PREVIOUS, any && t_.current > 0);
    d.enable(LAY_NEXT, any && t_.current < n - 1);
    d.enable(LAY_LAST, any && t_.current < n - 1);
    d.set_text(LAY_NUMBER, any ? std::to_string(t_.current + 1).c_str() : "");
    PRINT_IMAGE_ENTRY* e = entry();
    d.set_check(LAY_SELECTED, e && e->selected);
    show_scales(d);
  }

  void enable_states(plat::TmplDialog& d) {
    // Fit-to-page overrules both scales, so it also locks the box for the common scale; otherwise
    // exactly one of the two scale fields can be edited.
    const bool fit = s().fit_to_page != 0, common = s().common_scale != 0;
    d.enable(LAY_COMMON_ON, !fit);
    for (int id : {LAY_SCALE, LAY_SCALE_LABEL}) d.enable(id, !fit && !common);
    for (int id : {LAY_COMMON, LAY_COMMON_LABEL}) d.enable(id, !fit && common);
  }

  void show_pen(plat::TmplDialog& d) {
    const int unit = std::clamp(s().unit, 0, PRINT_UNIT_COUNT - 1);
    // Kept in millimetres and divided only for showing: 0.2 mm as points is 0.2 / 0.3528, about
    // 0.567, shown with one decimal.
    d.set_text(LAY_PEN, layout_number(s().pen_width_mm / print_unit_mm(unit), kLayoutUnitDecimals[unit]).c_str());
  }
  bool read_pen(plat::TmplDialog& d) {
    double v;
    // The text is read in the unit of the settings, so the unit must still be the one it was shown
    // in. Unreadable text leaves the old width.
    if (!print_number_parse(d.text(LAY_PEN).c_str(), std::clamp(s().unit, 0, PRINT_UNIT_COUNT - 1), &v)) return false;
    s().pen_width_mm = std::clamp(v, 0.0, 25.5);
    return true;
  }
  void show_margins(plat::TmplDialog& d) {
    for (int i = 0; i < 4; ++i) d.set_text(LAY_MARGIN_LEFT + i, layout_number(s().margins[i], 2).c_str());
  }
  // Margins are millimetres whatever the unit; limited as the printer allows, then (unless
  // only taken for printing) every image fitted again.
  void read_margins(plat::TmplDialog& d, bool refit_images = true) {
    for (int i = 0; i < 4; ++i) {
      double v;
      // Kind 7 is outside the length units, so no conversion takes place. A field that cannot be
      // read keeps its old margin, which show_margins then puts back.
      if (print_number_parse(d.text(LAY_MARGIN_LEFT + i).c_str(), 7, &v)) s().margins[i] = v;
    }
    // Has to come before the margins are shown, so that the fields display the limited values.
    if (c_.has_metrics) print_apply_metrics(c_.page.metrics);
    show_margins(d);
    if (c_.has_metrics && refit_images) refit(d);
  }
  void read_scale(plat::TmplDialog& d, int id) {
    // Remembered even when the text cannot be read, so that a printer change restores and checks
    // the right field.
    last_scale_field_ = id;
    double v;
    if (print_number_parse(d.text(id).c_str(), 7, &v)) set_scale(d, v, id == LAY_COMMON);
  }

  void go_to(plat::TmplDialog& d, int index) {
    // The scale typed belongs to the image being left, so it is read before the index moves;
    // afterwards it would go to the next image.
    if (!s().common_scale && !s().fit_to_page) read_scale(d, LAY_SCALE);
    // Previous on the first image and next on the last one stay where they are.
    t_.current = std::clamp(index, 0, std::max(count() - 1, 0));
    show_current(d);
  }

  void command(plat::TmplDialog& d, int id, int code) {
    const bool clicked = code == plat::BN_CLICKED, left = code == plat::EN_KILLFOCUS;
    const bool chosen = code == plat::CBN_SELCHANGE;
    switch (id) {
      case LAY_FIRST: if (clicked) go_to(d, 0); return;
      case LAY_PREVIOUS: if (clicked) go_to(d, t_.current - 1); return;
      case LAY_NEXT: if (clicked) go_to(d, t_.current + 1); return;
      case LAY_LAST: if (clicked) go_to(d, count() - 1); return;
      case LAY_NUMBER: {
        double v;
        // Counted from 1 in the field: with five images a typed 9 becomes 5 and selects index 4.
        if (left && print_number_parse(d.text(LAY_NUMBER).c_str(), 7, &v))
          go_to(d, static_cast<int>(std::clamp(std::lround(v), 1L, static_cast<long>(std::max(count(), 1)))) - 1);
        return;
      }
      case LAY_VISIBLE:
        if (!clicked) return;
        s().visible_only = d.check(id) ? 1 : 0;
        // What is visible decides how large an image is, so every image is fitted again, by way of
        // the margins.
        read_margins(d);
        return;
      case LAY_SCALE:
      case LAY_COMMON:
        if (left) read_scale(d, id);
        return;
      case LAY_GAP: {
        double v;
        if (!left) return;
        if (print_number_parse(d.text(LAY_GAP).c_str(), 7, &v)) s().frame_gap_mm = std::clamp(v, 0.0, kGapMax);
        d.set_text(LAY_GAP, layout_number(s().frame_gap_mm, 4).c_str());
        return;
      }
      case LAY_UNIT:
        if (!chosen) return;
        // Reads the pen width while the old unit is still set; after the change the same digits
        // would mean another length.
        read_pen(d);
        s().unit = std::clamp(d.list_selection(LAY_UNIT), 0, PRINT_UNIT_COUNT - 1);
        show_pen(d);
        return;
      case LAY_ALIGN_X: if (chosen) s().align_x = std::max(d.list_selection(id), 0); return;
      case LAY_ALIGN_Y: if (chosen) s().align_y = std::max(d.list_selection(id), 0); return;
      case LAY_SELECT:
        if (!chosen) return;
        print_view_images_select(d.list_selection(LAY_SELECT), t_.current, &t_.entries, s().common_scale, common_);
        show_current(d);
        return;
      case LAY_FIT:
        if (!clicked) return;
        s().fit_to_page = d.check(id) ? 1 : 0;
        // Switching fit-to-page on replaces the current image's chosen scale by its fit scale.
        // Switching it off does not bring the earlier scale back.
        if (PRINT_IMAGE_ENTRY* e = entry()) set_scale(d, scale_of(*e), s().common_scale != 0);
        enable_states(d);
        return;
      case LAY_BLACK: if (clicked) s().black_white = d.check(id) ? 1 : 0; return;
      case LAY_GREY: if (clicked) s().white_as_grey = d.check(id) ? 1 : 0; return;
      case LAY_FRAME_AREA: if (clicked) s().frame_print_area = d.check(id) ? 1 : 0; return;
      case LAY_FRAME_DRAWING: if (clicked) s().frame_drawing = d.check(id) ? 1 : 0; return;
      case LAY_PREVIEW_DRAWING: if (clicked) s().preview_drawing = d.check(id) ? 1 : 0; return;
      case LAY_SELECTED:
        if (!clicked || !entry()) return;
        // A tick by hand changes the current image alone, and the selection list goes back to its
        // first entry.
        entry()->selected = d.check(id) ? 1 : 0;
        d.list_select(LAY_SELECT, 0);
        return;
      case LAY_COMMON_ON:
        if (!clicked) return;
        s().common_scale = d.check(id) ? 1 : 0;
        print_images_common_scale(&t_.entries, s().common_scale != 0);
        enable_states(d);
        show_scales(d);
        return;
      case LAY_PRINTER:
        if (!clicked) return;
        // The old printer is let go before the choice, so when the choice fails there is none to
        // return to and the dialog ends.
        c_.device.reset();
        c_.dialog.copies = 1;
        c_.dialog.max_page = c_.dialog.to_page = count();
        c_.dialog.from_page = t_.current + 1;
        // Brings the settings up to date with the dialog's common scale before the printer is
        // chosen.
        s().scale = common_;
        if (!print_choose_printer()) {
          d.end(0);
          return;
        }
        c_.error = false;
        if (c_.device) {
          // The scale typed stays and is checked against the new printer's frame.
          const std::string typed = d.text(last_scale_field_);
          // Fits every image to the new frame and so overwrites the scale fields, which is why the
          // text was saved above and is put back below.
          take_printer(d);
          d.set_text(last_scale_field_, typed.c_str());
          // Posted rather than called, so both run after this command has finished, and in this
          // order: margins first, because the scale is checked against the frame they leave.
          d.post(kLayoutMarginsAgain, 0, 0);
          d.post(kLayoutScaleAgain, 0, 0);
        }
        return;
      case LAY_HELP: if (clicked) help_show_topic(kHelpTopic); return;
      case plat::IDOK: ok(d); return;
      case plat::IDCANCEL:
        // Changes already made to the job's settings are not undone, but they are not stored
        // either.
        c_.device.reset();
        d.end(0);
        return;
      default:
        if (id >= LAY_MARGIN_LEFT && id <= LAY_MARGIN_BOTTOM && left) read_margins(d);
        return;
    }
  }

  void ok(plat::TmplDialog& d) {
    // Fitting again here would put back every scale typed.
    read_margins(d, false);
    // Focus events may not have delivered the last edit, so OK reads the fields again itself.
    read_pen(d);
    if (!s().fit_to_page) {
      if (!s().common_scale) read_scale(d, LAY_SCALE);
      if (s().common_scale) read_scale(d, LAY_COMMON);
    }
    // The common scale is written to the settings before the confirmation, which takes it from
    // there, and to the list's context for the caller.
    s().scale = common_;
    t_.common_scale = s().common_scale, t_.scale = common_;
    // Declining keeps the dialog open with the values just read, and nothing is stored.
    if (!print_tvi_confirm(&t_.entries, &s(), d.handle())) return;
    print_settings_io_tvi(1);
    d.end(1);
  }

  PRINT_CONTEXT& c_;
  TVI_CONTEXT& t_;
  double common_ = 1;  // the common scale as field 111 shows it
  // Which of the two scale fields was read last; a printer change saves, restores and reads again
  // this one.
  int last_scale_field_ = LAY_SCALE;
};

int print_tvi_layout_dialog(TVI_CONTEXT* context) {
  // Needs a running job and a list; both are held by reference and must outlive the modal run.
  if (!print_ctx || !context) return 0;
  CTviLayoutDlg dialog(*print_ctx, *context);
  return dialog.run();
}
