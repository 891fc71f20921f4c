/*
 * Defines numbered blocks of settings and registers them, each with a scope mask, variable and
 * size, through app_seams.attr_def_add. Plain blocks are bytes in one packed store built by
 * make_store; others lie in set_blocks, app_state or switch_table, and settings_block_variable
 * finds them by number. Blocks that need conversion, checks or a follow-up have their own writer
 * or reader, which returns 0 on failure and calls the optional hooks of settings_neighbours. The
 * register functions set the order, with marker blocks closing the core and UI groups.
 * settings_edit_command changes some of the display blocks from the user's answers.
 */
#include "core/settings/setblocks.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/app/appsvc.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/switches.h"

SET_BLOCKS set_blocks{};

// Restores only the blocks held in set_blocks. The packed store, app_state and switch_table keep
// their values.
void set_blocks_reset() { set_blocks = SET_BLOCKS{}; }

namespace {

// The masks are bit sets handed on at registration; none of them sets both the scene head and the
// scene tail bit.
constexpr std::uint8_t kDefault = SET_SCOPE_CONFIG | SET_SCOPE_SCENE_HEAD;
constexpr std::uint8_t kConfig = SET_SCOPE_CONFIG;
constexpr std::uint8_t kTail = SET_SCOPE_SCENE_TAIL;
constexpr std::uint8_t kConfigTail = SET_SCOPE_CONFIG | SET_SCOPE_SCENE_TAIL;

struct Raw {
  std::int16_t id;
  std::uint8_t mask;
  std::int32_t size;
};

// Raw variables of the three groups, in registration order (custom blocks apart).
constexpr Raw kCoreRaw[] = {{4, kDefault, 24},  {5, kDefault, 27},    {8, kDefault, 4},   {9, kDefault, 12},
                            {10, kDefault, 4},  {11, kDefault, 4},    {13, kDefault, 8},  {14, kDefault, 16},
                            {15, kDefault, 4},  {16, kDefault, 2},    {17, kConfigTail, 41}, {18, kConfigTail, 260},
                            {20, kConfigTail, 37}, {21, kConfigTail, 1}, {22, kConfigTail, 8}, {23, kConfigTail, 8},
                            {24, kConfigTail, 8}, {25, kDefault, 4},  {26, kDefault, 4},  {27, kDefault, 4},
                            {28, kDefault, 4},  {29, kDefault, 4},    {999, kDefault, 4}};
// settings_blocks_register_display walks this table in order and uses rows 1011 and 1045 as the
// places to slip in blocks 1010 and 1044, so both rows must stay.
constexpr Raw kDisplayRaw[] = {
    {1001, kDefault, 12}, {1002, kDefault, 8},  {1003, kDefault, 8},  {1004, kDefault, 1}, {1005, kDefault, 24},
    {1006, kDefault, 2},  {1007, kDefault, 8},  {1008, kDefault, 8},  {1009, kConfig, 4},  {1011, kDefault, 1},
    {1012, kDefault, 1},  {1013, kDefault, 1},  {1014, kDefault, 4},  {1015, kDefault, 4}, {1016, kDefault, 4},
    {1017, kDefault, 32}, {1018, kDefault, 4},  {1019, kDefault, 4},  {1020, kDefault, 4}, {1021, kDefault, 2},
    {1022, kDefault, 2},  {1023, kDefault, 4},  {1024, kDefault, 4},  {1025, kDefault, 4}, {1026, kDefault, 4},
    {1027, kDefault, 42}, {1028, kDefault, 4},  {1029, kDefault, 4},  {1030, kDefault, 4}, {1031, kDefault, 4},
    {1032, kDefault, 4},  {1033, kDefault, 4},  {1034, kDefault, 4},  {1035, kDefault, 4}, {1036, kDefault, 4},
    {1037, kDefault, 4},  {1038, kDefault, 4},  {1039, kDefault, 8},  {1040, kDefault, 4}, {1041, kDefault, 2},
    {1042, kDefault, 2},  {1043, kDefault, 2},  {1045, kConfig, 4},   {1046, kConfig, 4}};
constexpr Raw kUiRaw[] = {{2000, kDefault, 3}, {2001, kDefault, 184}, {2002, kDefault, 1}, {2018, kConfig, 50},
                          {2019, kDefault, UMENU_NAME_SIZE}, {2020, kConfigTail, 1}, {2022, kDefault, 4},
                          {2024, kDefault, 4}, {2026, kDefault, 4}, {2028, kConfig, 4}, {2029, kConfig, 4},
                          {2031, kDefault, 4}, {2999, kDefault, 3}};

// Storage of the raw variables, made once.
struct Store {
  std::int16_t id;
  std::uint8_t* data;
};
// g_raw holds pointers into these bytes. They are sized once in make_store and must not grow
// afterwards, or every pointer would be left dangling.
std::vector<std::uint8_t> g_raw_bytes;
std::vector<Store> g_raw;
std::uint8_t g_drawing_24_copy[8];

// Slots follow each other without padding: block 4 starts at 0, block 5 at 24 and block 8 at 24 +
// 27 = 51. Numbers in them may therefore be unaligned and are copied with memcpy.
void make_store() {
  if (!g_raw.empty()) return;
  std::size_t total = 0;
  for (const Raw& r : kCoreRaw) total += r.size;
  for (const Raw& r : kDisplayRaw) total += r.size;
  for (const Raw& r : kUiRaw) total += r.size;
  g_raw_bytes.assign(total, 0);
  std::size_t at = 0;
  auto add = [&](const Raw& r) {
    g_raw.push_back({r.id, g_raw_bytes.data() + at});
    at += r.size;
  };
  for (const Raw& r : kCoreRaw) add(r);
  for (const Raw& r : kDisplayRaw) add(r);
  for (const Raw& r : kUiRaw) add(r);
  // settings_block_variable calls make_store again. That call returns at once because g_raw is
  // already filled, so the defaults must come after the add loops.
  std::memcpy(settings_block_variable(999), "ZZZ", 4);
  std::memcpy(settings_block_variable(2000), "NB", 3);
  std::memcpy(settings_block_variable(2999), "AT", 3);
  // The undo limit until the options, the undo command or a scene set it.
  const std::int16_t undo_limit = 3;
  std::memcpy(settings_block_variable(16), &undo_limit, 2);
  // The display switches: base point and redraw on, the first three drawing
  // switches on; display accuracy 0.2, zoom margin 5 %, arrow size 20.
  const std::int32_t ab[3] = {0, 1, 1};
  std::memcpy(settings_block_variable(1001), ab, sizeof ab);
  const double accuracy = 0.2, margin = 0.05;
  std::memcpy(settings_block_variable(1002), &accuracy, 8);
  std::memcpy(settings_block_variable(1003), &margin, 8);
  *static_cast<std::uint8_t*>(settings_block_variable(1004)) = 20;
  const std::int32_t d[6] = {1, 1, 1, 0, 0, 0};
  std::memcpy(settings_block_variable(1005), d, sizeof d);
}

// Without the attr_def_add hook nothing is registered, but the variables still exist and can be
// used.
void reg(std::uint8_t mask, std::int16_t id, void* variable, std::int32_t size, SetBlockWriter w, SetBlockReader r) {
  if (app_seams.attr_def_add) app_seams.attr_def_add(mask, id, variable, size, w, r);
}

void reg_raw(const Raw& r, SetBlockReader reader = nullptr) {
  void* v = r.id == 2019 ? static_cast<void*>(app_state.umenu_file_name) : settings_block_variable(r.id);
  reg(r.mask, r.id, v, r.size, nullptr, reader);
}

// put and get take the address before the size, the reverse of the stream calls they wrap.
int put(BFS* s, const void* p, std::uint32_t n) { return bfs_write(s, n, p); }
int get(BFS* s, void* p, std::uint32_t n) { return bfs_read_exact(s, n, p); }

// The count is not in the stream: writer and reader each derive it from the layout number and must
// get the same result. It is held between 1 and SET_VIEWS, and without the hook it is SET_VIEWS.
int view_count(std::int32_t layout) {
  const int n = settings_neighbours.layout_view_count ? settings_neighbours.layout_view_count(layout) : SET_VIEWS;
  return n < 1 ? 1 : n > SET_VIEWS ? SET_VIEWS : n;
}

// Block 1.
int write_layout(std::int16_t, BFS* s) {
  const SET_VIEW_LAYOUT& l = set_blocks.set_view_layout;
  const bool make = settings_neighbours.view_states_make != nullptr;
  // Called before the fields are written and before the views are counted, so that changes it
  // makes to the layout are included.
  if (make) settings_neighbours.view_states_make();
  const int n = view_count(l.layout);
  // Failures are carried in ok instead of returning early, so the view states are released on
  // every path.
  int ok = put(s, &l.layout, 4) && put(s, &l.active, 1) && put(s, &l.value, 4);
  for (int v = 0; ok && v < n; ++v) ok = put(s, l.views[v], SET_VIEW_RECORD);
  for (int v = 0; ok && v < n; ++v) ok = put(s, &l.view_values[v], 4);
  if (make && settings_neighbours.view_states_release) settings_neighbours.view_states_release();
  return ok;
}

int read_layout(std::int16_t, std::int16_t, BFS* s) {
  // Everything is read into a local first, so a failed read changes nothing. Views beyond the
  // layout's count stay zero.
  SET_VIEW_LAYOUT l{};
  if (!get(s, &l.layout, 4) || !get(s, &l.active, 1) || !get(s, &l.value, 4)) return 0;
  if (l.layout < 0 || l.layout > 9) return 0;
  const int n = view_count(l.layout);
  // The active view must be one of the layout's own: with 4 views, 4 is refused.
  if (l.active >= n) return 0;
  for (int v = 0; v < n; ++v)
    if (!get(s, l.views[v], SET_VIEW_RECORD)) return 0;
  for (int v = 0; v < n; ++v)
    if (!get(s, &l.view_values[v], 4)) return 0;
  // The result goes to the loaded copy; the layout in use is left alone here.
  set_blocks.set_view_layout_loaded = l;
  return 1;
}

// Block 6: fields 12 to 16 are read in the order they are written.
int write_display(std::int16_t, BFS* s) {
  // Written field by field, 61 bytes in all, so padding in the struct never reaches the stream.
  // The order must match read_display.
  const SET_DISPLAY& d = set_blocks.set_display;
  return put(s, &d.f1, 1) && put(s, &d.f2, 1) && put(s, &d.f3, 2) && put(s, &d.f4, 1) && put(s, &d.f5, 4) &&
         put(s, &d.f6, 8) && put(s, &d.f7, 8) && put(s, &d.f8, 4) && put(s, &d.f9, 4) && put(s, &d.f10, 4) &&
         put(s, &d.f11, 4) && put(s, &d.f12, 4) && put(s, &d.f13, 4) && put(s, &d.f14, 4) && put(s, &d.f15, 4) &&
         put(s, &d.f16, 4);
}

int read_display(std::int16_t, std::int16_t version, BFS* s) {
  // Starts from the present values, so fields that an older version lacks keep them.
  SET_DISPLAY d = set_blocks.set_display;
  if (!get(s, &d.f1, 1) || !get(s, &d.f2, 1)) return 0;
  // Version 1 holds f3 in one signed byte, and its whole block is 8 bytes: f1 to f5.
  if (version == 1) {
    std::int8_t f3 = 0;
    if (!get(s, &f3, 1)) return 0;
    d.f3 = f3;
  } else if (!get(s, &d.f3, 2)) {
    return 0;
  }
  if (!get(s, &d.f4, 1) || !get(s, &d.f5, 4)) return 0;
  if (version >= 2 && !get(s, &d.f6, 8)) return 0;
  // f7 came with version 7 but sits between f6 and f8. A version 6 block goes straight from f6 to
  // f8 and still has f12 to f16.
  if (version >= 7 && !get(s, &d.f7, 8)) return 0;
  if (version >= 2 && !(get(s, &d.f8, 4) && get(s, &d.f9, 4) && get(s, &d.f10, 4) && get(s, &d.f11, 4))) return 0;
  if (version >= 6 &&
      !(get(s, &d.f12, 4) && get(s, &d.f13, 4) && get(s, &d.f14, 4) && get(s, &d.f15, 4) && get(s, &d.f16, 4)))
    return 0;
  // A first field outside the available choices falls back to 0 instead of failing the load.
  if (settings_neighbours.display_first_count && d.f1 >= settings_neighbours.display_first_count()) d.f1 = 0;
  set_blocks.set_display = d;
  return 1;
}

// Block 7.
int write_snap(std::int16_t, BFS* s) {
  // The stream holds the mode's index, not its id; read_snap turns it back. Without the hooks the
  // number passes through unchanged.
  const int index = settings_neighbours.snap_mode_index ? settings_neighbours.snap_mode_index(set_blocks.set_snap_mode)
                                                        : set_blocks.set_snap_mode;
  const auto word = static_cast<std::int16_t>(index);
  return put(s, &word, 2);
}

int read_snap(std::int16_t, std::int16_t version, BFS* s) {
  int index;
  if (version > 2) {
    std::int16_t word = 0;
    if (!get(s, &word, 2)) return 0;
    index = word;
  } else {
    // Versions up to 2 hold a 32-bit id. It is turned into an index first, so both forms share the
    // last step.
    std::int32_t id = 0;
    if (!get(s, &id, 4)) return 0;
    index = settings_neighbours.snap_mode_index ? settings_neighbours.snap_mode_index(id) : id;
  }
  set_blocks.set_snap_mode = settings_neighbours.snap_mode_id ? settings_neighbours.snap_mode_id(index) : index;
  return 1;
}

// Block 12.
int read_block12(std::int16_t, std::int16_t version, BFS* s) {
  std::int32_t v[15];
  std::memcpy(v, set_blocks.set_block12, sizeof v);
  // Field numbers count from 1, so field 14 is v[13].
  auto read = [&](std::initializer_list<int> fields) {
    for (int f : fields)
      if (!get(s, &v[f - 1], 4)) return false;
    return true;
  };
  // Versions above 4 hold all 15 fields, 60 bytes. Versions 2 to 4 lack field 14, which becomes 0,
  // and take 56 bytes. Older ones hold 10 fields, 40 bytes, and fields 2 to 5 become 1.
  if (version > 4) {
    if (!read({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})) return 0;
  } else if (version >= 2) {
    if (!read({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15})) return 0;
    v[13] = 0;
  } else {
    if (!read({1, 6, 7, 8, 9, 10, 11, 12, 13, 15})) return 0;
    v[1] = v[2] = v[3] = v[4] = 1;
    v[13] = 0;
  }
  std::memcpy(set_blocks.set_block12, v, sizeof v);
  return 1;
}

// Block 19: the entries begin with a file-name block and a data block.
std::int32_t entry_block(int entry, int which) {
  // Which is 0 for the file-name block at offset 0, and 1 for the data block at offset 4.
  std::int32_t n;
  std::memcpy(&n, set_blocks.set_templates[entry] + 4 * which, 4);
  return n;
}

int write_templates(std::int16_t, BFS* s) {
  const SETTINGS_NEIGHBOURS& nb = settings_neighbours;
  const std::uint8_t count = 4;
  if (!put(s, &count, 1)) return 0;
  for (int e = 0; e < 4; ++e) {
    std::uint8_t entry[SET_TEMPLATE_ENTRY];
    std::memcpy(entry, set_blocks.set_templates[e], sizeof entry);
    std::int32_t name_block = entry_block(e, 0);
    std::int32_t data_block = entry_block(e, 1);
    // A block number equal to the current template or the entry's default is written as 0. The
    // reader then puts in its own current template or default, so the setting follows the drawing
    // it is loaded into.
    if (nb.template_current && name_block == nb.template_current()) name_block = 0;
    if (nb.template_entry_default && data_block == nb.template_entry_default(e)) data_block = 0;
    std::memcpy(entry, &name_block, 4);
    std::memcpy(entry + 4, &data_block, 4);
    // The two numbers in the entry also tell the reader what follows: the data if the second is
    // not 0, then the name if the first is not 0.
    if (!put(s, entry, sizeof entry)) return 0;
    if (data_block) {
      std::int32_t length = 0;
      const void* data = nb.drawing_block_data ? nb.drawing_block_data(data_block, &length) : nullptr;
      if (!data) length = 0;
      if (!put(s, &length, 4) || (length && !put(s, data, length))) return 0;
    }
    if (name_block) {
      const char* name = nb.drawing_block_name ? nb.drawing_block_name(name_block) : nullptr;
      if (!bfs_write_string(s, name ? name : "")) return 0;
    }
  }
  return 1;
}

int read_templates(std::int16_t, std::int16_t version, BFS* s) {
  const SETTINGS_NEIGHBOURS& nb = settings_neighbours;
  // Up to version 2 the block is the plain array, with no count and nothing after the entries.
  if (version <= 2) return get(s, set_blocks.set_templates, sizeof set_blocks.set_templates);
  std::uint8_t count = 0;
  // Fewer than 4 entries are accepted, and those not in the stream keep their present contents.
  if (!get(s, &count, 1) || count > 4) return 0;
  for (int e = 0; e < count; ++e) {
    std::uint8_t entry[SET_TEMPLATE_ENTRY];
    if (!get(s, entry, sizeof entry)) return 0;
    std::int32_t name_block, data_block;
    std::memcpy(&name_block, entry, 4);
    std::memcpy(&data_block, entry + 4, 4);
    if (data_block) {
      std::int32_t length = 0;
      // The length is checked against the bytes left before memory is taken for it.
      if (!get(s, &length, 4) || length <= 0 || static_cast<std::uint32_t>(length) > bfs_bytes_left(s)) return 0;
      std::vector<std::uint8_t> data(length);
      if (!get(s, data.data(), length)) return 0;
      // A block number from the stream has no meaning here, so the data is added to the drawing
      // and the new number replaces it.
      data_block = nb.drawing_block_add ? nb.drawing_block_add(data.data(), length) : 0;
    } else {
      data_block = nb.template_entry_default ? nb.template_entry_default(e) : 0;
    }
    const std::int32_t current = nb.template_current ? nb.template_current() : 0;
    if (name_block) {
      char name[256];
      if (!bfs_read_string(s, name)) return 0;
      name_block = nb.template_load ? nb.template_load(name) : 0;
      // A template that cannot be loaded is replaced by the current one, and the read goes on.
      if (!name_block) name_block = current;
    } else {
      name_block = current;
    }
    std::memcpy(entry, &name_block, 4);
    std::memcpy(entry + 4, &data_block, 4);
    // Entries are stored one by one, so a failure at the third leaves the first two already
    // replaced.
    std::memcpy(set_blocks.set_templates[e], entry, sizeof entry);
  }
  return 1;
}

int read_drawing_24(std::int16_t, std::int16_t, BFS* s) {
  if (!get(s, settings_block_variable(24), 8)) return 0;
  std::memcpy(g_drawing_24_copy, settings_block_variable(24), 8);
  return 1;
}

int read_marker(BFS* s, const char* marker, std::uint32_t n) {
  // Reads into a local buffer, so the marker kept in the store is not overwritten by a wrong one.
  // The length includes the terminator and may not exceed 4. A mismatch shows that the blocks
  // before it were not read in step.
  char got[4] = {};
  return get(s, got, n) && std::memcmp(got, marker, n) == 0 ? 1 : 0;
}

int read_end_marker(std::int16_t, std::int16_t, BFS* s) {
  if (!read_marker(s, "ZZZ", 4)) return 0;
  // This is the last block of the core group, so the hook runs only once the marker has matched.
  if (settings_neighbours.drawing_settings_apply) settings_neighbours.drawing_settings_apply();
  return 1;
}

int write_layers(std::int16_t, BFS* s) {
  return settings_neighbours.layer_table_write ? settings_neighbours.layer_table_write(s) : 1;
}

int read_layers(std::int16_t, std::int16_t, BFS* s) {
  if (!settings_neighbours.layer_table_read) return 1;
  // The earlier value is put back rather than 0, so a read inside a larger load does not end the
  // loading state for it. The buffer is freed after a failed read too.
  const std::int32_t was = app_state.app_loading;
  app_state.app_loading = 1;
  const int ok = settings_neighbours.layer_table_read(s);
  app_state.app_loading = was;
  if (settings_neighbours.layer_table_free_buffer) settings_neighbours.layer_table_free_buffer();
  return ok;
}

int write_gl_modes(std::int16_t, BFS* s) {
  // Always writes SET_VIEWS modes, because the reader takes the whole array at once. A view
  // outside the layout is written as 0.
  for (int v = 0; v < SET_VIEWS; ++v) {
    const bool in = settings_neighbours.view_in_layout ? settings_neighbours.view_in_layout(v) != 0 : true;
    const std::int32_t mode = in ? set_blocks.set_gl_modes[v] : 0;
    if (!put(s, &mode, 4)) return 0;
  }
  return 1;
}

int read_gl_modes(std::int16_t, std::int16_t, BFS* s) {
  return get(s, set_blocks.set_gl_modes, sizeof set_blocks.set_gl_modes);
}

int read_matrix(std::int16_t, std::int16_t, BFS* s) {
  if (!get(s, set_blocks.set_matrix, sizeof set_blocks.set_matrix)) return 0;
  // The inverse is not in the stream, so it must be rebuilt whenever the matrix is read.
  if (settings_neighbours.matrix_inverse)
    settings_neighbours.matrix_inverse(set_blocks.set_matrix, set_blocks.set_matrix_inverse);
  return 1;
}

int read_start_marker(std::int16_t, std::int16_t, BFS* s) { return read_marker(s, "NB", 3); }

int read_ui_end(std::int16_t, std::int16_t, BFS* s) {
  // The name was loaded as raw bytes and may lack a terminator, so it is cut at 12 characters.
  app_state.umenu_file_name[12] = '\0';
  // Keeps the interface size in proportion to the screen: at a height of 1080 it is held between
  // 10 and 46. This happens before the marker is checked, so it applies even when the marker is
  // wrong.
  const std::int32_t low = set_blocks.set_screen_height / 100;
  const std::int32_t high = set_blocks.set_screen_height / 23;
  if (set_blocks.set_interface_size < low) set_blocks.set_interface_size = low;
  if (set_blocks.set_interface_size > high) set_blocks.set_interface_size = high;
  return read_marker(s, "AT", 3);
}

const Raw& raw(const Raw* table, std::size_t n, std::int16_t id) {
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].id == id) return table[i];
  // An id that is not in the table gives the first row, so callers must pass only ids listed
  // there.
  return table[0];
}

}  // namespace

