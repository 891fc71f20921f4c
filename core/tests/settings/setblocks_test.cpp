/*
 * Tests how blocks of program settings are registered, written to a stream and read back. A
 * recording function takes the place of the registry, and write_block() and read_block() play its
 * part: they look a block up by id and either call its own writer or reader, or copy its variable
 * as plain memory. Cases alter or shorten the bytes, or name an older version, and check what the
 * settings variables hold after the read. Links to the rest of the program are callbacks in
 * settings_neighbours and app_seams, set before the call that uses them. The last case drives the
 * edit command with prepared answers.
 */
#include "core/settings/setblocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/app/appsvc.h"
#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/tests/capture.h"

namespace {

// A registry of the blocks as the registry subsystem keeps them; writes {id, length, data}.
struct Entry {
  std::uint8_t mask;
  std::int16_t id;
  void* variable;
  std::int32_t size;
  // Null for a block that is plain memory; its size bytes at variable are then written as they
  // are.
  SetBlockWriter writer;
  SetBlockReader reader;
};
// The function-local static lives until the program ends, so SetUp has to empty the list before
// registering again.
std::vector<Entry>& registry() {
  static std::vector<Entry> r;
  return r;
}

// Installed as app_seams.attr_def_add, so the register calls deliver their blocks here and the
// list keeps their order.
void record(std::uint8_t mask, std::int16_t id, void* variable, std::int32_t size, SetBlockWriter w, SetBlockReader r) {
  registry().push_back({mask, id, variable, size, w, r});
}

// Throws for an unknown id, since there is no entry to refer to. The reference holds until the
// list changes.
const Entry& entry(std::int16_t id) {
  for (const Entry& e : registry())
    if (e.id == id) return e;
  throw std::runtime_error("no block " + std::to_string(id));
}

using Bytes = std::vector<std::uint8_t>;

// The block's data as the registry would write it.
Bytes write_block(std::int16_t id) {
  const Entry& e = entry(id);
  BFS s{};
  bfs_open_mem(&s, nullptr, 1024);
  if (e.writer)
    EXPECT_EQ(e.writer(id, &s), 1) << id;
  else
    bfs_write(&s, e.size, e.variable);
  void* block = nullptr;
  std::int32_t n = 0;
  bfs_close_mem(&s, &block, &n);
  Bytes out(static_cast<std::uint8_t*>(block), static_cast<std::uint8_t*>(block) + n);
  VFree(block);
  return out;
}

// Returns the result of the block's reader, or of an exact read of size bytes for a block without
// one. The version matters just to blocks that have a reader.
int read_block(std::int16_t id, std::int16_t version, const Bytes& data) {
  const Entry& e = entry(id);
  void* block = VMalloc(static_cast<std::int32_t>(data.size() + 1));
  std::memcpy(block, data.data(), data.size());
  BFS s{};
  bfs_open_mem(&s, block, static_cast<std::int32_t>(data.size()));
  s.quiet_eof = 1;
  int ok = 1;
  if (e.reader)
    ok = e.reader(id, version, &s);
  else
    ok = bfs_read_exact(&s, e.size, e.variable);
  bfs_close_mem(&s, nullptr, nullptr);
  return ok;
}

template <typename T>
void append(Bytes& b, T v) {
  // Copies the value's bytes in the machine's own order, which is how the streams hold their
  // multi-byte fields.
  const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
  b.insert(b.end(), p, p + sizeof v);
}

class SettingsBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    registry().clear();
    // The seam has to be set before the three register calls, whose order is also the order
    // RegisteredIdsMasksAndSizes expects.
    app_seams.attr_def_add = record;
    settings_blocks_register_core();
    settings_blocks_register_display();
    settings_blocks_register_ui();
  }
  void TearDown() override {
    app_seams.attr_def_add = nullptr;
    // Drops the callbacks of this case, so the next one sees just those it sets itself.
    settings_neighbours = {};
    app_seams.req_prompt = nullptr;
  }
};

