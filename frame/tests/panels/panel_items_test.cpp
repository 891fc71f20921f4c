#include "frame/panels/panel_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/seams.h"
#include "platform/files/paths.h"

namespace {

std::string text(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

class PanelItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    ASSERT_TRUE(panel_store_init());
  }
  void TearDown() override { panel_store_free(); }

  // A menu of one item per text, each with its id (0 for a separator).
  static HMENU menu_of(const std::vector<std::pair<int, std::string>>& items) {
    HMENU menu = menu_create();
    for (const auto& [id, t] : items) {
      if (t.empty()) menu_append_separator(menu);
      else menu_append_string(menu, id, t.c_str(), 0);
    }
    return menu;
  }
  // Converts a menu under a new root and gives the root.
  static std::int32_t root_of(HMENU menu, const char* name = "Root") {
    const std::int32_t root = panel_item_add_root(name, "", 0);
    EXPECT_TRUE(panel_items_from_menu(root, menu));
    menu_destroy(menu);
    return root;
  }
  static std::vector<std::int32_t> children(std::int32_t item) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = panel_children(item)->first; i; i = panel_item(i)->next) out.push_back(i);
    return out;
  }
};

TEST_F(PanelItemsTest, TheMenuTextGrammar) {
  const struct {
    std::string menu_text;
    int id;
    std::string name, label, tip;
    std::uint16_t flags;
  } cases[] = {
      {"[Open]&Открыть|Открыть файл\tCtrl+O", 5, "Open", "&Открыть", "Открыть файл", PI_COMMAND},
      {"Печать\tCtrl+P|после клавиши", 4, "", "Печать", "", PI_COMMAND},  // all after the tab goes
      {"{a}{wf}Окна", 6, "", "Окна", "", PI_COMMAND | PI_OPTION_A | PI_WINDOW_LIST | PI_OPTION_F},
      {"[N]<Метка>лишнее|Совет", 7, "N", "Метка", "", PI_COMMAND},  // after '>' all is dropped, the tip too
      {"Без подсказки|", 8, "", "Без подсказки", "", PI_COMMAND},     // a bar at the end: no tip
      {"{a Текст", 9, "", "{a Текст", "", PI_COMMAND},                // a group without its brace
      {"[Не имя Текст", 10, "", "[Не имя Текст", "", PI_COMMAND},
      {"StdHelpMenu", 0, "", "StdHelpMenu", "", PI_INCLUDE},          // id 0: an include
      {"Other", -1, "", "Other", "", PI_INCLUDE},
  };
  for (const auto& c : cases) {
    const std::int32_t root = root_of(menu_of({{c.id, c.menu_text}}), c.menu_text.c_str());
    const PANEL_ITEM* item = panel_item(children(root).at(0));
    EXPECT_EQ(text(item->name), c.name) << c.menu_text;
    EXPECT_EQ(text(item->label), c.label) << c.menu_text;
    EXPECT_EQ(text(item->tip), c.tip) << c.menu_text;
    EXPECT_EQ(item->tip == 0, c.tip.empty()) << c.menu_text;
    EXPECT_EQ(item->flags, c.flags) << c.menu_text;
    EXPECT_EQ(item->command, c.id > 0 ? c.id : 0) << c.menu_text;
  }
}

