/*
 * Runs the modal dialogs that edit a room, its defaults, a wall, the opening defaults and a single
 * opening. An entry function hands its data to a dialog procedure through a small run record or
 * the item itself, and answers 3 for OK and 0 otherwise. The room, wall and single-opening dialogs
 * edit a copy that goes back only after OK, while the opening defaults dialog writes into the
 * entries it is given. On OK the procedures read their number fields through the same range
 * checks, and a refused field keeps the dialog open with the focus on it.
 */
#include "furniture/room/dialogs/room_dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/ftype.h"
#include "frame/help.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "core/text/numbers/numtext.h"
#include "input/numtext.h"
#include "platform/text/numfmt.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "furniture/room/defaults_tables.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_seams.h"
#include "furniture/room/wall_record.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/files/filedlg.h"

namespace {

constexpr double kStep = 0.01;
// Fields of text 13984 the checks show.
constexpr unsigned kMustBePositive = 1, kMustNotBeNegative = 2;

// The range rule of a number field: kPositive refuses 0, kNotNegative lets it through.
enum : int { kPositive, kNotNegative };

void show(plat::TmplDialog& d, int id, double v) { dlg_set_doubles(&d, id, kStep, v); }

// The field's value; a missing or wrong one reported with the focus on it.
bool read(plat::TmplDialog& d, int id, double* v) { return dlg_get_double(&d, id, v, 1, 1, nullptr) == 1; }

// The value when it keeps its range; else the range message and the focus.
bool read_checked(plat::TmplDialog& d, int id, int rule, double* v) {
  // The number lands in the caller's variable before its range is tested, so callers read into
  // locals and store them only after the check has passed.
  if (!read(d, id, v)) return false;
  const bool fits = rule == kPositive ? *v > 0 : *v >= 0;
  if (fits) return true;
  msg_value_range(rule == kPositive ? kMustBePositive : kMustNotBeNegative, 0, 0);
  d.set_focus(id);
  return false;
}

// A field left with a value out of its range: the message, the negated
// value shown and the focus kept.
void check_on_leave(plat::TmplDialog& d, int id, int rule) {
  // A field that holds no readable number is left as it is here; the check on OK deals with it.
  // With -50 typed, the message comes and the field then shows 50. Under kPositive a 0 stays zero
  // when negated, so it is OK that finally refuses it.
  double v = 0;
  if (dlg_get_double(&d, id, &v, 0, 0, nullptr) != 1) return;
  if (rule == kPositive ? v > 0 : v >= 0) return;
  msg_value_range(rule == kPositive ? kMustBePositive : kMustNotBeNegative, 0, 0);
  show(d, id, -v);
  d.set_focus(id);
}

// Fills the list from count consecutive text numbers starting at first_text, so row i shows text
// first_text + i. The rows must be in place before the selection is set.
void fill_combo(plat::TmplDialog& d, int id, int first_text, int count, int selected) {
  d.list_reset(id);
  for (int i = 0; i < count; ++i) d.list_add(id, txt_load(first_text + i));
  d.list_select(id, selected);
}

// The row number is the stored side, 0 to 2. With no row selected the value passed as kept stands.
std::int16_t side_place_of(plat::TmplDialog& d, int id, std::int16_t kept) {
  const int i = d.list_selection(id);
  return i >= 0 && i <= 2 ? static_cast<std::int16_t>(i) : kept;
}

// Brings a stored side into the three rows of combo 231: -1 becomes 0 and 7 becomes 2.
std::int16_t clamp_side(int side) { return static_cast<std::int16_t>(side < 0 ? 0 : side > 2 ? 2 : side); }

// Control ids used by several dialogs. kLooks holds for the room and wall dialogs only: in the two
// opening dialogs button 201 picks a library or a prototype instead.
constexpr int kLooks = 201, kHelp = 80, kEtched = 481;

// The looks button: the organiser's mapper dialog or the mapping dialog on the sets.
void edit_looks(bool organiser, int title, int kind, MAPSET* const* sets, int count) {
  // With the organiser flag set, the button does nothing when no mapper dialog is installed; it
  // does not fall back to the mapping dialog.
  if (organiser) {
    if (room_seams.run_material_mappers) room_seams.run_material_mappers(title, kind, sets, count);
    return;
  }
  // The count goes to the organiser's mapper only; this call gets the kind and the array, whose
  // const is cast away to fit the parameter.
  RunMappingDialog(txt_load(title), kind, const_cast<MAPSET**>(sets));
}

// Buttons every room dialog shares: 1 when the id was one of them.
bool common_button(int id) {
  if (id != kHelp) return false;
  help_open_start(2);  // the module's help
  return true;
}

// The separator line of frame 481: shadow, then highlight below it.
void paint_etched(plat::TmplDialog& d, std::intptr_t surface) {
  // The surface arrives as the paint message's lparam. Without one, or in a template that has no
  // frame 481, nothing is drawn.
  if (!surface || !d.has_item(kEtched)) return;
  auto& s = *reinterpret_cast<plat::Surface2D*>(surface);
  const plat::UiRect r = d.rect(kEtched);
  // The pair of lines sits at the frame's middle: top 100 and bottom 104 give the shadow at 102
  // and the highlight at 103.
  const int y = (r.top + r.bottom) / 2;
  s.draw_line(r.left, y, r.right - 1, y, plat::ui().system_color(plat::COLOR_BTNSHADOW), 1);
  s.draw_line(r.left, y + 1, r.right - 1, y + 1, plat::ui().system_color(plat::COLOR_BTNHIGHLIGHT), 1);
}

// The module's copy of the five opening defaults a room dialog edits.
struct OpeningDefaultsCopy {
  WALL_OPENING items[STD_OPENING_KINDS]{};
  OpeningDefaultsCopy() {
    for (int i = 0; i < STD_OPENING_KINDS; ++i) WallOpeningCopy(&items[i], &furn_opening_defaults[i]);
  }
  ~OpeningDefaultsCopy() {
    for (WALL_OPENING& o : items) WallOpeningFree(&o);
  }
  // Not copyable, so that each item is handed to WallOpeningFree by one owner only.
  OpeningDefaultsCopy(const OpeningDefaultsCopy&) = delete;
  OpeningDefaultsCopy& operator=(const OpeningDefaultsCopy&) = delete;
  // Puts all five entries back over the module's defaults; run_room_dialog calls it only after OK.
  void store() const {
    for (int i = 0; i < STD_OPENING_KINDS; ++i) WallOpeningCopy(&furn_opening_defaults[i], &items[i]);
  }
};

// ---- "STANDARD_ROOM" and "SET_ROOM_DEF" ----

struct RoomRun {
  ROOM_PARAMS* room;       // the dialog's copy
  bool standard;           // "STANDARD_ROOM"
  WALL_OPENING* openings;  // the dialog's copy of the five opening defaults
};

// Shape 1 has four free sides and a typed diagonal; otherwise the room is a rectangle given by
// sides 0 and 3. Then 102 repeats side 3, 103 repeats side 0, and 105 shows the computed diagonal:
// 4000 and 3000 give 5000. These three fields are disabled, and the record itself is not changed
// here.
void show_sides(plat::TmplDialog& d, const ROOM_PARAMS& r) {
  const bool four = r.shape == 1;
  show(d, 101, r.side[0]);
  show(d, 104, r.side[3]);
  for (int id : {102, 103, 105}) d.enable(id, four);
  if (four) {
    show(d, 102, r.side[1]);
    show(d, 103, r.side[2]);
    show(d, 105, r.diagonal);
  } else {
    show(d, 102, r.side[3]);
    show(d, 103, r.side[0]);
    show(d, 105, std::hypot(r.side[0], r.side[3]));
  }
}

// Puts the whole record into the fields; used at the start and again after the defaults are
// restored. Shape, sides and the hide boxes exist only in the standard room.
void show_room(plat::TmplDialog& d, const RoomRun& run) {
  ROOM_PARAMS& r = *run.room;
  // The wall fields: 106..109 in the standard room, 101..104 in the defaults.
  const int base = run.standard ? 106 : 101;
  if (run.standard) {
    d.list_select(233, r.shape == 1 ? 1 : 0);
    show_sides(d, r);
    // Boxes 431 to 436 stand for bits 0 to 5 of HideType.
    for (int bit = 0; bit < 6; ++bit) d.set_check(431 + bit, (r.HideType >> bit) & 1);
  }
  show(d, base, r.Thickness);
  show(d, base + 1, r.HWall);
  show(d, base + 2, r.BorderPlace);
  show(d, base + 3, r.BorderHeight);
  // The clamped side is written back to the dialog's copy, so the record and the selected row
  // agree.
  r.SidePlace = clamp_side(r.SidePlace);
  d.list_select(231, r.SidePlace);
  d.set_check(437, r.organiser ? 1 : 0);
  d.set_check(438, r.wall_contact ? 1 : 0);
}

// The sides typed into 101..105, unchecked.
void take_sides(plat::TmplDialog& d, ROOM_PARAMS* r) {
  // A field that cannot be read leaves its old value in the record, so a half-typed number does
  // not lose the side.
  double v = 0;
  for (int k = 0; k < 4; ++k)
    if (dlg_get_double(&d, 101 + k, &v, 0, 0, nullptr) == 1) r->side[k] = v;
  if (dlg_get_double(&d, 105, &v, 0, 0, nullptr) == 1) r->diagonal = v;
}

// 1 when the diagonal closes the four sides; else the message, focus on 105.
bool diagonal_fits(plat::TmplDialog& d, const ROOM_PARAMS& r) {
  // The diagonal forms one triangle with sides 0 and 3 and another with sides 1 and 2, so it must
  // be no shorter than the larger difference and no longer than either sum. With sides 4000, 4000,
  // 3000, 3000 the limits are 1000 and 7000: 900 fails the first test, 7200 the second, 5000
  // passes. A value exactly on a limit is accepted.
  const double q = std::max(std::fabs(r.side[1] - r.side[2]), std::fabs(r.side[0] - r.side[3]));
  std::string text;
  // One buffer for each number, as up to three number texts go into a single format call.
  char a[TEXT_NUMBER_SIZE], b[TEXT_NUMBER_SIZE], c[TEXT_NUMBER_SIZE];
  if (r.diagonal < q) {
    text = plat::c_format(txt_res_field(29105, 0), num_text_auto(q, a));
  } else if (r.diagonal > r.side[0] + r.side[3]) {
    text = plat::c_format(txt_res_field(29105, 2), num_text_auto(r.diagonal, a), num_text_auto(r.side[0], b),
                          num_text_auto(r.side[3], c));
  } else if (r.diagonal > r.side[1] + r.side[2]) {
    text = plat::c_format(txt_res_field(29105, 3), num_text_auto(r.diagonal, a), num_text_auto(r.side[1], b),
                          num_text_auto(r.side[2], c));
  } else {
    return true;
  }
  ui_message_box(d.handle(), text.c_str(), std::string(txt_res_field(13984, 0)).c_str(), plat::MB_OK | plat::MB_ICONINFORMATION, 1);
  d.set_focus(105);
  return false;
}

// Checks the fields and moves them into the dialog's copy; false leaves the dialog open. The sides
// are stored before the diagonal test because that test reads them from the record; a refusal
// there touches only the copy, which Cancel drops.
bool room_ok(plat::TmplDialog& d, RoomRun& run) {
  ROOM_PARAMS& r = *run.room;
  const int base = run.standard ? 106 : 101;
  if (run.standard) {
    r.shape = d.list_selection(233) == 1 ? 1 : 0;
    // All five fields are read for a rectangle too. Its fields 102, 103 and 105 hold the repeated
    // sides and the computed diagonal, so the record receives a complete set of sides in either
    // shape.
    double sides[5];
    for (int k = 0; k < 5; ++k)
      if (!read_checked(d, 101 + k, kPositive, &sides[k])) return false;
    for (int k = 0; k < 4; ++k) r.side[k] = sides[k];
    r.diagonal = sides[4];
    if (r.shape == 1 && !diagonal_fits(d, r)) return false;
  }
  // The wall thickness and height must be above 0; the border's place and height may be 0.
  double v[4];
  for (int k = 0; k < 4; ++k)
    if (!read_checked(d, base + k, k < 2 ? kPositive : kNotNegative, &v[k])) return false;
  r.Thickness = v[0];
  r.HWall = v[1];
  r.BorderPlace = v[2];
  r.BorderHeight = v[3];
  r.SidePlace = side_place_of(d, 231, r.SidePlace);
  if (run.standard) {
    // Only the six bits with a box are rebuilt, the higher ones are kept: 0x45 with boxes 431 and
    // 432 ticked becomes 0x43.
    std::uint16_t hide = r.HideType & ~0x3Fu;
    for (int bit = 0; bit < 6; ++bit)
      if (d.check(431 + bit)) hide |= static_cast<std::uint16_t>(1u << bit);
    r.HideType = hide;
  }
  r.organiser = d.check(437) ? 1 : 0;
  r.wall_contact = d.check(438) ? 1 : 0;
  return true;
}

// Handles both room templates; the standard flag keeps the shape, side and hide controls out of
// the defaults dialog. Result 1 goes to run_room_dialog only when room_ok accepts all fields.
std::intptr_t room_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                        void* context) {
  auto* run = static_cast<RoomRun*>(context);
  switch (message) {
    case plat::WM_PAINT:
      paint_etched(d, lparam);
      return 0;
    case plat::WM_INITDIALOG:
      if (run->standard) {
        d.list_reset(233);
        d.list_add(233, txt_load(29112));
        d.list_add(233, txt_load(29113));
      }
      // Row 0 is only a start value; show_room then selects the record's own side, which needs the
      // rows to be there.
      fill_combo(d, 231, 29109, 3, 0);
      show_room(d, *run);
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const int note = static_cast<int>(plat::hi_word(wparam));
      if (id == plat::IDOK) {
        if (room_ok(d, *run)) d.end(1);
      } else if (id == plat::IDCANCEL) {
        d.end(0);
      } else if (id == 202) {
        // Back to the full defaults; the looks stay.
        ROOM_PARAMS defaults;
        RoomParamsInit(&defaults, 0);
        RoomParamsCopyValues(run->room, &defaults);
        show_room(d, *run);
      } else if (id == 203) {
        // This edits the room dialog's copy of the opening defaults, so the changes reach the
        // module only if the room dialog itself ends with OK.
        OpeningDefaultsDialog(run->openings);
      } else if (id == kLooks) {
        // The sets belong to the dialog's copy of the room. The organiser flag read below is
        // current, because each click on box 437 is stored at once by a later branch.
        MAPSET* const sets[3] = {&run->room->wall_looks, &run->room->floor_looks, &run->room->ceiling_looks};
        edit_looks(run->room->organiser != 0, 29220, 3, sets, 3);
      } else if (common_button(id)) {
      } else if (id == 437 || id == 438) {
        (id == 437 ? run->room->organiser : run->room->wall_contact) = d.check(id) ? 1 : 0;
      } else if (run->standard && id == 233 && note == plat::CBN_SELCHANGE) {
        // The typed sides must be taken before show_sides runs, since for a rectangle it
        // overwrites 102, 103 and 105. Going from a rectangle to four sides, the repeated sides
        // and computed diagonal become the starting values of the freed fields.
        take_sides(d, run->room);
        run->room->shape = d.list_selection(233) == 1 ? 1 : 0;
        show_sides(d, *run->room);
      } else if (run->standard && id >= 101 && id <= 105 && note == plat::EN_KILLFOCUS) {
        // The sign is corrected first, so the repeated fields use the corrected value: -4000 in
        // 101 turns to 4000, and 103 then shows 4000 as well.
        check_on_leave(d, id, kPositive);
        double a = 0, b = 0;
        // In a rectangle, leaving either free side refreshes the three derived fields, provided
        // both sides can be read.
        if (d.list_selection(233) != 1 && (id == 101 || id == 104) && dlg_get_double(&d, 101, &a, 0, 0, nullptr) == 1 &&
            dlg_get_double(&d, 104, &b, 0, 0, nullptr) == 1) {
          show(d, 102, b);
          show(d, 103, a);
          show(d, 105, std::hypot(a, b));
        }
      }
      return 1;
    }
    case plat::WM_CLOSE: d.end(0); return 1;
    default: return 0;
  }
}