TEST_F(SettingsBlocks, RegisteredIdsMasksAndSizes) {
  // id, mask, size (0: custom, written by its own routine)
  const std::vector<std::tuple<int, int, int>> core = {
      {1, 3, 0},   {4, 3, 24},  {5, 3, 27},  {6, 5, 0},   {7, 3, 0},   {8, 3, 4},   {9, 3, 12},   {10, 3, 4},
      {11, 3, 4},  {12, 3, 60}, {13, 3, 8},  {14, 3, 16}, {15, 3, 4},  {16, 3, 2},  {17, 5, 41},  {18, 5, 260},
      {19, 5, 0},  {20, 5, 37}, {21, 5, 1},  {22, 5, 8},  {23, 5, 8},  {24, 5, 8},  {25, 3, 4},   {26, 3, 4},
      {27, 3, 4},  {28, 3, 4},  {29, 3, 4},  {999, 3, 4}};
  std::vector<std::tuple<int, int, int>> display = {
      {1001, 3, 12}, {1002, 3, 8}, {1003, 3, 8}, {1004, 3, 1}, {1005, 3, 24}, {1006, 3, 2}, {1007, 3, 8},
      {1008, 3, 8},  {1009, 1, 4}, {1010, 1, 0}, {1011, 3, 1}, {1012, 3, 1},  {1013, 3, 1}, {1014, 3, 4},
      {1015, 3, 4},  {1016, 3, 4}, {1017, 3, 32}, {1018, 3, 4}, {1019, 3, 4}, {1020, 3, 4}, {1021, 3, 2},
      {1022, 3, 2},  {1023, 3, 4}, {1024, 3, 4}, {1025, 3, 4}, {1026, 3, 4}, {1027, 3, 42}};
  // Adds eleven like rows, ids 1028 to 1038, each of four bytes with mask 3.
  for (int id = 1028; id <= 1038; ++id) display.emplace_back(id, 3, 4);
  display.insert(display.end(), {{1039, 3, 8}, {1040, 3, 4}, {1041, 3, 2}, {1042, 3, 2}, {1043, 3, 2},
                                 {1044, 3, 0}, {1045, 1, 4}, {1046, 1, 4}, {1047, 4, 128}});
  const std::vector<std::tuple<int, int, int>> ui = {
      {2000, 3, 3}, {2001, 3, 184}, {2002, 3, 1}, {2018, 1, 50}, {2019, 3, 18}, {2020, 5, 1}, {2022, 3, 4},
      {2024, 3, 4}, {2026, 3, 4},   {2028, 1, 4}, {2029, 1, 4},  {2031, 3, 4},  {2999, 3, 3}};
  std::vector<std::tuple<int, int, int>> want = core;
  want.insert(want.end(), display.begin(), display.end());
  want.insert(want.end(), ui.begin(), ui.end());
  // The counts must agree first, because the loop indexes both lists by the same position.
  ASSERT_EQ(registry().size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const auto [id, mask, size] = want[i];
    const Entry& e = registry()[i];
    EXPECT_EQ(e.id, id) << i;
    EXPECT_EQ(e.mask, mask) << id;
    // For a custom block the registered size is not compared; what matters is that a writer
    // exists.
    if (size) {
      EXPECT_EQ(e.size, size) << id;
      EXPECT_EQ(e.writer, nullptr) << id;
    } else {
      EXPECT_NE(e.writer, nullptr) << id;
    }
  }
  EXPECT_EQ(entry(2019).variable, app_state.umenu_file_name);
  EXPECT_STREQ(app_state.umenu_file_name, "j7wumenu.ini");
}

