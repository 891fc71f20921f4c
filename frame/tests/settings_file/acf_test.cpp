/*
 * Builds settings files byte by byte, loads them, and compares what a save writes with bytes put
 * together by hand. A file is a 14-byte header, the dock band order, the panel records, the dock
 * lists and a tree of named settings, with markers closing the panels, each list and the layout.
 * The fixture registers one window kind with two panels, whose handler serves names and blocks
 * from a global map. It also points the user and program folders at temporary ones and puts the
 * registered settings back afterwards, since the tests change process-wide state.
 */
#include "frame/settings_file/acf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "scene/params/colours.h"

namespace {

// File bytes built field by field.
struct Bytes {
  std::string b;
  template <typename T>
  Bytes& num(T v) {
    // The value goes in as it lies in memory, in the host's byte order and without padding. T
    // alone decides the width, so a plain num(2) would add four bytes; the named forms below fix
    // the size.
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return num(v); }
  Bytes& i16(std::int16_t v) { return num(v); }
  Bytes& i32(std::int32_t v) { return num(v); }
  Bytes& u32(std::uint32_t v) { return num(v); }
  Bytes& raw(const std::string& s) {
    b += s;
    return *this;
  }
  // The length byte counts the closing zero too: "Tools" becomes 6, five letters and a zero, and
  // an empty string becomes 1 and a zero. The byte can therefore describe at most 254 characters.
  Bytes& str(const std::string& s) {
    b.push_back(static_cast<char>(s.size() + 1));
    b += s;
    b.push_back('\0');
    return *this;
  }
  // Settings tree nodes: a branch's head (its children follow) and a raw leaf.
  Bytes& branch(const std::string& name, std::uint32_t count) { return str(name).u16(0).u32(count); }
  // Only the first size bytes of value are taken, which on a little-endian host are the low ones;
  // size must not exceed 4, the width of value.
  Bytes& leaf(const std::string& name, std::uint32_t size, std::uint32_t value, std::uint16_t type = 11) {
    str(name).u16(type).u32(size);
    b.append(reinterpret_cast<const char*>(&value), size);
    return *this;
  }
};

// The version is three bytes and may contain zeros, so its length is given explicitly; a plain
// literal would end at the first zero. With the 11 characters before it the header takes 14 bytes.
std::string header(const std::string& version = std::string("2\0\0", 3)) { return "J7AcfFile V" + version; }

std::string order(std::vector<std::int32_t> bands) {
  Bytes b;
  for (auto v : bands) b.i32(v);
  return b.b;
}

// Placement word, style word, the eight i16 fields, rows, own block.
std::string panel_record(const std::string& name, std::uint16_t placement, std::uint16_t style,
                         const std::string& block, std::int16_t base = 0) {
  Bytes b;
  b.str(name).u16(placement).u16(style);
  // Each field gets its own value, so a load that shifts them shows: base 40 puts 40 in the first
  // field and 47 in the eighth.
  for (std::int16_t i = 0; i < 8; ++i) b.i16(static_cast<std::int16_t>(base + i));
  // A nonzero base also sets rows to 2. The block's length precedes its bytes, which lets a reader
  // step over the block of a panel it does not have.
  b.u16(static_cast<std::uint16_t>(base ? 2 : 0)).u16(static_cast<std::uint16_t>(block.size())).raw(block);
  return b.b;
}

// One docked panel in a list. The number is the panel's position among the panel records of the
// same file, counted from 0, not its index in the program.
struct Entry {
  std::int32_t placement, home;
  std::uint16_t flags;
  std::int16_t number;
};
// A marker other than 12345 makes a damaged list whose contents are otherwise valid.
std::string list_record(const std::string& kind, const std::vector<Entry>& entries, std::uint16_t marker = 12345) {
  Bytes b;
  b.str(kind).str("Menu").str("").i16(static_cast<std::int16_t>(entries.size()));
  for (const Entry& e : entries) b.i32(e.placement).i32(e.home).u16(e.flags).i16(e.number);
  b.u16(marker);
  return b.b;
}

std::string layout(const std::vector<std::string>& panels, const std::vector<std::string>& lists,
                   const std::string& bands = order({0, 3, 1, 2})) {
  Bytes b;
  b.raw(bands).i16(static_cast<std::int16_t>(panels.size()));
  for (const auto& p : panels) b.raw(p);
  b.u16(12345).i16(static_cast<std::int16_t>(lists.size()));
  for (const auto& l : lists) b.raw(l);
  // This marker is the last thing before the settings tree; the damage test finds it by counting
  // back from the end of the file.
  b.u16(12345);
  return b.b;
}

// A tree that changes one registered setting and keeps one of a module that did not run.
std::string small_tree() {
  // The wheel percent is 77 against a default of 10, so a test can tell whether the tree was
  // applied.
  return Bytes().u32(2).leaf("MouseWheelPercent", 4, 77).branch("Other", 1).leaf("Kept", 4, 5, 3).b;
}

// Test panels answer by index: their name, their own block and how much of it they read.
struct TestPanel {
  std::string name;
  std::string block;
  int consume = -1;  // -1: what the file says
  std::string read;
  // Counts the load requests, so 0 proves that the panel's record was passed over.
  int loads = 0;
};
// Keyed by panel index and global because the handler is a plain function with no object to reach.
// Indexing creates a missing entry, so an unprepared panel answers with an empty name and block.
std::map<std::int32_t, TestPanel> g_panels;

// The meaning of a and b depends on the request: 1 gets a buffer and its size for the name, 12 a
// stream to write the block to, and 13 a stream and the block size recorded in the file.
std::intptr_t test_handler(std::int32_t panel, int request, std::intptr_t a, std::intptr_t b) {
  TestPanel& p = g_panels[panel];
  switch (request) {
    case 1:
      std::snprintf(reinterpret_cast<char*>(a), static_cast<std::size_t>(b), "%s", p.name.c_str());
      return 1;
    case 12:
      return bfs_write(reinterpret_cast<BFS*>(a), static_cast<std::uint32_t>(p.block.size()), p.block.data());
    case 13: {
      ++p.loads;
      // The string is resized before the read because the bytes land directly in it. With consume
      // at 3 and a block of 4, one byte stays unread, which the load must notice.
      p.read.resize(static_cast<std::size_t>(p.consume >= 0 ? p.consume : b));
      return bfs_read_exact(reinterpret_cast<BFS*>(a), static_cast<std::uint32_t>(p.read.size()), p.read.data());
    }
    default:
      return 0;
  }
}

class SettingsFile : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Saves go below this folder, so a test run does not touch the settings of the person running
    // it.
    setenv("XDG_CONFIG_HOME", config_.str().c_str(), 1);
    plat::set_program_folder(program_.str());
    opt_clear();
    // The table ends at a row of size 0. The raw bytes of each variable are kept, whatever its
    // type, for TearDown to copy back.
    for (const OPT_REG_ITEM* row = opt_registered_core(); row->size; ++row)
      saved_.emplace_back(static_cast<const char*>(row->variable), row->size);
    std::memcpy(saved_order_, dock_band_order_value(), sizeof saved_order_);
    g_panels.clear();
    kind_ = ui_register_window_kind({"AcfKind", 0, nullptr, 0, false, true, nullptr}, 6002);
    tools_ = ui_register_handler_panel(2, 0, test_handler);
    props_ = ui_register_handler_panel(0, 0, test_handler);
    g_panels[tools_].name = "Tools";
    g_panels[tools_].block = "abc";
    g_panels[props_].name = "Props";
    ASSERT_TRUE(kind_ && tools_ && props_);
    // Tools is docked first and so comes first in docks() and in the saved list.
    ASSERT_TRUE(ui_register_dock_entry(kind_, tools_, 2));
    ASSERT_TRUE(ui_register_dock_entry(kind_, props_, 0));
  }
  void TearDown() override {
    // A test that stopped at a failed assertion may leave a fault armed, which would then hit a
    // write in a later test.
    plat::fault_clear();
    opt_clear();
    // The walk follows the same table in the same order as SetUp, so i pairs each row with its own
    // saved bytes.
    std::size_t i = 0;
    for (const OPT_REG_ITEM* row = opt_registered_core(); row->size; ++row, ++i)
      std::memcpy(row->variable, saved_[i].data(), row->size);
    dock_band_order_set(saved_order_);
    plat::set_program_folder("");
    unsetenv("XDG_CONFIG_HOME");
    StoreTest::TearDown();
  }

  std::string user_file() const { return config_.str() + "Vorn/Ordel/Ordel.acf"; }
  static void put_file(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  const PANEL* panel(std::int32_t index) const { return panel_rec<PANEL>(index); }
  std::vector<const DOCK_ENTRY*> docks() const {
    std::vector<const DOCK_ENTRY*> out;
    // The entries are linked by index rather than by pointer, and index 0 ends the chain.
    for (std::int32_t e = panel_rec<WINDOW_KIND>(kind_)->docks.first; e; e = panel_rec<DOCK_ENTRY>(e)->next)
      out.push_back(panel_rec<DOCK_ENTRY>(e));
    return out;
  }
  // The settings tree of the core's registered settings and colours at their defaults.
  static std::string registered_tree() {
    Bytes t;
    // The root holds 11 children: the two wheel leaves and nine branches. Each count covers direct
    // children only, so GL stands beside Render, which declares one child, while App belongs to M,
    // which declares two. A new registered setting needs its leaf and a higher count here.
    t.u32(11).leaf("MouseWheelPercent", 4, 10).leaf("MouseWheelDirection", 4, 1);
    t.branch("DC2", 3).leaf("RendByAttr", 4, 0).leaf("wpercent", 4, 50).leaf("hpercent", 4, 69);
    t.branch("Screen", 7).leaf("Verbose", 4, 1).leaf("Will", 4, 1).leaf("bOTSameSpot", 4, 1);
    t.leaf("BorderStyle", 4, 3).leaf("bHlTypeStrong", 1, 1).leaf("ClrIdxHlStrong", 1, 15).leaf("TransparentLT", 4, 0);
    t.branch("Render", 1).leaf("DragObjImage", 4, 100).branch("GL", 1).leaf("BruteForce", 4, 0);
    t.branch("ACF", 1).leaf("FirstColumn", 4, 70);
    t.branch("Autosave", 3).leaf("Usage", 4, 0).leaf("Rate", 4, 10).leaf("Recover", 4, 0);
    t.branch("Osnaps", 4).leaf("ShowMarker", 4, 1).leaf("ShowCaption", 4, 1);
    t.leaf("MarkerClrIdx", 1, 15).leaf("MarkerSize", 2, 9);
    t.branch("M", 2).branch("Work", 5).leaf("bNoHelpButton", 4, 0).leaf("bButtonHint", 4, 0);
    t.leaf("bTallHint", 4, 1).leaf("bHK_ShowInMenu", 4, 1).leaf("bHK_SingleChar", 4, 0);
    t.branch("App", 1).leaf("SingleInstance", 4, 1);
    // The colours: a byte (type 1) or an integer (type 3) each, under "Colors.Core.".
    int colours = 0;
    // Counted in a pass of its own because the branch head, with its count, comes before the
    // children.
    for (const COLOUR_SETTING* c = colour_settings_core(); c->name; ++c) ++colours;
    t.branch("Colors", 1).branch("Core", static_cast<std::uint32_t>(colours));
    // The two branches already supply the "Colors.Core." part of the name, so each leaf carries
    // only what follows it.
    for (const COLOUR_SETTING* c = colour_settings_core(); c->name; ++c)
      t.leaf(c->name + std::strlen("Colors.Core."), c->type ? 4 : 1, static_cast<std::uint32_t>(c->fallback),
             c->type ? 3 : 1);
    return t.b;
  }

  ordel_test::TempFolder config_{"acf_config"};
  ordel_test::TempFolder program_{"acf_program"};
  std::vector<std::string> saved_;
  std::int32_t saved_order_[4];
  std::int32_t kind_ = 0, tools_ = 0, props_ = 0;
};

