/*
 * Checks the furniture attribute definitions against the table they are made from, and the label
 * texts built for furniture objects and parts of a room. The definition test walks the registered
 * definitions from ObjType on, in step with furn_attr_rows. The label tests build small object
 * trees, set attributes or kinds on them and compare the returned code and text. What the labels
 * need from elsewhere comes through the furn_neighbours hooks, which a test must fill before it
 * asks for a label that depends on them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/attrs/labels.h"
#include "furniture/tests/furn_fixture.h"

namespace {

using furn_test::FurnTest;

class AttrDefsTest : public FurnTest {};

TEST_F(AttrDefsTest, SixtySixDefinitionsInOrderWithCaptionsKindsSizesAndFlags) {
  // Row 0 of the table is ObjType, so the walk and the row index start together here.
  std::int32_t n = blk_find_by_name("ObjType");
  ASSERT_NE(n, 0);
  int index = 0;
  // The loop ends at whichever runs out first. The two checks after it tell the cases apart: a low
  // index means missing definitions, a non-zero n means extra ones.
  for (; n && index < FA_COUNT; n = blk_next(n), ++index) {
    const FURN_ATTR_ROW& row = furn_attr_rows[index];
    SCOPED_TRACE(row.name);
    const ATTR_DEF* d = blk_at(n);
    EXPECT_STREQ(d->name, row.name);
    // A prompt holds at most 30 characters, so a longer caption is cut before the comparison.
    EXPECT_EQ(std::string(d->prompt), std::string(txt_load(row.caption)).substr(0, 30));
    EXPECT_FALSE(std::string(d->prompt).empty());
    EXPECT_EQ(d->type, row.kind);
    EXPECT_EQ(d->width, row.width);
    // Of these three flags the system one alone may be set; bits outside the mask are not checked.
    EXPECT_EQ(d->flags & (ATTR_FLAG_SYSTEM | ATTR_FLAG_COLOUR | ATTR_FLAG_TEXT_OPTION), ATTR_FLAG_SYSTEM);
    // A definition number is kept for rows marked held; for the others the entry must stay 0.
    EXPECT_EQ(furn_attrs[index], row.held ? n : 0);
    if (row.kind == ATTR_TEXT) {
      // For text attributes the precision field carries the text size, so it is compared for that
      // kind alone.
      EXPECT_EQ(d->precision, row.size);
    }
  }
  EXPECT_EQ(index, FA_COUNT);
  EXPECT_EQ(n, 0) << "nothing after the module's definitions";

  EXPECT_EQ(std::string(blk_at(blk_find_by_name("PUnit"))->prompt), txt_load(27170));
  const char* pairs[][2] = {{"Facer_B", "KBID"}, {"Facer_C", "KCID"}, {"Facer_D", "KDID"}, {"Facer_E", "KEID"}};
  for (const auto& p : pairs)
    EXPECT_STREQ(blk_at(blk_find_by_name(p[0]))->prompt, blk_at(blk_find_by_name(p[1]))->prompt);
}

class LabelTest : public FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    // Place type 1 takes P and 0 takes Q; the longs types follow from index 2, so type 4 gives
    // index 6, "e". Type 10 would be index 12, past the last letter, and gets no mark.
    furn_neighbours.position_letters = [] { return "PQabcdefghij"; };
  }
  // The label with a guard behind the caller's 260 bytes.
  static std::string label(ENT_HEADER* e, int* result) {
    char buffer[FURN_LABEL_SIZE + 16];
    std::memset(buffer, '#', sizeof buffer);
    *result = FurnitureObjectLabel(e, 0, buffer);
    for (std::size_t i = FURN_LABEL_SIZE; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << "past the label";
    // The buffer is turned into a string only on result 1; otherwise the caller gets an empty
    // string and must look at the result.
    return *result == 1 ? std::string(buffer) : std::string();
  }
  static std::string art() { return std::string(" ") + txt_res_field(5846, 0); }
};

TEST_F(LabelTest, MarkArticleAndNameOfFurnitureObjects) {
  struct Case {
    double obj_type, place_type, longs_type, position;
    const char* article;
    const char* unit_name;
    const char* elem_name;
    std::string expected;
  };
  // In the first row place type 1 and position 12 make "P12". The row with both names shows that
  // the unit name wins over the element name, and that blanks around article and name are trimmed.
  const Case cases[] = {
      {0, 1, -1, 12, "ART-1", "Шкаф", "", "P12" + art() + "ART-1 Шкаф"},
      {0, 0, -1, 3, "B", "", "Дверь", "Q3" + art() + "B Дверь"},
      {0, 5, -1, 3, "B", "", "", art() + "B"},                    // other place types: no mark
      {1, -1, 4, 3, "X", "", "", "e3" + art() + "X"},
      {1, -1, 10, 3, "", "Карниз", "", " Карниз"},                // kind 10: no mark, the name follows
      {0, 1, -1, 0, "  ART  ", "  Шкаф ", "Полка", art() + "ART Шкаф"},  // position 0: no mark
      {4, -1, -1, 5, "Z", "", "", "A5" + art() + "Z"},
      {7, -1, -1, 5, "Z", "", "", art() + "Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ENT_HEADER* e = composite(OT_GROUP);
    set_number(e, FA_ObjType, c.obj_type);
    set_number(e, FA_PlaceType, c.place_type);
    set_number(e, FA_LongsType, c.longs_type);
    set_number(e, FA_Position, c.position);
    // Empty texts are not set at all, so these rows test a missing attribute rather than an empty
    // one.
    if (*c.article) set_text(e, FA_Article, c.article);
    if (*c.unit_name) set_text(e, FA_UnitName, c.unit_name);
    if (*c.elem_name) set_text(e, FA_ElemName, c.elem_name);
    int result = 0;
    EXPECT_EQ(label(e, &result), c.expected);
    EXPECT_EQ(result, 1);
    obj_destroy(e, nullptr);
  }
}

TEST_F(LabelTest, PrefixesLinkedParametricObjectsAndBounds) {
  // Static, because the hook lambdas capture nothing and can still reach static locals.
  static ENT_HEADER* link = nullptr;
  static ENT_HEADER* blob61 = nullptr;
  link = composite(OT_GROUP);
  set_number(link, FA_LongsType, 2);
  set_number(link, FA_Position, 7);
  set_text(link, FA_Article, "L-7");
  furn_neighbours.parametric_first_link = [](const ENT_HEADER*) { return link; };
  furn_neighbours.is_blob62 = [](const ENT_HEADER* e) { return e == blob61 ? 0 : 1; };
  furn_neighbours.is_blob61 = [](const ENT_HEADER* e) { return e == blob61 ? 1 : 0; };
  int result = 0;

  // The mark and article come from the linked object, "c7" and "L-7", while the name is the item's
  // own; its article "own" must not appear.
  ENT_HEADER* item = composite(OT_GROUP);
  set_number(item, FA_ObjType, 2);
  set_text(item, FA_Article, "own");
  set_text(item, FA_UnitName, "Тумба");
  EXPECT_EQ(label(item, &result), "c7" + art() + "L-7 Тумба");

  blob61 = composite(OT_GROUP);  // no attributes: the prefix alone
  EXPECT_EQ(label(blob61, &result), txt_res_field(29492, 0));
  EXPECT_EQ(result, 1);

  ENT_HEADER* typed = composite(OT_GROUP);  // a furniture type, no name: the prefix follows
  set_text(typed, FA_FurnType, "Кухня");
  EXPECT_EQ(label(typed, &result), std::string(" ") + txt_res_field(29492, 1));

  furn_neighbours.is_blob62 = nullptr;
  ENT_HEADER* plain = composite(OT_GROUP);
  label(plain, &result);
  EXPECT_EQ(result, 4);

  // Two texts of 255 characters overrun the label, which must be cut to 259 characters and a
  // closing zero; the guard bytes in label() catch a longer write.
  ENT_HEADER* longest = composite(OT_GROUP);
  set_number(longest, FA_ObjType, 4);
  set_number(longest, FA_Position, 99999);
  set_text(longest, FA_Article, std::string(255, 'a'));
  set_text(longest, FA_UnitName, std::string(255, 'b'));
  EXPECT_EQ(label(longest, &result).size(), static_cast<std::size_t>(FURN_LABEL_SIZE - 1));

  for (ENT_HEADER* e : {link, item, blob61, typed, plain, longest}) obj_destroy(e, nullptr);
}

TEST_F(LabelTest, PartsOfTheCurrentRoom) {
  static ENT_HEADER* room = nullptr;
  // The order of the add calls matters: numbers count siblings of the same kind, so door2 is "2"
  // although a bay stands between the doors.
  room = with_kind(100);
  ENT_HEADER* wall1 = add(room, with_kind(101));
  ENT_HEADER* door1 = add(wall1, with_kind(103));
  add(wall1, with_kind(109));
  ENT_HEADER* door2 = add(wall1, with_kind(103));
  add(wall1, with_kind(109));
  ENT_HEADER* bay3 = add(wall1, with_kind(109));
  ENT_HEADER* corner = add(wall1, with_kind(102));
  ENT_HEADER* plain_node = add(wall1, with_kind(102));
  ENT_HEADER* bare = add(wall1, composite(OT_GROUP));  // no record: skipped
  ENT_HEADER* other = add(wall1, with_kind(120));
  ENT_HEADER* wall2 = add(room, with_kind(101));
  ENT_HEADER* window1 = add(wall2, with_kind(106));
  ENT_HEADER* lug1 = add(wall2, with_kind(111));
  ENT_HEADER* floor = add(room, with_kind(114));
  ENT_HEADER* ceiling = add(room, with_kind(116));
  ENT_HEADER* lamp = add(room, with_kind(130));
  ENT_HEADER* outside = with_kind(101);

  char out[FURN_LABEL_SIZE];
  EXPECT_EQ(RoomPartLabel(wall1, out), 4) << "no current room";
  furn_neighbours.current_room = [] { return room; };
  // The two objects of kind 102 differ by their next sibling: the corner is followed by one with a
  // record and gets class 2, plain_node by the bare group and gets 0. The hook reads the owner's
  // owner and the next sibling unchecked, so an object it is asked about needs both.
  furn_neighbours.room_part_class = [](const ENT_HEADER* e) { return e->owner->owner == room && e->links[0].next->blob ? 2 : 0; };

  const struct {
    ENT_HEADER* object;
    int result;
    std::string expected;
  } cases[] = {
      {room, 1, txt_res_field(29234, 0)},
      {wall2, 1, "Стена 2"},
      {door1, 1, "Дверь 1"},
      {door2, 1, "Дверь 2"},
      {bay3, 1, "Ниша 3"},
      {corner, 1, txt_res_field(29235, 1)},
      {plain_node, 4, ""},  // class 0: the walk goes on and finds nothing
      {bare, 4, ""},
      {other, 1, txt_res_field(29234, 8)},
      {window1, 1, "Окно 1"},
      {lug1, 1, "Выступ 1"},
      {floor, 1, txt_res_field(29234, 1)},
      {ceiling, 1, txt_res_field(29234, 2)},
      {lamp, 1, txt_res_field(29234, 9)},
      {outside, 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Cleared for each case, so that text left from the one before can't make a comparison pass.
    std::memset(out, 0, sizeof out);
    EXPECT_EQ(RoomPartLabel(c.object, out), c.result);
    if (c.result == 1) {
      EXPECT_EQ(std::string(out), c.expected);
    }
  }
  // The general label function gives a room part the same text as the direct call.
  EXPECT_EQ(FurnitureObjectLabel(bay3, 0, out), 1);
  EXPECT_EQ(std::string(out), "Ниша 3");
  obj_destroy(room, nullptr);
  obj_destroy(outside, nullptr);
}

}  // namespace
