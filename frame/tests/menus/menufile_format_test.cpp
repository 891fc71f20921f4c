#include "frame/menus/menufile_format.h"

#include <gtest/gtest.h>

#include "testing/bmp_bytes.h"

namespace {

// Builds a menu file field by field, independently of the writer.
struct MfBytes {
  std::string s;
  MfBytes& head(const char* version) {
    s += "J7MenuFile V";
    s.append(version, 3);
    return *this;
  }
  MfBytes& u8(int v) {
    s += static_cast<char>(v);
    return *this;
  }
  MfBytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  MfBytes& i32(std::int64_t v) { return u16(int(v & 0xFFFF)).u16(int((v >> 16) & 0xFFFF)); }
  MfBytes& str(const std::string& t) {
    u8(int(t.size()) + 1);
    s += t;
    return u8(0);
  }
  MfBytes& raw(const std::string& t) {
    s += t;
    return *this;
  }
};

std::string mf_strip_bitmap(int width, int height = 15) {
  return testing_bmp::bmp_24(width, height, [](int x, int y) { return std::uint32_t(x * 7 + y * 1000); });
}

// Every section, every optional field, in version 3.
std::string every_field_file() {
  const std::string bitmap = mf_strip_bitmap(32);
  MfBytes b;
  b.head("3\0\0");
  b.i32(1).i32(std::int64_t(bitmap.size())).raw(bitmap).i32(0);                       // section 1
  b.i32(1).i32(1).i32(2).i32(0).str("Tools").i32(0);                                 // section 2
  b.i32(18000).i32(0).str("Мой пункт").str("line 0,0 1,1;").u16(0x0851).i32(6017)    // section 3
      .i32(1).i32(1).i32(0)
      .i32(18001).i32(1).str("").str("").u16(0).i32(0).i32(2).i32(5).i32(1).i32(0)
      .i32(0);
  b.i32(1300).i32(0).u16(0x0100).str("Выход")                                        // section 4
      .i32(1332).i32(0).u16(0x0040).u16(0x0370)
      .i32(1500).i32(2).u16(0x0020).i32(0).i32(1).i32(1)
      .i32(1501).i32(2).u16(0x0160).str("").u16(0x0451).i32(2).i32(3).i32(0)
      .i32(0);
  b.str("MyPanel").str("Моя панель").u16(0x0110).u8(1)                                // section 5
      .str("cmd").str("Линия").u16(0x0401).i32(1).i32(0).i32(2).i32(1).str("line;").i32(1305).i32(0)
      .str("sub").str("Ещё").u16(0x0002).str("").i32(18002).i32(0)
          .str("sep").str("").u16(0x0004)
          .str("inner").str("Круг").u16(0x0001).str("circle;").i32(1306).i32(1307)
          .u8(0)
      .u8(0)
      .str("Other").str("").u16(0x0410).u8(0).u8(0)
      .u8(0);
  return b.s;
}

TEST(MenuFileFormat, HandMadeFileWithEverySectionReadsAndWritesBackByteForByte) {
  const std::string file = every_field_file();
  MF_CONTENTS c;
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

TEST(MenuFileFormat, Version2SubmenusGainTheirFieldsAndThenStayStable) {
  MfBytes b;
  b.head("2\0\0").i32(0).i32(0).i32(0).i32(0);
  b.str("P").str("").u16(0x0010).u8(0)
      .str("sub").str("S").u16(0x0002)  // no command text or values in version 2
          .str("c").str("C").u16(0x0001).str("x;").i32(1301).i32(0)
          .u8(0)
      .u8(0)
      .u8(0);
  MF_CONTENTS c;
  std::size_t at = 0;
  ASSERT_EQ(menufile_parse_head(b.s, c, &at), MF_OK);
  EXPECT_EQ(c.version, 2);
  ASSERT_TRUE(menufile_parse_panels(b.s, at, c.version, c.panels));
  ASSERT_EQ(c.panels[0].children[0].children.size(), 1u);

  const std::string v3 = menufile_serialize(c);
  EXPECT_EQ(v3.substr(12, 3), std::string("3\0\0", 3));
  EXPECT_EQ(v3.size(), b.s.size() + 2 + 4 + 4) << "the submenu's empty text and two values";
  MF_CONTENTS again;
  ASSERT_EQ(menufile_parse_head(v3, again, &at), MF_OK);
  ASSERT_TRUE(menufile_parse_panels(v3, at, again.version, again.panels));
  EXPECT_EQ(menufile_serialize(again), v3);
}

TEST(MenuFileFormat, DamagedAndUnsupportedFilesNameTheirFault) {
  const std::string good = every_field_file();
  auto with_bitmap = [](const std::string& bitmap) {
    return MfBytes().head("3\0\0").i32(1).i32(std::int64_t(bitmap.size())).raw(bitmap).i32(0).i32(0).i32(0).i32(0).s;
  };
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
      {"bitmap 16 high", with_bitmap(mf_strip_bitmap(16, 16)), MF_DAMAGED},
      {"bitmap 20 wide", with_bitmap(mf_strip_bitmap(20)), MF_DAMAGED},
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
  const std::string cut = good.substr(0, good.find("Выход"));
  EXPECT_EQ(menufile_parse_head(cut, partial, nullptr), MF_DAMAGED);
  EXPECT_EQ(partial.users.size(), 2u);
}

TEST(MenuFileFormat, PanelRecordsNestAtMost64DeepAndEndInsideTheFile) {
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
  EXPECT_FALSE(too_deep);
  EXPECT_FALSE(menufile_parse_panels(good, good.size() + 1, 3, out));
  const std::string nameless = MfBytes().str("").str("").u16(0x0010).u8(0).u8(0).u8(0).s;
  EXPECT_FALSE(menufile_parse_panels(nameless, 0, 3, out)) << "a top record has a name";
}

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