TEST_F(SettingsFile, WithoutAFileTheDefaultsStayAndTheWriterMakesAVersionTwoFile) {
  EXPECT_EQ(opt_file_load(), 0);
  // Starts at -1 so that the zero checked below can only come from the call.
  std::int32_t value = -1;
  EXPECT_EQ(opt_read_from_file("M.Work.bHK_SingleChar", &value, 4), 0);
  EXPECT_EQ(value, 0);  // zeroed
  EXPECT_EQ(reg_settings.reg_wheel_percent, 10);

  ASSERT_EQ(opt_file_save(), 1);
  // Registration chose the home value, so it is taken from the live entry instead of being
  // assumed.
  const std::int32_t home = docks()[0]->home;
  Bytes expected;
  expected.raw(header()).raw(order({0, 3, 1, 2})).i16(2);
  // The 16 zero bytes are the eight two-byte fields, followed by rows 0, block length 3 and the
  // block itself.
  expected.str("Tools").u16(2).u16(0).raw(std::string(16, '\0')).u16(0).u16(3).raw("abc");
  expected.str("Props").u16(0).u16(0).raw(std::string(16, '\0')).u16(0).u16(0);
  expected.u16(12345).i16(1).str("AcfKind").str("").str("").i16(2);
  // Two entries with panel numbers 0 and 1, then two markers: one ends the list, the other the
  // whole layout.
  expected.i32(2).i32(home).u16(0).i16(0).i32(0).i32(0).u16(0).i16(1).u16(12345).u16(12345);
  expected.raw(registered_tree());
  EXPECT_EQ(ordel_test::file_bytes(user_file()), expected.b);
  EXPECT_EQ(panel(tools_)->number, 0);
  EXPECT_EQ(panel(props_)->number, 1);
  EXPECT_EQ(opt_get_raw("MouseWheelPercent", &value, 4, OPT_ANY), 0);  // the store is cleared after the write
}

