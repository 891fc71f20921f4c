// The furniture structure tree over a recording tree: each item as its path
// of folder texts and object names, in the order the items were made.
#include "furniture/elements/structure_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/text/resfield.h"
#include "furniture/elements/position_numbers.h"
#include "furniture/elements/seams.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/position_fixture.h"
#include "furniture/tobj/tobj_support.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_types.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "platform/text/numfmt.h"
#include "ui/dialogs/objtree.h"

namespace structure_tree_test {

// Items as "parent path/text": a folder by its text, an object by its name.
struct Recorder {
  // Filled by the fixture as it makes objects. An object missing here is recorded with an empty
  // name, since the lookup adds one.
  std::map<ENT_HEADER*, std::string> names;
  // The empty text at index 0 makes the first item number 1, which keeps 0 free to mean failure.
  std::vector<std::string> paths{""};  // item n's path at n
  std::vector<std::string> items;
  // Compared with the number of items made so far, so it counts from 0, and -1 never matches.
  int fail_at = -1;  // the item number that cannot be made
};
Recorder* g_tree = nullptr;

// Stands in for the tree's insert routine and answers the new item's number, or 0 when the item
// cannot be made. A folder "F" at the root becomes path "F" and number 1; an object "a" put under
// parent 1 becomes "F/a" and number 2. The parent's path must already be recorded, so parents have
// to be made before their children.
int record(void* tree, ENT_HEADER* object, const char* text, int parent) {
  auto* r = static_cast<Recorder*>(tree);
  if (static_cast<int>(r->items.size()) == r->fail_at) return 0;
  const std::string base = parent == OBJTREE_ROOT ? "" : r->paths[static_cast<std::size_t>(parent)] + "/";
  const std::string path = base + (object ? r->names[object] : std::string(text));
  r->items.push_back(path);
  r->paths.push_back(path);
  return static_cast<int>(r->paths.size()) - 1;
}

// Folder texts are read from the resources, so the expected paths hold whatever wording is loaded.
std::string folder(int n) { return txt_res_field(29322, n); }

class StructureTreeTest : public furn_test::PositionTest {
 protected:
  void SetUp() override {
    PositionTest::SetUp();
    if (HasFatalFailure()) return;
    furn_elem_seams.structure_tree.insert_item = &record;
    kept_room_type_ = furn_module_state.furn_room_type;
  }
  void TearDown() override {
    furn_module_state.furn_room_type = kept_room_type_;
    furn_elem_seams.structure_tree = {};
    PositionTest::TearDown();
  }
  // A named furniture object of the scene (see PositionTest::furniture).
  ENT_HEADER* object(const char* name, int obj_type, int sub = -1, int position = -1) {
    ENT_HEADER* e = furniture({0, 0, 0}, {100, 100, 100}, obj_type, sub, position);
    tree_.names[e] = name;
    return e;
  }
  // An object put in the scene list with no furniture attributes set, unlike those made by
  // object().
  ENT_HEADER* plain(const char* name) {
    ENT_HEADER* e = diagonal({0, 0, 0}, {1, 1, 1});
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    tree_.names[e] = name;
    return e;
  }
  // The filling is expected to answer 1 even when an item fails, as the last test shows through
  // the same helper.
  std::vector<std::string> fill() {
    EXPECT_EQ(FillStructureTree(&tree_), 1);
    return tree_.items;
  }
  Recorder tree_;
  std::int32_t kept_room_type_ = 0;
};

// The room stands at the root without a folder. The box is a group with no furniture kind, so it
// goes under the folder for other objects, which is made just before it.
TEST_F(StructureTreeTest, RoomsAtTheTopAndPlainObjectsInOneFolder) {
  furn_module_state.furn_room_type = OT_LINE;  // lines stand for rooms here
  plain("room");
  ENT_HEADER* box = group();
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  tree_.names[box] = "box";
  const std::string other = folder(18);
  // An empty text would make the expected paths meaningless, so the test stops here.
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(fill(), (std::vector<std::string>{"room", other, other + "/box"}));
}

// Units a (9) and b (3) share carcass 5 and come out as b, a. Unit c is alone in carcass 8, which
// takes over its kind and position 4. Unit d has no carcass and stands directly in the folder,
// before carcass 8 because its position 2 is lower.
TEST_F(StructureTreeTest, CarcassesGatherTheirUnitsInPositionOrder) {
  for (auto [name, position] : {std::pair{"a", 9}, std::pair{"b", 3}}) {
    ENT_HEADER* e = object(name, 0, 0, position);
    furn_attr_set_number(e, FA_KarkasNumb, 5);
  }
  ENT_HEADER* single = object("c", 0, 1, 4);
  furn_attr_set_number(single, FA_KarkasNumb, 8);
  object("d", 0, 1, 2);
  const std::string carcass = txt_res_field(29322, 24);
  // The label is position, space, carcass text. Carcass 5 has no position of its own, so only the
  // space is left in front.
  const std::string five = " " + plat::c_format(carcass.c_str(), 5);
  const std::string eight = std::string(1, PositionLetter(0)) + "4 " + plat::c_format(carcass.c_str(), 8);
  const std::string hanging = folder(6), other = folder(18);
  ASSERT_FALSE(carcass.empty());
  // Two members without Posit 10: the carcass keeps no kind and goes to the other objects.
  EXPECT_EQ(fill(), (std::vector<std::string>{hanging, hanging + "/d", hanging + "/" + eight,
                                              hanging + "/" + eight + "/c", other, other + "/" + five,
                                              other + "/" + five + "/b", other + "/" + five + "/a"}));
}

// Elements are grouped by LongsType, w under kind 0 and x under kind 3. Group g has no LongsType
// itself, but its two members carry kind 3 and position 5, so it is listed under kind 3 after x
// (position 1). It appears once, and m1 and m2 do not appear at all.
TEST_F(StructureTreeTest, LongElementsByKindAndAFinishingGroupOnce) {
  object("w", 1, 0, 2);
  object("x", 1, 3, 1);
  ENT_HEADER* g = object("g", 2, -1, -1);
  for (const char* name : {"m1", "m2"}) {
    ENT_HEADER* m = member(g, group());
    furn_attr_set_number(m, FA_ObjType, 1);
    furn_attr_set_number(m, FA_LongsType, 3);
    furn_attr_set_number(m, FA_Position, 5);
    tree_.names[m] = name;
  }
  // Gives g an object id through a text attribute. Reading back 7777 confirms the setup before the
  // tree is filled.
  const std::int32_t description = blk_create(txt_load(5810), txt_load(5805), ATTR_LINES, 30, 255, 2, nullptr);
  ASSERT_GT(description, 0);
  ASSERT_EQ(obj_set_attr(description, g, "7777"), 1);
  ASSERT_EQ(GetTObjIdAttr(g), 7777);
  const std::string longs = folder(22);
  const std::string k0 = longs + "/" + LongKindName(0), k3 = longs + "/" + LongKindName(3);
  EXPECT_EQ(fill(), (std::vector<std::string>{longs, k0, k0 + "/w", k3, k3 + "/x", k3 + "/g"}));
}

// The folder is item 0 and succeeds; object p is item 1 and is refused. Nothing is tried after
// that, so neither q nor its folder is recorded.
TEST_F(StructureTreeTest, AFailedItemStopsTheFilling) {
  object("p", 3, -1, 1);
  object("q", 4, -1, 1);
  tree_.fail_at = 1;  // the first object
  EXPECT_EQ(fill(), (std::vector<std::string>{folder(17)}));
}

}  // namespace structure_tree_test