TEST_F(PanelItemsTest, MergeAndPromoteMarks) {
  // {rp}: the first and last commands become the item's two commands and the
  // children go; promoting then has nothing left to do.
  HMENU sub = menu_of({{11, "Первый|Совет 1"}, {12, "Средний"}, {13, "Последний|Совет 2"}});
  HMENU menu = menu_create();
  menu_append_popup(menu, sub, "{rp}[Both]<Оба>хвост|");
  const std::int32_t merged = children(root_of(menu)).at(0);
  const PANEL_ITEM* item = panel_item(merged);
  EXPECT_EQ(text(item->name), "Both");
  EXPECT_EQ(text(item->label), "Оба");
  EXPECT_EQ(item->flags, PI_COMMAND);
  EXPECT_EQ(item->command, 11);
  EXPECT_EQ(item->command2, 13);
  EXPECT_EQ(item->children.count, 0);
  EXPECT_EQ(text(item->tip), std::string(txt_load(6022)) + "Совет 1\r\n" + txt_load(6023) + "Совет 2");

  // {p}: the first command moves up, the rest stay a submenu.
  menu = menu_create();
  menu_append_popup(menu, menu_of({{21, "А|Подсказка"}, {22, "Б"}}), "{p}");
  const PANEL_ITEM* promoted = panel_item(children(root_of(menu, "P")).at(0));
  EXPECT_EQ(promoted->flags, PI_SUBMENU);
  EXPECT_EQ(promoted->command, 21);
  EXPECT_EQ(text(promoted->label), "А");
  EXPECT_EQ(text(promoted->tip), "Подсказка");
  EXPECT_EQ(promoted->children.count, 1);

  // {r} on a submenu whose last item is no command merges nothing.
  menu = menu_create();
  menu_append_popup(menu, menu_of({{31, "А"}, {0, ""}}), "{r}Меню");
  const PANEL_ITEM* kept = panel_item(children(root_of(menu, "R")).at(0));
  EXPECT_EQ(kept->flags, PI_SUBMENU);
  EXPECT_EQ(kept->children.count, 2);
}

TEST_F(PanelItemsTest, RemovingTheOnlyChildDemotesItsSubmenuDeletingDoesNot) {
  HMENU menu = menu_create();
  menu_append_popup(menu, menu_of({{1, "А"}}), "Один");
  menu_append_popup(menu, menu_of({{2, "Б"}}), "Другой");
  const std::vector<std::int32_t> subs = children(root_of(menu));
  ASSERT_TRUE(panel_item_remove(children(subs[0]).at(0)));
  EXPECT_EQ(panel_item(subs[0])->flags, PI_COMMAND);
  ASSERT_TRUE(panel_item_delete(children(subs[1]).at(0)));
  EXPECT_EQ(panel_item(subs[1])->flags, PI_SUBMENU);
}

TEST_F(PanelItemsTest, IncludesExpandOnceEvenWhenTheyNameTheirOwnAncestor) {
  // "Loop" holds a command and an include of itself.
  const std::int32_t loop = root_of(menu_of({{1, "Команда"}, {0, "Loop"}}), "Loop");
  const std::int32_t host = root_of(menu_of({{0, "Loop"}, {2, "Своя"}}), "Host");
  HMENU popup = nullptr;
  int flags = 0;
  HMENU bar = panel_menu_create(host, &popup, &flags, 0);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(menu_item_count(bar), 2);  // Loop's command once, then Host's own
  EXPECT_EQ(menu_item_at(bar, 0)->id, 1);
  EXPECT_EQ(menu_item_at(bar, 1)->id, 2);
  EXPECT_EQ(flags, PANEL_HAS_LABEL);
  menu_destroy(bar);
  EXPECT_FALSE(panel_item(loop)->flags & PI_GUARD);

  // Flattened, the include of itself adds nothing either.
  BLIST_HEAD entries{};
  ASSERT_TRUE(panel_item_attach_menu(&entries, loop));
  EXPECT_EQ(entries.count, 2);  // the command and the closing separator
  menu_entries_free(&entries);
}

TEST_F(PanelItemsTest, MenusFromItems) {
  HMENU sub = menu_of({{5, "Пятый|Подсказка"}, {0, ""}});
  HMENU empty = menu_create();  // converts to a submenu without children
  HMENU menu = menu_create();
  menu_append_popup(menu, sub, "{w}Окно");
  menu_append_popup(menu, empty, "Пустое");  // skipped when the menu is built
  menu_append_string(menu, 7, "[Seven]", 0);  // no label: kept only while flags are asked
  menu_append_string(menu, 8, "Восьмой", 0);
  const std::int32_t root = root_of(menu);
  const std::vector<std::int32_t> items = children(root);
  panel_item(items[3])->image = 4;

  HMENU popup = nullptr;
  int flags = 0;
  HMENU bar = panel_menu_create(root, &popup, &flags, 0);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(menu_item_count(bar), 3);  // Окно, " ", Восьмой
  EXPECT_EQ(menu_item_at(bar, 0)->popup.get(), popup);
  EXPECT_EQ(menu_item_at(bar, 1)->text, " ");
  EXPECT_EQ(menu_item_at(bar, 0)->data, 0x10000u | static_cast<std::uint32_t>(items[0]));
  EXPECT_FALSE(menu_item_at(bar, 0)->state & MF_OWNERDRAW);
  const MENU_NODE* inner = menu_item_at(popup, 0);
  EXPECT_EQ(inner->id, 5);
  EXPECT_TRUE(inner->state & MF_OWNERDRAW);
  EXPECT_EQ(flags, PANEL_HAS_LABEL | PANEL_HAS_IMAGE | PANEL_HAS_SUBMENU);
  menu_destroy(bar);

  bar = panel_menu_create(root, nullptr, nullptr, 0);
  EXPECT_EQ(menu_item_count(bar), 2);  // without flags the unlabelled item is skipped
  menu_destroy(bar);
}

