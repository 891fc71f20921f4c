/*
 * Tests the registrations that fill the panel store at start-up: command tables, steps, window
 * kinds, images, menus, docks, undo kinds and prompt texts. The calls append records to lists in
 * the store, and the tests read them back through integer handles, where 0 means none. The flag
 * ui_registration_open guards these calls, and the registration phase opens it only for its own
 * duration. Order matters, since menus and window kinds are tested after the classes exist, and
 * several checks depend on the sequence of registration. Exceeded limits and missing resources end
 * the program with fatal error 401, so those cases run as death tests.
 */
#include "frame/registration/ui_register.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/prompt_table.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_items.h"
#include "frame/registration/menucmd_tables.h"
#include "frame/seams.h"
#include "frame/tests/frame_test_env.h"
#include "scene/undo/undo.h"

namespace {

using UiRegisterTest = frame_test::StoreTest;

// Reads a stored text by its handle into a local buffer and returns a copy that can be compared.
std::string item_text(std::int32_t handle) {
  char buf[PANEL_TEXT_BUFFER];
  panel_item_text(handle, buf, sizeof buf);
  return buf;
}

// Only the address of this step matters here: the test looks for it in the stored records.
int step_ok() { return 1; }

TEST_F(UiRegisterTest, ClosedRegistrationDoesNothing) {
  // With the gate closed each registration must return 0 and leave the store as it was: empty
  // lists, no images, and just the one table that exists from the start.
  ui_registration_open = 0;
  EXPECT_EQ(menucmd_add_table(6002), 0u);
  EXPECT_EQ(ui_register_startup_step(4128, nullptr), 0);
  EXPECT_EQ(ui_register_hook_entry(6017, nullptr), 0);
  EXPECT_EQ(ui_register_menu("StdWindowMenu", 6034), 0);
  EXPECT_EQ(ui_register_handler_panel(1, 0, nullptr), 0);
  EXPECT_EQ(ui_register_subpanel(4, nullptr), 0);
  EXPECT_EQ(panel_add_image(res_language_module(), "MenuMarks"), 0);
  EXPECT_EQ(ui_register_undo_kind(1, 10, 0, nullptr), 0);
  EXPECT_EQ(ui_register_classes(), 0);
  EXPECT_EQ(cmdreg_register_text_range(15500, 17000), 0);
  EXPECT_EQ(ui_register_window_lists(), 0);
  for (const BLIST_HEAD& list : panel_store->lists) EXPECT_EQ(list.count, 0);
  EXPECT_EQ(panel_store->table_count, 1);
  EXPECT_EQ(image_list_count(), 0);
}

// Slot 0 belongs to the core table and has mask 0; slot n after it gets bit n - 1. Mask 16 is bit
// 4 and so finds slot 5, and slot 31 has bit 30. That fills all 32 slots, and one more table is
// fatal.
TEST_F(UiRegisterTest, TableSlotsTakeMasksInTurn) {
  EXPECT_EQ(panel_store->tables[0].name_id, 6001);
  EXPECT_EQ(panel_store->tables[0].mask, 0u);
  const std::uint32_t expected[] = {1, 2, 4, 8, 16};
  for (std::uint32_t mask : expected) EXPECT_EQ(menucmd_add_table(7000), mask);
  // Five tables were added above, so counting from 6 to 31 fills the remaining slots.
  for (int n = 6; n <= 31; ++n) menucmd_add_table(7000);
  EXPECT_EQ(panel_store->table_count, 32);
  EXPECT_EQ(panel_store->tables[31].mask, 1u << 30);
  EXPECT_EQ(menucmd_table_by_mask(16), &panel_store->tables[5]);
  // The block runs in a child process, so neither the exit nor the changed fatal report touches
  // the tests that follow.
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        menucmd_add_table(7000);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
}

// The text is moved one record back. The calls pass 0, 4128 and 4133, and the records hold 4128,
// 4133 and 4132: the first two take the text of their successor, and the last, having none, gets
// 4132. The step functions stay in their own records.
TEST_F(UiRegisterTest, EachStepShowsTheTextOfTheStepAfterIt) {
  ASSERT_TRUE(ui_register_startup_step(0, nullptr));
  ASSERT_TRUE(ui_register_startup_step(4128, &step_ok));
  ASSERT_TRUE(ui_register_startup_step(4133, nullptr));
  std::vector<std::pair<std::int32_t, StartupStepFn>> steps;
  for (std::int32_t i = panel_list(PANEL_LIST_STEPS)->first; i; i = panel_rec<STARTUP_STEP>(i)->next)
    steps.emplace_back(panel_rec<STARTUP_STEP>(i)->text_id, panel_rec<STARTUP_STEP>(i)->step);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0], std::make_pair(4128, StartupStepFn{nullptr}));
  EXPECT_EQ(steps[1], std::make_pair(4133, StartupStepFn{&step_ok}));
  EXPECT_EQ(steps[2], std::make_pair(4132, StartupStepFn{nullptr}));
}