// Runs either room template on copies of the room and of the module's opening defaults. Only
// result 1 stores both, and the caller then gets 3; Cancel and closing the window give 0 and leave
// both untouched.
int run_room_dialog(const char* name, ROOM_PARAMS* room, bool standard) {
  ROOM_PARAMS copy;
  RoomParamsCopy(&copy, room);
  OpeningDefaultsCopy openings;
  RoomRun run{&copy, standard, openings.items};
  const int r = dlg_run_template(name, plat::ui().main_window(), &room_proc, &run, 1);
  if (r != 1) return 0;
  RoomParamsCopy(room, &copy);
  openings.store();
  return 3;
}

// ---- "SET_WALL" ----

struct WallRun {
  ParamSet* record;  // the dialog's copy
  bool level_refused = false;  // the last level typed was no number (told once)
};

// A level typed into combo 233 (blanks and non-breaking spaces dropped).
bool read_level(plat::TmplDialog& d, double* v) {
  // Dropping the separators lets a grouped number through: "1 250" is read as 1250. Text that is
  // empty after that counts as no number, and the finite test matters because the callers turn the
  // value into an int.
  std::string text;
  for (char c : d.text(233))
    if (c != ' ' && c != static_cast<char>(0xA0)) text += c;
  std::int16_t error = 0;
  return !text.empty() && text_parse_number_only(text.c_str(), v, &error) && std::isfinite(*v);
}