TEST_F(SettingsBlocks, ViewLayoutRoundTripsAndRefusesLayoutTen) {
  // Layout 2 has two views here and other layouts four; this count sets how many view records the
  // stream carries.
  settings_neighbours.layout_view_count = [](std::int32_t layout) { return layout == 2 ? 2 : 4; };
  set_blocks.set_view_layout = {};
  set_blocks.set_view_layout.layout = 2;
  set_blocks.set_view_layout.active = 1;
  set_blocks.set_view_layout.value = -7;
  std::memset(set_blocks.set_view_layout.views[1], 0xAB, SET_VIEW_RECORD);
  set_blocks.set_view_layout.view_values[1] = 99;
  const Bytes bytes = write_block(1);
  // Nine leading bytes, with the layout at offset 0 and the active view at offset 4, then two view
  // records and two four-byte values. Views outside the layout are not written.
  EXPECT_EQ(bytes.size(), 9u + 2 * SET_VIEW_RECORD + 2 * 4);
  ASSERT_EQ(read_block(1, 3, bytes), 1);
  // The reader fills set_view_layout_loaded, a separate structure from the one the writer took its
  // values from.
  EXPECT_EQ(set_blocks.set_view_layout_loaded.value, -7);
  EXPECT_EQ(set_blocks.set_view_layout_loaded.view_values[1], 99);
  EXPECT_EQ(set_blocks.set_view_layout_loaded.views[1][80], 0xAB);
  Bytes ten = bytes;
  ten[0] = 10;
  EXPECT_EQ(read_block(1, 3, ten), 0);
  // Views are numbered from 0, so with two of them 1 is the highest number accepted.
  Bytes active = bytes;
  active[4] = 2;  // the layout has two views
  EXPECT_EQ(read_block(1, 3, active), 0);
}