TEST_F(SettingsFile, ReadBackAndWrittenAgainTheFileIsTheSameUnreadKeysIncluded) {
  // No registered variable takes this value. It has to stay in the store through the load, or the
  // second save would come out shorter than the first.
  opt_set_int("Other.Module.Value", 5);
  // Both bytes are nonzero and different, so a restore of one byte, or of swapped bytes, would
  // show.
  reg_settings.reg_osnap_marker_size = 0x1234;
  ASSERT_EQ(opt_file_save(), 1);
  const std::string first = ordel_test::file_bytes(user_file());
  // Put back to 9 so that 0x1234 can only return from the file.
  reg_settings.reg_osnap_marker_size = 9;
  ASSERT_EQ(opt_file_load(), 1);
  EXPECT_EQ(reg_settings.reg_osnap_marker_size, 0x1234);  // two bytes, restored as two
  char raw[8];
  EXPECT_EQ(opt_get_raw("Osnaps.MarkerSize", raw, sizeof raw, OPT_ANY), 2);
  EXPECT_EQ(g_panels[tools_].read, "abc");
  ASSERT_EQ(opt_file_save(), 1);
  EXPECT_EQ(ordel_test::file_bytes(user_file()), first);
}

// Window places kept by the upper layers ride in the file through the seam.
TEST_F(SettingsFile, TheUpperLayersStateIsStoredBeforeTheWriteAndLoadedOnlyAfterAGoodRead) {
  // Static, because the two lambdas below use it without a capture and so can serve as plain
  // callbacks.
  static std::int32_t kept;
  kept = 77;
  frame_seams.settings_file.store_state = [] { opt_set_int("Upper.Place", kept); };
  frame_seams.settings_file.load_state = [] { kept = opt_get_int("Upper.Place", -1); };
  ASSERT_EQ(opt_file_save(), 1);
  kept = 0;
  ASSERT_EQ(opt_file_load(), 1);
  EXPECT_EQ(kept, 77);
  // Empties the store, so the 77 from the good read cannot be what a wrong load_state call finds.
  opt_clear();
  kept = 5;
  put_file(user_file(), "J7AcfFile V2");  // damaged: nothing is copied out
  EXPECT_EQ(opt_file_load(), 0);
  EXPECT_EQ(kept, 5);
  // The seams are global; left set, they would run during the saves and loads of later tests.
  frame_seams.settings_file.store_state = nullptr;
  frame_seams.settings_file.load_state = nullptr;
}

