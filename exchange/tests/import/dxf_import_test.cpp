// The DXF reader: text and binary groups (one- and two-byte codes, values
// sized by code), the import's scales, elevation and rounding, the layer
// table, blocks (external references passed over), points and dimensions,
// and a file of the program's own 3D export read back.
#include "exchange/import/dxf_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/app/break_check.h"
#include "core/text/resfield.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "exchange/tests/import/import_fixture.h"

namespace {

using import_test::ImportTest;

// Feeds the DXF reader files built in memory and checks the objects, layers, blocks and messages
// that result. dxt() writes text files as pairs of lines, a group code and its value, and BinDxf
// writes the same groups in binary; both go through the fixture's read() with dxf_reader as the
// callback. The expected results depend on global import settings, on the tables the import fills
// and on the captured message lines, so the tests set or clear these before a read and compare
// table sizes with the count taken beforehand.
std::string dxt(std::initializer_list<std::pair<int, const char*>> groups) {
  std::string s;
  for (const auto& [code, value] : groups) s += std::to_string(code) + "\n" + value + "\n";
  return s;
}

// A binary DXF writer with either width of group codes.
struct BinDxf {
  // The length is given because the signature ends in a zero byte, which a plain C string
  // assignment would drop: 18 letters and blanks, CR, LF, 0x1a and 0 make 22 bytes.
  explicit BinDxf(bool wide) : wide(wide) { s.assign("AutoCAD Binary DXF\r\n\x1a\0", 22); }
  // Wide codes are two bytes, low byte first. Narrow codes take one byte below 255; from there on
  // the byte 0xff announces a two-byte code. So 290 (0x0122) is written 22 01 when wide and ff 22
  // 01 when narrow.
  void code(int c) {
    if (wide) {
      s += static_cast<char>(c & 255);
      s += static_cast<char>(c >> 8);
    } else if (c < 255) {
      s += static_cast<char>(c);
    } else {
      s += '\xff';
      s += static_cast<char>(c & 255);
      s += static_cast<char>(c >> 8);
    }
  }
  void text(int c, const std::string& t) {
    code(c);
    s += t;
    s += '\0';
  }
  // The eight bytes are copied as they lie in memory, which gives the file's low-byte-first order
  // on a little-endian machine.
  void real(int c, double v) {
    code(c);
    char b[8];
    std::memcpy(b, &v, 8);
    s.append(b, 8);
  }
  // Low byte first, as many bytes as the caller says; -1 in two bytes becomes ff ff. The width
  // must fit what the reader expects for the code, or the groups after it are read out of step.
  void integer(int c, long v, int bytes) {
    code(c);
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 255);
  }
  bool wide;
  std::string s;
};

std::int32_t dxf_reader(BFS* s, ENT_LIST* l) { return dxf_import(s, l); }

const LINE_DATA& line_of(const ENT_HEADER* e) { return *static_cast<const LINE_DATA*>(ent_data(const_cast<ENT_HEADER*>(e))); }