// The fraction is cut off, not rounded: 1250.7 gives "1250".
std::string level_text(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
  return text;
}

// A new whole level joins the list and stands as the combo's text; a text
// that is no number is refused (told once while it stands).
bool take_level(plat::TmplDialog& d, WallRun& run) {
  // Levels are compared by their whole part, so 1250.7 adds no row when 1250 is already listed. A
  // readable level clears the refusal flag, so the next bad text is reported again.
  double v = 0;
  if (!read_level(d, &v)) {
    if (!run.level_refused) msg_value_range(kMustNotBeNegative, 0, 0);
    run.level_refused = true;
    d.set_focus(233);
    return false;
  }
  run.level_refused = false;
  const std::string text = level_text(v);
  for (int i = 0, n = d.list_count(233); i < n; ++i)
    if (static_cast<int>(std::atof(d.list_text(233, i).c_str())) == static_cast<int>(v)) return true;
  d.list_add(233, text.c_str());
  d.set_text(233, text.c_str());
  return true;
}

// An empty level text is allowed on OK; any other text must pass take_level, which also adds a
// level typed just before OK was pressed.
bool wall_ok(plat::TmplDialog& d, WallRun& run) {
  if (!d.text(233).empty() && !take_level(d, run)) return false;
  // Levels typed in join the module's hanging levels, each a whole number.
  ROOM_PARAMS& module = RoomModuleParams();
  // The list starts with the module's levels and take_level only adds rows, so a larger count
  // means new levels. With three stored and one typed, all four rows are written back. They go to
  // the module's parameters, not to the wall record.
  if (d.list_count(233) > module.hang_count) {
    std::vector<double> levels;
    for (int i = 0, n = d.list_count(233); i < n; ++i)
      levels.push_back(std::trunc(std::atof(d.list_text(233, i).c_str())));
    RoomParamsSetHangLevels(&module, levels.data(), static_cast<int>(levels.size()));
  }
  double v[4];
  // The order matters: the first two ids, thickness and height, are tested as positive, the two
  // border fields as not negative, and v is unpacked below in the same order.
  const int ids[4] = {102, 103, 101, 104};
  for (int k = 0; k < 4; ++k)
    if (!read_checked(d, ids[k], k < 2 ? kPositive : kNotNegative, &v[k])) return false;
  ParamSet& r = *run.record;
  r.Thickness = v[0];
  r.HWall = v[1];
  r.BorderPlace = v[2];
  r.BorderHeight = v[3];
  r.SidePlace = side_place_of(d, 231, r.SidePlace);
  r.Hidden = d.check(431) ? 1 : 0;
  r.organiser = d.check(437) ? 1 : 0;
  return true;
}

