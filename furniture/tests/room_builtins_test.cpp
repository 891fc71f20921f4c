// The room built-ins as a macro calls them: the current room's walls and
// openings into arrays, the setting texts.
#include "furniture/room/commands/room_builtins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/room/commands/room_command_seams.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/state/module_state.h"
#include "geom/model/o_list.h"
#include "macro/tests/macro_scene_env.h"

namespace {

// Calls the room built-ins the way a macro does and turns their results into short texts to
// compare. call() stores arguments in macro variables, adds an array if one is named and invokes
// the built-in; elements() then shows what was written into that array. The room type's hooks
// surround the base fixture: set before its SetUp, cleared after its TearDown.
class RoomBuiltinsTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be asked for
    // here before the macro arrays are defined.
    if (HasFatalFailure()) return;
    // The built-ins write 13 elements. "a" has just that many; "s", one short, serves for the
    // refusals.
    ASSERT_TRUE(mac_define_array("a", 13, 0));
    ASSERT_TRUE(mac_define_array("s", 12, 0));
  }
  void TearDown() override {
    // The settings test leaves its catalogue to be deleted here; for the other test the pointer is
    // null and delete does nothing.
    delete catmem_catalogue;
    catmem_catalogue = nullptr;
    room_command_seams = ROOM_COMMAND_SEAMS{};
    ClearCurrentRoom();
    MacroSceneTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  // A 4000 x 3000 room of 200 walls in the scene; wall 1 holds a window at
  // 500 and a door at 2500.
  static void scene_room() {
    ENT_HEADER* room = RoomNew();
    ASSERT_NE(room, nullptr);
    const D_POINT c[4] = {{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}};
    // Each wall runs from corner i to the next, and (3 + 1) % 4 = 0 brings the fourth back to the
    // first, closing the outline.
    for (int i = 0; i < 4; ++i) {
      ParamSet record;
      record.Thickness = 200;
      record.SidePlace = 0;
      if (i == 0) {
        WALL_OPENING o{};
        WallOpeningInit(&o, 103);
        o.position = 500;
        o.elevation = 800;
        record.add_opening(o);
        // Initialised again, so that the door does not keep the window's elevation of 800; the
        // test later expects its bottom at 0.
        WallOpeningInit(&o, 106);
        o.position = 2500;
        record.add_opening(o);
      }
      ASSERT_EQ(AddWallToRoom(room, &record, &c[i], nullptr, &c[(i + 1) % 4]), 1);
    }
    lst_append_in_slot(0, &scene_state.scene_objects, room);
  }
  // Arguments in variables p1.. (a quoted one a text), then the array.
  static std::string call(int (*builtin)(int, int, void*), int code, std::vector<std::string> values,
                          const char* array = nullptr) {
    std::vector<MAC_REF> args;
    for (std::size_t k = 0; k < values.size(); ++k) {
      const std::string name = "p" + std::to_string(k + 1);
      const MAC_REF v = mac_lookup_var(name.c_str(), 0, 0);
      const std::string& a = values[k];
      // A leading quote marks a text, and the first and last characters are dropped. Anything else
      // must be a number, since std::stod throws otherwise.
      const bool text = !a.empty() && a[0] == '"';
      const double x = text ? 0 : std::stod(a);
      const std::string s = text ? a.substr(1, a.size() - 2) : std::string();
      if (!v || !(text ? mac_store_value(v, MAC_STRING, s.c_str()) : mac_store_value(v, MAC_NUMBER, &x))) return "<store>";
      args.push_back(v);
    }
    // The array goes last, after the numbers, and is counted among the arguments.
    if (array) args.push_back(mac_lookup_array(array, 1));
    const MAC_REF r = builtin(code, static_cast<int>(args.size()), args.data());
    if (!r) return "<none>";
    std::uint8_t tag = 0;
    mac_get_type_tag(r, &tag);
    char out[MAC_STRING_MAX + 1] = "";
    // Texts come back in single quotes, so an empty text shows as '' and cannot be taken for a
    // number.
    if (tag == MAC_STRING) return mac_get_string_arg(r, out) ? std::string("'") + out + "'" : "?";
    double x = 0;
    mac_get_number(r, &x);
    std::snprintf(out, sizeof out, "%g", x);
    return out;
  }
  // Macro elements count from 1; the values are joined by single spaces.
  static std::string elements(const char* array, int n) {
    std::string all;
    for (int i = 1; i <= n; ++i) all += (i > 1 ? " " : "") + macro_test::value_text(std::string(array) + "[" + std::to_string(i) + "]");
    return all;
  }
  // Sevens give the refusal checks something to compare: an array cleared or partly written by a
  // refused call would differ. rfind at position 0 tests whether the result begins with "<error".
  static void fill(const char* array, int n) {
    for (int i = 1; i <= n; ++i) ASSERT_NE(macro_test::value_text(std::string(array) + "[" + std::to_string(i) + "]=7").rfind("<error", 0), 0u);
  }
};

