/*
 * Checks the layer table in memory, its section of bytes in a stream, and the layer files on disk.
 * The expected bytes are put together field by field by small helpers that do not call the
 * encoder, then compared with what the writer gives or fed to the reader through a memory stream.
 * The first fixture resets the shared table, scene defaults and message list for each test; the
 * second builds on it with two layers, a temporary folder and headless dialogs. A read also leaves
 * a map from record number to layer number, which must be looked at before the next read or import
 * changes it.
 */
#include "scene/layers/layers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/files/bfs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"
#include "platform/libraries/boundary.h"
#include "scene/model/scene_model.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the low n bytes of v, lowest first; 13638 (0x3546) in two bytes gives 0x46, 0x35. Higher
// bytes are dropped.
void le(Bytes& b, std::uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A record as the test builds it from the record's table of fields.
struct Rec {
  std::string name;
  std::int32_t state = 0, lock = 0;
  std::uint8_t colour = 0, line_type = 0, weight = 0;
  std::int32_t skip = 0, in_use = 0;
  std::uint32_t flags = 0;
  double width = 0;
};

// Lays the record out by offset: name 0, state 32, lock 36, colour 40, line type 41, a zero byte
// 42, weight 43, skip 44, in_use 48, flags 52, width 56, end 64. At most 31 bytes of the name are
// copied, so its last byte stays zero.
Bytes rec_bytes(const Rec& r, int size = LAYER_RECORD_SIZE) {
  Bytes b(32, 0);
  std::memcpy(b.data(), r.name.data(), r.name.size() < 31 ? r.name.size() : 31);
  le(b, static_cast<std::uint32_t>(r.state), 4);
  le(b, static_cast<std::uint32_t>(r.lock), 4);
  b.push_back(r.colour);
  b.push_back(r.line_type);
  b.push_back(0);
  b.push_back(r.weight);
  le(b, static_cast<std::uint32_t>(r.skip), 4);
  le(b, static_cast<std::uint32_t>(r.in_use), 4);
  le(b, r.flags, 4);
  // The bits of the double are copied, not its value converted, since a conversion to an integer
  // would turn 0.5 into 0.
  std::uint64_t bits;
  std::memcpy(&bits, &r.width, 8);
  le(b, bits, 8);
  // A size of 48 cuts off in_use, flags and width; a size of 100 adds 36 zero bytes after the
  // width.
  b.resize(static_cast<std::size_t>(size), 0);
  return b;
}

// A four-byte count and a two-byte record size come first, so record i starts at byte 6 + i *
// size. Two full records make 6 + 2 * 64 = 134 bytes.
Bytes section(const std::vector<Rec>& recs, int size = LAYER_RECORD_SIZE) {
  Bytes b;
  le(b, recs.size(), 4);
  le(b, static_cast<std::uint16_t>(size), 2);
  for (const Rec& r : recs) {
    const Bytes one = rec_bytes(r, size);
    b.insert(b.end(), one.begin(), one.end());
  }
  return b;
}

class LayersTest : public ::testing::Test {
 protected:
  // Runs once for the suite. The dialog tests compare titles and box texts with txt_load, so the
  // language library has to be loaded before them.
  static void SetUpTestSuite() {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
  }
  // The scene state comes first, because layer_table_reset builds layer 0 from its defaults.
  void SetUp() override {
    scene_state_init();
    msg_reset();
    ASSERT_EQ(layer_table_reset(), 1);
  }
  // The read map is held apart from the table, so a test that reads a section leaves two things to
  // free.
  void TearDown() override {
    layer_table_free();
    layer_read_map_free();
    scene_state_clear();
    msg_reset();
  }

  // What a writer puts into a memory stream.
  template <class F>
  static Bytes written(F write) {
    // The position after writing is the length of the output, so it has to be taken before the
    // seek back to the start.
    BFS s{};
    EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
    EXPECT_EQ(write(&s), 1);
    const std::uint32_t n = bfs_tell(&s);
    Bytes out(n);
    bfs_seek(&s, 0);
    bfs_read_exact(&s, n, out.data());
    bfs_close_mem(&s, nullptr, nullptr);
    return out;
  }
  // Reads the bytes with the reader given; its result.
  template <class F>
  static int read_from(const Bytes& bytes, F read) {
    // The reader's result is handed back unchecked, so that tests can expect a failure; the stream
    // is closed either way.
    BFS s{};
    EXPECT_EQ(bfs_open_mem(&s, nullptr, 4096), 1);
    bfs_write(&s, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    bfs_seek(&s, 0);
    const int r = read(&s);
    bfs_close_mem(&s, nullptr, nullptr);
    return r;
  }
  // A nonzero keep leaves layers already in the table as they are. A nonzero report lets the
  // reader collect a message when the table is full.
  static int read_table(const Bytes& bytes, BARR* table, int keep, int report) {
    return read_from(bytes, [&](BFS* s) { return layer_table_read(s, table, keep, report); });
  }
  static std::vector<int> collected_ids() {
    int n = 0;
    const _PENDING_MSG* items = msg_collected_items(&n);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(items[i].id);
    return ids;
  }
};

TEST_F(LayersTest, ResetMakesLayerZeroOfTheDefaultsAndTheSectionHasItsExactBytes) {
  scene_state.ent_defaults.colour = 5;
  scene_state.ent_defaults.line_type = 3;
  scene_state.ent_defaults.line_width = 7;
  scene_state.ent_defaults.line_scale = 2.5;
  // There is no layer 9 in the table; the reset must also bring the current layer back to 0.
  scene_state.ent_defaults.layer = 9;
  ASSERT_EQ(layer_table_reset(), 1);
  EXPECT_EQ(layer_table.count, 1);
  EXPECT_EQ(layer_current(), 0);
  ASSERT_EQ(layer_add("Фасады", 12, 1, 0.5, 2), 1);
  // The defaults cross over by name: line_width 7 becomes the weight of layer 0 and line_scale 2.5
  // its width. For the added layer the last two arguments are width 0.5 and weight 2, in that
  // order.
  const Bytes expected = section({{"0", 0, 0, 5, 3, 7, 0, 0, LAYER_CURRENT, 2.5},
                                  {"Фасады", 0, 0, 12, 1, 2, 0, 0, 0, 0.5}});
  EXPECT_EQ(written(layer_table_save), expected);
  // The current mark follows the current layer, in the table as well.
  scene_state.ent_defaults.layer = 1;
  const Bytes second = written(layer_table_save);
  // 6 passes the section head and 52 the fields before the flags, so + 1 is the second flag byte,
  // where 0x04 means bit 0x400. Adding 64 moves to the next record.
  EXPECT_EQ(second[6 + 52 + 1], 0);
  EXPECT_EQ(second[6 + 64 + 52 + 1], 0x04);
  EXPECT_EQ(layer_at(&layer_table, 1)->flags & LAYER_CURRENT, LAYER_CURRENT);
  EXPECT_EQ(layer_at(&layer_table, 0)->flags & LAYER_CURRENT, 0u);
}

TEST_F(LayersTest, NamesIgnoreCaseAndAreCutTo31Characters) {
  const int a = layer_add("Двери", 1, 0, 0, 0);
  EXPECT_EQ(layer_add("дВЕРИ", 9, 9, 9, 9), a);  // the existing one, unchanged
  EXPECT_EQ(layer_at(&layer_table, a)->colour, 1);
  const std::string forty(40, 'x');
  const int b = layer_add((forty).c_str(), 2, 0, 0, 0);
  EXPECT_EQ(std::string(layer_at(&layer_table, b)->name), std::string(31, 'x'));
  // The name looked for is cut in the same way, so 33 characters still find the layer stored with
  // 31. The match is on the whole cut name: 30 characters find nothing.
  EXPECT_EQ(layer_find(std::string(31, 'X').c_str()), b);
  EXPECT_EQ(layer_find((std::string(31, 'x') + "yz").c_str()), b);
  EXPECT_EQ(layer_find(std::string(30, 'x').c_str()), -1);
}

TEST_F(LayersTest, StatesAndAFullTable) {
  layer_at(&layer_table, 0)->state = 1;
  EXPECT_EQ(layer_get_state(0), 1);
  // Two failures are told apart: -1 for a number outside the table, -2 for one inside it that has
  // no layer yet.
  EXPECT_EQ(layer_get_state(255), -1);
  EXPECT_EQ(layer_get_state(1), -2);
  // Each name is its own index, which lets the last check expect 254 for "254".
  for (int i = 1; i < LAYER_MAX; ++i) ASSERT_EQ(layer_add(std::to_string(i).c_str(), 1, 0, 0, 0), i);
  // The refusal is reported through the message list as well as by -1. Names are looked up before
  // room is checked, so a known name still succeeds in a full table.
  EXPECT_EQ(layer_add("one more", 1, 0, 0, 0), -1);
  EXPECT_EQ(collected_ids(), std::vector<int>{12676});
  EXPECT_EQ(layer_add("254", 1, 0, 0, 0), 254);  // a name it has is still found
}

TEST_F(LayersTest, ByLayerValuesComeFromTheLayerWhereItsFlagsAllow) {
  // Layer 0 may give only colour and weight. Its line type and width must therefore not reach the
  // object, even when the object asks for them.
  layer_at(&layer_table, 0)->flags = LAYER_BY_COLOUR | LAYER_BY_WEIGHT;
  const int l = layer_add("a", 30, 4, 1.5, 6);
  layer_at(&layer_table, l)->flags = LAYER_BY_ALL;
  struct Case {
    int layer;
    std::uint8_t colour, line_type;
    float width;
    std::uint8_t weight;
    std::uint8_t want_colour, want_line_type;
    float want_width;
    std::uint8_t want_weight;
  };
  // Colours 241, 242 and 243, line type 255, and zero width or weight ask for the layer's value.
  // In the fifth row 242 becomes colour 7 of layer 0, while line type 255 and width 0 stay because
  // the flags do not cover them.
  const Case cases[] = {
      {l, 242, 255, 0, 0, 30, 4, 1.5f, 6},    // every value by layer
      {l, 241, 255, 0, 0, 30, 4, 1.5f, 6},
      {l, 243, 255, 0, 0, 30, 4, 1.5f, 6},
      {l, 5, 2, 0.25f, 3, 5, 2, 0.25f, 3},    // own values stay
      {0, 242, 255, 0, 0, 7, 255, 0, 0},      // layer 0: colour and weight only
      {77, 242, 255, 0, 0, 242, 255, 0, 0},   // no such layer
  };
  for (const Case& c : cases) {
    std::uint8_t colour = c.colour, line_type = c.line_type, weight = c.weight;
    float width = c.width;
    layer_apply_defaults(c.layer, &colour, &line_type, &width, &weight);
    EXPECT_EQ(colour, c.want_colour) << c.layer << " " << int(c.colour);
    EXPECT_EQ(line_type, c.want_line_type);
    EXPECT_EQ(width, c.want_width);
    EXPECT_EQ(weight, c.want_weight);
  }
  std::uint8_t colour = 242;
  layer_apply_defaults(l, &colour, nullptr, nullptr, nullptr);  // absent values are left out
  EXPECT_EQ(colour, 30);
}

TEST_F(LayersTest, ReadingIntoAnEmptyTableMakesLayerZeroFirst) {
  BARR table{};
  // Neither record is named "0", so the reader makes that layer itself from the first record:
  // colour 44, lock 1, width 0.75. Both records then follow it as layers 1 and 2.
  const Bytes file = section({{"Стены", 0, 1, 44, 2, 3, 0, 0, LAYER_BY_COLOUR, 0.75}, {"Пол", 1, 0, 9, 0, 0, 0, 0, 0, 1}});
  ASSERT_EQ(read_table(file, &table, 1, 1), 1);
  ASSERT_EQ(table.count, 3);
  const LAYER_RECORD* zero = layer_at(&table, 0);
  EXPECT_STREQ(zero->name, "0");
  EXPECT_EQ(zero->colour, 44);
  EXPECT_EQ(zero->lock, 1);
  EXPECT_EQ(zero->width, 0.75);
  EXPECT_STREQ(layer_at(&table, 1)->name, "Стены");
  EXPECT_STREQ(layer_at(&table, 2)->name, "Пол");
  const std::uint8_t* map = layer_read_map();
  ASSERT_NE(map, nullptr);
  // The index is the record's place in the file and the value its place in the table, here one
  // higher because of the added layer 0.
  EXPECT_EQ(map[0], 1);
  EXPECT_EQ(map[1], 2);
  barr_free(&table);
}

TEST_F(LayersTest, KeepFlagDecidesWhetherExistingLayersTakeTheFile) {
  const int a = layer_add("a", 1, 0, 0, 0);
  layer_at(&layer_table, a)->state = 1;
  // "A" matches the existing "a", so only "new" adds a layer and the count goes from 2 to 3.
  const Bytes file = section({{"A", 0, 0, 50, 0, 0, 0, 0, LAYER_CURRENT, 1}, {"new", 0, 0, 60, 0, 0, 0, 0, 0, 1}});
  // With keep set, neither the file's colour 50 nor its current mark is taken over; the map still
  // sends record 0 to the existing layer.
  ASSERT_EQ(read_table(file, &layer_table, 1, 1), 1);
  EXPECT_EQ(layer_at(&layer_table, a)->colour, 1);
  EXPECT_EQ(layer_at(&layer_table, a)->state, 1);
  EXPECT_EQ(layer_current(), 0);
  EXPECT_EQ(layer_table.count, 3);
  EXPECT_EQ(layer_read_map()[0], a);
  EXPECT_EQ(layer_read_map()[1], 2);

  // The same file without keep overwrites the layer and moves the current layer to it. The count
  // stays 3, since both names are now known.
  ASSERT_EQ(read_table(file, &layer_table, 0, 1), 1);
  EXPECT_EQ(layer_at(&layer_table, a)->colour, 50);
  EXPECT_EQ(layer_at(&layer_table, a)->state, 0);  // current: made visible
  EXPECT_EQ(layer_current(), a);
  EXPECT_EQ(layer_table.count, 3);

  // A new layer the file marks current: the mark is cleared in the table.
  const Bytes other = section({{"b", 1, 0, 70, 0, 0, 0, 0, LAYER_CURRENT, 1}});
  // State 1 in the file is overruled, because a layer that becomes current is made visible. Which
  // layer is current lives in the scene defaults, and layer_table_save sets the flag again from
  // there.
  ASSERT_EQ(read_table(other, &layer_table, 0, 1), 1);
  EXPECT_EQ(layer_current(), 3);
  EXPECT_EQ(layer_at(&layer_table, 3)->state, 0);
  EXPECT_EQ(layer_at(&layer_table, 3)->flags, 0u);
}

TEST_F(LayersTest, ShortRecordsSkipMarksFullTablesAndShortReads) {
  // An older record of 48 bytes reads with width 1.0; a marked record is ignored.
  const Bytes old = section({{"old", 0, 0, 3, 0, 0, 0, 0, 0, 9.0}, {"gone", 0, 0, 3, 0, 0, 1, 0, 0, 9.0}}, 48);
  ASSERT_EQ(read_table(old, &layer_table, 1, 1), 1);
  ASSERT_EQ(layer_table.count, 2);
  EXPECT_EQ(layer_at(&layer_table, 1)->width, 1.0);
  EXPECT_EQ(layer_find("gone"), -1);
  // A record that is passed over still has a map entry, 0, so the later entries keep their places.
  EXPECT_EQ(layer_read_map()[1], 0);

  // Starts at 2, because "old" already holds index 1; each name again equals its index.
  for (int i = 2; i < LAYER_MAX; ++i) ASSERT_EQ(layer_add(std::to_string(i).c_str(), 1, 0, 0, 0), i);
  msg_reset();
  // "7" merges with the layer of that name even in a full table; "extra" has no place left. The
  // read succeeds all the same and reports it only when asked.
  const Bytes more = section({{"7", 0, 0, 0, 0, 0, 0, 0, 0, 1}, {"extra", 0, 0, 0, 0, 0, 0, 0, 0, 1}});
  ASSERT_EQ(read_table(more, &layer_table, 1, 1), 1);
  EXPECT_EQ(layer_table.count, LAYER_MAX);
  EXPECT_EQ(layer_read_map()[0], 7);
  EXPECT_EQ(layer_read_map()[1], 0);  // its objects go to layer 0
  EXPECT_EQ(collected_ids(), std::vector<int>{12679});
  msg_reset();
  ASSERT_EQ(read_table(more, &layer_table, 1, 0), 1);
  EXPECT_TRUE(collected_ids().empty());

  // Cut in the second record: the first stays merged, the read fails, no map.
  BARR table{};
  Bytes cut = section({{"x", 0, 0, 0, 0, 0, 0, 0, 0, 1}, {"y", 0, 0, 0, 0, 0, 0, 0, 0, 1}});
  // Leaves 54 of the second record's 64 bytes.
  cut.resize(cut.size() - 10);
  EXPECT_EQ(read_table(cut, &table, 1, 0), 0);
  // Index 1, because the reader put layer "0" in first. A failed read does not undo the records
  // merged before it, so callers must not take the table as unchanged.
  EXPECT_EQ(layer_table_find(&table, "x"), 1);
  EXPECT_EQ(layer_read_map(), nullptr);
  // Three bytes cannot hold the four-byte count.
  EXPECT_EQ(read_table(Bytes{1, 0, 0}, &table, 1, 0), 0);
  // Freed so that the count of 2 below covers only "0" and the blank layer; "x" would otherwise
  // still be there.
  barr_free(&table);

  // Records of no bytes, as many as the count can say: one blank layer after "0".
  ASSERT_EQ(read_table(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, &table, 1, 0), 1);
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(layer_at(&table, 1)->width, 1.0);
  barr_free(&table);
}

TEST_F(LayersTest, SkipPassesOverASectionOfAnyRecordSize) {
  for (int size : {64, 48, 100}) {
    Bytes b = section({{"a"}, {"b"}, {"c"}}, size);
    // A marker behind the section: the skip must stop exactly on it, which for size 64 is byte 6 +
    // 3 * 64 = 198.
    b.push_back(0xAB);
    const int r = read_from(b, [](BFS* s) {
      std::uint8_t next = 0;
      return layer_table_skip(s) && bfs_read_exact(s, 1, &next) && next == 0xAB;
    });
    EXPECT_EQ(r, 1) << size;
    // Takes away the marker and the last byte of the third record, so the skip has to notice that
    // the section is one byte short.
    b.resize(b.size() - 2);
    EXPECT_EQ(read_from(b, layer_table_skip), 0) << size;
  }
}

// Layer files on disk, with and without the file dialog.
class LayerFileTest : public LayersTest {
 protected:
  // The base set-up resets the table, so it has to run before the layers are added; they then get
  // numbers 1 and 2.
  void SetUp() override {
    LayersTest::SetUp();
    ASSERT_EQ(layer_add("Стены", 44, 2, 0.5, 3), 1);
    ASSERT_EQ(layer_add("Пол", 9, 0, 1.0, 0), 2);
    layer_at(&layer_table, 2)->lock = 1;
    scene_state.ent_defaults.layer = 2;
  }
  // An armed fault would otherwise carry over and make writes fail in the next test.
  void TearDown() override {
    plat::fault_clear();
    barr_free(&other_);
    LayersTest::TearDown();
  }
  std::string path(const char* name) const { return dir_.str() + name; }
  // Counts what is in the temporary folder, which shows whether an export left a second file
  // beside its target.
  int entries() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++n;
    return n;
  }
  // Eight bytes of mark and two of version, low byte first, put the section at byte 10.
  static std::string layer_file(std::uint16_t version, const Bytes& body) {
    std::string out = "J7Layers";
    out += static_cast<char>(version & 0xFF);
    out += static_cast<char>(version >> 8);
    out.append(body.begin(), body.end());
    return out;
  }
  // Binary mode keeps the bytes as given. A failed open ends only this helper, not the test that
  // called it.
  static void put(const std::string& p, const std::string& bytes) {
    FILE* f = std::fopen(p.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  static plat::HeadlessUi& ui() { return ordel_test::HeadlessBoxes::ui(); }

  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder dir_{"layer_files"};
  BARR other_{};
};

TEST_F(LayerFileTest, ExportedFileHasItsExactBytesAndImportsIntoAnEmptyTable) {
  const std::string p = path("a.lrs");
  ASSERT_EQ(layer_file_export(&layer_table, p.c_str()), 1);
  // Layer 0 shows the plain defaults, colour 7 and width 1.0. "Пол" carries the lock and the
  // current mark given to it in SetUp.
  const Bytes table = section({{"0", 0, 0, 7, 0, 0, 0, 0, 0, 1.0},
                               {"Стены", 0, 0, 44, 2, 3, 0, 0, 0, 0.5},
                               {"Пол", 0, 1, 9, 0, 0, 0, 0, LAYER_CURRENT, 1.0}});
  EXPECT_EQ(ordel_test::file_bytes(p), layer_file(13638, table));
  EXPECT_EQ(std::string(layer_file_last_path()), p);

  ASSERT_EQ(layer_file_import(&other_, p.c_str()), 1);
  ASSERT_EQ(other_.count, 3);
  for (int i = 0; i < 3; ++i) {
    // Both layers are encoded before comparing, so only what a file would hold counts.
    std::uint8_t a[LAYER_RECORD_SIZE], b[LAYER_RECORD_SIZE];
    layer_record_encode(layer_at(&layer_table, i), a);
    LAYER_RECORD copy = *layer_at(&other_, i);
    if (i == 2) copy.flags |= LAYER_CURRENT;  // the mark is cleared when a new layer is read
    layer_record_encode(&copy, b);
    EXPECT_EQ(std::memcmp(a, b, LAYER_RECORD_SIZE), 0) << i;
  }
  EXPECT_EQ(layer_current(), 2);       // read with the keep flag: the current layer stays
  EXPECT_EQ(layer_read_map(), nullptr);  // the map is freed after an import
}

TEST_F(LayerFileTest, ImportAcceptsItsVersionsAndRefusesOthers) {
  const Bytes body = section({{"Кровля", 0, 0, 3, 0, 0, 0, 0, 0, 1.0}});
  struct Case {
    std::string bytes;
    int result;
  };
  // 13634 and 13638 are taken while their outer neighbours 13633 and 13639 are refused. The fifth
  // case changes only the mark; the last keeps 20 bytes, which is 16 of heads and just 4 of the
  // record.
  const Case cases[] = {
      {layer_file(13634, body), 1}, {layer_file(13638, body), 1}, {layer_file(13633, body), 0},
      {layer_file(13639, body), 0}, {"J7Layerz" + layer_file(13638, body).substr(8), 0},
      {layer_file(13638, body).substr(0, 20), 0},
  };
  for (const Case& c : cases) {
    // Without this the layer from an accepted case would still be found after a refused one.
    barr_free(&other_);
    put(path("v.lrs"), c.bytes);
    EXPECT_EQ(layer_file_import(&other_, path("v.lrs").c_str()), c.result) << c.bytes.size();
    EXPECT_EQ(layer_table_find(&other_, "Кровля") >= 0, c.result == 1);
  }
  msg_reset();
  EXPECT_EQ(layer_file_import(&other_, path("missing.lrs").c_str()), 0);
  EXPECT_EQ(collected_ids(), std::vector<int>{12529});
  EXPECT_TRUE(boxes_.shown().empty());  // with a path nothing is boxed
}

TEST_F(LayerFileTest, DialogsChooseCancelAndReportFailures) {
  // Queues two answers: a name without extension, to which the export must add ".lrs", and an
  // empty one, which is a cancel.
  ui().push_file_choices({path("chosen"), ""});
  ASSERT_EQ(layer_file_export(&layer_table, nullptr), 1);
  EXPECT_EQ(ordel_test::file_bytes(path("chosen.lrs")).substr(0, 8), "J7Layers");
  // A cancel also returns 1, so the result alone does not say that a file was written; the entry
  // count does.
  EXPECT_EQ(layer_file_export(&layer_table, nullptr), 1);  // cancelled
  EXPECT_EQ(entries(), 1);
  ASSERT_EQ(ui().file_choices().size(), 2u);
  EXPECT_EQ(ui().file_choices()[0].title, txt_load(6127));
  EXPECT_TRUE(ui().file_choices()[0].save);
  EXPECT_EQ(ui().file_choices()[1].initial, path("chosen.lrs"));  // starts at the last file

  // Nine bytes: the mark is right, but the version has only one of its two bytes.
  put(path("bad.lrs"), "J7Layers\x01");
  ui().push_file_choices({path("chosen.lrs"), path("bad.lrs"), ""});
  EXPECT_EQ(layer_file_import(&other_, nullptr), 1);
  EXPECT_EQ(other_.count, 3);
  // The list of choices keeps growing through the test; 0 and 1 belong to the exports, so the
  // first import is 2.
  EXPECT_EQ(ui().file_choices()[2].title, txt_load(6123));
  EXPECT_TRUE(boxes_.shown().empty());
  // With a null path the failure is shown in a box, unlike an import that was given its path.
  EXPECT_EQ(layer_file_import(&other_, nullptr), 0);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), txt_load(6201));
  EXPECT_EQ(boxes_.shown().back().caption, txt_load(6063));
  EXPECT_EQ(layer_file_import(&other_, nullptr), 1);  // cancelled
  // Neither the failed import nor the cancel replaces the remembered path.
  EXPECT_EQ(std::string(layer_file_last_path()), path("chosen.lrs"));
}

// A write that fails part way leaves the old file byte for byte and nothing
// else in its folder.
TEST_F(LayerFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string p = path("keep.lrs");
  put(p, "old layers");
  // Each value lets the export fail at a different point; every time the old bytes must stand and
  // the folder must hold just this one file.
  for (int skip : {0, 1, 3}) {
    plat::fault_arm("scene.write", E_FAIL, skip);
    EXPECT_EQ(layer_file_export(&layer_table, p.c_str()), 0) << skip;
    EXPECT_EQ(ordel_test::file_bytes(p), "old layers") << skip;
    EXPECT_EQ(entries(), 1) << skip;
    plat::fault_clear();
  }
  EXPECT_TRUE(boxes_.shown().empty());
  // The same failure through the dialog: the file is kept as before, but now exactly one box tells
  // the user.
  plat::fault_arm("scene.write", E_FAIL, 2);
  ui().push_file_choices({p});
  EXPECT_EQ(layer_file_export(&layer_table, nullptr), 0);
  EXPECT_EQ(ordel_test::file_bytes(p), "old layers");
  EXPECT_EQ(entries(), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), txt_load(6200));
  EXPECT_EQ(std::string(layer_file_last_path()), "");  // not remembered
  msg_reset();
  // An empty path is not a null one: no dialog is opened, and the failure goes to the message
  // list.
  EXPECT_EQ(layer_file_export(&layer_table, ""), 0);
  EXPECT_EQ(collected_ids(), std::vector<int>{13323});
}