TEST_F(PanelItemsTest, CopiesTakeNewNamesWhereTheNameIsTaken) {
  const std::int32_t target = panel_item_add_root("Target", "", 0);
  const std::int32_t source = root_of(menu_of({{1, "[Item]Пункт|Совет"}}), "Source");
  const std::int32_t item = children(source).at(0);
  const std::int32_t first = panel_item_copy_tree(item, target);
  const std::int32_t second = panel_item_copy_tree(item, target);
  const std::int32_t third = panel_item_copy_tree(item, target);
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(text(panel_item(first)->name), "Item");
  EXPECT_EQ(text(panel_item(second)->name), "New1");
  EXPECT_EQ(text(panel_item(third)->name), "New2");
  EXPECT_EQ(panel_item(third)->source, item);
  EXPECT_EQ(panel_item(third)->command, 1);
  EXPECT_EQ(text(panel_item(third)->tip), "Совет");
  EXPECT_NE(panel_item(third)->tip, panel_item(item)->tip);  // a text of its own

  // A whole tree with its submenu; never into its own subtree.
  const std::int32_t tree = panel_item_copy_tree(source, target);
  ASSERT_TRUE(tree);
  EXPECT_EQ(children(tree).size(), 1u);
  EXPECT_EQ(panel_item_copy_tree(source, children(source).at(0)), 0);
  EXPECT_EQ(panel_item_copy_tree(target, target), 0);
}

TEST_F(PanelItemsTest, RootsAndNames) {
  const std::int32_t a = panel_item_add_root("Menu", "Метка", 0);
  ASSERT_TRUE(a);
  EXPECT_EQ(panel_item(a)->flags, PI_DISABLED);
  EXPECT_EQ(panel_item_add_root("MENU", "", 0), 0);  // taken, whatever the case
  EXPECT_EQ(panel_find_child_by_text("menu", 0), a);
  // An item that takes the window list is never found by name.
  panel_item(a)->flags |= PI_WINDOW_LIST;
  EXPECT_EQ(panel_find_child_by_text("Menu", 0), 0);
  // Deleting a root frees its record for the next item.
  ASSERT_TRUE(panel_item_delete(a));
  EXPECT_EQ(panel_list(PANEL_LIST_FREE)->count, 1);
  EXPECT_EQ(panel_item_add_root("Other", "", 0), a);
}

