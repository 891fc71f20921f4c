/*
 * Keeps the table of snap modes and connects it to the prompts through osnap_seams. osnap_install
 * puts a loading function in the seams, and the first request for the mode list after the object
 * tables are built runs osnap_load. That reads the saved switches, registers the modes, builds the
 * command list and type sets, and swaps in the final seam functions. Switches are saved by table
 * position, so the order of registration is part of the stored format. osnap_free gives the menu
 * texts back and empties the seams.
 */
#include "input/snap/osnap.h"

#include <cstdio>
#include <cstring>

#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/commands/cmdreg.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "input/snap/snap_points.h"

// The list starts with its end mark, so loops over it stop at once even before osnap_init has run.
OSNAP_STATE osnap_state{nullptr, 0, {0x7fff}, {}, -1, 0, 0, {}, 0, -1};
OSNAP_PICK_HANDLERS osnap_pick_handlers;

namespace {

constexpr const char* kFlagsKey = "Osnaps.Flags";
constexpr std::int32_t kListEnd = 0x7fff;
constexpr std::uint32_t kFlagsKind = OPT_ANY;

OSNAP_STATE& os() { return osnap_state; }

const std::int32_t* seam_mode_list() { return os().command_list; }

// Gives a position in the command list, whose first two entries are none and automatic: mode
// number 3 gives 5. Automatic wins over a current mode.
int seam_current_index() {
  if (os().automatic) return 1;
  return os().current >= 0 ? os().current + 2 : 0;
}

// Keeps the switches as the file has them: a short record gives the bytes it
// has, a byte other than 0, 1 or 2 counts as 0.
void read_switches() {
  // 0 means as registered, so modes beyond the end of a short record keep their registered off
  // value.
  std::memset(os().saved, 0, sizeof os().saved);
  std::uint8_t stored[OSNAP_MAX_MODES] = {};
  const int n = opt_get_raw(kFlagsKey, stored, OSNAP_MAX_MODES, kFlagsKind);
  for (int i = 0; i < n && i < OSNAP_MAX_MODES; ++i) os().saved[i] = stored[i] <= 2 ? stored[i] : 0;
}

// The built-in modes in registration order.
void register_builtin() {
  // Each call takes the next table row, and osnap_load matches saved switches to rows by number. A
  // mode inserted in the middle would therefore take over its neighbour's switch.
  const OSNAP_PICK_HANDLERS& h = osnap_pick_handlers;
  osnap_register(OSNAP_END, 16085, 16011, nullptr, nullptr, elem_nearest_end, osnap_marker, omod_ops.omod_op_snap1, 1,
                 0, 0);
  osnap_register(OSNAP_CENTRE, 16086, 16012, h.centre, snap_centre_point, nullptr, osnap_marker, -1, 1, 0, 1);
  osnap_register(OSNAP_MIDDLE, 16087, 16013, nullptr, nullptr, snap_middle, osnap_marker, omod_ops.omod_op_snap2, 1, 0,
                 0);
  osnap_register(OSNAP_INTERSECTION, 16088, 16014, h.intersection, snap_test_intersection, nullptr, osnap_marker, -1,
                 2, 0, 0);
  osnap_register(OSNAP_PERPENDICULAR, 16089, 16015, nullptr, nullptr, snap_normal, osnap_marker, omod_ops.omod_op_snap3,
                 1, 0, 0);
  osnap_register(OSNAP_NEAREST, 16090, 16016, nullptr, nullptr, snap_nearest, osnap_marker, omod_ops.omod_op_snap4, 1,
                 0, 1);
  osnap_register(OSNAP_TANGENT, 16091, 16017, nullptr, nullptr, snap_tangent, osnap_marker, omod_ops.omod_op_snap5, 1,
                 0, 0);
  osnap_register(OSNAP_QUADRANT, 16092, 16018, nullptr, nullptr, snap_quadrant, osnap_marker, omod_ops.omod_op_snap6, 1,
                 0, 0);
  osnap_register(OSNAP_PART_END, 16093, 16019, h.end, snap_end_point, nullptr, osnap_marker, -1, 1, 0, 1);
  osnap_register(OSNAP_MESH_END, 16094, 16020, h.end, snap_end_point, nullptr, osnap_marker, -1, 1, OSNAP_NEEDS_MESH,
                 0);
  // With no candidate, point function or type row, this mode ends with usable 0 and acts through
  // its pick handler alone.
  osnap_register(OSNAP_SECTION, 16095, 16021, h.section, nullptr, nullptr, nullptr, -1, 0, 0, 0);
}

void build_type_sets(OSNAP_MODE& m) {
  m.usable = m.candidate ? 1 : 0;
  m.pick_types = {};
  m.second_pick_types = {};
  m.point_types = {};
  // Type 0 goes into all three sets, whatever the mode's row says.
  typeset_add(&m.pick_types, 0);
  typeset_add(&m.second_pick_types, 0);
  typeset_add(&m.point_types, 0);
  if (m.type_row >= 0) {
    for (int t = 0; t < omod_table.type_count; ++t) {
      // The row's entry is read as bits, not as a function: an entry of 5 puts the type in
      // pick_types and point_types and makes the mode usable.
      const auto cell = static_cast<std::uint32_t>(omod_method(t, m.type_row));
      if (cell & 1u) typeset_add(&m.pick_types, t);
      if (cell & 2u) typeset_add(&m.second_pick_types, t);
      if (cell & 4u) {
        typeset_add(&m.point_types, t);
        m.usable = 1;
      }
    }
  }
  // Overrides the row: without either function the mode has no way to give a point.
  if (!m.candidate && !m.point) m.usable = 0;
}

// The menu texts of the mode commands get their key characters in front.
void rename_commands() {
  for (int i = 0; os().command_list[i] != kListEnd; ++i) {
    const std::int32_t id = os().command_list[i];
    // Restoring first keeps a repeated load from putting a second key in front of the text.
    keyword_restore(id);
    const KEYWORD_RECORD* k = keyword_find(id);
    if (!k || !k->prompt) continue;
    // Positions 0 to 9 get digits, then letters run backwards: 10 gives Z (code 90) and 31, the
    // last possible, gives E (69).
    const char key = static_cast<char>(i < 10 ? '0' + i : 100 - i);
    char text[300];
    std::snprintf(text, sizeof text, "&%c  %s", key, k->prompt);
    keyword_set_text(id, text, 0, k->image1, k->image2);
  }
}

// Brings the marker size into 3..20 and the colour to at most 239.
void clamp_marker_settings() {
  if (reg_settings.reg_osnap_marker_size <= 3) reg_settings.reg_osnap_marker_size = 3;
  if (reg_settings.reg_osnap_marker_size > 20) reg_settings.reg_osnap_marker_size = 20;
  if (reg_settings.reg_osnap_marker_colour >= 240) reg_settings.reg_osnap_marker_colour = 239;
}

// The first use of the mode list loads the table once the types are there.
const std::int32_t* seam_mode_list_loading() {
  // Registration reads omod_ops and the type sets walk omod_table, so loading must wait for both.
  // Until then the answer is null and the next request tries again.
  if (os().count == 0 && omod_tables_built()) osnap_load();
  return os().count > 0 ? os().command_list : nullptr;
}

int seam_find(int x, int y, D_POINT* out) { return osnap_find(x, y, out); }
int seam_search(int x, int y, D_POINT* out) { return osnap_search_current(x, y, out); }
int seam_marker() { return osnap_draw_found_marker(); }

}  // namespace

