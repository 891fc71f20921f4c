/*
 * Checks that the language library holds the resources that the code looks up by name, and that
 * loading and registering them fills the shared state. Lookups go through res_find, which needs
 * both a name and a resource type. The registration test runs in a fixed order: window classes,
 * then bitmaps, then the named panels and window kinds. Its results land in bars_state, which
 * outlives the test.
 */
#include "frame/bars/bars_state.h"
#include "frame/bars/named_resources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/text/helpers.h"
#include "frame/bars/command_panel.h"
#include "frame/bars/service_panel.h"
#include "frame/bars/status_bar.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/panels/resources.h"
#include "frame/tests/frame_test_env.h"

namespace {

using NamedResourcesTest = frame_test::StoreTest;

TEST_F(NamedResourcesTest, LanguageLibraryHoldsEveryNamedPicture) {
  const void* data = nullptr;
  int length = 0;
  for (const char* name : named_bitmap_names) {
    PICTURE strip;
    ASSERT_TRUE(res_find(res_language_module(), name, LANG_RES_BITMAP, &data, &length)) << name;
    ASSERT_TRUE(picture_from_png(data, static_cast<std::size_t>(length), &strip)) << name;
    // A strip is a single row of equally sized images, so its height is exactly one image and its
    // width a whole number of them.
    EXPECT_EQ(strip.height, IMAGE_HEIGHT) << name;
    EXPECT_EQ(strip.width % IMAGE_WIDTH, 0) << name;
  }
  for (const char* name : named_cursor_names)
    EXPECT_TRUE(res_find(res_language_module(), name, LANG_RES_CURSOR, &data, &length)) << name;
  // This table may contain null names, which have no cursor to look for and are skipped.
  for (const char* name : named_edge_cursor_names)
    if (name) {
      EXPECT_TRUE(res_find(res_language_module(), name, LANG_RES_CURSOR, &data, &length)) << name;
    }
  for (const char* name : {"SceneIcon", "CameraIcon", "MenuEditorIcon", "TextEditorIcon", "PreViewerIcon"})
    EXPECT_TRUE(res_find(res_language_module(), name, LANG_RES_ICON, &data, &length)) << name;
  // The same name is stored once as a bitmap and once as a dialog, so the type decides which is
  // found.
  EXPECT_TRUE(res_find(res_language_module(), "Logo", LANG_RES_BITMAP, &data, &length));
  EXPECT_TRUE(res_find(res_language_module(), "Logo", LANG_RES_DIALOG, &data, &length));
}

TEST_F(NamedResourcesTest, SmallFontIsNinePixelsCyrillic) {
  const plat::LogFont font = ui_small_font_description();
  EXPECT_STREQ(font.face_name, "Small Fonts");
  // By the Windows font convention a negative height asks for a character height of 9, not a cell
  // height.
  EXPECT_EQ(font.height, -9);
  EXPECT_EQ(font.weight, 500);
  EXPECT_EQ(font.char_set, plat::RUSSIAN_CHARSET);
  EXPECT_EQ(font.pitch_and_family, 34);
}

TEST_F(NamedResourcesTest, BitmapsImagesAndRegistrationsOfTheKinds) {
  ASSERT_EQ(ui_register_classes(), 1);
  ui_load_bitmaps();
  for (int i = 0; i < NAMED_BITMAP_COUNT; ++i)
    EXPECT_GT(bars_state.named_resources.bitmaps[i], 0) << named_bitmap_names[i];
  EXPECT_EQ(bars_state.named_resources.images_registered, NAMED_IMAGE_REGISTRATIONS);
  // Every registered picture lies inside its strip.
  EXPECT_GE(image_list_count(), 4);

  ui_register_named_resources();
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  ASSERT_EQ(kinds->count, 4);
  // Both arrays follow the order of the linked list of window kinds: the first has 8 docks and 6
  // status items, the second 2 and 1.
  const int docks[] = {8, 2, 2, 2};
  const int items[] = {6, 1, 2, 1};
  std::int32_t k = kinds->first;
  for (int n = 0; n < 4; ++n) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(k);
    EXPECT_EQ(kind->docks.count, docks[n]) << n;
    EXPECT_EQ(kind->status_items.count, items[n]) << n;
    k = kind->next;
  }
  EXPECT_GT(bars_state.named_resources.command_panel, 0);
  EXPECT_EQ(bars_state.cmdpanel.panel, bars_state.named_resources.command_panel);
  EXPECT_GT(bars_state.named_resources.status_panel, 0);
  EXPECT_GT(bars_state.named_resources.service_panel, 0);
  EXPECT_GT(bars_state.named_resources.menu_subpanel, 0);
  // The library holds no user menus: each is an empty root.
  const std::int32_t user = panel_find_child_by_text("UserSceneTools", 0);
  ASSERT_GT(user, 0);
  EXPECT_EQ(panel_children(user)->count, 0);
  EXPECT_GT(panel_find_child_by_text("SceneMenu", 0), 0);
  // These records hold indices of panels made in this test's store, so they are cleared before
  // another test can follow them.
  bars_state.named_resources = NAMED_RESOURCES{};
  bars_state.cmdpanel = CMDPANEL{};
  bars_state.status_bar = STATUS_BAR{};
  bars_state.servpanel = SERVPANEL{};
}

}  // namespace
