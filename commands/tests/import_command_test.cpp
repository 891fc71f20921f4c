// The import command through the command loop: an FRG file collected into
// Frames with the scene extents widened round a flat drawing, its groups made
// Paths when not collected, undone in one step, and a kind no reader serves.
#include "commands/import/import_command.h"

#include <fstream>
#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "render/pictures/wmf.h"
#include "scene/import/frg/frg.h"
#include "scene/import/frg/import_buffer.h"
#include "testing/temp_folder.h"

namespace {

using modelling_test::ModellingTest;

// Binary mode keeps bytes equal to a line feed from being expanded on Windows. The stream is a
// temporary, so the file is closed before the function returns and a reader finds it whole.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
using macro_test::g_lines;

// An FRG file of n lines along x at y = 0..n-1, and a closed group of three.
std::string frg_file(const std::string& folder, int n) {
  std::vector<std::uint8_t> bytes;
  // Each record has a four-byte head with the state at 0 and the code at 2, then four six-byte
  // reals at offsets 4, 10, 16 and 22.
  auto record = [&](std::uint8_t state, std::int16_t code, double a, double b, double c, double d) {
    std::uint8_t r[FRG_RECORD] = {state, 0, static_cast<std::uint8_t>(code), 0};
    const double v[4] = {a, b, c, d};
    for (int k = 0; k < 4; ++k) {
      double x = v[k];
      real48_convert(REAL48_FROM_DOUBLE, r + 4 + 6 * k, &x);
    }
    bytes.insert(bytes.end(), r, r + FRG_RECORD);
  };
  for (int i = 0; i < n; ++i) record(1, 1, 0, i, 10, i);
  // The records up to the closing one with code 10 form the group: a triangle (0, -5), (4, -5),
  // (0, -1) whose last line returns to the first point. It lies below y = 0, clear of the other
  // lines.
  record(9, 9, 0, 0, 0, 0);
  record(1, 1, 0, -5, 4, -5);
  record(1, 1, 4, -5, 0, -1);
  record(1, 1, 0, -1, 0, -5);
  record(0, 10, 0, 0, 0, 0);
  // The name is simply appended, so the folder has to end in a separator.
  const std::string path = folder + "plan.frg";
  write_bytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// The command writes its answers into import_settings, so the fixture saves them, starts each test
// from the defaults and puts the old values back.
class ImportCommandTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = import_settings;
    import_settings = IMPORT_SETTINGS{};
  }
  void TearDown() override {
    import_settings = saved_;
    ModellingTest::TearDown();
  }
  // Looks through the captured output for one line holding both the report's opening text and its
  // count. The texts come from the string table, so the test does not depend on their wording.
  bool reported(int count) const {
    const std::string tail = std::string(txt_load(12572)) + " " + std::to_string(count);
    for (const auto& l : g_lines)
      if (l.text.find(txt_load(12570)) != std::string::npos && l.text.find(tail) != std::string::npos) return true;
    return false;
  }
  ordel_test::TempFolder dir_{"import_command"};
  IMPORT_SETTINGS saved_;
};

// The report counts the 40000 lines and the three of the group. That is more than one Frame takes,
// so two are made. All z are 0, and the extents are opened by 10 each way.
TEST_F(ImportCommandTest, CollectedElementsFillFramesAndAFlatDrawingIsWidened) {
  const std::string path = frg_file(dir_.str(), 40000);
  type({"import FRG yes \"" + path + "\""});
  EXPECT_TRUE(reported(40003));
  EXPECT_EQ(import_settings.collect, 1);
  EXPECT_EQ(import_settings.filter, 1);
  ASSERT_EQ(scene_of(OT_FRAME).size(), 2u);
  EXPECT_EQ(scene_count(), 2);  // groups are not made paths while collecting
  EXPECT_DOUBLE_EQ(scene_state.scene_extents[0].z, -10);
  EXPECT_DOUBLE_EQ(scene_state.scene_extents[1].z, 10);
  EXPECT_DOUBLE_EQ(scene_state.scene_extents[1].y, 39999);
}

// The report counts five elements, but just the two loose lines are Lines of the scene; the other
// three are members of the Path.
TEST_F(ImportCommandTest, GroupsBecomePathsAndUndoTakesTheWholeImportBack) {
  const std::string path = frg_file(dir_.str(), 2);
  type({"import FRG no \"" + path + "\""});
  EXPECT_TRUE(reported(5));
  EXPECT_EQ(scene_of(OT_LINE).size(), 2u);
  ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
  type({"undo 1"});
  EXPECT_EQ(scene_count(), 0);
}

