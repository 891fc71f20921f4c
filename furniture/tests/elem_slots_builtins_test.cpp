// The element-slot built-ins as a macro calls them, over real element
// descriptions in the slots of the room defaults: the current slot and its
// clamp, ends and their angles, bent values that change the kind, sides and
// faces of a sheet slot, long ids, an element's length.
#include "furniture/builtins/elem_slots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/text/resfield.h"
#include "furniture/builtins/builtin_records.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/catalogue.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/state/long_state.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "macro/obj_refs.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "macro/tests/macro_scene_env.h"

namespace {

// Calls the built-ins by number with macro references as arguments, and checks both the answer and
// the slot behind it. The slots live in the fixture's own room defaults, which replace the global
// ones for each test.
class ElemSlotsTest : public macro_test::MacroSceneTest {
 protected:
  // The base environment must be up before the macro arrays are defined. The arrays a to d are
  // shared by the tests as arguments, and 11 matches the longest list used, that of the rail.
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    saved_ = furn_defaults;
    furn_defaults = &defaults_;
    furn_builtin_records_reset();
    for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(mac_define_array(name, 11, 0));
  }
  // The templates and built-in records are global, so they are reset to keep one test's writes out
  // of the next. Restoring the saved pointer also covers the test that sets furn_defaults to null.
  void TearDown() override {
    furn_long_state_reset();
    furn_builtin_records_reset();
    furn_defaults = saved_;
    MacroSceneTest::TearDown();
  }
  static MAC_REF arr(const char* name) { return mac_lookup_array(name, 1); }
  // Stores x in the macro variable n1, n2 and so on, and returns a reference to that variable. Two
  // numbers in one call need different k, or the second would overwrite the first. Built-ins that
  // write to their arguments can be checked through the same names.
  static MAC_REF num(double x, int k = 1) {
    const MAC_REF v = mac_lookup_var(("n" + std::to_string(k)).c_str(), 0, 0);
    EXPECT_TRUE(v && mac_store_value(v, MAC_NUMBER, &x));
    return v;
  }
  static std::string call(int code, std::vector<MAC_REF> args) {
    const MAC_REF r = elem_slot_builtin(code, static_cast<int>(args.size()), args.data());
    return furn_test::result_text(r);
  }
  static void fill(const char* array, const std::vector<double>& values) {
    std::vector<std::string> texts;
    for (double v : values) {
      char text[32];
      // Seventeen significant digits let a double pass through text and come back unchanged, and
      // even the longest such number fits in 32 characters.
      std::snprintf(text, sizeof text, "%.17g", v);
      texts.push_back(text);
    }
    furn_test::array_fill(array, texts);
  }
  static std::string elements(const char* array, int n) { return furn_test::array_text(array, n); }
  // Looks the slot up on every use, so after a call that changes the current slot it refers to the
  // new one.
  ElemDesc& slot() { return *elem_slot_desc(); }

  FURN_DEFAULTS defaults_;
  FURN_DEFAULTS* saved_ = nullptr;
};

// 1204 takes a number counted from 1 and answers the index counted from 0, while 1203 shows the
// number again. So 5 gives 4 and then 5, 12 is held at index 8 and shown as 9, and -3 ends up at
// the first slot.
TEST_F(ElemSlotsTest, CurrentSlotIsClampedToTheFirstNine) {
  EXPECT_EQ(call(1203, {}), "1");
  const struct {
    double number;
    const char* index;
    const char* shown;
  } cases[] = {{0, "0", "1"}, {1, "0", "1"}, {5, "4", "5"}, {10, "8", "9"}, {12, "8", "9"}, {-3, "0", "1"}};
  for (const auto& c : cases) {
    EXPECT_EQ(call(1204, {num(c.number)}), c.index) << c.number;
    EXPECT_EQ(call(1203, {}), c.shown) << c.number;
  }
  // Without the room defaults nothing answers.
  furn_defaults = nullptr;
  EXPECT_EQ(call(1203, {}), "<none>");
}