// Fills the fields from the dialog's copy at the start and changes the record's plain values only
// in wall_ok, on OK.
std::intptr_t wall_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* run = static_cast<WallRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      const ParamSet& r = *run->record;
      show(d, 102, r.Thickness);
      show(d, 103, r.HWall);
      show(d, 101, r.BorderPlace);
      show(d, 104, r.BorderHeight);
      // The side is clamped for display only; the selected row is stored on OK.
      fill_combo(d, 231, 29101, 3, clamp_side(r.SidePlace));
      d.set_check(431, r.Hidden ? 1 : 0);
      d.set_check(437, r.organiser ? 1 : 0);
      const ROOM_PARAMS& module = RoomModuleParams();
      d.list_reset(233);
      for (std::int32_t i = 0; i < module.hang_count; ++i) d.list_add(233, level_text(module.hang_levels[i]).c_str());
      if (module.hang_count) d.list_select(233, 0);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const int note = static_cast<int>(plat::hi_word(wparam));
      if (id == plat::IDOK) {
        if (wall_ok(d, *run)) d.end(1);
      } else if (id == plat::IDCANCEL) {
        d.end(0);
      } else if (id == 233 && note == plat::CBN_KILLFOCUS) {
        take_level(d, *run);
      } else if (id == kLooks) {
        MAPSET* const sets[1] = {&run->record->looks};
        // The box is asked directly because the record's organiser flag is not updated until OK.
        edit_looks(d.check(437), 29221, 1, sets, 1);
      } else {
        common_button(id);
      }
      return 1;
    }
    case plat::WM_CLOSE: d.end(0); return 1;
    default: return 0;
  }
}