// Covers the rows of the three tables. Blocks registered with their own variable, such as 1, 12 or
// 1047, give 0, as does an unknown id.
std::int32_t settings_block_size(std::int16_t id) {
  for (const Raw& r : kCoreRaw)
    if (r.id == id) return r.size;
  for (const Raw& r : kDisplayRaw)
    if (r.id == id) return r.size;
  for (const Raw& r : kUiRaw)
    if (r.id == id) return r.size;
  return 0;
}

void* settings_block_variable(std::int16_t id) {
  // These blocks live in typed variables and must be caught before the store is searched: 1046 and
  // 2019 have table rows too, and so have slots in the store that are not the ones in use.
  switch (id) {
    case 1: return &set_blocks.set_view_layout;
    case 6: return &set_blocks.set_display;
    case 7: return &set_blocks.set_snap_mode;
    case 12: return set_blocks.set_block12;
    case 19: return set_blocks.set_templates;
    case 1044: return set_blocks.set_gl_modes;
    case 1046: return &switch_table.keep_unused;
    case 1047: return set_blocks.set_matrix;
    case 2019: return app_state.umenu_file_name;
    default: break;
  }
  make_store();
  for (const Store& s : g_raw)
    if (s.id == id) return s.data;
  // Block 1010 ends here as well, since it has no variable and its contents pass through the layer
  // hooks.
  return nullptr;
}

