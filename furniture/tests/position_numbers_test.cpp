// Position numbers: conflicts shown one by one, renumbering by place, the
// kinds that are counted, and the labels on the objects' texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "furniture/elements/position_numbers.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/tests/position_fixture.h"
#include "geom/model/o_entity.h"

namespace {

using furn_test::PositionTest;
using macro_test::Feed;

// The objects watched while a question is asked, and which were highlighted.
std::vector<ENT_HEADER*> g_watched;
// One entry per question asked, each holding one flag per object in the order of g_watched, so its
// size is also the number of questions.
std::vector<std::vector<bool>> g_marked;

// Takes the place of the line reader while a check runs. It copies the marker flags before it
// passes the call on to fed_line, because the highlight lasts only as long as the question and
// could not be seen once the check has returned.
int watching_line(const char* prompt, const std::int32_t* options, const std::int32_t* keywords, const char* text,
                  ReqLineFn fn, int flags) {
  std::vector<bool> marked;
  for (ENT_HEADER* e : g_watched) marked.push_back((e->flags2 & ENT2_MARKER) != 0);
  g_marked.push_back(marked);
  return macro_test::fed_line(prompt, options, keywords, text, fn, flags);
}

class PositionNumbersTest : public PositionTest {
 protected:
  // Both lists are globals and outlive the test, so flags left in g_marked would count as
  // questions of the next one.
  void TearDown() override {
    g_watched.clear();
    g_marked.clear();
    PositionTest::TearDown();
  }
  // Checks standing furniture (type 0, class 0) with the answers typed,
  // watching the objects for highlights.
  int check_standing(std::initializer_list<std::string> answers, std::vector<ENT_HEADER*> watched) {
    g_watched = std::move(watched);
    Feed feed(answers);
    // Set after the Feed is built, so that nothing the Feed puts into this seam can replace the
    // watcher; the answers still come through fed_line. The Feed has to live until the check
    // returns.
    macro_seams.read_line = &watching_line;
    return CheckPositionNumbers(0, 0, nullptr, 0);
  }
  static std::string kind_name(int field) { return txt_res_field(29322, field); }
  static std::string check_field(int field, std::initializer_list<std::string_view> args) {
    return text_format_strings(txt_res_field(29463, field), args);
  }
};

// The middle object gets no PlaceType at all and still counts as standing, so its 4 clashes with
// the left one's. A yes renumbers the whole kind: the right object's 7 had no conflict and becomes
// 1 all the same.
TEST_F(PositionNumbersTest, ADuplicateIsShownOnceAndYesRenumbersTheKindByPlace) {
  ENT_HEADER* left = furniture({0, 0, 0}, {600, 500, 800}, 0, 0, 4);
  ENT_HEADER* middle = furniture({1000, 0, 0}, {1600, 500, 800}, 0, -1, 4);
  ENT_HEADER* right = furniture({2000, 0, 0}, {2600, 500, 800}, 0, 0, 7);
  ASSERT_EQ(check_standing({"yes"}, {left, middle, right}), 1);
  // One question, with both objects numbered 4 highlighted and no longer after it.
  ASSERT_EQ(g_marked.size(), 1u);
  EXPECT_EQ(g_marked[0], (std::vector<bool>{true, true, false}));
  for (ENT_HEADER* e : {left, middle, right}) EXPECT_EQ(e->flags2 & ENT2_MARKER, 0u);
  const std::vector<std::string> lines = shown();
  const std::string name = kind_name(5);
  EXPECT_EQ(lines, (std::vector<std::string>{check_field(5, {"4", name}), check_field(4, {name})}));
  // Columns from the right.
  EXPECT_EQ(GetPositionAttr(right), 1);
  EXPECT_EQ(GetPositionAttr(middle), 2);
  EXPECT_EQ(GetPositionAttr(left), 3);
  // Standing furniture takes the letter at index 1 and hanging furniture has kind 0, so the letter
  // table is indexed by kind and not by PlaceType.
  const std::string letter(1, PlacementPositionLetters()[1]);
  EXPECT_EQ(label_of(right), "%%u" + letter + " 1");
  EXPECT_EQ(label_of(left), "%%u" + letter + " 3");
}

TEST_F(PositionNumbersTest, RefusingAConflictLeavesTheNumbersAsTheyWere) {
  ENT_HEADER* a = furniture({0, 0, 0}, {600, 500, 800}, 0, 0, 4);
  ENT_HEADER* b = furniture({1000, 0, 0}, {1600, 500, 800}, 0, 0, 4);
  EXPECT_EQ(check_standing({"no"}, {a, b}), 0);
  EXPECT_EQ(GetPositionAttr(a), 4);
  EXPECT_EQ(GetPositionAttr(b), 4);
  // A refused check writes no labels either; the text still holds the dash it was made with.
  EXPECT_EQ(label_of(a), "-");
  // A break ends the check the same way.
  EXPECT_EQ(check_standing({"<esc>"}, {a, b}), 0);
  EXPECT_EQ(GetPositionAttr(b), 4);
}

// The second object is built without a Position attribute. After the yes it stands further right,
// at 1000 against 0, so it gets 1 and the object that had 3 gets 2.
TEST_F(PositionNumbersTest, AMissingNumberIsShownWithOnlyItsObjectHighlighted) {
  ENT_HEADER* numbered = furniture({0, 0, 0}, {600, 500, 800}, 0, 0, 3);
  ENT_HEADER* bare = furniture({1000, 0, 0}, {1600, 500, 800}, 0, 0);
  ASSERT_EQ(check_standing({"yes"}, {numbered, bare}), 1);
  ASSERT_EQ(g_marked.size(), 1u);
  EXPECT_EQ(g_marked[0], (std::vector<bool>{false, true}));
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  // The message for a missing number takes the kind's name alone, while the one for a duplicate
  // takes the number as well.
  EXPECT_EQ(lines[0], check_field(6, {kind_name(5)}));
  EXPECT_EQ(GetPositionAttr(bare), 1);
  EXPECT_EQ(GetPositionAttr(numbered), 2);
}

// With no conflict there is no question, so no answers are fed. The gap between 2 and 9 is kept,
// and the labels are written although no number changed.
TEST_F(PositionNumbersTest, DistinctNumbersStayAndAreLabelledAndListed) {
  ENT_HEADER* a = furniture({0, 0, 0}, {600, 500, 800}, 0, 1, 9);
  ENT_HEADER* b = furniture({1000, 0, 0}, {1600, 500, 800}, 0, 1, 2);
  PositionKeyList list;
  EXPECT_EQ(CheckPositionNumbers(0, 1, &list, 0), 1);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(GetPositionAttr(a), 9);
  ASSERT_EQ(list.size(), 2u);
  // The list is ordered by number, not by creation: b with 2 comes before a with 9.
  EXPECT_EQ(list[0].object, b);
  EXPECT_EQ(list[0].kind, 0);
  EXPECT_EQ(list[1].number, 9);
  EXPECT_NEAR(list[1].hi.x, 600, 1e-9);
  EXPECT_EQ(label_of(a), PositionLabel(0, 9));
}

// Two objects whose x differs by less than 100 form one column and are numbered by rising y. At 99
// and -99 the second, at y 0, gets 1 and the first, at y 500, gets 2. At 101 the second gets 1 as
// the one further right, and at -101 the first does.
TEST_F(PositionNumbersTest, ColumnsWithin100AreOrderedUpwardsOthersFromTheRight) {
  struct Case {
    double second_x;
    int first_number, second_number;
  };
  // The first object stands higher in y; the second is moved along x.
  for (const Case& c : {Case{99, 2, 1}, Case{-99, 2, 1}, Case{101, 2, 1}, Case{-101, 1, 2}}) {
    // Without this the objects of the earlier cases would stay in the scene and be numbered along
    // with the new pair.
    scene_state_clear();
    ENT_HEADER* first = furniture({0, 500, 0}, {50, 600, 10}, 0, 0);
    ENT_HEADER* second = furniture({c.second_x, 0, 0}, {c.second_x + 50, 100, 10}, 0, 0);
    // With 1 as the last argument the kind is renumbered without asking: neither object has a
    // number, yet no answer is fed and nothing is shown.
    ASSERT_EQ(CheckPositionNumbers(0, 0, nullptr, 1), 1);
    EXPECT_EQ(GetPositionAttr(first), c.first_number) << c.second_x;
    EXPECT_EQ(GetPositionAttr(second), c.second_number) << c.second_x;
  }
  EXPECT_TRUE(shown().empty());
}

// Most objects here share the number 1, which is no conflict as long as their kinds differ. Long
// elements have kind 2 plus their LongsType, so the worktop with 0 is kind 2 and the plinth with 5
// is kind 7.
TEST_F(PositionNumbersTest, KindsAndLists) {
  ENT_HEADER* standing = furniture({0, 0, 0}, {1, 1, 1}, 0, 0, 1);
  ENT_HEADER* hanging = furniture({0, 0, 0}, {1, 1, 1}, 0, 1, 1);
  ENT_HEADER* worktop = furniture({0, 0, 0}, {1, 1, 1}, 1, 0, 1);
  ENT_HEADER* other = furniture({0, 0, 0}, {1, 1, 1}, 4, -1, 5);
  ENT_HEADER* unusual = furniture({0, 0, 0}, {1, 1, 1}, 1, 10, 1);
  ENT_HEADER* never = furniture({0, 0, 0}, {1, 1, 1}, 3, -1, 1);
  // A set of long elements: its members are counted in its place.
  ENT_HEADER* set = group();
  furn_attr_set_number(set, FA_ObjType, 2);
  lst_append_in_slot(0, &scene_state.scene_objects, set);
  // Passing false keeps the plinth out of the scene list, so it can be reached through the set
  // alone and is not counted twice.
  ENT_HEADER* plinth = member(set, furniture({0, 0, 0}, {1, 1, 1}, 1, 5, 1, false));
  // The third list starts with a stale item; its size of 2 below shows that collecting replaces
  // what a list held.
  PositionKeyList a, b, c{PositionKeyItem{}};
  ASSERT_EQ(CollectPositionNumberLists(&a, &b, &c, 0), 1);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].object, standing);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].object, hanging);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].object, worktop);
  EXPECT_EQ(c[0].kind, 2);
  EXPECT_EQ(c[1].object, plinth);
  EXPECT_EQ(c[1].kind, 7);
  // LongsType 10 lies just past the classes 0 to 9, so the object matches none of them.
  for (int cls = 0; cls <= 9; ++cls) EXPECT_EQ(PositionKindOf(unusual, 1, cls), -2) << cls;
  EXPECT_EQ(PositionKindOf(other, 4, 0), -1);
  for (int type : {0, 1, 4}) EXPECT_EQ(PositionKindOf(never, type, 0), -2);
  // An object of kind -1 is in none of the three lists but still gets a label, whereas one of kind
  // -2 keeps its dash.
  EXPECT_EQ(label_of(other), PositionLabel(-1, 5));
  EXPECT_EQ(label_of(unusual), "-");
  EXPECT_EQ(CheckAllPositionNumbers(0), 1);
  // An empty scene has nothing to check.
  scene_state_clear();
  EXPECT_EQ(CheckAllPositionNumbers(0), 1);
}