// The layer section of a scene file and of a configuration file. The scene's
// header checks are stood in for: a four-byte mark and header version 175.
TEST_F(LayerFileTest, ImportFindsTheLayersOfSceneAndConfigurationFiles) {
  // Reading the mark also moves the stream past it, so the import goes on with the field behind
  // it.
  app_seams.scene_check_signature = [](BFS* s, void*, std::uint8_t* version, std::uint8_t*) {
    char mark[4];
    *version = 175;
    return bfs_read_exact(s, 4, mark) && std::memcmp(mark, "SCN!", 4) == 0 ? 1 : 0;
  };
  app_seams.scene_check_access = [](void*, int) { return 1; };
  const Bytes layers = section({{"Кровля", 0, 0, 3, 0, 0, 0, 0, 0, 1.0}, {"Стены", 0, 0, 90, 0, 0, 0, 0, 0, 1.0}});
  auto scene = [&](std::uint16_t code, bool type_names) {
    Bytes b = {'S', 'C', 'N', '!', 0, 0};  // the mark and an empty extra-block field
    // Six doubles, 48 bytes, stand between the extra-block field and the model tag.
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, 8);
      le(b, bits, 8);
    }
    for (char c : std::string("O_MODEL V1")) b.push_back(static_cast<std::uint8_t>(c));
    le(b, code, 2);
    // A list of one type name: its count, then a length of 5 that includes the closing zero of
    // "Line". The import has to pass over it to reach the layers.
    if (type_names) {
      le(b, 1, 4);
      b.push_back(5);
      for (char c : std::string("Line")) b.push_back(static_cast<std::uint8_t>(c));
      b.push_back(0);
    }
    b.insert(b.end(), layers.begin(), layers.end());
    return std::string(b.begin(), b.end());
  };
  auto config = [&](bool with_layers) {
    Bytes b;
    for (char c : std::string("CONFIGVERSION07O_MODEL V1")) b.push_back(static_cast<std::uint8_t>(c));
    le(b, 13638, 2);
    le(b, 7, 4);
    le(b, 4, 4);
    // The number of blocks. Each has a two-byte id and a two-byte length, so the reader can step
    // over block 24 and its 3 bytes to reach the layers in block 1010.
    le(b, with_layers ? 2 : 1, 2);
    le(b, 24, 2);  // another block first
    le(b, 3, 2);
    b.insert(b.end(), {1, 2, 3});
    if (with_layers) {
      le(b, 1010, 2);
      le(b, layers.size(), 2);
      b.insert(b.end(), layers.begin(), layers.end());
    }
    // The last four bytes give the length of what precedes them; the size is taken before le
    // starts to append.
    le(b, b.size(), 4);
    return std::string(b.begin(), b.end());
  };
  struct Case {
    const char* name;
    std::string bytes;
    int result;
  };
  const Case cases[] = {
      {"s.j7", scene(13638, true), 1},
      {"old.J7", scene(13630, true), 0},     // the layers came after the body then
      {"odd.j7", scene(13628, false), 0},
      {"c.cfg", config(true), 1},
      {"none.cfg", config(false), 0},
      {"s.lrs", scene(13638, true), 0},      // by its extension a layer file
  };
  for (const Case& c : cases) {
    // A fresh table each time: a refused file must leave layer 0 alone, an accepted one gives 1 +
    // 2 = 3 layers.
    ASSERT_EQ(layer_table_reset(), 1);
    put(path(c.name), c.bytes);
    EXPECT_EQ(layer_file_import(&layer_table, path(c.name).c_str()), c.result) << c.name;
    EXPECT_EQ(layer_table.count, c.result ? 3 : 1) << c.name;
    if (c.result) {
      EXPECT_EQ(layer_at(&layer_table, layer_find("стены"))->colour, 90) << c.name;
    }
  }
  // These hooks are shared by the whole program and TearDown does not clear them, so they are put
  // back here.
  app_seams.scene_check_signature = nullptr;
  app_seams.scene_check_access = nullptr;
}

}  // namespace