void settings_view_slots_from_default() {
  std::int32_t value = 0;
  std::memcpy(&value, settings_block_variable(11), sizeof value);
  // Copies the low byte of block 11 to each view's slot, so 259 gives 3 in every one. Block 1045
  // has 4 bytes, so SET_VIEWS may not be larger than that.
  std::memset(settings_block_variable(1045), static_cast<std::uint8_t>(value & 0xFF), SET_VIEWS);
}

// Registers in ascending order of id, with the custom blocks at their places between the raw ones.
// Block 999 must stay last, because its reader applies the settings read before it.
void settings_blocks_register_core() {
  make_store();
  const std::size_t n = sizeof kCoreRaw / sizeof kCoreRaw[0];
  reg(kDefault, 1, &set_blocks.set_view_layout, sizeof set_blocks.set_view_layout, write_layout, read_layout);
  reg_raw(raw(kCoreRaw, n, 4));
  reg_raw(raw(kCoreRaw, n, 5));
  reg(kConfigTail, 6, &set_blocks.set_display, sizeof set_blocks.set_display, write_display, read_display);
  reg(kDefault, 7, &set_blocks.set_snap_mode, 4, write_snap, read_snap);
  for (std::int16_t id : {8, 9, 10, 11}) reg_raw(raw(kCoreRaw, n, id));
  // Only the reader is special, since older versions hold fewer fields.
  reg(kDefault, 12, set_blocks.set_block12, sizeof set_blocks.set_block12, nullptr, read_block12);
  for (std::int16_t id : {13, 14, 15, 16, 17, 18}) reg_raw(raw(kCoreRaw, n, id));
  reg(kConfigTail, 19, set_blocks.set_templates, sizeof set_blocks.set_templates, write_templates, read_templates);
  for (std::int16_t id : {20, 21, 22, 23}) reg_raw(raw(kCoreRaw, n, id));
  reg_raw(raw(kCoreRaw, n, 24), read_drawing_24);
  for (std::int16_t id : {25, 26, 27, 28, 29}) reg_raw(raw(kCoreRaw, n, id));
  reg_raw(raw(kCoreRaw, n, 999), read_end_marker);
}

