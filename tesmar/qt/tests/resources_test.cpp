// The program's own resources as the windows read them: the string table
// through the string cache, its menus and its dialog templates. Texts are
// Windows-1251.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "platform/ui/embedded_res.h"
#include "tesmar/core/adotypes.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/menus.h"
#include "tesmar/qt/texts.h"

namespace {

TEST(Resources, TextsMenusAndTemplatesAreCompiledIn) {
  EXPECT_EQ(tesmar::qt::item_of(141, 3), "Состав");
  EXPECT_EQ(tesmar::qt::item_of(141, 7), "Выполнение");
  EXPECT_EQ(tesmar::qt::item_of(141, 8), "");
  EXPECT_EQ(tesmar::qt::text_of(8606), "Нет строки \"%s\"");
  const tesmar::CAdoTypes types(tesmar::qt::strings());
  int code = 0;
  EXPECT_EQ(types.FindTypeByName("Двоичные данные", code), 1);
  EXPECT_EQ(code, 205);
  std::vector<std::string> offered;
  types.ListTypeNames(offered, 0);
  EXPECT_EQ(offered.size(), 16u);

  // Menu 128: File, View, Help; its File menu starts with the new item and its key.
  const auto frame = tesmar::qt::program_menu(128);
  ASSERT_EQ(frame.size(), 3u);
  ASSERT_FALSE(frame[0].children.empty());
  EXPECT_EQ(frame[0].children[0].id, 32825);
  EXPECT_EQ(frame[0].children[0].key, "Ctrl+N");
  const auto popup = tesmar::qt::program_menu(147);
  ASSERT_EQ(popup.size(), 9u);
  EXPECT_EQ(popup[3].kind, tesmar::qt::MenuNode::Separator);

  std::string ui;
  for (const char* name : {"#100", "#8601", "#8602", "#143", "#144", "#145"})
    EXPECT_TRUE(plat::program_resources().find_template(name, ui)) << name;
  std::string_view lamp;
  EXPECT_TRUE(plat::program_resources().picture("253", lamp));

  std::vector<tesmar::qt::MenuNode> out;
  EXPECT_FALSE(tesmar::qt::decode_menu(std::string_view("P\0Ab\0", 5), out));  // a popup without its end
}

// Every key a menu shows is the one key table 136 binds to its command.
TEST(Resources, TheKeyTableBindsWhatTheMenusShow) {
  const auto keys = tesmar::qt::program_accelerators(136);
  ASSERT_GE(keys.size(), 25u);
  const auto bound = [&](int id, const std::string& text) {
    for (const auto& k : keys)
      if (k.id == id && k.text == text) return true;
    return false;
  };
  const auto check = [&](const std::vector<tesmar::qt::MenuNode>& nodes, auto& self) -> void {
    for (const auto& n : nodes) {
      if (n.kind == tesmar::qt::MenuNode::Popup) self(n.children, self);
      if (n.kind == tesmar::qt::MenuNode::Item && !n.key.empty()) {
        EXPECT_TRUE(bound(n.id, n.key)) << n.id << " " << n.key;
      }
    }
  };
  for (int menu : {128, 129, 147}) check(tesmar::qt::program_menu(menu), check);

  std::vector<tesmar::qt::AccelEntry> out;
  const struct {
    std::string_view data;
    bool ok;
  } cases[] = {
      {std::string_view("\x73\xE1\0\0Ctrl+S\0", 11), true},
      {std::string_view("\x73\xE1\0", 3), false},              // a cut id
      {std::string_view("\x73\xE1\0\0Ctrl+S", 10), false},     // a key without its end
      {std::string_view("\x73\xE1\0\0Ctrl+Hyper\0", 15), false},  // a key the key table cannot read
  };
  for (const auto& c : cases) {
    EXPECT_EQ(tesmar::qt::decode_accelerators(c.data, out), c.ok) << c.data.size();
    if (c.ok) {
      ASSERT_EQ(out.size(), 1u);
      EXPECT_EQ(out[0].id, 57715);
      EXPECT_TRUE(out[0].key.ctrl);
    }
  }
}

// The panes' pictures: each of its size, cut into pictures none of which is
// all mask colour, as the panes read them.
TEST(Resources, ThePanesPicturesAreDrawn) {
  const struct {
    const char* name;
    bool icon;
    int width, height, count;
    QRgb mask;
  } cases[] = {
      {"206", false, 16, 15, 5, 0xFFFFFF}, {"234", false, 9, 5, 1, 0xFFFFFF},  {"235", false, 9, 5, 1, 0xFFFFFF},
      {"237", false, 16, 15, 4, 0xFFFFFF}, {"244", false, 16, 16, 8, 0xFFFFFF}, {"245", false, 16, 16, 3, 0xFFFFFF},
      {"247", false, 24, 24, 1, 0xFFFFFF}, {"248", false, 24, 24, 1, 0xFFFFFF}, {"263", false, 16, 16, 3, 0xFF00FF},
      {"258", true, 16, 16, 1, 0xFFFFFF},  {"260", true, 16, 16, 1, 0xFFFFFF},  {"261", true, 16, 16, 1, 0xFFFFFF},
      {"262", true, 16, 16, 1, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    const QImage image = tesmar::qt::resource_picture(c.name, c.mask, c.icon);
    ASSERT_EQ(image.size(), QSize(c.width * c.count, c.height)) << c.name;
    for (int i = 0; i < c.count; ++i) {
      // Picture 0 of the members' strip stands for "no kind" and is empty.
      if (std::string(c.name) == "245" && i == 0) continue;
      int drawn = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) drawn += qAlpha(image.pixel(i * c.width + x, y)) != 0;
      EXPECT_GE(drawn, 5) << c.name << " picture " << i;
    }
  }
  EXPECT_EQ(tesmar::qt::resource_image_list("206", 16, 15, qRgb(255, 255, 255))->images.size(), 5u);
  EXPECT_TRUE(tesmar::qt::resource_picture("9999", 0xFFFFFF).isNull());
}

}  // namespace