TEST_F(UiRegisterTest, TheFramesClassesAndWindowKinds) {
  ASSERT_TRUE(ui_register_classes());
  EXPECT_TRUE(ui_class_registered("J7W32"));
  EXPECT_TRUE(ui_class_registered("VimView"));
  EXPECT_EQ(panel_list(PANEL_LIST_WINDOW_KINDS)->count, 4);
  const std::int32_t scene = ui_window_kind_by_class("Scene");
  ASSERT_TRUE(scene);
  EXPECT_EQ(item_text(panel_rec<WINDOW_KIND>(scene)->caption), txt_load(6002));
  EXPECT_EQ(ui_register_classes(), 0);  // the classes exist already

  // The core tables give each window kind its mode, one bit per kind in the order listed: 1, 2, 4
  // and 8.
  ASSERT_TRUE(ui_register_core_tables());
  const char* const kinds[] = {"Scene", "MenuEditorMDI", "TextEditorMDI", "RepPreviewMDI"};
  std::uint32_t mask = 1;
  for (const char* kind : kinds) {
    EXPECT_EQ(panel_rec<WINDOW_KIND>(ui_window_kind_by_class(kind))->mode, mask) << kind;
    mask <<= 1;
  }
  // The state hooks of an empty scene: nothing to act on, and nothing undone yet.
  std::vector<std::pair<std::int32_t, std::uint16_t>> states;
  for (std::int32_t i = panel_list(PANEL_LIST_HOOKS)->first; i; i = panel_rec<HOOK_ENTRY>(i)->next) {
    // The state starts with all bits set, so a hook that returned 1 without writing a state would
    // fail the comparison.
    std::uint16_t state = 0xFFFF;
    EXPECT_EQ(panel_rec<HOOK_ENTRY>(i)->hook(0, 2000, &state, 0, 0), 1);
    states.emplace_back(panel_rec<HOOK_ENTRY>(i)->hook_id, state);
  }
  const std::vector<std::pair<std::int32_t, std::uint16_t>> expected = {
      {6017, MENU_STATE_DISABLED}, {6018, MENU_STATE_DISABLED}, {6019, MENU_STATE_DISABLED},
      {6020, MENU_STATE_DISABLED}, {6021, MENU_STATE_DISABLED}, {6215, 0}};
  EXPECT_EQ(states, expected);
  // With two objects reported in the scene, the first hook no longer answers that its command is
  // disabled. The seam is shared, so it is set back to null afterwards.
  frame_seams.scene.object_count = [] { return std::int32_t{2}; };
  std::uint16_t state = 0;
  panel_rec<HOOK_ENTRY>(panel_list(PANEL_LIST_HOOKS)->first)->hook(0, 2000, &state, 0, 0);
  EXPECT_EQ(state, 0);
  frame_seams.scene.object_count = nullptr;
}