void settings_blocks_register_display() {
  make_store();
  for (const Raw& r : kDisplayRaw) {
    // Block 1010 has no table row and is registered just ahead of 1011; 1044 goes ahead of 1045 in
    // the same way.
    if (r.id == 1010 + 1) reg(kConfig, 1010, nullptr, 0, write_layers, read_layers);
    if (r.id == 1045)
      reg(kDefault, 1044, set_blocks.set_gl_modes, sizeof set_blocks.set_gl_modes, write_gl_modes, read_gl_modes);
    reg_raw(r);
  }
  reg(kTail, 1047, set_blocks.set_matrix, sizeof set_blocks.set_matrix, nullptr, read_matrix);
}

void settings_blocks_register_ui() {
  make_store();
  for (const Raw& r : kUiRaw) {
    // The first and last rows are markers, and the reader of the last one also corrects values
    // loaded by the rows between.
    if (r.id == 2000)
      reg_raw(r, read_start_marker);
    else if (r.id == 2999)
      reg_raw(r, read_ui_end);
    else
      reg_raw(r);
  }
}

namespace {

constexpr int kAccepted = 3;
constexpr int kKeyword = 6;
constexpr int kNumber = 7;
constexpr int kInteger = 8;
constexpr int kEnter = 11;

// A number answer; 0 on a break, with the request's code.
int ask_number(int prompt_id, double* value) {
  REQ_ANSWER answer{};
  static const int kNone[] = {0x7FFF};
  const int code = app_seams.req_prompt(kNone, txt_load(prompt_id), 0, &answer);
  // Any other answer leaves the caller's value untouched.
  if (code != kNumber && code != kInteger) return 0;
  *value = answer.number;
  return 1;
}

int ask_count(int prompt_id, std::int16_t id) {
  for (;;) {
    double v = 0;
    if (!ask_number(prompt_id, &v)) return 0;
    // The count is stored in 2 bytes, which sets the upper limit. 3 is accepted, while 2 and 4.5
    // bring the message and the same question again. Breaking off returns 0 and keeps the old
    // count.
    if (v == std::trunc(v) && v > 2 && v <= 32767) {
      const auto count = static_cast<std::int16_t>(v);
      std::memcpy(settings_block_variable(id), &count, 2);
      return kAccepted;
    }
    msg_show(12561, nullptr, 0);
  }
}

}  // namespace