// ---- "SET_WDEFS" ----

struct DefaultsRun {
  WALL_OPENING* items;  // five entries, window, door, bay, lug, column
  // Index of the entry whose values the fields show. It must change only together with the fields,
  // as take_entry and OK store into it.
  int current = 0;
};

void show_entry(plat::TmplDialog& d, const WALL_OPENING& e) {
  show(d, 101, e.width);
  show(d, 102, e.height);
  show(d, 103, e.depth);
  show(d, 105, e.elevation);
  d.set_text(104, e.name);
}

// The fields into the entry without checks.
void take_entry(plat::TmplDialog& d, WALL_OPENING* e) {
  // An unreadable number leaves the entry's old value; the name is cut to fit its buffer.
  double v = 0;
  if (dlg_get_double(&d, 101, &v, 0, 0, nullptr) == 1) e->width = v;
  if (dlg_get_double(&d, 102, &v, 0, 0, nullptr) == 1) e->height = v;
  if (dlg_get_double(&d, 103, &v, 0, 0, nullptr) == 1) e->depth = v;
  if (dlg_get_double(&d, 105, &v, 0, 0, nullptr) == 1) e->elevation = v;
  std::snprintf(e->name, sizeof e->name, "%s", d.text(104).c_str());
}

// A prototype library chosen for field 104 (from its text, else the current
// library): shown there when it is a valid library.
void browse_library(plat::TmplDialog& d) {
  // Only field 104 changes here; the entry gets the path on OK or when another kind is selected.
  // Cancelling the file dialog, too long a path or a failed library check leaves the field as it
  // was. Without an installed check any chosen file is accepted.
  char path[PATH_BUFFER_SIZE];
  std::string start = d.text(104);
  if (start.empty() && room_seams.proto_current_library) start = room_seams.proto_current_library();
  std::snprintf(path, sizeof path, "%s", start.c_str());
  const std::string kind = std::string("*") + ftype_ext(44);
  if (!file_dialog_filtered_ex(kind.c_str(), path, txt_load(13381), 0, d.handle())) return;
  if (std::strlen(path) > 255) return;  // the entry holds no longer path
  if (catalogue_seams.proto_library_check && !catalogue_seams.proto_library_check(path)) return;
  d.set_text(104, path);
}