TEST_F(ImportTest, TextGroupsTakeScalesElevationAndRoundingOfCoordinatesOnly) {
  import_settings.scale[0] = 2;
  import_settings.scale[1] = 3;
  import_rounding.round = 1;
  import_rounding.decimals = 2;
  const std::string file = dxt({{0, "SECTION"}, {2, "ENTITIES"},
                                // A name with trailing blanks; a point whose z is missing takes the elevation.
                                {0, "LINE   "}, {8, "0"}, {38, "5"}, {10, "1"}, {20, "1"}, {11, "1.005"}, {21, "1"}, {31, "1"},
                                {0, "CIRCLE"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "1.005"},
                                {0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_EQ(read(file, dxf_reader), 2);
  const auto v = objects();
  ASSERT_EQ(v.size(), 2u);
  ASSERT_EQ(v[0]->type, OT_LINE);
  const LINE_DATA& l = line_of(v[0]);
  // The start (1, 1) is scaled by 2 and 3 to (2, 3). Its z comes from the elevation group 38 and
  // stays 5, so neither factor touches z.
  EXPECT_DOUBLE_EQ(l.start.x, 2);
  EXPECT_DOUBLE_EQ(l.start.y, 3);
  EXPECT_DOUBLE_EQ(l.start.z, 5);
  // 1.005 rounded on its digits, then scaled.
  EXPECT_DOUBLE_EQ(l.end.x, 2 * 1.01);
  EXPECT_DOUBLE_EQ(l.end.z, 1);
  ASSERT_EQ(v[1]->type, OT_CIRCLE);
  // The radius has the same text as the x above but is a length, not a coordinate: it is neither
  // rounded to 1.01 nor scaled.
  EXPECT_DOUBLE_EQ(static_cast<const CIRCLE_DATA*>(ent_data(v[1]))->radius, 1.005);
}

TEST_F(ImportTest, CoordinateTextsRoundOnTheirDigits) {
  import_rounding.round = 1;
  // Decimal halves such as 1.005 have no exact double, and the nearest one lies just below, so
  // rounding the number would give 1.00. Rounding the written digits gives 1.01. 9.995 carries
  // through to 10, and 2.5e-3 shows that the exponent is applied before the places are counted.
  const struct {
    const char* text;
    int decimals;
    double value;
  } cases[] = {{"1.005", 2, 1.01}, {"-1.005", 2, -1.01}, {"9.995", 2, 10.0}, {"2.5e-3", 2, 0.0},
               {"0.12345", 4, 0.1235}, {"7", 2, 7.0}, {"1.004", 2, 1.0}};
  for (const auto& c : cases) {
    import_rounding.decimals = static_cast<std::int16_t>(c.decimals);
    EXPECT_DOUBLE_EQ(dxf_parse_coord(c.text), c.value) << c.text;
  }
  import_rounding.round = 0;
  EXPECT_DOUBLE_EQ(dxf_parse_coord("1.005"), 1.005);
}

TEST_F(ImportTest, BinaryCodesOfEitherWidthAndValuesSizedByCode) {
  // The same groups are written in both widths. Codes 290, 310, 370, 1001 and 1071 are above 254,
  // so the narrow round also goes through the 0xff form.
  for (bool wide : {false, true}) {
    BinDxf b(wide);
    b.text(0, "SECTION");
    b.text(2, "ENTITIES");
    b.text(0, "LINE");
    b.text(8, "0");
    // Groups of later writers: 32-bit, bool, chunk and extended 32-bit values.
    b.integer(90, 123456, 4);
    b.integer(290, 1, 1);
    // A chunk is a length byte followed by that many bytes, here 3 and then 01 02 03. Skipping the
    // wrong number would spoil the coordinates that follow.
    b.code(310);
    b.s += '\x03';
    b.s += "\x01\x02\x03";
    b.integer(370, -1, 2);
    b.real(10, 1);
    b.real(20, 2);
    b.real(30, 3);
    b.real(11, 4);
    b.real(21, 5);
    b.real(31, 6);
    b.text(1001, "APP");
    b.integer(1071, 7, 4);
    b.text(0, "ENDSEC");
    b.text(0, "EOF");
    ASSERT_EQ(read(b.s, dxf_reader), 1) << "wide " << wide;
    const LINE_DATA& l = line_of(list_.last);
    EXPECT_EQ(l.start.x, 1);
    EXPECT_EQ(l.end.z, 6);
    // The list is emptied and made ready again, so the second width starts without the line of the
    // first.
    obj_destroy_list(&list_);
    lst_init(&list_);
  }
}

TEST_F(ImportTest, LayersBlocksPointsAndDimensions) {
  const std::string file =
      dxt({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LTYPE"}, {0, "ENDTAB"},
           {0, "TABLE"}, {2, "LAYER"}, {70, "1"}, {0, "LAYER"}, {2, "Walls 2"}, {70, "0"}, {62, "1"}, {6, "CONTINUOUS"},
           {0, "ENDTAB"}, {0, "ENDSEC"},
           {0, "SECTION"}, {2, "BLOCKS"},
           {0, "BLOCK"}, {8, "0"}, {2, "B"}, {70, "0"}, {10, "10"}, {20, "0"}, {30, "0"},
           {0, "LINE"}, {10, "10"}, {20, "0"}, {30, "0"}, {11, "20"}, {21, "0"}, {31, "0"}, {0, "ENDBLK"}, {8, "0"},
           // An external reference is not stored.
           {0, "BLOCK"}, {2, "X"}, {70, "4"}, {10, "0"}, {20, "0"}, {30, "0"},
           {0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {0, "ENDBLK"},
           {0, "BLOCK"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
           {0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "5"}, {31, "0"}, {0, "ENDBLK"},
           {0, "ENDSEC"},
           {0, "SECTION"}, {2, "ENTITIES"},
           {0, "POINT"}, {8, "Walls 2"}, {10, "1"}, {20, "2"}, {30, "3"},
           {0, "INSERT"}, {2, "X"}, {10, "0"}, {20, "0"}, {30, "0"},
           {0, "DIMENSION"}, {2, "*D1"}, {70, "6"}, {10, "0"}, {20, "0"}, {30, "0"},
           {0, "DIMENSION"}, {2, "*D1"}, {70, "1"}, {10, "0"}, {20, "0"}, {30, "0"},
           {0, "LINE"}, {8, "Walls 2"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "0"}, {21, "9"}, {31, "0"},
           {0, "ENDSEC"}, {0, "EOF"}});
  // The block table may already hold entries, so new blocks are counted and indexed from here.
  const std::int32_t blocks_before = scene_state.block_table.count;
  // Without drafting settings the measured dimension makes nothing (its
  // objects are read in dxf_dimension_test).
  EXPECT_EQ(read(file, dxf_reader), 2);
  const int walls = layer_find("Walls 2");
  ASSERT_GE(walls, 0);
  // The file's layer colour 1 becomes colour 12 in the program's own numbering. The point further
  // down has no colour group and ends up with the same 12 from its layer.
  EXPECT_EQ(layer_at(&layer_table, walls)->colour, 12);
  // Blocks B and *D1; the reference X is passed over and its INSERT finds nothing.
  ASSERT_EQ(scene_state.block_table.count, blocks_before + 2);
  EXPECT_STREQ(block_at(blocks_before)->name, "B");
  const LINE_DATA& member = line_of(block_at(blocks_before)->members.first);
  EXPECT_DOUBLE_EQ(member.start.x, 0);  // moved by minus the base point
  EXPECT_DOUBLE_EQ(member.end.x, 10);
  const auto v = objects();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0]->type, OT_POINT);
  EXPECT_EQ(v[0]->colour, 12);
  EXPECT_EQ(v[0]->layer, walls);
  EXPECT_EQ(v[1]->type, OT_LINE);  // read after the dimensions
  bool warned = false;
  const std::string warning = txt_res_field(5004, 1);
  for (const std::string& l : lines()) warned = warned || l.find(warning) != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(ImportTest, ReadErrorsStopWithWhatWasRead) {
  const std::string file = dxt({{0, "SECTION"}, {2, "ENTITIES"},
                                {0, "LINE"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"},
                                {0, "LINE"}, {10, "0"}, {-5, "0"}});
  // Each message names what it found and where, with no empty field before the place.
  const auto said = [](int id, const std::string& rest) {
    // Builds the text the reader should show: the loaded message, a colon and a blank, then the
    // offending value and its place.
    const std::string text = std::string(txt_load(id)) + ": " + rest;
    for (const std::string& l : lines())
      if (l.find(text) != std::string::npos) return true;
    return false;
  };
  const std::string line = txt_load(12580), offset = txt_load(12579);
  EXPECT_EQ(read(file, dxf_reader), 1);
  EXPECT_TRUE(said(12577, "-5" + line + "23"));
  // Old messages are dropped so that a later check can't be met by an earlier read.
  lines().clear();
  // A y group missing after an x group.
  const std::string bad_y = dxt({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {10, "0"}, {30, "0"}});
  EXPECT_EQ(read(bad_y, dxf_reader), 0);
  EXPECT_TRUE(said(12577, "30" + line + "9"));
  // A binary value cut short.
  BinDxf b(false);
  b.text(0, "SECTION");
  b.text(2, "ENTITIES");
  b.text(0, "LINE");
  b.code(10);
  b.s += "\x01\x02";
  lines().clear();
  EXPECT_EQ(read(b.s, dxf_reader), 0);
  // The place is the end of the data, not the start of the value: 22 bytes of signature, 9, 10 and
  // 6 for the text groups, 1 for the code and 2 of the value's 8 bytes make 50. The first two
  // characters of the loaded offset text are left out, since the place follows the colon directly.
  EXPECT_TRUE(said(12578, offset.substr(2) + std::to_string(b.s.size())));
  // A code without its value line yields no objects.
  EXPECT_EQ(read(std::string("0\n"), dxf_reader), 0);
}

TEST_F(ImportTest, ABreakStopsTheImportAndKeepsWhatWasRead) {
  std::string file = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 200; ++i)
    file += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n30\n0\n11\n" + std::to_string(i) + "\n21\n1\n31\n0\n";
  file += "0\nENDSEC\n0\nEOF\n";
  // The break is armed and its keys are down before the import starts. The reader still delivers
  // some lines before it notices, so the test asks for a count between 0 and 200 rather than an
  // exact one.
  user_break_arm();
  user_break_key(0x11, true);
  user_break_key('C', true);
  const std::int32_t read_before_break = read(file, dxf_reader);
  user_break_prompt();
  EXPECT_TRUE(shown(13003));
  EXPECT_GT(read_before_break, 0);
  EXPECT_LT(read_before_break, 200);
  // The returned count and the list must agree after a break too: what was read stays in the list.
  EXPECT_EQ(list_.count, read_before_break);
}

}  // namespace