int settings_edit_command() {
  if (!app_seams.req_prompt) return 0;
  static const int kChoices[] = {17213, 17471, 17214, 17219, 17436, 17437, 0x7FFF};
  REQ_ANSWER answer{};
  const int code = app_seams.req_prompt(kChoices, txt_load(15548), 1120, &answer);
  // Enter without a choice opens the options dialog, if there is one, and returns the answer code
  // itself.
  if (code == kEnter) {
    if (app_seams.options_dialog_open) app_seams.options_dialog_open(18);
    return code;
  }
  if (code != kKeyword) return code;
  double v = 0;
  switch (answer.keyword) {
    case 17213: return ask_count(15550, 1006);
    case 17471: return ask_count(15943, 1043);
    case 17214:
      if (!ask_number(15549, &v)) return 0;
      std::memcpy(settings_block_variable(1007), &v, 8);
      return kAccepted;
    case 17219:
      if (!ask_number(15553, &v)) return 0;
      // The angle is entered in degrees and kept in radians, so 90 is stored as about 1.571. Zero
      // and negative answers are stored as 0.
      v = v <= 0 ? 0 : v * M_PI / 180.0;
      std::memcpy(settings_block_variable(1008), &v, 8);
      return kAccepted;
    case 17436:
    case 17437: {
      int colour = 0;
      // The two keywords are consecutive, so the difference is 0 for the first colour and 1 for
      // the second. Nothing is stored unless the colour request is accepted.
      if (!app_seams.req_colour || app_seams.req_colour(5983, answer.keyword - 17436, &colour) != kAccepted) return 0;
      const auto index = static_cast<std::int16_t>(colour);
      // Blocks 1041 and 1042 have 2 bytes each, so the colour is narrowed before it is copied.
      std::memcpy(settings_block_variable(answer.keyword == 17436 ? 1041 : 1042), &index, 2);
      return kAccepted;
    }
    default: return 0;
  }
}