// The strip holds four pictures, and adding it twice gives eight. The second record starts at 4,
// so its picture 3 is image 7. Picture 4 lies past the strip's end and gives -1 instead of running
// on, as does handle 0.
TEST_F(UiRegisterTest, BitmapStripsOfTheLanguageLibraryFillTheImageList) {
  const std::int32_t first = panel_add_image(res_language_module(), "MenuMarks");
  const std::int32_t second = panel_add_image(res_language_module(), "MenuMarks");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(panel_image_index(first, 0), 0);
  EXPECT_EQ(panel_image_index(second, 0), 4);
  EXPECT_EQ(panel_image_index(second, 3), 7);
  EXPECT_EQ(panel_image_index(second, 4), -1);
  EXPECT_EQ(panel_image_index(0, 0), -1);
  EXPECT_EQ(image_list_count(), 8);
  // The check mark: black on the strip's background, which the mask leaves out.
  std::uint32_t colour = 0;
  bool shown = true;
  // The arguments are the image, then x and y. The corner is background and must be masked out;
  // the point 3, 7 lies on the mark itself.
  ASSERT_TRUE(image_list_pixel(0, 0, 0, &colour, &shown));
  EXPECT_FALSE(shown);
  ASSERT_TRUE(image_list_pixel(0, 3, 7, &colour, &shown));
  EXPECT_TRUE(shown);
  EXPECT_EQ(colour, 0u);
  // Keyword images resolve through the records; a missing first moves the second up.
  EXPECT_TRUE(cmdreg_register_keyword_images(17001, 0, 0, second, 2));
  const REG_ENTRY* e = panel_rec<REG_ENTRY>(panel_list(PANEL_LIST_REGISTRATIONS)->last);
  EXPECT_EQ(e->value1, 6);
  EXPECT_EQ(e->value2, -1);
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        panel_add_image(res_language_module(), "NoSuchBitmap");
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
}

TEST_F(UiRegisterTest, MenusPanelsAndTheirPlaces) {
  ASSERT_TRUE(ui_register_classes());
  const std::int32_t window = ui_register_menu("StdWindowMenu", 6034);
  ASSERT_TRUE(window);
  // Registering the same name again must leave one entry in the top list, and a lookup by name
  // must find the new handle.
  const std::int32_t again = ui_register_menu("StdWindowMenu", 6034);  // replaced
  EXPECT_EQ(again, panel_find_child_by_text("StdWindowMenu", 0));
  EXPECT_EQ(panel_list(PANEL_LIST_TOP)->count, 1);
  // The optional form turns a missing menu into an empty root with its flags set, while the plain
  // form below treats the same lack as fatal.
  const std::int32_t user = ui_register_menu_optional("UserScene", 6180);  // no such menu: an empty root
  ASSERT_TRUE(user);
  EXPECT_EQ(panel_item(user)->flags, PI_DISABLED | PI_PRESSED);
  EXPECT_EQ(panel_item(user)->children.count, 0);

  EXPECT_EQ(ui_register_item_panel("Help", "", 6101, 720, 0), 0);  // no resource: nothing
  const std::int32_t help = ui_register_item_panel("HelpTools", "StdHelpMenu", 6101, 720, 0);
  ASSERT_TRUE(help);
  // The link runs both ways: the panel holds its root item, and the root item holds the handle of
  // its panel.
  EXPECT_EQ(panel_item(panel_rec<PANEL>(help)->root)->panel, help);
  const std::int32_t status = ui_register_handler_panel(65, 964, nullptr);  // the status bar's words
  const std::int32_t scene = ui_window_kind_by_class("Scene");
  const std::int32_t dock = ui_register_dock_entry(scene, status, 1);
  ASSERT_TRUE(dock);
  EXPECT_EQ(panel_rec<DOCK_ENTRY>(dock)->home, 1);
  const std::int32_t subpanel = ui_register_subpanel(4, nullptr);
  // A newly registered subpanel also becomes the current one.
  EXPECT_EQ(subpanel, ui_current_subpanel_value());
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        ui_register_dock_entry(scene, status, 2);  // the style forbids the left band
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        ui_register_menu("NoSuchMenu", 6033);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
}

TEST_F(UiRegisterTest, StatusItemsStopAtTwenty) {
  ASSERT_TRUE(ui_register_classes());
  const std::int32_t scene = ui_window_kind_by_class("Scene");
  // Twenty items fill the window kind's status bar. The next call, made in the death test below,
  // must be fatal.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(ui_register_kind_extra(scene, 70, 0, 0, 6024, nullptr));
  EXPECT_EQ(item_text(panel_rec<STATUS_ITEM>(panel_rec<WINDOW_KIND>(scene)->status_items.first)->tip), txt_load(6024));
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        ui_register_kind_extra(scene, 70, 0, 0, 6024, nullptr);
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
}