// Shows one entry at a time and writes straight into the caller's five entries. Switching kinds
// stores the fields without range checks; OK checks only the entry on show.
std::intptr_t defaults_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* run = static_cast<DefaultsRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      d.list_reset(231);
      // Items 1 to 5 of the text name entries 0 to 4, so a row number is directly an index into
      // items.
      for (int i = 1; i <= STD_OPENING_KINDS; ++i) d.list_add(231, txt_res_field(29104, i));
      d.list_select(231, run->current);
      show_entry(d, run->items[run->current]);
      return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      const int note = static_cast<int>(plat::hi_word(wparam));
      if (id == plat::IDOK) {
        const int chosen = d.list_selection(231);
        if (chosen >= 0) run->current = std::min(std::max(chosen, 0), STD_OPENING_KINDS - 1);
        // All four numbers are read before the first is stored, so a refused field leaves the
        // entry unchanged.
        double v[4];
        const int ids[4] = {101, 102, 103, 105};
        for (int k = 0; k < 4; ++k)
          if (!read_checked(d, ids[k], k < 2 ? kPositive : kNotNegative, &v[k])) return 1;
        WALL_OPENING& e = run->items[run->current];
        e.width = v[0];
        e.height = v[1];
        e.depth = v[2];
        e.elevation = v[3];
        std::snprintf(e.name, sizeof e.name, "%s", d.text(104).c_str());
        d.end(1);
      } else if (id == plat::IDCANCEL) {
        d.end(0);
      } else if (id == 231 && note == plat::CBN_SELCHANGE) {
        // The fields still belong to the previous kind, so they are stored before the index moves;
        // the other way round, a window's sizes would land in the door's entry. A missing
        // selection counts as row 0.
        take_entry(d, &run->items[run->current]);
        run->current = std::min(std::max(d.list_selection(231), 0), STD_OPENING_KINDS - 1);
        show_entry(d, run->items[run->current]);
      } else if ((id == 101 || id == 102) && note == plat::EN_KILLFOCUS) {
        check_on_leave(d, id, kPositive);
      } else if ((id == 103 || id == 105) && note == plat::EN_KILLFOCUS) {
        check_on_leave(d, id, kNotNegative);
      } else if (id == 201) {
        browse_library(d);
      } else {
        common_button(id);
      }
      return 1;
    }
    case plat::WM_CLOSE: d.end(0); return 1;
    default: return 0;
  }
}