// A plain metafile: a red pen, move to (x 3, y 5), lines to (4, 7) and (10, 7),
// and a rectangle that imports nothing.
std::string wmf_file(const std::string& folder) {
  std::vector<std::uint8_t> body;
  // Metafile words are little-endian, so the low byte goes first.
  auto put16 = [&](int v) { body.push_back(static_cast<std::uint8_t>(v)), body.push_back(static_cast<std::uint8_t>(v >> 8)); };
  auto rec = [&](int function, std::vector<int> params) {
    // A record's size is counted in 16-bit words and includes its own head of three: two for the
    // size, one for the function. The pen, with five parameters, gives 8.
    const int size = 3 + static_cast<int>(params.size());
    put16(size), put16(0), put16(function);
    for (int p : params) put16(p);
  };
  // The last two words are the low and high halves of the colour, 0x0000FF, with red in the low
  // byte.
  rec(762, {0, 1, 0, 0x00FF, 0});
  // Metafile parameters are stored in reverse, y before x, so {5, 3} is the point (3, 5).
  rec(532, {5, 3});
  rec(531, {7, 4});
  rec(531, {7, 10});
  rec(1051, {20, 20, 0, 0});
  rec(0, {});
  std::vector<std::uint8_t> bytes;
  auto head16 = [&](int v) { bytes.push_back(static_cast<std::uint8_t>(v)), bytes.push_back(static_cast<std::uint8_t>(v >> 8)); };
  head16(1), head16(9), head16(0x300);
  // The header is 18 bytes, or 9 words, and the six records add 8 + 5 + 5 + 5 + 7 + 3 = 33, so the
  // size written is 42 words.
  const int words = static_cast<int>((18 + body.size()) / 2);
  // After the size come one object, the largest record of 8 words as two halves, and a closing
  // zero. A longer record added above would need that 8 raised.
  head16(words & 0xFFFF), head16(words >> 16), head16(1), head16(8), head16(0), head16(0);
  bytes.insert(bytes.end(), body.begin(), body.end());
  const std::string path = folder + "plan.wmf";
  write_bytes(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

TEST_F(ImportCommandTest, MetafileLinesBecomeLinesOrOneFrame) {
  const std::string path = wmf_file(dir_.str());
  type({"import WMF no \"" + path + "\""});
  EXPECT_TRUE(reported(2));
  const auto lines = scene_of(OT_LINE);
  ASSERT_EQ(lines.size(), 2u);
  const auto* first = ent_data_as<LINE_DATA>(lines[0]);
  // The import negates x and keeps y, so the move to (3, 5) becomes a start at (-3, 5).
  EXPECT_EQ(first->start.x, -3);
  EXPECT_EQ(first->start.y, 5);
  EXPECT_EQ(first->end.x, -4);
  EXPECT_EQ(first->end.y, 7);
  EXPECT_EQ(first->end.z, 0);
  EXPECT_EQ(lines[0]->colour, pal_nearest_index_240(0x0000FF));
  // The scene is emptied first so that the count after the second import is the Frame alone.
  type({"undo 1"});
  EXPECT_EQ(scene_count(), 0);
  type({"import WMF yes \"" + path + "\""});
  EXPECT_TRUE(reported(2));
  EXPECT_EQ(scene_of(OT_FRAME).size(), 1u);
  EXPECT_EQ(scene_count(), 1);
}

// The refusal is shown and the closing report still follows, with a count of 0. The direct call
// checks the same answer for another kind without going through the command.
TEST_F(ImportCommandTest, AKindWithoutItsReaderImportsNothing) {
  const std::string path = dir_.str() + "plan.dxf";
  write_bytes(path, "0\nEOF\n");
  type({"import DXF \"" + path + "\""});
  bool refused = false;
  for (const auto& l : g_lines) refused = refused || l.text.find(txt_load(5367)) != std::string::npos;
  EXPECT_TRUE(refused);
  EXPECT_TRUE(reported(0));
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(import_file_by_kind(IMPORT_STL, path.c_str(), &scene_state.scene_objects, 0, nullptr), 0);
}

}  // namespace