TEST_F(UiRegisterTest, WindowKindCommandsAndListsStopAt48Kinds) {
  // The list is static so that the seam's lambda can use it without a capture. It is cleared first
  // because it would keep its contents if the test ran twice in one process.
  static std::vector<std::pair<std::int32_t, std::string>> added;
  added.clear();
  // While this seam is set, the window commands are only recorded here, so their number, ids and
  // status texts can be checked.
  frame_seams.menucmd.add_item = [](std::uint32_t mask, std::int32_t id, std::uint16_t, std::uint16_t flags,
                                    std::uint16_t, std::uint16_t, MenuStateHookFn, const void*,
                                    const char* status) -> void* {
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(flags, 2);
    added.emplace_back(id, status);
    return nullptr;
  };
  ASSERT_TRUE(ui_register_classes());
  ASSERT_TRUE(ui_register_window_commands());
  // Each window kind gets three commands, so the four kinds of the frame make 12. The first one's
  // status text is the close caption followed by the name of its window kind.
  ASSERT_EQ(added.size(), 12u);
  const std::string close_caption = txt_load(6089);
  EXPECT_EQ(added[0], std::make_pair(1051, close_caption + txt_load(6002)));
  EXPECT_EQ(added[11].first, 1154);
  ASSERT_TRUE(ui_register_window_lists());
  const std::int32_t close = panel_find_child_by_text("StdCloseWindowByType", 0);
  ASSERT_TRUE(close);
  EXPECT_EQ(panel_item(close)->children.count, 4);
  ASSERT_TRUE(ui_register_window_lists());  // made anew, not twice
  EXPECT_EQ(panel_list(PANEL_LIST_TOP)->count, 3);

  static std::vector<std::string> names;  // the classes keep the names' addresses
  names.clear();
  // Without the reserve, a growing vector would move its strings, and the addresses of short
  // names, which may be kept inside the string object, would no longer hold.
  names.reserve(48);
  // The frame has registered four kinds already, so the count goes on from 5. With 48 kinds there
  // are 3 * 48 = 144 commands.
  for (int k = 5; k <= 48; ++k) {
    names.push_back("Kind" + std::to_string(k));
    ASSERT_TRUE(ui_register_window_kind({names.back().c_str(), 0, nullptr, 0, false, true, nullptr}, 6002));
  }
  added.clear();
  ASSERT_TRUE(ui_register_window_commands());
  EXPECT_EQ(added.size(), 3u * 48);
  // The block makes two calls and the fatal error may come from either one; the test only asks
  // that a 49th kind does not get through.
  EXPECT_EXIT(
      {
        frame_test::plain_fatal_report();
        ui_register_window_kind({"Kind49", 0, nullptr, 0, false, true, nullptr}, 6002);
        ui_register_window_commands();
      },
      ::testing::ExitedWithCode(1), "Fatal internal error 401");
  frame_seams.menucmd.add_item = nullptr;
}

// The system registration adds 10 and the module hook adds 1, so 11 proves that both ran exactly
// once. The gate is closed before the phase, open inside the hook and closed again afterwards.
TEST_F(UiRegisterTest, ThePhaseRunsTheModulesRegistrations) {
  static int calls;
  calls = 0;
  ui_registration_open = 0;
  frame_seams.attributes.system_register = [] { calls += 10; };
  hook_set(HOOK_ADD_ATTRIBUTES, +[] {
    ++calls;
    EXPECT_TRUE(ui_registration_open);
  });
  EXPECT_EQ(ui_registration_phase(), 1);
  EXPECT_EQ(calls, 11);
  EXPECT_EQ(ui_registration_open, 0);  // back as it was
  // A failed registration closes the gate, and that is how the phase learns of it: it returns 0
  // when a hook leaves the gate shut.
  hook_set(HOOK_ADD_ATTRIBUTES, +[] { ui_registration_open = 0; });  // a failed registration
  EXPECT_EQ(ui_registration_phase(), 0);
  app_hooks[HOOK_ADD_ATTRIBUTES] = nullptr;
  frame_seams.attributes.system_register = nullptr;
}