// ---- "SET_WIND" ----

int kind_name_item(int kind) {
  // Gives the item of text 29104 that names a kind. Items 1 to 5 are the names the defaults dialog
  // lists; a kind not handled here gets item 6.
  switch (kind) {
    case 101: return 0;
    case RK_WINDOW: return 1;
    case RK_DOOR: return 2;
    case RK_BAY: return 3;
    case RK_LUG: return 4;
    case 113: return 5;
    default: return 6;
  }
}

// The opening's prototype from its kind's library; a changed library path
// goes back into that kind's defaults.
void pick_prototype(WALL_OPENING* item) {
  // Without an installed picker only a message appears. The prototype goes into the opening
  // dialog's copy, but a changed library path goes straight into the module's defaults and so
  // stays there even if the dialog is then cancelled.
  if (!room_seams.proto_picker) {
    msg_show(5367, nullptr, 0);
    return;
  }
  // The kind is brought into 101 to 116 before it is used to find an entry.
  const int kind = std::min(std::max(static_cast<int>(item->kind), 101), 116);
  WALL_OPENING& defaults = furn_opening_defaults[OpeningDefaultsIndex(kind)];
  // The picker works on a local copy of the path, which replaces the default only when it answers
  // 3.
  char library[sizeof defaults.name];
  std::snprintf(library, sizeof library, "%s", defaults.name);
  if (room_seams.proto_picker(library, &item->proto_id, &item->proto_info) == 3)
    std::snprintf(defaults.name, sizeof defaults.name, "%s", library);
}