TEST_F(PanelItemsTest, TextsAreCutAndKept) {
  std::int32_t field = 0;
  ASSERT_TRUE(panel_text_set(&field, std::string(300, 'x').c_str()));
  EXPECT_EQ(text(field).size(), 256u);
  const std::int32_t handle = field;
  ASSERT_TRUE(panel_text_set(&field, std::string(256, 'x').c_str()));
  EXPECT_EQ(field, handle);  // the same text keeps its entry
  char small[5];
  EXPECT_EQ(panel_item_text(field, small, sizeof small), 4);
  EXPECT_STREQ(small, "xxxx");
  ASSERT_TRUE(panel_text_set(&field, ""));
  EXPECT_EQ(field, 0);
  EXPECT_EQ(panel_item_text(0, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

TEST_F(PanelItemsTest, WindowListsNameEachKindWithItsMnemonic) {
  for (int i = 0; i < 49; ++i) {
    auto* kind = static_cast<WINDOW_KIND*>(panel_item_add(panel_list(PANEL_LIST_WINDOW_KINDS), 0, nullptr));
    panel_text_set(&kind->class_name, ("Kind" + std::to_string(i)).c_str());
    if (i == 0) panel_text_set(&kind->caption, "Сцена");
  }
  const std::int32_t root = panel_items_window_list("Close", "Закрыть", 1051, 0);
  ASSERT_TRUE(root);
  const std::vector<std::int32_t> items = children(root);
  ASSERT_EQ(items.size(), 49u);
  EXPECT_EQ(text(panel_item(items[0])->label), "&1) Сцена");
  EXPECT_EQ(text(panel_item(items[8])->label), "&9) Kind8");
  EXPECT_EQ(text(panel_item(items[9])->label), "&A) Kind9");
  EXPECT_EQ(text(panel_item(items[35])->label), "&a) Kind35");
  EXPECT_EQ(text(panel_item(items[48])->label), "&n) Kind48");
  EXPECT_EQ(panel_item(items[48])->command, 1051 + 48);
  EXPECT_EQ(panel_items_window_list("Close", "", 1051, 0), 0);  // the name is taken

  panel_item_add(panel_list(PANEL_LIST_WINDOW_KINDS), 0, nullptr);  // a fiftieth kind
  EXPECT_EQ(panel_items_window_list("Min", "", 1101, 0), 0);
}

TEST_F(PanelItemsTest, MenusFromTheLanguageLibrary) {
  static std::string loaded;
  hook_set(HOOK_MENU_LOADED, +[](void* menu, const char* name) {
    loaded = std::string(name) + ":" + std::to_string(menu_item_count(static_cast<HMENU>(menu)));
  });
  const std::int32_t root = panel_items_load_menu("Window", "StdWindowMenu", "Окно", 0, res_language_module());
  app_hooks[HOOK_MENU_LOADED] = nullptr;
  ASSERT_TRUE(root);
  EXPECT_EQ(loaded, "StdWindowMenu:1");
  const PANEL_ITEM* popup = panel_item(children(root).at(0));
  EXPECT_EQ(text(popup->name), "Window");
  EXPECT_TRUE(popup->flags & PI_WINDOW_LIST);
  EXPECT_EQ(panel_item(children(children(root)[0]).at(0))->command, 1320);
  EXPECT_EQ(panel_items_load_menu("Window", "StdHelpMenu", "", 0, res_language_module()), 0);  // name taken
  EXPECT_EQ(panel_items_load_menu("None", "NoSuchMenu", "", 0, res_language_module()), 0);
}

TEST_F(PanelItemsTest, ImagesComeFromTheMenuCommandItems) {
  const std::int32_t root = root_of(menu_of({{5, "Пять"}, {0, "Include"}, {6, "Шесть"}}));
  const std::vector<std::int32_t> items = children(root);
  panel_item(items[1])->image = 9;
  panel_item(items[2])->flags |= PI_OWN_IMAGES;
  panel_item(items[2])->image = 3;
  frame_seams.menucmd.item_images = [](std::int32_t command, std::int16_t* a, std::int16_t* b) {
    *a = static_cast<std::int16_t>(command * 10);
    *b = -1;
    return 1;
  };
  ASSERT_TRUE(panel_items_refresh_images());
  frame_seams.menucmd.item_images = nullptr;
  EXPECT_EQ(panel_item(items[0])->image, 50);
  EXPECT_EQ(panel_item(items[1])->image, 9);  // an include keeps what it has
  EXPECT_EQ(panel_item(items[2])->image, 3);  // and so does an item with its own
}

}  // namespace

namespace {

// Record look-ups by index answer what the block array answers, across the
// header's blocks and into the overflow list, and null outside the records.
TEST_F(PanelItemsTest, RecordLookUpsMatchTheBlockArray) {
  BLIST_HEAD list{};
  const int per_block = BARR_BLOCK_SIZE / PANEL_REC_SIZE;
  const int made = per_block * (BARR_HEADER_BLOCKS + 2) + 5;
  for (int n = 0; n < made; ++n) ASSERT_NE(panel_item_add(&list, 0, nullptr), nullptr);
  const BARR* records = &panel_store->records;
  ASSERT_GE(records->count, made);
  for (std::int32_t index = -2; index <= records->count + 2; ++index)
    ASSERT_EQ(panel_item_at(index), index >= 1 ? barr_at(records, index - 1) : nullptr) << index;
}

}  // namespace