TEST_F(ElemSlotsTest, EndAnglesAreReducedAndClearedBelowTheTolerance) {
  slot().kind = ELEM_PROFILE;
  fill("a", {0, 2.0});
  EXPECT_EQ(call(1208, {arr("a")}), "2");
  EXPECT_EQ(slot().profile.start.mitre, 0);
  EXPECT_EQ(slot().profile.finish.mitre, 1);
  // 2.0 is more than a quarter turn, so half of pi is taken off and about 0.4292 is stored.
  EXPECT_NEAR(slot().profile.finish.angle, 2.0 - std::numbers::pi / 2, 1e-12);
  fill("a", {13, -2.0});
  EXPECT_EQ(call(1208, {arr("a")}), "2");
  // The mitre flag follows the value as given, not the reduced one: 13 sets the flag although its
  // stored angle becomes 0.
  EXPECT_EQ(slot().profile.start.mitre, 1);
  EXPECT_EQ(slot().profile.start.angle, 0);
  EXPECT_EQ(call(1207, {arr("a")}), "4");
  // The first two values are the start and finish angles; -2.0 plus half of pi is -0.429204.
  EXPECT_EQ(elements("a", 4), "0 -0.429204 0 0");

  // Whole quarter turns are removed and the sign is kept: -4.0 loses two of them and becomes about
  // -0.858. An input as large as -13 gives 0, not the remainder of about -0.434.
  const struct {
    double in, out;
  } reduced[] = {{0.5, 0.5}, {2.0, 2.0 - std::numbers::pi / 2}, {-4.0, -4.0 + std::numbers::pi},
                 {4 * std::numbers::pi, 0}, {-13, 0}, {std::numbers::pi / 2, 0}};
  for (const auto& r : reduced) EXPECT_NEAR(angle_reduce(r.in), r.out, 1e-12) << r.in;

  // A sheet slot keeps two values; other kinds answer 0.
  slot().kind = ELEM_PANEL;
  fill("a", {0, 0, 7, 8});
  EXPECT_EQ(call(1208, {arr("a")}), "4");
  // The last two values are stored crosswise: the third goes to sizes[3] and the fourth to
  // sizes[2].
  EXPECT_EQ(slot().panel.sizes[3], 7);
  EXPECT_EQ(slot().panel.sizes[2], 8);
  slot().kind = ELEM_NONE;
  EXPECT_EQ(call(1207, {arr("a")}), "0");
}

// The third value decides the kind: 0.5 turns the bent profile into a straight one, and 250 turns
// it back. The slot therefore changes kind through a call that only seems to set sizes.
TEST_F(ElemSlotsTest, BentValuesChooseTheProfileKind) {
  slot().kind = ELEM_BENT_PROFILE;
  fill("a", {600, 40, 0.5});
  EXPECT_EQ(call(1226, {arr("a")}), "3");
  EXPECT_EQ(slot().kind, ELEM_PROFILE);
  fill("a", {600, 40, 250});
  EXPECT_EQ(call(1226, {arr("a")}), "3");
  EXPECT_EQ(slot().kind, ELEM_BENT_PROFILE);
  EXPECT_EQ(call(1225, {arr("a")}), "3");
  EXPECT_EQ(elements("a", 3), "600 40 250");

  // A rail: the first three always, the next seven only when above zero.
  slot().kind = ELEM_BALUSTRADE;
  // Set beforehand to show what a zero leaves alone. The fourth array value belongs to dims[0] and
  // is 0 below, so 55 must survive and appear in fourth place when read back.
  slot().rail.dims[0] = 55;
  fill("a", {1, 2, 3, 0, 5, 6, 7, 8, 9, 10, 2});
  EXPECT_EQ(call(1226, {arr("a")}), "11");
  EXPECT_EQ(call(1225, {arr("a")}), "11");
  EXPECT_EQ(elements("a", 11), "1 2 3 55 5 6 7 8 9 10 2");
  slot().kind = ELEM_PANEL;
  EXPECT_EQ(call(1225, {arr("a")}), "0");
}