TEST_F(SettingsFile, VersionOneRestoresTheLayoutAndLeavesTheNamedSettings) {
  for (const char version : {'1', '2'}) {
    SCOPED_TRACE(version);
    // The second pass must also start from the default, and the check for version 1 relies on it.
    reg_settings.reg_wheel_percent = 10;
    const std::string file =
        header(std::string(1, version) + std::string(2, '\0')) +
        layout({panel_record("TOOLS", 3, 0, "xyz", 40)}, {list_record("acfkind", {{3, 1, 0x2000, 0}})},
               order({3, 2, 1, 0})) +
        small_tree();
    put_file(user_file(), file);
    // The names in the file are "TOOLS" and "acfkind", so the load matches panels and window kinds
    // without regard to case.
    ASSERT_EQ(opt_file_load(), 1);
    const PANEL* p = panel(tools_);
    EXPECT_EQ(p->placement, 3);
    EXPECT_EQ(p->x, 40);
    EXPECT_EQ(p->float_height, 47);
    EXPECT_EQ(p->rows, 2);
    EXPECT_EQ(g_panels[tools_].read, "xyz");
    // Two panels were docked at registration and the file lists one: the list from the file
    // replaces the old one and is not merged into it.
    ASSERT_EQ(docks().size(), 1u);
    EXPECT_EQ(docks()[0]->panel, tools_);
    EXPECT_EQ(docks()[0]->placement, 3);
    EXPECT_EQ(docks()[0]->home, 1);
    EXPECT_EQ(docks()[0]->flags, 0x2000);
    EXPECT_EQ(dock_band_order_value()[0], 3);
    // Both files hold the same tree, but only version 2 has it read; with version 1 neither the
    // variable nor the store receives anything.
    EXPECT_EQ(reg_settings.reg_wheel_percent, version == '1' ? 10 : 77);
    EXPECT_EQ(opt_get_int("Other.Kept", 0), version == '1' ? 0 : 5);
    std::int32_t value = -1;
    EXPECT_EQ(opt_read_from_file("MouseWheelPercent", &value, 4), version == '1' ? 0 : 4);
    EXPECT_EQ(value, version == '1' ? 0 : 77);
    opt_clear();
  }
}