void osnap_install() {
  if (!os().modes) osnap_init();
  // A loaded table keeps its final seam functions.
  if (os().count == 0) osnap_seams.mode_list = seam_mode_list_loading;
}

void osnap_init() {
  // An existing array is reused; its old rows are out of reach once count is 0, and osnap_register
  // clears each row it takes.
  if (!os().modes) os().modes = new OSNAP_MODE[OSNAP_MAX_MODES]{};
  os().count = 0;
  os().command_list[0] = kListEnd;
  os().current = -1;
  os().automatic = 0;
  os().last_result = 0;
  os().replay = 0;
  os().resume = -1;
}

void osnap_free() {
  // Hits and menu texts are dealt with first, because the loop needs the command list before it is
  // cut short below.
  osnap_release_hits(-1);
  // The mode commands get their own menu texts back.
  for (int i = 0; os().command_list[i] != kListEnd; ++i) keyword_restore(os().command_list[i]);
  delete[] os().modes;
  os().modes = nullptr;
  os().count = 0;
  os().command_list[0] = kListEnd;
  os().current = -1;
  os().automatic = 0;
  os().resume = -1;
  // The loading function goes too, so snapping returns only after osnap_install or osnap_load is
  // called again.
  osnap_seams = OSNAP_SEAMS{};
}