// Edits the copy that OpeningDialog made; the kind decides which fields are shown and which values
// are forced to 0.
std::intptr_t opening_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* context) {
  auto* item = static_cast<WALL_OPENING*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      const std::string label = d.text(471) + " " + txt_res_field(29104, kind_name_item(item->kind));
      d.set_text(471, label.c_str());
      // Windows and doors take the wall's depth and face; a lug stands on the face.
      const bool through = item->kind == RK_WINDOW || item->kind == RK_DOOR;
      // The values of hidden fields are cleared before display. Windows and doors lose the depth
      // and offset fields with their labels, a lug only the offset.
      if (through) item->depth = 0;
      if (through || item->kind == RK_LUG) item->offset = 0;
      for (int id : {473, 103}) d.show(id, !through);
      for (int id : {474, 106}) d.show(id, !through && item->kind != RK_LUG);
      show(d, 101, item->width);
      show(d, 102, item->height);
      show(d, 103, item->depth);
      show(d, 105, item->elevation);
      show(d, 106, item->offset);
      return 1;
    }
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == plat::IDOK) {
        double v[4];
        // Field 103 is read even when hidden; it then holds the 0 shown at the start, which passes
        // the not-negative rule.
        const int ids[4] = {101, 102, 103, 105};
        for (int k = 0; k < 4; ++k)
          if (!read_checked(d, ids[k], k < 2 ? kPositive : kNotNegative, &v[k])) return 1;
        // The offset gets no range check, so it may be negative; it is read only when its field is
        // visible.
        double offset = item->offset;
        if (d.visible(106) && !read(d, 106, &offset)) return 1;
        item->width = v[0];
        item->height = v[1];
        item->depth = d.visible(103) ? v[2] : 0;
        item->elevation = v[3];
        item->offset = d.visible(106) ? offset : 0;
        d.end(1);
      } else if (id == plat::IDCANCEL) {
        d.end(0);
      } else if (id == 201) {
        pick_prototype(item);
      } else {
        common_button(id);
      }
      return 1;
    }
    case plat::WM_CLOSE: d.end(0); return 1;
    default: return 0;
  }
}

int standard_room_seam(ROOM_PARAMS* params) { return StandardRoomDialog(params); }

}  // namespace

int StandardRoomDialog(ROOM_PARAMS* room) { return run_room_dialog("STANDARD_ROOM", room, true); }
int RoomDefaultsDialog(ROOM_PARAMS* room) { return run_room_dialog("SET_ROOM_DEF", room, false); }

// Returns 3 when the copy was stored back into the record, else 0. Hanging levels typed in the
// dialog are kept in the module's parameters, outside this copy.
int WallDialog(ParamSet* record) {
  ParamSet copy;
  ParamSetCopy(&copy, record);
  WallRun run{&copy};
  if (dlg_run_template("SET_WALL", plat::ui().main_window(), &wall_proc, &run, 1) != 1) return 0;
  ParamSetCopy(record, &copy);
  return 3;
}

// Needs an array of five entries in the order window, door, bay, lug, column, and edits them in
// place. A caller that wants to undo a cancelled run must pass a copy, as the room dialog does.
int OpeningDefaultsDialog(WALL_OPENING* items) {
  DefaultsRun run{items};
  return dlg_run_template("SET_WDEFS", plat::ui().main_window(), &defaults_proc, &run, 1) == 1 ? 3 : 0;
}

// The copy is freed on both ways out, after an accepted one has been copied back to the item.
int OpeningDialog(WALL_OPENING* item) {
  WALL_OPENING copy{};
  WallOpeningCopy(&copy, item);
  const int r = dlg_run_template("SET_WIND", plat::ui().main_window(), &opening_proc, &copy, 1);
  if (r == 1) WallOpeningCopy(item, &copy);
  WallOpeningFree(&copy);
  return r == 1 ? 3 : 0;
}

// Lets code that knows only the seam table open the standard room dialog; uninstalling sets the
// entry back to null.
void room_dialogs_install() { room_seams.standard_room_dialog = &standard_room_seam; }
void room_dialogs_uninstall() { room_seams.standard_room_dialog = nullptr; }