TEST_F(SettingsFile, PanelsAndListsThatAreGoneOrForbiddenArePassedOverAndTheRestApplies) {
  const std::string file =
      header() +
      layout({panel_record("Gone", 1, 0, "zz"), panel_record("props", 3, 0x0080, "qq", 20),
              panel_record("Tools", 1, 0, "abc", 30)},
             {list_record("NoSuchKind", {{9, -5, 0, 77}}),  // its entries are not even checked
              list_record("AcfKind", {{1, 1, 0, 0}, {3, 3, 0, 1}, {1, 0, 0, 2}})}) +
      small_tree();
  put_file(user_file(), file);
  ASSERT_EQ(opt_file_load(), 1);
  // The record for "props" has style 0x0080 and is passed over whole: placement and x keep their
  // old values, and its block is not handed to the handler.
  EXPECT_EQ(panel(props_)->placement, 0);
  EXPECT_EQ(panel(props_)->x, 0);
  EXPECT_EQ(g_panels[props_].loads, 0);
  EXPECT_EQ(panel(tools_)->placement, 1);
  EXPECT_EQ(panel(tools_)->x, 30);
  EXPECT_EQ(g_panels[tools_].read, "abc");
  // Entry numbers count the skipped records too: 0 is "Gone", 1 is "props" and 2 is "Tools". The
  // first two entries drop out, and the third still finds its panel.
  ASSERT_EQ(docks().size(), 1u);
  EXPECT_EQ(docks()[0]->panel, tools_);
  EXPECT_EQ(docks()[0]->home, 0);
  EXPECT_EQ(reg_settings.reg_wheel_percent, 77);
}