// What a macro writes into a slot is what the next element is made of:
// the sub-kind's template takes it at once (the element command, not the
// slot, chooses the current sub-kind); reading leaves the templates alone.
TEST_F(ElemSlotsTest, WrittenSlotIsTakenByItsTemplate) {
  // Slot number 4 is index 3, the same number as the sub-kind set below; the template is picked by
  // the sub-kind.
  call(1204, {num(4)});
  slot().kind = ELEM_PROFILE;
  slot().sub_kind = 3;
  slot().editing = 28608;
  fill("a", {1200, 0, 0});
  EXPECT_EQ(call(1226, {arr("a")}), "3");
  // A reference, not a copy, so the checks after the later 1206 call see what that second write
  // did to the template.
  const ElemDesc& t = furn_long_state.templates[3];
  EXPECT_EQ(furn_long_state.current_kind, 0);
  EXPECT_EQ(t.kind, ELEM_PROFILE);
  EXPECT_EQ(t.profile.length, 1200);
  EXPECT_EQ(t.editing, 0);  // no placing step chosen yet
  // The id is written after the sizes, and the comparisons below show that the template follows
  // this write too.
  EXPECT_EQ(call(1206, {num(-7)}), "-7");
  EXPECT_EQ(call(1205, {}), "-7");
  EXPECT_TRUE(t.element == slot().element);
  EXPECT_TRUE(t.profile.profile == slot().profile.profile);

  furn_long_state.current_kind = 0;
  call(1204, {num(1)});
  // The kind is set directly, not through a built-in, so no template is written. The two reads
  // that follow must leave templates[0] without a kind.
  slot().kind = ELEM_PANEL;
  fill("a", {0, 0, 0, 0});
  EXPECT_EQ(call(1219, {arr("a")}), "4");
  EXPECT_EQ(call(1205, {}), "0");
  EXPECT_EQ(furn_long_state.current_kind, 0);
  EXPECT_EQ(furn_long_state.templates[0].kind, ELEM_NONE);
}

