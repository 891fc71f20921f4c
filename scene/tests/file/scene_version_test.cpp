/*
 * Feeds hand-built byte strings through on_bytes to the functions that read a scene's version, and
 * checks both the accepted values and the refusals. The tests climb from the version mark alone,
 * through the type name table, to old headers whose version follows from the body, where mark and
 * names appear together. Fields are built with le, which takes a value and a width in bytes, so
 * each case spells out the exact layout the reader has to follow.
 */
#include "scene/file/scene_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/tests/capture.h"
#include "scene/file/scene_info.h"
#include "scene/tests/file/file_bytes.h"

namespace {

using namespace file_bytes;

TEST(SceneVersion, CodesOfBothMarks) {
  // The WINDOWS mark ends in two digits that count from 13621, so V117 gives 13621 + 17 = 13638.
  // The O_MODEL mark carries the code itself in two bytes. Either way 13638 is the last code
  // taken, and 13614 is the first.
  const struct {
    Bytes bytes;
    int code;  // 0: refused
  } cases[] = {
      {"WINDOWS V100", 13621},
      {"WINDOWS V117", 13638},
      {"WINDOWS V118", 0},
      {"WINDOWS V1 7", 0},
      {"WINDOWS V1a0", 0},
      {"WINDOWS V10", 0},  // short
      {"O_MODEL V1" + le(13614, 2), 13614},
      {"O_MODEL V1" + le(13638, 2), 13638},
      {"O_MODEL V1" + le(13613, 2), 0},
      {"O_MODEL V1" + le(13639, 2), 0},
      {"o_model V1" + le(13620, 2), 0},
      {"J7Scene", 0},
  };
  for (const auto& c : cases) {
    // Starts at a value that no case expects, so a reader that reports success without setting the
    // code is noticed.
    std::int32_t code = -5;
    EXPECT_EQ(on_bytes(c.bytes, [&](BFS* s) { return scene_read_version(s, &code); }), c.code ? 1 : 0) << c.bytes;
    if (c.code) {
      EXPECT_EQ(code, c.code) << c.bytes;
    }
  }
  test_capture::Capture capture;
  // The checked form returns the code directly, or -1 together with one message.
  EXPECT_EQ(on_bytes("O_MODEL V1" + le(13630, 2), [](BFS* s) { return scene_read_version_checked(s); }), 13630);
  EXPECT_TRUE(test_capture::lines().empty());
  EXPECT_EQ(on_bytes("WINDOWS V199", [](BFS* s) { return scene_read_version_checked(s); }), -1);
  EXPECT_EQ(test_capture::lines().size(), 1u);  // the bad section header
}

TEST(SceneVersion, TypeNameTableIsCheckedAndPassedOver) {
  // The length byte of a name counts its closing zero, so 3 followed by "abc" is refused: the
  // third byte should have been the zero.
  const struct {
    Bytes bytes;
    bool ok;
  } cases[] = {
      {le(2, 4) + name("Line") + name("Arc"), true},
      {le(0, 4), false},
      {le(257, 4) + name("Line"), false},
      {le(1, 4) + Bytes("\x01\x00", 2), false},          // length byte below 2
      {le(1, 4) + Bytes{'\x03', 'a', 'b', 'c'}, false},  // no closing zero
      {le(2, 4) + name("Line"), false},                  // short
  };
  for (const auto& c : cases) {
    // Receives the stream position after the read. The extra "X" gives the reader something to
    // overrun into, so the position must equal the table's size exactly.
    std::uint32_t at = 0;
    EXPECT_EQ(on_bytes(
                  c.bytes + "X", [](BFS* s) { return scene_read_type_names(1, s); }, &at),
              c.ok ? 1 : 0);
    if (c.ok) {
      EXPECT_EQ(at, c.bytes.size());
    }
  }
  // Read for a map: names the program has no type of map to -1.
  std::vector<std::int32_t> map;
  EXPECT_EQ(on_bytes(le(2, 4) + name("NoSuchType") + name("Other"),
                     [&](BFS* s) { return scene_read_type_names(0, s, &map); }),
            1);
  EXPECT_EQ(map, (std::vector<std::int32_t>{-1, -1}));
}

TEST(SceneVersion, OldHeadersTakeTheirVersionBytesFromTheBody) {
  const Bytes extents(48, '\0');
  const Bytes frame172 = le(0, 2) + extents;
  const Bytes frame_table = le(1, 2) + Bytes(324, 't') + extents;
  const struct {
    const char* name;
    int header;
    Bytes bytes;
    // The format is the code less 13614, so 13620 gives 6. Each version number is read from two
    // bytes but only the low one is kept: 104 hex gives 4.
    int format, v1, v2;  // format 0: refused
  } cases[] = {
      {"171, code 13614", 171, extents + "O_MODEL V1" + le(13614, 2), 0 + 0, 0, 0},
      {"172, code 13620", 172, frame172 + "O_MODEL V1" + le(13620, 2) + le(7, 2) + le(0x104, 2), 6, 7, 4},
      {"173 with table, 13621", 173, frame_table + "WINDOWS V100" + le(5, 2) + le(2, 2), 7, 5, 2},
      // 13626 under a 172 header counts one more (13627): no type names.
      {"172, 13626", 172,
       frame172 + "WINDOWS V105" + "\x02" + le(3, 2) + "abc" + le(0, 2) + Bytes(8, 'u') + le(7, 2) + le(3, 2), 13, 7,
       3},
      // 13628 under 172 becomes 13629: the type names come first.
      {"172, 13628", 172,
       frame172 + "WINDOWS V107" + le(1, 4) + name("Line") + Bytes(1, '\0') + Bytes(8, 'u') + le(7, 2) + le(1, 2), 15,
       7, 1},
      // The same under 173 stays 13628.
      {"173, 13628", 173, frame172 + "WINDOWS V107" + Bytes(1, '\0') + Bytes(8, 'u') + le(7, 2) + le(2, 2), 14, 7, 2},
      {"bad mark", 172, frame172 + "WINDOWS V1xx", 0, 0, 0},
      {"bad names", 172, frame172 + "WINDOWS V107" + le(0, 4), 0, 0, 0},
      {"short", 172, frame172 + "O_MODEL V1" + le(13620, 2) + le(7, 2), 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCENE_INFO info{};
    const int r = on_bytes(
        c.bytes, [&](BFS* s) { return scene_header_version_from_body(static_cast<std::uint8_t>(c.header), s, &info); });
    // Code 13614 gives format 0, the same as the refusal mark, so that case is recognised by its
    // name.
    const bool ok = c.format != 0 || std::string(c.name) == "171, code 13614";
    EXPECT_EQ(r, ok ? 1 : 0) << c.name;
    if (!ok) continue;
    EXPECT_EQ(info.format_code, c.format) << c.name;
    EXPECT_EQ(info.program_version[0], c.v1) << c.name;
    EXPECT_EQ(info.program_version[1], c.v2) << c.name;
  }
}

}  // namespace