TEST_F(SettingsFile, ADamagedFileStopsTheReadAndTheRegisteredSettingsKeepTheirDefaults) {
  const std::string tools = panel_record("Tools", 1, 0, "abc", 30);
  const std::string good_list = list_record("AcfKind", {{1, 1, 0, 0}});
  auto with = [&](const std::string& layout_bytes) { return header() + layout_bytes + small_tree(); };
  std::string cut = with(layout({tools}, {good_list}));
  // Takes one byte off the last leaf's value, so everything before it is still well formed.
  cut.pop_back();
  std::string bad_marker = with(layout({tools}, {good_list}));
  // This is the marker's high byte: 12345 is 0x3039, stored as 0x39 0x30, and the change makes it
  // 0x3139.
  bad_marker[bad_marker.size() - small_tree().size() - 1] = 0x31;  // the closing marker
  // Each case spoils one thing in a file that is otherwise good. The bands must be 0 to 3, each
  // once, so a second 1 fails and so does a 4. With a single panel record the only valid entry
  // number is 0, so 1 is already past the end.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"version 3", header(std::string("3\0\0", 3)) + layout({tools}, {good_list}) + small_tree()},
      {"2 and a nonzero byte", header(std::string("2\1\0", 3)) + layout({tools}, {good_list}) + small_tree()},
      {"2, zero, nonzero", header(std::string("2\0\1", 3)) + layout({tools}, {good_list}) + small_tree()},
      {"signature", "J7AcfFile W" + std::string("2\0\0", 3) + layout({tools}, {good_list}) + small_tree()},
      {"short header", "J7AcfFile V2"},
      {"band twice", with(layout({tools}, {good_list}, order({0, 1, 1, 2})))},
      {"band 4", with(layout({tools}, {good_list}, order({0, 1, 2, 4})))},
      {"empty panel name", with(layout({panel_record("", 1, 0, "")}, {}))},
      {"block read short", with(layout({panel_record("Tools", 1, 0, "abcd")}, {}))},
      {"list placement 5", with(layout({tools}, {list_record("AcfKind", {{5, 1, 0, 0}})}))},
      {"list home -1", with(layout({tools}, {list_record("AcfKind", {{1, -1, 0, 0}})}))},
      {"list panel number past N", with(layout({tools}, {list_record("AcfKind", {{1, 1, 0, 1}})}))},
      {"list marker", with(layout({tools}, {list_record("AcfKind", {{1, 1, 0, 0}}, 1)}))},
      {"gone list marker", with(layout({tools}, {list_record("Gone", {{1, 1, 0, 0}}, 1)}))},
      {"empty list name", with(layout({tools}, {list_record("", {})}))},
      {"closing marker", bad_marker},
      {"tree cut short", cut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only this case makes the handler read 3 of the 4 bytes; the others read what the file says.
    g_panels[tools_].consume = std::string(c.what) == "block read short" ? 3 : -1;
    put_file(user_file(), c.bytes);
    EXPECT_EQ(opt_file_load(), 0);
    // The tree comes last in the file, so a fault anywhere before or inside it leaves the
    // registered variables alone.
    EXPECT_EQ(reg_settings.reg_wheel_percent, 10);
    // The direct read checks the same, but applies no panel and so reads no panel's block.
    std::int32_t value = -1;
    EXPECT_EQ(opt_read_from_file("MouseWheelPercent", &value, 4), g_panels[tools_].consume == 3 ? 4 : 0);
    opt_clear();
  }
  // What came before the fault stays applied: here the band order and the panel.
  put_file(user_file(), with(layout({tools}, {list_record("AcfKind", {{1, 1, 0, 0}}, 1)}, order({2, 3, 0, 1}))));
  EXPECT_EQ(opt_file_load(), 0);
  EXPECT_EQ(dock_band_order_value()[0], 2);
  EXPECT_EQ(panel(tools_)->x, 30);
}