TEST_F(ElemSlotsTest, SheetSidesFacesAndIds) {
  slot().kind = ELEM_PANEL;
  // Side codes cross swapped 2 <-> 4; the arrays name the records out of order.
  fill("a", {2, 1, 2, 3, 4});
  fill("b", {4, 5, 6, 7, 8});
  EXPECT_EQ(call(1210, {arr("a"), arr("b")}), "10");
  // Code 2 is stored as type 4 and code 4 as type 2. The last pair of the input, code 4 with value
  // 8, ends up in corners[3].
  EXPECT_EQ(slot().panel.corners[2].cut.type, 4);
  EXPECT_EQ(slot().panel.corners[3].cut.type, 2);
  EXPECT_EQ(slot().panel.corners[3].cut.v[3], 8);
  // Cleared so that the codes found afterwards must come from the slot. Reading undoes the swap,
  // giving 2 1 2 3 4 again. The two calls count differently: writing answers 10 and reading
  // answers 8.
  fill("a", {0, 0, 0, 0, 0});
  EXPECT_EQ(call(1209, {arr("a"), arr("b")}), "8");
  EXPECT_EQ(elements("a", 5), "2 1 2 3 4");

  fill("a", {1.5, 2.5, 3.5, 4.5});
  EXPECT_EQ(call(1220, {arr("a")}), "4");
  fill("a", {0, 0, 0, 0});
  EXPECT_EQ(call(1219, {arr("a")}), "4");
  EXPECT_EQ(elements("a", 4), "1.5 2.5 3.5 4.5");

  // The first array gives the sides their profiles and the third gives the corners theirs, with 0
  // meaning none. Side 1 and corners 0 and 2 therefore get no profile flag.
  fill("a", {11, 0, 13, 14});
  fill("b", {21, 22, 23, 24});
  fill("c", {0, 32, 0, 34});
  fill("d", {41, 42, 43, 44});
  EXPECT_EQ(call(1221, {arr("a"), arr("b"), arr("c"), arr("d")}), "4");
  EXPECT_EQ(slot().panel.sides[0].attach.flags & ATTACH_PROFILE, ATTACH_PROFILE);
  EXPECT_EQ(slot().panel.sides[1].attach.flags & ATTACH_PROFILE, 0);
  EXPECT_EQ(slot().panel.corners[1].attach.flags & ATTACH_PROFILE, ATTACH_PROFILE);
  for (const char* name : {"a", "b", "c", "d"}) fill(name, {0, 0, 0, 0});
  EXPECT_EQ(call(1222, {arr("a"), arr("b"), arr("c"), arr("d")}), "4");
  EXPECT_EQ(elements("a", 4) + " " + elements("c", 4), "11 0 13 14 0 32 0 34");
  // The fourth array comes back whole, even at the places where the third held 0.
  EXPECT_EQ(elements("d", 4), "41 42 43 44");

  EXPECT_EQ(call(1206, {num(77)}), "77");
  EXPECT_EQ(call(1205, {}), "77");
  std::int32_t material = 0;
  // For a sheet the id set by 1206 goes into the material, as a negated 32-bit number after the
  // first 16 bytes. It is copied out with memcpy because the id is a plain run of bytes.
  std::memcpy(&material, slot().panel.material.data() + 16, 4);
  EXPECT_EQ(material, -77);

  // A number below 1 frees the slot, others are refused.
  EXPECT_EQ(call(1212, {num(3)}), "0");
  EXPECT_EQ(call(1212, {num(0.5)}), "1");
}

TEST_F(ElemSlotsTest, LongSizesGoIntoVariables) {
  // Every variable given receives a size; the result is a text.
  MAC_REF vars[4];
  // All start at -1, so a variable the built-in did not write is noticed.
  for (int k = 0; k < 4; ++k) vars[k] = num(-1, k + 1);
  slot().kind = ELEM_PROFILE;
  const MAC_REF r = elem_slot_builtin(1211, 4, vars);
  ASSERT_NE(r, 0);
  char text[MAC_STRING_MAX + 1] = "?";
  EXPECT_TRUE(mac_get_string_arg(r, text));
  for (const char* name : {"n1", "n2", "n3", "n4"}) EXPECT_NE(macro_test::value_text(name), "-1") << name;
  // The first two must be variables.
  double x = 5;
  // mac_set_result gives a temporary value, not a variable, so the built-in has nowhere to store
  // the first size and must refuse with an error.
  MAC_REF temps[2] = {mac_set_result(MAC_NUMBER, &x), vars[0]};
  EXPECT_EQ(elem_slot_builtin(1211, 2, temps), 0);
  EXPECT_EQ(app_state.mac_error_code, 8);
  EXPECT_STREQ(app_state.mac_error_detail, "GETLONGSFILE");
  // The error is global state and was expected here, so it is cleared before the test ends.
  mac_set_error(MAC_ERR_NONE, nullptr);
}

