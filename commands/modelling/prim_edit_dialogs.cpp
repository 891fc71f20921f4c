/*
 * Runs the four dialogs through one dialog procedure, with the kind passed as its context. At the
 * start init fills the fields from the block in prim_edit_params; leaving a field restores
 * unreadable text or, for a polygon, recomputes the dependent sizes; OK reads and checks the
 * values and only then writes the block. The block therefore keeps its opening values while the
 * dialog is up, and a cancel changes nothing. The polygon stores only its side count and
 * circumradius, and the other sizes are derived through the poly_ functions.
 */
#include "commands/modelling/prim_edit_dialogs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/msg/txt.h"
#include "geom/kernel/vec.h"
#include "input/numtext.h"
#include "platform/ui/dlg_template.h"
#include "core/app/seams.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

PRIM_EDIT_PARAMS* prim_edit_params = nullptr;

namespace {

constexpr double kPolyPi = 3.14159265358979323846;
constexpr int kPolySidesMax = 1024;

// The values index kForms, so both must stay in the same order.
enum PrimDialogKind { kRectDlg, kCircleDlg, kArcDlg, kPolygonDlg };

struct PrimDialogForm {
  int title;
  const int* labels;
  int label_count;
  int values;  // value items from 101
  // Control id of the scale line.
  int info;
};
constexpr int kRectLabels[] = {15803, 15804};
constexpr int kCircleLabels[] = {16056, 15859, 15848};
constexpr int kArcLabels[] = {16056, 15859, 15848, 15851, 15854, 15857, 15858};
constexpr int kPolygonLabels[] = {15614, 15619, 15618, 15806};
// An arc's 15 values fill 101 to 115, so its scale line is 116; the circle keeps that same id with
// only 7 values.
constexpr PrimDialogForm kForms[] = {{15630, kRectLabels, 2, 2, 103},
                                     {15805, kCircleLabels, 3, 7, 116},
                                     {15886, kArcLabels, 7, 15, 116},
                                     {15631, kPolygonLabels, 4, 4, 105}};

// The offset counts bytes, not slots. The copy is needed because the polygon's radius sits at byte
// 2, where a double is not aligned.
double block_double(int offset) {
  double v = 0;
  std::memcpy(&v, prim_edit_params->block + offset, sizeof v);
  return v;
}
void set_block_double(int offset, double v) { std::memcpy(prim_edit_params->block + offset, &v, sizeof v); }
std::int16_t polygon_sides() {
  std::int16_t n = 0;
  std::memcpy(&n, prim_edit_params->block, sizeof n);
  return n;
}

void show_number(plat::TmplDialog& d, int id, double v) {
  char text[TEXT_NUMBER_SIZE];
  d.set_text(id, num_text_auto(v, text));
}

// An error box with the program's caption, the focus on the value to mend.
int refuse(plat::TmplDialog& d, int message, int id) {
  // Both texts are copied into strings, because the second load would reuse the first one's
  // buffer. The 0 returned lets ok pass it straight on and keep the dialog open.
  const std::string text = txt_load(message), caption = txt_load(6063);
  ui_message_box(d.handle(), text.c_str(), caption.c_str(), plat::MB_OK | plat::MB_ICONERROR, 1);
  d.set_focus(id);
  return 0;
}

// A value read: its text evaluated as an expression of the macro language
// (an unreadable one is reported by the evaluator unless quiet, and gets the
// focus). 1 with the value.
bool read_value(plat::TmplDialog& d, int id, double* v, bool quiet) {
  const std::string text = d.text(id);
  double value = 0;
  // A missing evaluator counts as an unreadable value, and so does an infinite result. The output
  // is left untouched in these cases.
  const bool ok = app_seams.mac_eval_number_arg && app_seams.mac_eval_number_arg(text.c_str(), &value, quiet ? 1 : 0) &&
                  std::isfinite(value);
  if (!ok) {
    if (!quiet) d.set_focus(id);
    return false;
  }
  *v = value;
  return true;
}
bool read(plat::TmplDialog& d, int id, double* v) { return read_value(d, id, v, false); }
bool read_quiet(plat::TmplDialog& d, int id, double* v) { return read_value(d, id, v, true); }

// The value shown again when the field left holds no number.
void restore_if_unreadable(plat::TmplDialog& d, int id, double stored) {
  double v = 0;
  if (!read_quiet(d, id, &v)) show_number(d, id, stored);
}

// Reads three consecutive fields and stops at the first bad one, which then has the focus; out is
// written only when all three are good.
int read_vector(plat::TmplDialog& d, int first_id, D_POINT* out) {
  double v[3];
  for (int k = 0; k < 3; ++k)
    if (!read(d, first_id + k, &v[k])) return 0;
  *out = {v[0], v[1], v[2]};
  return 1;
}

// The polygon's sizes from the one at `from` (102 R, 103 r, 104 s).
void polygon_recompute(plat::TmplDialog& d, int from) {
  double n_value = 0, v = 0;
  // While the side count or the source size is unusable the other fields are left alone, without a
  // message, as the user may still be typing.
  if (!read_quiet(d, 101, &n_value) || n_value < 3 || !read_quiet(d, from, &v) || !(v >= geo_tolerance)) return;
  const int n = static_cast<int>(n_value);
  // Each source size is first turned into the circumradius and the others follow from that: side 5
  // with 6 sides gives 5, then inradius 4.33.
  const double r = from == 102 ? v : from == 103 ? poly_circumradius_from_inradius(v, n) : poly_circumradius_from_side(n, v);
  // The source field is not rewritten, so an expression typed there stays as entered.
  if (from != 102) show_number(d, 102, r);
  if (from != 103) show_number(d, 103, poly_inradius(n, r));
  if (from != 104) show_number(d, 104, poly_side(n, r));
}

int checked_radio(plat::TmplDialog& d) {
  for (int id = 501; id <= 503; ++id)
    if (d.check(id)) return id;
  return 501;
}

// Answers 1 with the block updated, or 0 to keep the dialog open. All checks come before the first
// write, so refused input cannot leave the block half changed.
int ok(plat::TmplDialog& d, int kind) {
  double v[15] = {};
  switch (kind) {
    case kRectDlg:
      for (int k = 0; k < 2; ++k) {
        if (!read(d, 101 + k, &v[k])) return 0;
        if (!(v[k] >= geo_tolerance)) return refuse(d, 12528, 101 + k);
      }
      set_block_double(0, v[0]), set_block_double(8, v[1]);
      return 1;
    case kCircleDlg:
    case kArcDlg: {
      if (!read(d, 101, &v[0])) return 0;
      if (!(v[0] >= geo_tolerance)) return refuse(d, 12528, 101);
      D_POINT normal, centre, start{}, end{};
      if (!read_vector(d, 102, &normal)) return 0;
      // The normal is stored at unit length whatever length was typed; one without a direction is
      // refused.
      if (!vec3_normalize(&normal)) return refuse(d, 12662, 102);
      if (!read_vector(d, 105, &centre)) return 0;
      double a0 = 0, sweep = 0;
      // Only an arc has the fields from 108 to 115, so the kind is tested before any of them is
      // read.
      if (kind == kArcDlg && (!read_vector(d, 108, &start) || !read_vector(d, 111, &end) || !read(d, 114, &a0) ||
                              !read(d, 115, &sweep)))
        return 0;
      set_block_double(0, v[0]);
      const double values[] = {normal.x, normal.y, normal.z, centre.x, centre.y, centre.z,
                               start.x, start.y, start.z, end.x, end.y, end.z,
                               a0 * kPolyPi / 180, sweep * kPolyPi / 180};
      // A circle writes just the normal and centre behind its radius. An arc goes on to slots 13
      // and 14, its angles, which are typed in degrees and stored in radians: 90 becomes 1.5708.
      const int count = kind == kArcDlg ? 14 : 6;
      for (int k = 0; k < count; ++k) set_block_double(8 * (k + 1), values[k]);
      return 1;
    }
    default: {
      double n = 0;
      if (!read(d, 101, &n)) return 0;
      if (n < 3 || n > kPolySidesMax || n != std::floor(n)) return refuse(d, 12669, 101);
      // Radio buttons 501 to 503 match fields 102 to 104, so 502 makes the inradius in 103 the
      // size that counts.
      const int from = 102 + (checked_radio(d) - 501);
      double size = 0;
      if (!read(d, from, &size)) return 0;
      if (!(size >= geo_tolerance)) return refuse(d, 12528, from);
      const int sides = static_cast<int>(n);
      const double r = from == 102   ? size
                       : from == 103 ? poly_circumradius_from_inradius(size, sides)
                                     : poly_circumradius_from_side(sides, size);
      // The upper limit on the sides keeps this narrowing exact.
      const std::int16_t s16 = static_cast<std::int16_t>(sides);
      std::memcpy(prim_edit_params->block, &s16, sizeof s16);
      set_block_double(2, r);
      return 1;
    }
  }
}

void init(plat::TmplDialog& d, int kind) {
  const PrimDialogForm& form = kForms[kind];
  const plat::FontHandle font = plat::ui().dialog_font();
  d.set_caption(txt_load(form.title));
  for (int k = 0; k < form.label_count; ++k) {
    d.set_text(471 + k, txt_load(form.labels[k]));
    d.set_font(471 + k, font);
  }
  for (int id = 101; id < 101 + form.values; ++id) d.set_font(id, font);
  for (int id : {form.info, 1, 2}) d.set_font(id, font);
  char number[TEXT_NUMBER_SIZE];
  // One text at a time: a load reuses the buffer of the one before.
  std::string info = txt_load(15642);
  info += txt_load(15684);
  info += num_text_default(prim_edit_params->scale, 1, number);
  // The scale line is cut to 79 characters.
  if (info.size() > 79) info.resize(79);
  d.set_text(form.info, info.c_str());
  if (kind == kPolygonDlg) {
    const int n = polygon_sides();
    const double r = block_double(2);
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    d.set_text(101, text);
    show_number(d, 102, r);
    show_number(d, 103, poly_inradius(n, r));
    show_number(d, 104, poly_side(n, r));
    // The circumradius is the stored size, so it starts as the editable one; the other two fields
    // stay disabled until their button is clicked.
    d.set_check(501, 1);
    d.enable(103, false), d.enable(104, false);
  } else {
    for (int k = 0; k < form.values; ++k) {
      double v = block_double(8 * k);
      // Matches the conversion in ok: slots 13 and 14 hold radians and are shown in degrees.
      if (kind == kArcDlg && k >= 13) v = v * 180 / kPolyPi;
      show_number(d, 101 + k, v);
    }
  }
  wnd_center_on_desktop(d.handle());
}

std::intptr_t prim_dialog_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                               void* context) {
  const int kind = static_cast<int>(reinterpret_cast<std::intptr_t>(context));
  switch (message) {
    case plat::WM_INITDIALOG: init(d, kind); return 1;
    // Closing the window acts as OK, not as Cancel. The posted command goes through the same
    // checks, so bad input keeps the dialog open here too.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::make_wparam(plat::IDOK, plat::BN_CLICKED), 0); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const unsigned code = plat::hi_word(wparam);
      if (id == plat::IDOK) {
        if (ok(d, kind)) d.end(3);
        return 1;
      }
      if (id == plat::IDCANCEL) {
        d.end(0);
        return 1;
      }
      if (kind == kPolygonDlg && id >= 501 && id <= 503 && code == plat::BN_CLICKED) {
        // The buttons are switched by hand, together with the fields: exactly one size can be
        // edited at a time.
        for (int r = 501; r <= 503; ++r) {
          d.set_check(r, r == id);
          d.enable(102 + (r - 501), r == id);
        }
        return 1;
      }
      if (code != plat::EN_KILLFOCUS) return 0;
      if (kind == kRectDlg && (id == 101 || id == 102)) restore_if_unreadable(d, id, block_double(8 * (id - 101)));
      if (kind == kPolygonDlg && id >= 101 && id <= 104) {
        double v = 0;
        // Unreadable text goes back to the value the dialog opened with, not to the last good one
        // typed.
        if (!read_quiet(d, id, &v)) {
          if (id == 101) d.set_text(101, std::to_string(polygon_sides()).c_str());
          else show_number(d, id, id == 102 ? block_double(2) : id == 103 ? poly_inradius(polygon_sides(), block_double(2))
                                                                     : poly_side(polygon_sides(), block_double(2)));
          return 1;
        }
        // After a change of the side count the size chosen by the radio button is held:
        // circumradius 10 going from 6 to 4 sides moves the inradius from 8.66 to 7.07 and the
        // side from 10 to 14.14.
        polygon_recompute(d, id == 101 ? 102 + (checked_radio(d) - 501) : id);
      }
      return 1;
    }
    default: return 0;
  }
}

