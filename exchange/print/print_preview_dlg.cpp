// The page set-up of "preprint" (template 10032): printer, view or all views,
// margins, scale or fitting, pen width, colours and frames, and the sheets
// the drawing needs. OK stores "Print.PP" and leaves the printer to the job;
// Cancel lets the printer go.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/msg/lang_text.h"
#include "core/text/numbers/numtext.h"
#include "core/text/resfield.h"
#include "exchange/print/print_page.h"
#include "exchange/print/print_preview_dlg.h"
#include "exchange/print/print_sheet_preview.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "platform/ui/ui.h"
#include "render/views/view_rec.h"

namespace {

enum : int {
  ID_VIEWS = 231, ID_UNIT = 232, ID_WIRE = 233, ID_BACKGROUND = 234, ID_VISIBLE = 431, ID_FIT = 433,
  ID_BLACK = 435, ID_GREY = 436, ID_FRAME_AREA = 437, ID_FRAME_DRAWING = 438, ID_PREVIEW = 439,
  ID_BY_SCALE = 501, ID_BY_SIZE = 502, ID_SCALE_LABEL = 476, ID_WIDTH_LABEL = 477, ID_HEIGHT_LABEL = 478,
  ID_MARGIN_LEFT = 102, ID_MARGIN_BOTTOM = 105, ID_SCALE = 106, ID_WIDTH = 107, ID_HEIGHT = 108, ID_PEN = 109,
  ID_PRINTER = 201, ID_SHEETS = 481,
};
constexpr int kUnitDecimals[PRINT_UNIT_COUNT] = {3, 2, 1, 1, 0};
constexpr double kScaleMin = 0.00001, kScaleMax = 100000, kSizeMin = 1e-20, kSizeMax = 1e35;
constexpr int kPreviewSheetsShown = 100, TXT_PREVIEW = 16714, kTooManyField = 2;
// Sent to itself after a field was left: its group (2..5 margins, 6 scale, 7 width, 8 height).
constexpr unsigned kFieldLeft = 1124;

}  // namespace

// The dialog's state over the job's context; its procedure is the template's.
class CPrintPreviewDlg {
 public:
  explicit CPrintPreviewDlg(PRINT_CONTEXT& job) : c_(job) {}