TEST_F(RoomBuiltinsTest, WallsAndOpeningsOfTheCurrentRoomIntoArrays) {
  fill("a", 13);
  EXPECT_EQ(call(&room_info_builtin, 1230, {}), "0");  // no room
  EXPECT_EQ(call(&room_info_builtin, 1231, {"1"}, "a"), "0");
  scene_room();
  EXPECT_EQ(call(&room_info_builtin, 1230, {}), "4");

  // Numbers from 1 to the count; the array untouched otherwise.
  const std::string untouched = elements("a", 13);
  const struct {
    int code;
    std::vector<std::string> numbers;
    // The bad numbers lie just outside the ranges: walls run from 1 to 4, and wall 1 has two
    // openings, so 0, 5 and opening 3 are refused. With "s" the numbers are good and only the
    // array is too short.
    const char* array;
  } refused[] = {{1231, {"0"}, "a"}, {1231, {"5"}, "a"}, {1233, {"1", "3"}, "a"}, {1233, {"1", "0"}, "a"},
                 {1231, {"1"}, "s"}, {1233, {"1", "1"}, "s"}};
  for (const auto& c : refused) {
    EXPECT_EQ(call(&room_info_builtin, c.code, c.numbers, c.array), "0") << c.code << " " << c.numbers.back();
    EXPECT_EQ(elements("a", 13), untouched);
  }
  EXPECT_EQ(call(&room_info_builtin, 1231, {"1.5"}, "a"), "<none>");  // not a whole number

  ASSERT_EQ(call(&room_info_builtin, 1231, {"1"}, "a"), "13");
  // The first six elements are the wall's two ends: (0, 0, 0) and (4000, 0, 0).
  EXPECT_EQ(elements("a", 6), "0 0 0 4000 0 0");
  EXPECT_EQ(macro_test::value_text("a[9]"), "0");
  EXPECT_EQ(macro_test::value_text("a[13]"), "2");

  // The door, second on the wall: its bottom corners at 2500 along it.
  ASSERT_EQ(call(&room_info_builtin, 1233, {"1", "2"}, "a"), "13");
  EXPECT_EQ(macro_test::value_text("a[1]"), "2500");
  EXPECT_EQ(macro_test::value_text("a[3]"), "0");
  EXPECT_EQ(macro_test::value_text("a[13]"), "106");
  ASSERT_EQ(call(&room_info_builtin, 1233, {"1", "1"}, "a"), "13");
  EXPECT_EQ(macro_test::value_text("a[3]"), "800");
  EXPECT_EQ(macro_test::value_text("a[13]"), "103");
}

TEST_F(RoomBuiltinsTest, SettingTextsComeFromTheCatalogue) {
  // Without a catalogue the answer is an empty text, not a missing result.
  EXPECT_EQ(call(&room_setting_text_builtin, 1235, {}), "''");
  catmem_catalogue = new R3_LL;
  catmem_catalogue->text4 = "guides.dbf";
  catmem_catalogue->text12 = "cut";
  catmem_catalogue->text13 = "data";
  // Longer than a macro text can be: of the 300 characters the last check expects the first 255.
  catmem_catalogue->text14 = std::string(300, 'x');
  EXPECT_EQ(call(&room_setting_text_builtin, 1235, {}), "'guides.dbf'");
  EXPECT_EQ(call(&room_setting_text_builtin, 1236, {}), "'cut'");
  EXPECT_EQ(call(&room_setting_text_builtin, 1237, {}), "'data'");
  EXPECT_EQ(call(&room_setting_text_builtin, 1238, {}), "'" + std::string(255, 'x') + "'");
}

}  // namespace