TEST_F(SettingsFile, ReadOnlyWhileTheInterfaceIsRegisteredAndTheUsersFileBeforeTheProgramFolders) {
  const std::string program_file = header() + layout({}, {}) + small_tree();
  put_file(program_.str() + "Ordel.acf", program_file);
  // The same file is refused while this is 0 and accepted once it is 1, so the first failure is
  // not due to the file's contents.
  ui_registration_open = 0;
  EXPECT_EQ(opt_file_load(), 0);
  ui_registration_open = 1;
  ASSERT_EQ(opt_file_load(), 1);  // the program folder's, while the user has none
  EXPECT_EQ(reg_settings.reg_wheel_percent, 77);
  ASSERT_EQ(opt_file_save(), 1);  // always into the user's folder
  EXPECT_EQ(ordel_test::file_bytes(program_.str() + "Ordel.acf"), program_file);
  reg_settings.reg_wheel_percent = 10;
  // The user's file now says 33 and the program folder's still 77, so the value shows which one
  // was read.
  put_file(user_file(), header() + layout({}, {}) + Bytes().u32(1).leaf("MouseWheelPercent", 4, 33).b);
  ASSERT_EQ(opt_file_load(), 1);
  EXPECT_EQ(reg_settings.reg_wheel_percent, 33);
  char path[ACF_PATH_SIZE];
  ASSERT_EQ(opt_file_path(path, 1), 1);
  EXPECT_EQ(std::string(path), user_file());
  // The seams reach the same file.
  settings_file_install();
  std::int32_t value = 0;
  // The name is given in lower case and still found; the result is the number of bytes copied.
  EXPECT_EQ(frame_seams.settings_file.read_value("mousewheelpercent", 11, &value, 4), 4);
  EXPECT_EQ(value, 33);
  // Clears the installed seams so that later tests start without them.
  frame_seams.settings_file = {};
}

TEST_F(SettingsFile, ANameLongerThan254CharactersIsWrittenCutTo254) {
  g_panels[tools_].name = std::string(256, 'n');
  ASSERT_EQ(opt_file_save(), 1);
  const std::string bytes = ordel_test::file_bytes(user_file());
  // The first panel's name starts after the header (14 bytes), the band order (four integers, 16
  // bytes) and the panel count (2 bytes), at offset 32.
  const std::size_t at = 14 + 16 + 2;
  // The length byte is at its largest here: 254 characters and the closing zero.
  EXPECT_EQ(static_cast<unsigned char>(bytes[at]), 255);
  EXPECT_EQ(bytes.substr(at + 1, 255), std::string(254, 'n') + '\0');
  // A panel without a name fails the write, and the file stays as it was.
  const std::string before = bytes;
  g_panels[props_].name.clear();
  EXPECT_EQ(opt_file_save(), 0);
  EXPECT_EQ(ordel_test::file_bytes(user_file()), before);
}

TEST_F(SettingsFile, AWriteFailingAnywhereLeavesTheOldFileWholeAndNoNewFile) {
  const std::string old = header() + layout({}, {}) + small_tree();
  put_file(user_file(), old);
  int failures = 0;
  // Each round lets skip writes through and fails the next one, so the failure moves through the
  // whole save. The loop ends when skip reaches the number of writes a save makes and the fault is
  // not hit.
  for (int skip = 0;; ++skip) {
    SCOPED_TRACE(skip);
    plat::fault_arm("scene.write", E_FAIL, skip);
    const int result = opt_file_save();
    if (result == 1) {
      EXPECT_TRUE(plat::fault_pending());  // every write before this one was failed once
      break;
    }
    ++failures;
    EXPECT_EQ(ordel_test::file_bytes(user_file()), old);
    std::vector<std::string> names;
    // The folder must hold the old file alone, so a failed save may not leave a partly written one
    // beside it.
    for (const auto& e : std::filesystem::directory_iterator(config_.str() + "Vorn/Ordel"))
      names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Ordel.acf"});
    plat::fault_clear();
    // Stops the test if the save never succeeds, which would otherwise loop for good.
    ASSERT_LT(skip, 2000);
  }
  // Guards against a fault that is hardly ever hit, where the loop would end early and prove
  // little.
  EXPECT_GT(failures, 100);
  EXPECT_NE(ordel_test::file_bytes(user_file()), old);
}

}  // namespace
