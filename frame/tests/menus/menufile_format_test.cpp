/*
 * Checks the byte format of menu files on strings in memory. Hand-built bytes go through
 * menufile_parse_head, which fills an MF_CONTENTS up to the panels, and menufile_parse_panels,
 * which continues at the offset the first call hands back. menufile_serialize turns the contents
 * into bytes again, so the tests can compare both directions or feed damaged bytes to the parsers.
 */
#include "frame/menus/menufile_format.h"

#include <gtest/gtest.h>

#include "frame/tests/menus/menufile_bytes.h"

namespace {

using menufile_test::every_field_file;
using MfBytes = menufile_test::FileBytes;
using menufile_test::strip_bitmap;

TEST(MenuFileFormat, HandMadeFileWithEverySectionReadsAndWritesBackByteForByte) {
  const std::string file = every_field_file();
  MF_CONTENTS c;
  // The sections before the panels vary in size, so the head parser has to report where the panel
  // records start.
  std::size_t panels_at = 0;
  ASSERT_EQ(menufile_parse_head(file, c, &panels_at), MF_OK);
  ASSERT_TRUE(menufile_parse_panels(file, panels_at, c.version, c.panels));
  EXPECT_EQ(c.version, 3);
  ASSERT_EQ(c.lists.size(), 1u);
  EXPECT_EQ(c.lists[0].width, 32);
  ASSERT_EQ(c.table.size(), 2u);
  EXPECT_EQ(c.table[1].name, "Tools");
  ASSERT_EQ(c.users.size(), 2u);
  EXPECT_EQ(c.users[0].key, 0x0851);
  EXPECT_EQ(c.users[0].hook_id, 6017);
  EXPECT_EQ(c.users[1].image1.list, 2);
  EXPECT_EQ(c.users[1].image1.position, 5);
  ASSERT_EQ(c.changes.size(), 4u);
  EXPECT_EQ(c.changes[3].key, 0x0451);
  ASSERT_EQ(c.panels.size(), 2u);
  EXPECT_EQ(c.panels[0].link, 1);
  ASSERT_EQ(c.panels[0].children.size(), 2u);
  EXPECT_EQ(c.panels[0].children[1].value_a, 18002);
  ASSERT_EQ(c.panels[0].children[1].children.size(), 2u);
  EXPECT_EQ(c.panels[0].children[1].children[1].value_b, 1307);
  EXPECT_EQ(menufile_serialize(c), file);
}

TEST(MenuFileFormat, DamagedAndUnsupportedFilesNameTheirFault) {
  const std::string good = every_field_file();
  // The four zeros after the bitmap end the four head sections, which leaves the bitmap as the
  // only possible fault. Accepted strips are 15 high and hold pictures 16 wide, so 20 is no whole
  // number of pictures.
  auto with_bitmap = [](const std::string& bitmap) {
    return MfBytes().head("3\0\0").i32(1).i32(std::int64_t(bitmap.size())).raw(bitmap).i32(0).i32(0).i32(0).i32(0).s;
  };
  // A string's length byte counts its NUL: 0 is therefore impossible, and 2 before "ab" finds 'b'
  // where the NUL belongs. The signature takes 12 bytes and the version 3, so a cut at 14 loses
  // the last version byte.
  const struct {
    const char* name;
    std::string file;
    int fault;
  } cases[] = {
      {"version 4", MfBytes().head("4\0\0").i32(0).i32(0).i32(0).i32(0).s, MF_UNSUPPORTED},
      {"version 0", MfBytes().head("0\0\0").i32(0).i32(0).i32(0).i32(0).s, MF_UNSUPPORTED},
      {"third version byte", MfBytes().head("3\0x").i32(0).i32(0).i32(0).i32(0).s, MF_DAMAGED},
      {"no digits", MfBytes().head("\0\0\0").i32(0).i32(0).i32(0).i32(0).s, MF_DAMAGED},
      {"signature", "J7MenuFile X" + good.substr(12), MF_DAMAGED},
      {"header cut", good.substr(0, 14), MF_DAMAGED},
      {"bitmap 16 high", with_bitmap(strip_bitmap(16, 16)), MF_DAMAGED},
      {"bitmap 20 wide", with_bitmap(strip_bitmap(20)), MF_DAMAGED},
      {"bitmap of zero bytes", MfBytes().head("3\0\0").i32(1).i32(0).i32(0).s, MF_DAMAGED},
      {"bitmap longer than the file", MfBytes().head("3\0\0").i32(1).i32(0x7FFFFFFF).raw("BM").s, MF_DAMAGED},
      {"zero-length string", MfBytes().head("3\0\0").i32(0).i32(1).i32(0).u8(0).s, MF_DAMAGED},
      {"string without its NUL", MfBytes().head("3\0\0").i32(0).i32(1).i32(0).u8(2).raw("ab").i32(0).s, MF_DAMAGED},
      {"string past the end", MfBytes().head("3\0\0").i32(0).i32(1).i32(0).u8(200).raw("ab").s, MF_DAMAGED},
      {"user items cut", good.substr(0, good.find("line 0,0")), MF_DAMAGED},
  };
  for (const auto& c : cases) {
    MF_CONTENTS contents;
    EXPECT_EQ(menufile_parse_head(c.file, contents, nullptr), c.fault) << c.name;
  }
  // What was read before the fault stays.
  MF_CONTENTS partial;
  // The cut falls inside the first item change, after the zero that ends the user items.
  const std::string cut = good.substr(0, good.find("Выход"));
  EXPECT_EQ(menufile_parse_head(cut, partial, nullptr), MF_DAMAGED);
  EXPECT_EQ(partial.users.size(), 2u);
}

TEST(MenuFileFormat, PanelRecordsNestAtMost64DeepAndEndInsideTheFile) {
  // Puts depth - 1 submenus inside each other under one top record, then writes a zero per record
  // to end its children and one for the outer list. Counting that outer list, nested(63) opens 64
  // lists and passes, while nested(64) opens a 65th and fails.
  auto nested = [](int depth) {
    MfBytes b;
    b.str("Top").str("").u16(0x0010).u8(0);
    for (int i = 1; i < depth; ++i) b.str("s").str("").u16(0x0002).str("").i32(0).i32(0);
    for (int i = 0; i < depth; ++i) b.u8(0);
    return b.u8(0).s;
  };
  std::vector<MF_PANEL_RECORD> out;
  bool too_deep = true;
  EXPECT_TRUE(menufile_parse_panels(nested(63), 0, 3, out, &too_deep));
  EXPECT_FALSE(too_deep);
  EXPECT_FALSE(menufile_parse_panels(nested(64), 0, 3, out, &too_deep));
  EXPECT_TRUE(too_deep);
  EXPECT_FALSE(menufile_parse_panels(nested(10000), 0, 3, out, &too_deep));
  EXPECT_TRUE(too_deep);

  const std::string good = nested(3);
  EXPECT_FALSE(menufile_parse_panels(good.substr(0, good.size() - 1), 0, 3, out, &too_deep)) << "no end byte";
  // The true left by the call before is overwritten, so a reused flag still tells a cut file from
  // one nested too deep.
  EXPECT_FALSE(too_deep);
  EXPECT_FALSE(menufile_parse_panels(good, good.size() + 1, 3, out));
  const std::string nameless = MfBytes().str("").str("").u16(0x0010).u8(0).u8(0).u8(0).s;
  EXPECT_FALSE(menufile_parse_panels(nameless, 0, 3, out)) << "a top record has a name";
}

// The length byte holds at most 255 and counts the NUL, which leaves 254 characters.
TEST(MenuFileFormat, LongTextsAreWrittenCutTo254) {
  MF_CONTENTS c;
  MF_USER_ITEM u;
  u.menu_id = 18000;
  u.status = std::string(300, 'x');
  c.users.push_back(u);
  const std::string file = menufile_serialize(c);
  MF_CONTENTS back;
  ASSERT_EQ(menufile_parse_head(file, back, nullptr), MF_OK);
  EXPECT_EQ(back.users[0].status, std::string(254, 'x'));
}

}  // namespace