// The object's own text comes before the kept one in the member list, so label_of reads the text
// that is to change. The kept text has to be checked directly.
TEST_F(PositionNumbersTest, LabelsGoOnTextsThatAreNotKeptVisible) {
  ENT_HEADER* e = furniture({0, 0, 0}, {1, 1, 1}, 0, 0, 1);
  ENT_HEADER* kept = member(e, label_text());
  const char yes[10] = {1};
  ASSERT_TRUE(obj_set_attr(furn_attrs[FA_NoHide], kept, yes));
  ENT_HEADER* inner = member(e, group());
  ENT_HEADER* nested = member(inner, label_text());
  // Hidden texts are labelled too, and so are texts inside nested groups; what spares a text is
  // the NoHide attribute.
  nested->flags |= ENT_HIDDEN;
  EXPECT_EQ(SetObjectPositionLabel(3, 12, e), 1);
  EXPECT_EQ(label_of(e), PositionLabel(3, 12));
  EXPECT_EQ(label_of(inner), PositionLabel(3, 12));
  EXPECT_EQ(draft_text_lines(ent_data_as<TEXT_REC>(kept)->text), std::vector<std::string>{"-"});
  // The letters: the module's table, "А" for other products, '?' beyond the table.
  furn_neighbours.position_letters = [] { return "PQabcdefghij"; };
  // Kind 2 picks the third letter of the table set above, which is a.
  EXPECT_EQ(PositionLabel(2, 7), "%%ua 7");
  EXPECT_EQ(PositionLetter(-1), '\xC0');
  // The table has twelve letters, at indexes 0 to 11, so 12 is the first index past its end.
  EXPECT_EQ(PositionLetter(12), '?');
}

}  // namespace