int run(const char* name, int kind) {
  if (!prim_edit_params || !prim_edit_params->block) return 0;
  const int r = dlg_run_template(name, plat::ui().main_window(), &prim_dialog_proc,
                                 reinterpret_cast<void*>(static_cast<std::intptr_t>(kind)), 1);
  // Any other answer, a template that failed to run included, is reported as a cancel.
  return r == 3 ? 3 : 0;
}

}  // namespace

// By the half-angle formula this equals R times cos(pi/n): for R 10 and 6 sides, 8.66.
double poly_inradius(int n, double circumradius) {
  return circumradius * std::sqrt(std::cos(2 * kPolyPi / n) + 1) / std::sqrt(2.0);
}
double poly_circumradius_from_inradius(double inradius, int n) {
  return std::sqrt(2.0) * inradius / std::sqrt(std::cos(2 * kPolyPi / n) + 1);
}
// Half the side, the inradius and the circumradius form a right triangle. The floor of zero keeps
// rounding at high side counts from giving the root of a negative number.
double poly_side(int n, double circumradius) {
  const double r = poly_inradius(n, circumradius);
  return 2 * std::sqrt(std::max(0.0, circumradius * circumradius - r * r));
}
double poly_circumradius_from_side(int n, double side) { return side / (2 * std::sin(kPolyPi / n)); }

int run_rectangle_dialog() { return run("Rectangle", kRectDlg); }
int run_circle_dialog() { return run("Circle", kCircleDlg); }
int run_arc_dialog() { return run("Arc", kArcDlg); }
int run_polygon_dialog() { return run("Polygon", kPolygonDlg); }