TEST_F(SettingsBlocks, DisplayRecordInEveryVersion) {
  set_blocks.set_display = {1, 2, -3, 4, 5, 6.5, 7.5, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const SET_DISPLAY written = set_blocks.set_display;
  const Bytes bytes = write_block(6);
  // The fields are packed without padding: 1 + 1 + 2 + 1 + 4 + 8 + 8 + 36 = 61 bytes.
  EXPECT_EQ(bytes.size(), 1u + 1 + 2 + 1 + 4 + 8 + 8 + 9 * 4);
  set_blocks.set_display = {};
  ASSERT_EQ(read_block(6, 7, bytes), 1);
  EXPECT_EQ(write_block(6), bytes);
  EXPECT_EQ(set_blocks.set_display.f16, written.f16);

  // Says which fields the stream of a version holds. In these rows f6 and f8 to f11 appear from
  // version 2 on, f12 to f16 in versions 6 and 7, and f7 in version 7 alone.
  struct Case {
    int version;
    bool f6, f7, f8_11, f12_16;
  } cases[] = {{1, false, false, false, false}, {2, true, false, true, false}, {6, true, false, true, true},
               {7, true, true, true, true}};
  for (const Case& c : cases) {
    Bytes b = {1, 2};
    // Version 1 keeps f3 in one signed byte, so 0xFD has to be widened with its sign to give -3;
    // the later versions use two bytes.
    if (c.version == 1)
      b.push_back(0xFD);
    else
      append<std::int16_t>(b, -3);
    b.push_back(4);
    append<std::int32_t>(b, 5);
    if (c.f6) append(b, 6.5);
    if (c.f7) append(b, 7.5);
    if (c.f8_11)
      for (int v : {8, 9, 10, 11}) append<std::int32_t>(b, v);
    if (c.f12_16)
      for (int v : {12, 13, 14, 15, 16}) append<std::int32_t>(b, v);
    // Cleared first, so a field that the version lacks has to show as 0 and not as a leftover of
    // the previous round.
    set_blocks.set_display = {};
    ASSERT_EQ(read_block(6, static_cast<std::int16_t>(c.version), b), 1) << c.version;
    EXPECT_EQ(set_blocks.set_display.f3, -3) << c.version;
    EXPECT_EQ(set_blocks.set_display.f5, 5);
    EXPECT_EQ(set_blocks.set_display.f6, c.f6 ? 6.5 : 0.0);
    EXPECT_EQ(set_blocks.set_display.f7, c.f7 ? 7.5 : 0.0);
    EXPECT_EQ(set_blocks.set_display.f11, c.f8_11 ? 11 : 0);
    EXPECT_EQ(set_blocks.set_display.f12, c.f12_16 ? 12 : 0);
    EXPECT_EQ(set_blocks.set_display.f16, c.f12_16 ? 16 : 0);
    // One byte short has to fail in each version, whichever field comes last.
    b.pop_back();
    EXPECT_EQ(read_block(6, static_cast<std::int16_t>(c.version), b), 0) << "short, version " << c.version;
  }
  // With one entry to choose from, 0 is the sole valid index, so the stored f1 of 1 falls back to
  // 0. The same bytes kept their 1 above, where no callback was set.
  settings_neighbours.display_first_count = [] { return 1; };
  ASSERT_EQ(read_block(6, 7, bytes), 1);
  EXPECT_EQ(set_blocks.set_display.f1, 0);
}

TEST_F(SettingsBlocks, SnapModeByIndexOrOldId) {
  // In this made-up pairing an id is ten times its index, so the two cannot be confused: 30 is
  // written as index 3 in two bytes and read back as 30.
  settings_neighbours.snap_mode_index = [](std::int32_t id) { return id / 10; };
  settings_neighbours.snap_mode_id = [](int index) { return index * 10; };
  set_blocks.set_snap_mode = 30;
  const Bytes bytes = write_block(7);
  EXPECT_EQ(bytes, (Bytes{3, 0}));
  set_blocks.set_snap_mode = 0;
  ASSERT_EQ(read_block(7, 3, bytes), 1);
  EXPECT_EQ(set_blocks.set_snap_mode, 30);
  // The stored 50 is already an id; taken for an index it would come out as 500.
  ASSERT_EQ(read_block(7, 2, Bytes{50, 0, 0, 0}), 1);  // version 2: the 4-byte id
  EXPECT_EQ(set_blocks.set_snap_mode, 50);
  EXPECT_EQ(read_block(7, 2, Bytes{50, 0}), 0);
}

TEST_F(SettingsBlocks, Block12ByVersion) {
  Bytes b;
  // Fifteen numbers, 100 to 1500; the reads below cut them to the length that an older version
  // holds.
  for (int v = 1; v <= 15; ++v) append<std::int32_t>(b, v * 100);
  ASSERT_EQ(read_block(12, 5, b), 1);
  EXPECT_EQ(set_blocks.set_block12[13], 1400);
  // Version 3 carries 14 numbers, 56 bytes, and none for field 13, which has to be reset from the
  // 1400 of the read before.
  ASSERT_EQ(read_block(12, 3, Bytes(b.begin(), b.begin() + 56)), 1);
  EXPECT_EQ(set_blocks.set_block12[13], 0);
  EXPECT_EQ(set_blocks.set_block12[14], 1400);  // the 14th value read lands in the 15th field
  // Version 1 carries ten numbers, 40 bytes. The first goes to field 0, the second to field 5 and
  // the tenth, 1000, to field 14, while fields 1 and 4 get 1.
  ASSERT_EQ(read_block(12, 1, Bytes(b.begin(), b.begin() + 40)), 1);
  EXPECT_EQ(set_blocks.set_block12[0], 100);
  EXPECT_EQ(set_blocks.set_block12[1], 1);
  EXPECT_EQ(set_blocks.set_block12[4], 1);
  EXPECT_EQ(set_blocks.set_block12[5], 200);
  EXPECT_EQ(set_blocks.set_block12[14], 1000);
}

TEST_F(SettingsBlocks, TemplatesRoundTripThroughTheDrawingRecord) {
  // Static, because the callbacks below are lambdas without captures and can still reach such
  // variables by name.
  static std::map<std::int32_t, Bytes> blocks;
  static std::map<std::int32_t, std::string> names;
  blocks = {{7, {1, 2, 3}}};
  names = {{8, "plan.frm"}};
  settings_neighbours.template_current = [] { return std::int32_t{1}; };
  settings_neighbours.template_entry_default = [](int) { return std::int32_t{0}; };
  // For an id the map lacks, operator[] adds an empty block, so the length comes out as 0.
  settings_neighbours.drawing_block_data = [](std::int32_t b, std::int32_t* n) -> const void* {
    *n = static_cast<std::int32_t>(blocks[b].size());
    return blocks[b].data();
  };
  // The text belongs to the map, whose elements stay in place when others are added. An unknown id
  // gives an empty name.
  settings_neighbours.drawing_block_name = [](std::int32_t b) { return names[b].c_str(); };
  settings_neighbours.drawing_block_add = [](const void* d, std::int32_t n) {
    // Blocks are not removed, so the growing count keeps new ids apart: with one block held, the
    // next id is 101.
    const std::int32_t id = 100 + static_cast<std::int32_t>(blocks.size());
    blocks[id] = Bytes(static_cast<const std::uint8_t*>(d), static_cast<const std::uint8_t*>(d) + n);
    return id;
  };
  // Gives 55 where the stored name id was 8, so the check below can tell a template loaded by file
  // name from an id copied out of the stream.
  settings_neighbours.template_load = [](const char* name) { return std::string(name) == "plan.frm" ? 55 : 0; };
  std::memset(set_blocks.set_templates, 0, sizeof set_blocks.set_templates);
  // A table row keeps the name id in bytes 0 to 3 and the data id in bytes 4 to 7; byte 65 is the
  // last of its 66.
  const std::int32_t name = 8, data = 7;
  std::memcpy(set_blocks.set_templates[2], &name, 4);
  std::memcpy(set_blocks.set_templates[2] + 4, &data, 4);
  set_blocks.set_templates[2][65] = 0x5A;
  const Bytes bytes = write_block(19);
  std::memset(set_blocks.set_templates, 0, sizeof set_blocks.set_templates);
  ASSERT_EQ(read_block(19, 3, bytes), 1);
  std::int32_t got_name, got_data;
  std::memcpy(&got_name, set_blocks.set_templates[2], 4);
  std::memcpy(&got_data, set_blocks.set_templates[2] + 4, 4);
  EXPECT_EQ(got_name, 55);
  // The data comes back as a drawing block under an id of its own, so the contents are compared
  // and not the ids.
  EXPECT_EQ(blocks[got_data], (Bytes{1, 2, 3}));
  EXPECT_EQ(set_blocks.set_templates[2][65], 0x5A);
  std::memcpy(&got_name, set_blocks.set_templates[0], 4);
  EXPECT_EQ(got_name, 1);  // no file name: the current template
  // Old versions hold the table as it is.
  Bytes old(264, 0x11);
  // The 264 bytes are four rows of 66, so the byte checked in row 3 is the last one of the stream.
  ASSERT_EQ(read_block(19, 2, old), 1);
  EXPECT_EQ(set_blocks.set_templates[3][65], 0x11);
}

TEST_F(SettingsBlocks, MarkersAreChecked) {
  // A marker is stored with its terminator, and one changed letter is enough to refuse the block.
  struct Case {
    std::int16_t id;
    Bytes good;
  } cases[] = {{2000, {'N', 'B', 0}}, {2999, {'A', 'T', 0}}, {999, {'Z', 'Z', 'Z', 0}}};
  for (const Case& c : cases) {
    EXPECT_EQ(write_block(c.id), c.good) << c.id;
    EXPECT_EQ(read_block(c.id, 1, c.good), 1) << c.id;
    Bytes bad = c.good;
    bad[1] = 'X';
    EXPECT_EQ(read_block(c.id, 1, bad), 0) << c.id;
  }
  // Sixteen characters and a terminator take 17 of the 18 bytes that block 2019 registers for this
  // name.
  std::strcpy(app_state.umenu_file_name, "a-long-menu-name");
  set_blocks.set_screen_height = 1000;
  set_blocks.set_interface_size = 3;
  // Reading block 2999 also adjusts other settings: the name is cut to 12 characters, and with a
  // screen height of 1000 an interface size of 3 is raised to 10 and one of 400 lowered to 43.
  read_block(2999, 1, Bytes{'A', 'T', 0});
  EXPECT_STREQ(app_state.umenu_file_name, "a-long-menu-");
  EXPECT_EQ(set_blocks.set_interface_size, 10);
  set_blocks.set_interface_size = 400;
  read_block(2999, 1, Bytes{'A', 'T', 0});
  EXPECT_EQ(set_blocks.set_interface_size, 43);
  // RegisteredIdsMasksAndSizes expects this name in the shared app_state, so it is put back.
  std::strcpy(app_state.umenu_file_name, "j7wumenu.ini");
}

TEST_F(SettingsBlocks, MatrixAndViewModes) {
  // Negation stands in for a real inverse, so -15 in the last element shows that the reader got
  // the inverse from this callback and did not take it from the stream.
  settings_neighbours.matrix_inverse = [](const double* m, double* inv) {
    for (int i = 0; i < 16; ++i) inv[i] = -m[i];
    return 1;
  };
  // Views 0 and 1 belong to the layout, so the mode 6 of view 1 survives the trip, while the 7 of
  // view 2 comes back as 0.
  settings_neighbours.view_in_layout = [](int view) { return view < 2 ? 1 : 0; };
  for (int i = 0; i < 16; ++i) set_blocks.set_matrix[i] = i;
  const Bytes m = write_block(1047);
  std::memset(set_blocks.set_matrix, 0, sizeof set_blocks.set_matrix);
  ASSERT_EQ(read_block(1047, 1, m), 1);
  EXPECT_EQ(set_blocks.set_matrix[15], 15.0);
  EXPECT_EQ(set_blocks.set_matrix_inverse[15], -15.0);
  std::int32_t modes[4] = {5, 6, 7, 8};
  std::memcpy(set_blocks.set_gl_modes, modes, sizeof modes);
  const Bytes g = write_block(1044);
  ASSERT_EQ(read_block(1044, 1, g), 1);
  EXPECT_EQ(set_blocks.set_gl_modes[1], 6);
  EXPECT_EQ(set_blocks.set_gl_modes[2], 0);
}

TEST_F(SettingsBlocks, TheCommandRefusesTwoAndAcceptsThree) {
  test_capture::Capture capture;
  static std::vector<REQ_ANSWER> answers;
  static std::vector<int> codes;
  // Each prompt uses up one answer and one return code, in step: item 17213 is picked, 2 is
  // entered and refused, then 3 is accepted. Both lists must last for all prompts, since front()
  // on an empty vector is undefined.
  answers = {{17213, 0}, {0, 2}, {0, 3}};
  codes = {6, 8, 8};
  app_seams.req_prompt = [](const int*, const char*, int, REQ_ANSWER* a) {
    *a = answers.front();
    answers.erase(answers.begin());
    const int code = codes.front();
    codes.erase(codes.begin());
    return code;
  };
  EXPECT_EQ(settings_edit_command(), 3);
  std::int16_t count = 0;
  // The id leads to the block's variable. Block 1006 is two bytes long, hence the copy into an
  // int16.
  std::memcpy(&count, settings_block_variable(1006), 2);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(test_capture::lines().size(), 1u);  // message 12561 once

  // Item 17219 takes an angle in degrees and the setting keeps radians, so 90 is stored as about
  // 1.5707963.
  answers = {{17219, 0}, {0, 90}};
  codes = {6, 7};
  EXPECT_EQ(settings_edit_command(), 3);
  double angle = 0;
  std::memcpy(&angle, settings_block_variable(1008), 8);
  EXPECT_NEAR(angle, 1.5707963, 1e-6);

  // Return code 11 makes the command open the options dialog, which is asked for page 18.
  answers = {{0, 0}};
  codes = {11};
  static int page = 0;
  app_seams.options_dialog_open = [](int p) { page = p; };
  settings_edit_command();
  EXPECT_EQ(page, 18);
  // TearDown does not reset this seam, so the case does it here.
  app_seams.options_dialog_open = nullptr;
}

}  // namespace