TEST_F(ElemSlotsTest, ElementLengthAndTheSlotOfItsType) {
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, macro_test::line(0));
  ENT_HEADER* plain = omod_group_take(&one);
  ASSERT_NE(plain, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, plain);
  const std::int32_t plain_ref = mac_ref_number(plain);
  const MAC_REF v = mac_lookup_var("o", 0, 0);
  ASSERT_TRUE(mac_store_value(v, MAC_OBJECT, &plain_ref));
  EXPECT_EQ(call(1213, {v}), "<none>");  // a group that is no element

  // The first line has gone into the plain group, so the list is started afresh for the second
  // one.
  lst_init(&one);
  lst_append(&one, macro_test::line(0));
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  // Sub-kind 4 is what later selects slot number 5.
  d.sub_kind = 4;
  d.profile.length = 700;
  ENT_HEADER* element = ElemWrapInGroup(omod_group_take(&one), &d);
  ASSERT_NE(element, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, element);
  const std::int32_t element_ref = mac_ref_number(element);
  ASSERT_TRUE(mac_store_value(v, MAC_OBJECT, &element_ref));
  EXPECT_EQ(call(1213, {v}), "700");
  // Given an element instead of a number, 1212 reads its description into the slot of its sub-kind
  // and makes that slot current. The length 700 below is then found through slot().
  EXPECT_EQ(call(1212, {v}), "1");
  EXPECT_EQ(call(1203, {}), "5");
  EXPECT_EQ(slot().profile.length, 700);
}

TEST_F(ElemSlotsTest, LongAndMaterialNamesWithTheMaterialsId) {
  // Puts the database functions and the catalogue back when the test ends, also when an assertion
  // leaves it early.
  struct Restore {
    OBDB_FUNCS funcs = OBdbFunc;
    R3_LL* catalogue = catmem_catalogue;
    ~Restore() { OBdbFunc = funcs, catmem_catalogue = catalogue; }
  } restore;
  // Static so that the lambda below can read it without a capture; the loop changes it to choose
  // the id answered for the material.
  static std::int32_t material = 0;
  OBdbFunc.pLong = [](DB_PARAM_BLOCK* b) {
    DbAnswer a(1010);
    a.oid(1001, db_oid_of(12));
    a.text(1003, "Cornice");
    return a.commit(b);
  };
  OBdbFunc.pMaterial = [](DB_PARAM_BLOCK* b) {
    DbAnswer a(1006);
    a.oid(1001, db_oid_of(material));
    a.text(1004, "Oak");
    return a.commit(b);
  };
  catmem_catalogue = nullptr;
  slot().kind = ELEM_PROFILE;
  EXPECT_EQ(call(1206, {num(5)}), "5");
  // A negative id is a long element's: no catalogue to link it, 0 rather than the raw id.
  const struct {
    // A positive id is passed on as it is. INT32_MIN is included because its negation does not fit
    // in 32 bits.
    std::int32_t answered;
    const char* id;
  } cases[] = {{7, "7"}, {-12, "0"}, {INT32_MIN, "0"}};
  // Returns the text result, which is the material's name. The material's id goes into the first
  // variable and the long element's name into the second.
  auto names = [](MAC_REF id, MAC_REF name) {
    MAC_REF args[2] = {id, name};
    char text[MAC_STRING_MAX + 1] = "?";
    const MAC_REF r = elem_slot_builtin(1215, 2, args);
    if (!r || !mac_get_string_arg(r, text)) return std::string("<none>");
    return std::string(text);
  };
  for (const auto& c : cases) {
    material = c.answered;
    // Set to -1 again for each case, so an answer left from the case before cannot pass.
    const MAC_REF id = num(-1, 1), name = num(-1, 2);
    EXPECT_EQ(names(id, name), "Oak") << c.answered;
    EXPECT_EQ(macro_test::value_text("n1"), c.id) << c.answered;
    // The database answer has no space at the end; the built-in's text does.
    EXPECT_EQ(macro_test::value_text("n2"), "Cornice ");
  }
  // A long element the bridge does not know: its "no name" text and 0.
  OBdbFunc.pLong = nullptr;
  const MAC_REF id = num(-1, 1), name = num(-1, 2);
  // The material function is still installed, yet its "Oak" is not returned once the long element
  // itself is unknown.
  EXPECT_EQ(names(id, name), "");
  EXPECT_EQ(macro_test::value_text("n1"), "0");
  EXPECT_EQ(macro_test::value_text("n2"), txt_res_field(29470, 0));
}

}  // namespace