// A text range is registered between two extension tables. Gathering must pass over it, keep the
// order of both tables, and take only the table records out of the list.
TEST_F(UiRegisterTest, DocumentTypesAreGatheredInRegistrationOrder) {
  static DOC_TYPE_ENTRY first[] = {{".j7", 1, 0}, {".cfg", 2, 0}};
  static DOC_TYPE_ENTRY second[] = {{".mac", 3, 0}};
  cmdreg_register_table(REG_PANEL_ACTIONS, first, 2);
  cmdreg_register_text_range(15500, 17000);
  cmdreg_register_table(REG_PANEL_ACTIONS, second, 1);
  ASSERT_TRUE(ui_collect_document_types());
  std::int32_t count = 0;
  const DOC_TYPE_ENTRY* const* types = ui_document_types(&count);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(types[0]->extension, ".j7");
  EXPECT_STREQ(types[2]->extension, ".mac");
  EXPECT_EQ(panel_list(PANEL_LIST_REGISTRATIONS)->count, 1);  // the text range stays
}

// The largest size comes in the middle, so a maximum that merely followed the last call would give
// 12 instead of 400.
TEST_F(UiRegisterTest, UndoKindsKeepTheLargestSize) {
  ui_register_undo_kind(1, 40, 0, nullptr);
  ui_register_undo_kind(2, 400, 0, nullptr);
  ui_register_undo_kind(3, 12, 0, nullptr);
  EXPECT_EQ(ui_undo_kind_max_size_value(), 400);
  EXPECT_EQ(panel_list(PANEL_LIST_UNDO_KINDS)->count, 3);
}

// The journal learns the kind: a value saved under it comes back on cancel.
TEST_F(UiRegisterTest, UndoKindsReachTheJournal) {
  // The kind must be registered before anything is saved under it, because its swap function is
  // what puts the saved value back. Colour 5 is saved, changed to 6, and returns to 5 when the
  // step is cancelled.
  ui_register_undo_kind(1, 1, 1, &undo_swap_header_attr);
  ENT_HEADER object{};
  object.colour = 5;
  undo_begin_step(1);
  undo_save_object_data(1, &object);
  object.colour = 6;
  undo_cancel_step();
  EXPECT_EQ(object.colour, 5);
  // The journal's kinds outlive the test, so they are removed here to keep them from later ones.
  undo_kinds_clear();
}

}  // namespace

namespace {

// The registered ranges decide what the table loads. A range ending at 40000 goes past the largest
// signed 16-bit id, 32767, and one starting at -5 is negative, so both are refused and add no
// record.
TEST_F(UiRegisterTest, PromptTableLoadsTheRegisteredRanges) {
  EXPECT_EQ(text_range_register(32000, 40000), 0);  // 16-bit ids only
  EXPECT_EQ(text_range_register(-5, 10), 0);
  ASSERT_NE(text_range_register(15500, 17000), 0);
  ASSERT_NE(text_range_register(28701, 29000), 0);
  ASSERT_EQ(cmdreg_build_prompt_table(), 1);
  EXPECT_EQ(panel_list(PANEL_LIST_REGISTRATIONS)->count, 0);  // the ranges are consumed
  char text[256];
  txt_lang_string(15501, text, sizeof text);
  EXPECT_STREQ(prompt_text_by_id(15501)->text, text);
  // Two empty strings would also compare equal, so this makes sure that a real text was loaded.
  EXPECT_STRNE(text, "");
  txt_lang_string(13064, text, sizeof text);
  EXPECT_STRNE(text, "");
  EXPECT_STREQ(prompt_text_by_id(13064)->text, "");  // has a text, but outside the ranges
  cmdreg_free();
  // After the table is freed a lookup still returns a record that can be read, now with an empty
  // text.
  EXPECT_STREQ(prompt_text_by_id(15501)->text, "");
}

}  // namespace