  int run() {
    return plat::tmpl_host().run_modal(plat::ui().main_window(), "#10032", &CPrintPreviewDlg::proc, this, 0) == 1;
  }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                            void* context) {
    auto* self = static_cast<CPrintPreviewDlg*>(context);
    if (message == plat::WM_INITDIALOG) {
      self->init(d);
      return 1;
    }
    if (message == plat::WM_COMMAND) {
      self->command(d, static_cast<int>(wparam & 0xFFFF), static_cast<int>(wparam >> 16));
      if (d.has_item(ID_SHEETS)) d.invalidate();
    }
    if (message == kFieldLeft) {
      self->field_left(d, static_cast<int>(wparam));
      if (d.has_item(ID_SHEETS)) d.invalidate();
    }
    if (message == plat::WM_PAINT) self->paint(d);
    return 0;
  }

  // The sheets' picture on the preview area's own surface (none headless).
  void paint(plat::TmplDialog& d) {
    plat::WindowHandle item = plat::ui().dialog_item(d.handle(), ID_SHEETS);
    plat::Surface2D* surface = item ? plat::ui().window_surface(item) : nullptr;
    if (surface) print_sheet_preview(*surface, {0, 0, surface->width(), surface->height()});
  }

  PRINT_SETTINGS& s() { return c_.settings; }

  // A length in the current unit with that unit's decimals; kind 7: a plain number with 5.
  void show(plat::TmplDialog& d, int id, double mm, bool length = true) {
    const int unit = std::clamp(s().unit, 0, PRINT_UNIT_COUNT - 1);
    char buf[TEXT_NUMBER_SIZE];
    text_format_number(length ? mm / print_unit_mm(unit) : mm, 20, length ? kUnitDecimals[unit] : 5, 0, 0, 0, buf);
    std::string text;
    for (const char* p = buf; *p; ++p)
      if (*p != ' ') text += *p;
    d.set_text(id, text.c_str());
  }
  bool read(plat::TmplDialog& d, int id, double* value, bool length = true) {
    return print_number_parse(d.text(id).c_str(), length ? std::clamp(s().unit, 0, PRINT_UNIT_COUNT - 1) : 7, value);
  }

  void init(plat::TmplDialog& d) {
    c_.view = views_state.view_current_index;
    const int views = print_layout_views();
    d.list_reset(ID_VIEWS);
    for (int v = 0; v < views; ++v) d.list_add(ID_VIEWS, (std::string(txt_res_field(16714, 4)) + " " + std::to_string(v + 1)).c_str());
    d.list_add(ID_VIEWS, txt_res_field(16714, 5));
    d.list_select(ID_VIEWS, s().all_views ? views : c_.view);
    d.list_reset(ID_UNIT);
    for (int u = 0; u < PRINT_UNIT_COUNT; ++u) d.list_add(ID_UNIT, txt_res_field(4119, u));
    d.list_select(ID_UNIT, s().unit);
    d.list_reset(ID_WIRE);
    for (int i = 0; i < 2; ++i) d.list_add(ID_WIRE, txt_res_field(13970, i));
    d.list_select(ID_WIRE, std::clamp(s().wire_as_bitmap, 0, 1));
    d.list_reset(ID_BACKGROUND);
    for (int colour = 0; colour < 247; ++colour) {
      if (colour >= 240 && colour != 245 && colour != 246) continue;
      const int at = d.list_add(ID_BACKGROUND, std::to_string(colour).c_str());
      d.list_set_data(ID_BACKGROUND, at, colour);
      if (colour == s().background_colour) d.list_select(ID_BACKGROUND, at);
    }
    s().frame_gap_mm = 0, s().size_mode = 0;
    d.set_check(ID_VISIBLE, s().visible_only != 0);
    d.set_check(ID_FIT, s().fit_to_page != 0);
    d.set_check(ID_BLACK, s().black_white != 0);
    d.set_check(ID_GREY, s().white_as_grey != 0);
    d.set_check(ID_FRAME_AREA, s().frame_print_area != 0);
    d.set_check(ID_FRAME_DRAWING, s().frame_drawing != 0);
    d.set_check(ID_PREVIEW, s().preview_drawing != 0);
    d.set_check(ID_BY_SCALE, 1);
    if (!print_open_default_printer()) c_.error = false;  // the printer button can still choose one
    take_printer(d);
    enable_states(d);
  }

  void take_printer(plat::TmplDialog& d) {
    d.set_caption(c_.device ? c_.device->description().c_str() : txt_load(4191));
    if (c_.device) recompute(d);
    show(d, ID_PEN, s().pen_width_mm);
    show_margins(d);
  }

  void show_margins(plat::TmplDialog& d) {
    for (int i = 0; i < 4; ++i) show(d, ID_MARGIN_LEFT + i, s().margins[i]);
  }

  void enable_states(plat::TmplDialog& d) {
    const bool fit = s().fit_to_page != 0;
    d.enable(ID_FIT, !s().all_views);
    for (int id : {ID_BY_SCALE, ID_BY_SIZE}) d.enable(id, !fit);
    for (int id : {ID_SCALE, ID_SCALE_LABEL}) d.enable(id, !fit && s().size_mode == 0);
    for (int id : {ID_WIDTH, ID_HEIGHT, ID_WIDTH_LABEL, ID_HEIGHT_LABEL}) d.enable(id, !fit && s().size_mode == 1);
  }

  // The scale and sheets for the settings as they stand; false when the set is refused.
  bool recompute(plat::TmplDialog& d) {
    if (!c_.has_metrics) return false;
    const PRINT_GEOMETRY& g = c_.page;
    if (s().fit_to_page) {
      double w[4];
      PRINT_IRECT used;
      VP2_MAP map;
      if (!print_view_window(c_.view, s().visible_only, w) || !print_fit_view(&map, g.frame, &used, s().visible_only))
        return false;
      PRINT_MRECT mm;
      print_device_rect_to_mm(&mm, used, &g.printable_mm);
      const double dw = mm.right - mm.left, dh = mm.bottom - mm.top;
      if (dw > 0 && dh > 0) s().scale = std::max((w[2] - w[0]) / dw, (w[3] - w[1]) / dh);
      c_.pages_across = c_.pages_down = 1;
      show(d, ID_SCALE, s().scale, false);
      show(d, ID_WIDTH, g.frame_mm.right - g.frame_mm.left);
      show(d, ID_HEIGHT, g.frame_mm.bottom - g.frame_mm.top);
      return true;
    }
    double width = 0, height = 0, w[4];
    if (!print_count_sheets(s().scale, &c_.pages_across, &c_.pages_down, &width, &height)) return false;
    // Giving the size, the fields show the drawing's printed size; else the paper its sheets take.
    if (s().size_mode == 1 && print_view_window(c_.view, s().visible_only, w))
      width = (w[2] - w[0]) / s().scale, height = (w[3] - w[1]) / s().scale;
    show(d, ID_SCALE, s().scale, false);
    show(d, ID_WIDTH, width);
    show(d, ID_HEIGHT, height);
    return true;
  }

  void read_margins(plat::TmplDialog& d) {
    for (int i = 0; i < 4; ++i) {
      double v;
      if (read(d, ID_MARGIN_LEFT + i, &v)) s().margins[i] = v;
    }
    if (c_.has_metrics) print_apply_metrics(c_.page.metrics);
    show_margins(d);
  }

  // A scale typed or made from the printed size: limited, then the sheets again; false (the
  // previous scale shown again) when its sheets cannot be counted.
  bool take_scale(plat::TmplDialog& d, double scale) {
    const double kept = s().scale;
    s().scale = std::clamp(scale, kScaleMin, kScaleMax);
    if (!recompute(d)) {
      s().scale = kept;
      show(d, ID_SCALE, kept, false);
      return false;
    }
    return true;
  }

  bool too_many_shown() const {
    return c_.pages_across > kPreviewSheetsShown || c_.pages_down > kPreviewSheetsShown;
  }

  // The printed size typed: the scale it gives shown, its sheets counted; taken when the
  // field's message comes back.
  void size_edited(plat::TmplDialog& d, int id) {
    double w[4], size = 0;
    last_field_ = id == ID_WIDTH ? 7 : 8;
    if (print_view_window(c_.view, s().visible_only, w)) {
      // The size typed decides; the other one follows from the drawing's proportions.
      read(d, id, &size);
      size = std::clamp(size, kSizeMin, kSizeMax);
      const double scale = std::clamp((id == ID_WIDTH ? w[2] - w[0] : w[3] - w[1]) / size, kScaleMin, kScaleMax);
      int across = 0, down = 0;
      too_many_ = !c_.has_metrics || !print_count_sheets(scale, &across, &down, nullptr, nullptr);
      if (!too_many_) {
        c_.pages_across = across, c_.pages_down = down;
        show(d, ID_SCALE, scale, false);
      }
    }
    d.post(kFieldLeft, static_cast<std::uintptr_t>(last_field_), 0);
  }

  // The warning that the sheets are too many, beside the scale (or the height) field.
  void set_balloon(plat::TmplDialog& d, bool on) {
    if (balloon_) d.set_tooltip(balloon_, "");
    balloon_ = 0;
    if (!on) return;
    balloon_ = last_field_ == 6 || last_field_ == 7 ? ID_SCALE : ID_HEIGHT;
    d.set_tooltip(balloon_, txt_res_field(TXT_PREVIEW, kTooManyField));
  }

  // A field group left: margins taken, or the scale (typed or from the size) taken and the
  // sheets counted, with the warning when they are too many.
  void field_left(plat::TmplDialog& d, int group) {
    if (group <= 1) return;
    c_.device_changed = false;
    if (group <= 5) {
      read_margins(d);
      recompute(d);
      return;
    }
    if (group > 8) return;
    if (group >= 7 && (too_many_ || too_many_shown())) {
      if (too_many_) show(d, ID_SCALE, s().scale, false);
      set_balloon(d, true);
      d.set_focus(balloon_);
      return;
    }
    double v = 0;
    if (!read(d, ID_SCALE, &v, false)) {  // not a number: the scale as it was
      show(d, ID_SCALE, s().scale, false);
      return;
    }
    const bool taken = take_scale(d, v);
    too_many_ = false;
    set_balloon(d, !taken || too_many_shown());
  }

  void command(plat::TmplDialog& d, int id, int code) {
    const bool clicked = code == plat::BN_CLICKED;
    // Another choice made: the warning has been seen.
    if (balloon_ && id != plat::IDOK && (clicked || code == plat::CBN_SELCHANGE)) set_balloon(d, false);
    switch (id) {
      case ID_VIEWS:
        if (code != plat::CBN_SELCHANGE) return;
        if (d.list_selection(ID_VIEWS) >= print_layout_views()) {
          s().all_views = 1, s().fit_to_page = 1;
          d.set_check(ID_FIT, 1);
        } else {
          s().all_views = 0;
          c_.view = std::max(d.list_selection(ID_VIEWS), 0);
        }
        enable_states(d);
        read_margins(d);
        recompute(d);
        return;
      case ID_UNIT:
        if (code != plat::CBN_SELCHANGE) return;
        s().unit = std::clamp(d.list_selection(ID_UNIT), 0, PRINT_UNIT_COUNT - 1);
        take_printer(d);
        return;
      case ID_WIRE:
        if (code == plat::CBN_SELCHANGE) s().wire_as_bitmap = std::clamp(d.list_selection(ID_WIRE), 0, 1);
        return;
      case ID_BACKGROUND:
        if (code == plat::CBN_SELCHANGE && d.list_selection(ID_BACKGROUND) >= 0)
          s().background_colour = static_cast<std::uint8_t>(d.list_data(ID_BACKGROUND, d.list_selection(ID_BACKGROUND)));
        return;
      case ID_VISIBLE:
        if (!clicked) return;
        s().visible_only = d.check(ID_VISIBLE) ? 1 : 0;
        read_margins(d);
        recompute(d);
        return;
      case ID_FIT:
        if (!clicked) return;
        s().fit_to_page = d.check(ID_FIT) ? 1 : 0;
        recompute(d);
        enable_states(d);
        return;
      case ID_BLACK: if (clicked) s().black_white = d.check(id) ? 1 : 0; return;
      case ID_GREY: if (clicked) s().white_as_grey = d.check(id) ? 1 : 0; return;
      case ID_FRAME_AREA: if (clicked) s().frame_print_area = d.check(id) ? 1 : 0; return;
      case ID_FRAME_DRAWING: if (clicked) s().frame_drawing = d.check(id) ? 1 : 0; return;
      case ID_PREVIEW: if (clicked) s().preview_drawing = d.check(id) ? 1 : 0; return;
      case ID_BY_SCALE:
      case ID_BY_SIZE:
        if (!clicked) return;
        s().size_mode = id == ID_BY_SIZE ? 1 : 0;
        d.set_check(ID_BY_SCALE, s().size_mode == 0);
        d.set_check(ID_BY_SIZE, s().size_mode == 1);
        enable_states(d);
        return;
      case ID_SCALE:
        if (code == plat::EN_KILLFOCUS && s().size_mode == 0 && !s().fit_to_page) {
          last_field_ = 6;
          d.post(kFieldLeft, 6, 0);
        }
        return;
      case ID_WIDTH:
      case ID_HEIGHT:
        if (code == plat::EN_KILLFOCUS && s().size_mode == 1 && !s().fit_to_page) size_edited(d, id);
        return;
      case ID_PEN: {
        double v;
        if (code == plat::EN_KILLFOCUS && read(d, ID_PEN, &v)) s().pen_width_mm = std::clamp(v, 0.0, 25.5);
        if (code == plat::EN_KILLFOCUS) show(d, ID_PEN, s().pen_width_mm);
        return;
      }
      case ID_PRINTER: {
        if (!clicked) return;
        c_.device.reset();
        c_.dialog.max_page = s().fit_to_page ? 0 : c_.pages_across * c_.pages_down;
        if (print_choose_printer() && c_.device) take_printer(d);
        c_.error = false;
        return;
      }
      case plat::IDOK: ok(d); return;
      case plat::IDCANCEL:
        c_.device.reset();
        d.end(0);
        return;
      default:
        if (id >= ID_MARGIN_LEFT && id <= ID_MARGIN_BOTTOM && code == plat::EN_KILLFOCUS) {
          read_margins(d);
          recompute(d);
        }
        return;
    }
  }

  void ok(plat::TmplDialog& d) {
    // The warning stands: the scale field gets the focus once, the next OK goes on.
    if (balloon_) {
      set_balloon(d, false);
      d.set_focus(ID_SCALE);
      return;
    }
    s().size_mode = 0, s().frame_gap_mm = 0;
    read_margins(d);
    double v;
    if (read(d, ID_PEN, &v)) s().pen_width_mm = std::clamp(v, 0.0, 25.5);
    if (read(d, ID_SCALE, &v, false)) {
      const double scale = std::clamp(v, kScaleMin, kScaleMax);
      int across = 0, down = 0;
      if (s().fit_to_page || !c_.has_metrics || print_count_sheets(scale, &across, &down, nullptr, nullptr))
        s().scale = scale;
    }
    print_settings_io_pp(1);
    d.end(1);
  }

  PRINT_CONTEXT& c_;
  int last_field_ = 5;     // the group of the field left last
  int balloon_ = 0;        // the field the warning stands beside; 0 none
  bool too_many_ = false;  // the size typed needs more than 32,767 frames
};

int print_preview_dialog() {
  if (!print_ctx) return 0;
  CPrintPreviewDlg dialog(*print_ctx);
  return dialog.run();
}