int osnap_register(std::int32_t id, std::int32_t name_text, std::int32_t short_text, OsnapPickFn pick,
                   OsnapCandidateFn candidate, OsnapPointFn point, OsnapMarkerFn marker, std::int32_t type_row,
                   std::int32_t objects, std::uint16_t flags, std::int32_t off) {
  if (!os().modes) osnap_init();
  if (os().count >= OSNAP_MAX_MODES) return 0;
  OSNAP_MODE& m = os().modes[os().count];
  m = OSNAP_MODE{};
  m.id = id;
  m.name_text = name_text;
  m.short_text = short_text;
  m.pick = pick;
  m.candidate = candidate;
  m.point = point;
  m.marker = marker;
  m.type_row = type_row;
  m.objects = objects;
  m.flags = flags;
  m.off = off;
  // The new count is the mode's number plus one, so 0 is free to mean a full table.
  return ++os().count;
}

void osnap_load() {
  if (!os().modes) osnap_init();
  // Starting from zero lets a second load replace the modes instead of appending them again.
  os().count = 0;
  read_switches();
  register_builtin();
  // Further modes must be registered in this hook: later steps build the command list and type
  // sets from the rows present now.
  if (auto more = hook_get<HookVoidFn>(HOOK_AFTER_SNAP_SETTINGS)) more();
  // Mode number n lands at position n + 2. With 30 modes, the two leading entries and the end mark
  // fill all 33 places.
  int n = 0;
  os().command_list[n++] = OSNAP_ID_NONE;
  os().command_list[n++] = OSNAP_ID_AUTO;
  for (int i = 0; i < os().count; ++i) os().command_list[n++] = os().modes[i].id;
  os().command_list[n] = kListEnd;
  for (int i = 0; i < os().count; ++i) {
    OSNAP_MODE& m = os().modes[i];
    build_type_sets(m);
    // A saved 0 matches neither test and leaves the registered value.
    if (os().saved[i] == 1) m.off = 0;
    if (os().saved[i] == 2) m.off = 1;
  }
  rename_commands();
  clamp_marker_settings();
  // Replaces the loading function, so later requests read the finished list directly.
  osnap_seams.mode_list = seam_mode_list;
  osnap_seams.osnap_find_point = seam_find;
  osnap_seams.osnap_search_mode = seam_search;
  osnap_seams.osnap_draw_marker = seam_marker;
  osnap_seams.current_index = seam_current_index;
}

void osnap_store() {
  // Bytes beyond the registered modes keep what was read, so switches of modes absent in this run
  // are written back unchanged.
  for (int i = 0; i < os().count && i < OSNAP_MAX_MODES; ++i) os().saved[i] = os().modes[i].off ? 2 : 1;
  opt_set_raw(kFlagsKey, os().saved, OSNAP_MAX_MODES, kFlagsKind);
}

int snap_mode_count() { return os().count + 2; }

void snap_mode_name(int index, char* out, int size) {
  if (size <= 0) return;
  int text = 0;
  if (index == 0)
    text = 16084;
  else if (index == 1)
    text = 4134;
  else if (OSNAP_MODE* m = osnap_mode(index - 2))
    text = m->name_text;
  // An index without a mode gives an empty string; a longer name is cut to size - 1 characters.
  std::snprintf(out, static_cast<std::size_t>(size), "%s", text ? txt_load(text) : "");
}

// The array does not move while modes are added, so the pointer holds until osnap_free, though a
// reload may put another mode in the row.
OSNAP_MODE* osnap_mode(int number) {
  return os().modes && number >= 0 && number < os().count ? &os().modes[number] : nullptr;
}
