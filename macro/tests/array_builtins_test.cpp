// Array, bit, text-search, object-data and plane-element built-ins over the
// macro sample scene, with a PolyLine, a Text and a Dim added.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/app/seams.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/seg2d.h"
#include "macro/array_builtins.h"
#include "macro/tests/macro_sample_env.h"
#include "platform/files/paths.h"
#include "scene/tests/drafting/draft_fixture.h"
#include "scene/undo/undo.h"
#include "testing/temp_folder.h"

namespace {

using macro_test::said;
using macro_test::value_text;

// Pairs a macro expression with the text its value must format to. An expression may itself
// assign, as in t[2]="ABC", so a row can set up state that the rows after it read.
struct ArrCase {
  std::string expression;
  std::string value;
};

// Fixture that adds a polyline, a text and a dimension to the sample scene and binds them to the
// macro names pl, tx and dm. Its helpers drive the built-ins through macro expressions, and
// dim_template() looks at the stored record directly.
class ArrayBuiltinsTest : public macro_test::MacroSampleTest {
 protected:
  void SetUp() override {
    MacroSampleTest::SetUp();
    // A fatal assertion inside a called function returns only from that function, so the failure
    // has to be tested here before the setup goes on.
    if (HasFatalFailure()) return;
    mac_array_builtins_install();
    // Empties the plane-element store so that numbering starts at 1 again; the tests name elements
    // by fixed numbers and must not depend on tests run earlier in the same process.
    mac_unobj_store_free(1);
    draft_test::draft_setup(draft_test::test_font());
    if (HasFatalFailure()) return;
    // An open run of three lines: (0,0) (1,0) (1,1) (0,1).
    pl = obj_alloc(OT_POLYLINE);
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    const D_POINT corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Three lines join four corners, and the side from (0,1) back to (0,0) is left out, which
    // keeps the contour open and gives GetNumPline(pl) its answer of 3.
    for (int k = 0; k < 3; ++k) {
      CNT_PRIM line;
      seg2d_set_line(&line, corners[k].x, corners[k].y, corners[k + 1].x, corners[k + 1].y);
      ASSERT_EQ(cntb_add_primitive(&b, &line, 1e-7, 0), 1);
    }
    ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(pl), 1), nullptr);
    const D_POINT at{5, 0, 0};
    tx = obj_new_text(&at, 0, 5, 0, "AB", 0);
    ASSERT_NE(tx, nullptr);
    dm = obj_alloc(OT_DIM);
    // A linear dimension from (0, 0) to (20, 0), style 0 with the template
    // "<>", in a frame turned a quarter about z and moved by (100, 50, 7).
    DIM_REC linear;
    // The whole record is copied into the entity below, so fields not set here have to be zero.
    // ends[0] relies on this: it stays at (0,0,0), which makes the measured length 20.
    std::memset(&linear, 0, sizeof linear);
    linear.style = drafting_state.draft_settings->dim_styles[0];
    linear.d = drafting_state.draft_settings->dim;
    linear.frame = kDimFrame;
    linear.ends[1] = {20, 0, 0};
    linear.objects[0] = {0, -10, 0};
    linear.objects[1] = {20, -10, 0};
    linear.centre = {5, 5, 1};
    linear.text_pts[0] = {10, -12, 0};
    linear.text_pts[1] = {12, -12, 2};
    linear.length_factor = 1.0;
    // The length 3 counts the two characters and the closing zero byte, the same three bytes
    // dim_template() returns for this template.
    linear.style.text_template = draft_set_block(DRAFT_LIST_TEXTS, "<>", 3);
    std::memcpy(ent_data(dm), &linear, sizeof linear);
    // Each entity goes into the scene list of slot 0 and is also bound to a macro variable, since
    // the expressions reach it by name.
    for (auto [name, e] : {std::pair{"pl", pl}, {"tx", tx}, {"dm", dm}}) {
      lst_append_in_slot(0, &scene_state.scene_objects, e);
      refer(name, e);
    }
  }
  void TearDown() override {
    // Puts back the default seams, otherwise the lambdas installed by one test would still answer
    // in the next.
    array_builtin_seams = ARRAY_BUILTIN_SEAMS{};
    mac_unobj_store_free(1);
    MacroSampleTest::TearDown();
    draft_info_free();
  }
  // Evaluates the rows in order in one macro state, so moving a row can change what later rows
  // see. A mismatch is reported with its expression and the remaining rows still run. The format
  // applies to numbers; pass another one where "%g" with its six digits would hide a difference.
  static void check(const std::vector<ArrCase>& cases, const char* format = "%g") {
    for (const ArrCase& c : cases) EXPECT_EQ(value_text(c.expression, format), c.value) << c.expression;
  }
  // Defines arrays from name, rows and columns. Zero columns makes a one-dimensional array: {"n",
  // 5, 0} is indexed as n[5], {"w", 2, 2} as w[2,2].
  static void arrays(std::initializer_list<std::tuple<const char*, int, int>> shapes) {
    for (auto [name, rows, columns] : shapes) ASSERT_TRUE(mac_define_array(name, rows, columns)) << name;
  }

  // Writes numbers into a one-dimensional array from its first element.
  static void put_numbers(const char* name, std::initializer_list<double> values) {
    // Stores through the interpreter's element pointers rather than by evaluating text, which lets
    // NaN and infinities into an array. Elements count from 1, hence the increment before use.
    MAC_ARRAY a;
    ASSERT_TRUE(mac_get_array_arg(mac_lookup_var(name, 1, 0), &a)) << name;
    int i = 0;
    for (double x : values) ASSERT_TRUE(mac_store_value(mac_array_elem_ptr(a, ++i, 0), MAC_NUMBER, &x)) << name;
  }
  // The dimension's stored template.
  std::string dim_template() const {
    // Copies the record out of the entity, then asks for a copy of the template block, which
    // belongs to this function and is freed here. A negative length is taken as zero. The text
    // keeps its closing zero byte, so comparisons must include it.
    DIM_REC d;
    std::memcpy(&d, ent_data(dm), sizeof d);
    std::int32_t n = 0;
    std::uint8_t* block = draft_block_copy(d.style.text_template, &n);
    std::string text(reinterpret_cast<const char*>(block), static_cast<std::size_t>(std::max(n, 0)));
    std::free(block);
    return text;
  }

  // Maps local (x, y, z) to world (100 - y, 50 + x, 7 + z). The second end (20, 0, 0) thus lands
  // on (100, 70, 7), which is why the tests read 100 from d[6] and 70 from d[7].
  static constexpr MAT4 kDimFrame = {{0, -1, 0, 100, 1, 0, 0, 50, 0, 0, 1, 7, 0, 0, 0, 1}};
  // Handed over to the scene list in SetUp; the fixture keeps plain pointers and does not free
  // them.
  ENT_HEADER* pl = nullptr;
  ENT_HEADER* tx = nullptr;
  ENT_HEADER* dm = nullptr;
};

TEST_F(ArrayBuiltinsTest, EveryRowOfTheFamilyHasItsHandler) {
  const std::int16_t codes[] = {477, 478, 535, 536, 495, 496, 497, 537, 538, 539, 503, 484, 476, 441, 483,
                                480, 481, 482, 501, 499, 443, 444, 522, 523, 524, 525, 528, 529, 530};
  // Counts table entries whose code is in the list. A code absent from the table leaves the count
  // short of the 29 listed, so the test covers registration as well as the handler of each entry
  // found.
  int found = 0;
  for (int k = 0; k < mac_interp.builtin_count; ++k)
    for (std::int16_t code : codes)
      if (mac_interp.builtins[k]->code == code) {
        ++found;
        EXPECT_NE(mac_interp.builtins[k]->handler, &mac_builtin_not_yet) << mac_interp.builtins[k]->name;
      }
  EXPECT_EQ(found, static_cast<int>(std::size(codes)));
}

TEST_F(ArrayBuiltinsTest, FillCopyAndSearch) {
  arrays({{"n", 5, 0}, {"t", 3, 0}, {"s", 2, 0}, {"w", 2, 2}});
  // CopyArray takes the target and its start, then the source and its start, then an optional
  // count. The rows build on each other: s becomes 7, 7, then n becomes "abc", "ABC", "abc", 7, 7,
  // and two more copies leave n as 7, "ABC", "abc", "abc", "ABC". InList answers 1 for a match at
  // any position, while InStr gives a position counted from 1, or 0 when nothing is found from the
  // start on.
  check({
      {"InitArray(n,7)", "5"},
      {"n[5]", "7"},
      {"InitArray(w,\"x\")", "4"},
      {"w[2,2]", "x"},
      {"InitArray(n,t)", "<error 0>"},  // another kind: no error code
      {"InitArray(t,\"abc\")", "3"},
      {"t[2]=\"ABC\"", "ABC"},
      // Copying stops at the smaller array, at a given count, or at the target's end.
      {"CopyArray(s,1,n,1)", "2"},
      {"CopyArray(n,1,t,1)", "3"},
      {"n[3]", "abc"},
      {"n[4]", "7"},
      {"CopyArray(n,4,t,1)", "2"},
      {"CopyArray(n,1,s,1,1)", "1"},
      {"CopyArray(n,0,s,1)", "0"},
      {"CopyArray(n,1,s,1,-1)", "0"},
      {"CopyArray(n,1,s,1,1,1)", "<error 16>"},
      // Numbers within the length tolerance, texts case-blind, arrays element by element.
      {"InList(2,2.00000001)", "1"},
      {"InList(2,2.001,3)", "0"},
      {"InList(\"abc\",\"x\",\"ABC\")", "1"},
      {"InList(\"ABC\",t)", "1"},
      {"InList(7,s,1)", "1"},
      {"InList(w,1)", "<error 11>"},
      {"InStr(5,\"abc\",\"c\",0)", "0"},
      {"InStr(0,\"abcabc\",\"c\",0)", "3"},
      {"InStr(4,\"abcabc\",\"c\",0)", "6"},
      {"InStr(1,\"xABc\",\"bC\",1)", "3"},
      {"InStr(1,\"xABc\",\"bC\",0)", "0"},
      {"InStr(4,\"abc\",\"\",0)", "0"},
  });
  // Drops the messages collected by the rows above, so that the comparison at the end sees just
  // the two 5031 messages.
  shown();
  // A kind that is neither the value's nor an array, and an array element of
  // another kind, show 5031; every argument before is still read.
  EXPECT_EQ(value_text("InList(2,2,\"x\")"), "<error 0>");
  // The first element of n is 7 and does match, yet the text in the second element still makes the
  // whole call fail.
  EXPECT_EQ(value_text("InList(7,n)"), "<error 0>");  // n holds texts and numbers now
  EXPECT_EQ(shown(), (std::vector<std::string>{said(5031), said(5031)}));
}

TEST_F(ArrayBuiltinsTest, BitsUseTheLowThirtyTwoBits) {
  // The Bit functions take a mask, the NBit functions a bit number from 1: BitClear(7,2) removes
  // the value 2 and gives 5, NBitClear(15,3) removes the third bit, value 4, and gives 11. The
  // "%.0f" format is needed because "%g" would print -2147483648 as -2.14748e+09.
  check({
      {"BitClear(7,2)", "5"},
      {"BitSet(5,2)", "7"},
      {"BitTest(6,1)", "0"},
      {"BitTest(6,2.9)", "1"},                  // truncated toward zero
      {"BitSet(4294967296,1)", "1"},            // bit 32 is gone
      {"BitSet(2147483648,0)", "-2147483648"},  // the result is signed
      {"BitClear(-1,1)", "-2"},
      {"NBitSet(0,1)", "1"},
      {"NBitSet(0,33)", "1"},  // the shift wraps at 32
      {"NBitSet(0,32)", "-2147483648"},
      {"NBitClear(15,3)", "11"},
      {"NBitTest(8,4)", "1"},
      {"NBitTest(8,3)", "0"},
  }, "%.0f");
}

TEST_F(ArrayBuiltinsTest, SortsEachColumnOnItsOwn) {
  arrays({{"m", 3, 2}, {"v", 4, 0}, {"one", 1, 0}, {"mix", 3, 0}, {"inf", 2, 0}, {"nan", 4, 0}, {"nd", 4, 0}});
  // Column one of m is 3, 1, 2 and column two is b, c, B. Sorted separately, the first row becomes
  // 1 and "B", although 1 stood beside "c" before, so rows do not stay together.
  let({"m[1,1]=3", "m[2,1]=1", "m[3,1]=2", "m[1,2]=\"b\"", "m[2,2]=\"c\"", "m[3,2]=\"B\"", "v[1]=2", "v[2]=-1",
       "v[3]=2.0000000001", "v[4]=0", "one[1]=\"z\"", "mix[1]=1", "mix[2]=\"a\"", "mix[3]=0"});
  // Values the language cannot write.
  const double inf = HUGE_VAL, nan = std::nan("");
  // Both arrays hold 1, NaN, -inf, 0. Ascending order must give -inf, 0, 1, NaN and descending
  // order 1, 0, -inf, NaN, so reversing the ascending result would not be enough.
  for (const char* name : {"nan", "nd"}) put_numbers(name, {1, nan, -inf, 0});
  // Infinity minus infinity is NaN, so a comparison by difference could not rate these two
  // elements equal.
  put_numbers("inf", {inf, inf});
  check({
      {"SortArray(m)", "1"},
      {"m[1,1]", "1"},
      {"m[2,1]", "2"},
      {"m[3,1]", "3"},
      {"m[1,2]", "B"},  // bytes: capitals first
      {"m[2,2]", "b"},
      {"m[3,2]", "c"},
      {"SortArray(v,0)", "1"},
      {"v[1]", "2"},
      {"v[4]", "-1"},
      {"SortArray(one)", "1"},
      {"SortArray(mix)", "0"},
      {"mix[3]", "0"},  // left as it was
      // Equal infinities are equal; NaN goes last either way.
      {"SortArray(inf)", "1"},
      {"SortArray(inf,0)", "1"},
      {"inf[1]+inf[2]", "inf"},
      {"SortArray(nan)", "1"},
      {"nan[1]", "-inf"},
      {"nan[2]", "0"},
      {"nan[3]", "1"},
      {"nan[4]", "nan"},
      {"SortArray(nd,0)", "1"},
      {"nd[1]", "1"},
      {"nd[3]", "-inf"},
      {"nd[4]", "nan"},
      {"SortArray()", "<error 16>"},
      {"SortArray(v,1,1)", "<error 16>"},
      {"SortArray(1)", "<error 8>"},
  });
}

TEST_F(ArrayBuiltinsTest, PlaneElementsAreNumberedOnceAndFreedOnce) {
  arrays({{"p", 6, 0}, {"q", 6, 0}, {"short", 1, 0}, {"nums", 5, 0}});
  // p serves as input for several element types; k starts at -1 so that the 0 read later must have
  // been written by GetUnObj2D, which returns the element type through it.
  let({"p[1]=10", "p[2]=0", "p[3]=1", "p[4]=2", "p[5]=3", "p[6]=4", "k=-1"});
  // The numbers depend on the order of the rows: 1 to 3 come from the first adds, and 4 follows
  // although 1 was freed. The polyline's second and third lines become 5 and 6, and the last is
  // (1,1) to (0,1), read back as q[3]=0 and q[4]=1. GetUnObj2D and PlnUnObjArr fill no more slots
  // than the array has and return how many they wrote, as the one-slot array shows.
  check({
      {"AddUnObj2D(0,1,p)", "1"},  // r 10, a 0: the point (0, 10)
      {"GetUnObj2D(1,k,q)", "2"},
      {"k", "0"},
      {"q[1]", "0"},
      {"q[2]", "10"},
      {"AddUnObj2D(2,0,p)", "2"},  // start, end, then the middle point
      {"GetUnObj2D(2,k,q)", "6"},
      {"k", "2"},
      {"q[5]", "3"},
      {"GetUnObj2D(2,k,short)", "1"},
      {"p[4]=1.9", "1.9"},
      {"AddUnObj2D(3,0,p)", "3"},  // the direction truncated
      {"GetUnObj2D(3,k,q)", "4"},
      {"q[4]", "1"},
      {"AddUnObj2D(1,0,short)", "<error 29>"},
      {"FreeUnObj2D(1)", "1"},
      {"FreeUnObj2D(1)", "0"},
      {"FreeUnObj2D(0)", "0"},
      {"FreeUnObj2D(2.5)", "0"},
      {"AddUnObj2D(0,0,p)", "4"},  // numbers are not handed out again
      {"MaxUnObj2D()", "4"},
      {"TypeUnObj2D()", "0"},
      // A PolyLine's pieces become elements from the first one asked for.
      {"GetNumPline(pl)", "3"},
      {"GetNumPline(c)", "0"},
      {"PlnUnObjArr(pl,2,nums)", "2"},
      {"nums[1]", "5"},
      {"nums[2]", "6"},
      {"GetUnObj2D(6,k,q)", "4"},
      {"q[3]", "0"},
      {"q[4]", "1"},
      {"PlnUnObjArr(pl,0,short)", "1"},
      {"PlnUnObjArr(c,1,nums)", "0"},
  });
  // Clears earlier messages so that line k below belongs to refused row k.
  shown();
  // Each of these rows must show exactly one message. The first asks for the element freed above,
  // the others pass type, form or start values that are turned down.
  const std::vector<ArrCase> refused = {
      {"GetUnObj2D(1,k,q)", "<error 0>"},
      {"AddUnObj2D(1,1,p)", "<error 0>"},
      {"AddUnObj2D(4,0,p)", "<error 0>"},
      {"AddUnObj2D(3,1,p)", "<error 0>"},
      {"PlnUnObjArr(pl,4,nums)", "0"},
  };
  check(refused);
  std::vector<std::string> lines = shown();
  ASSERT_EQ(lines.size(), refused.size());
  const auto starts = [&](int k, const std::string& prefix) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(lines[static_cast<std::size_t>(k)].rfind(prefix, 0), 0u) << lines[static_cast<std::size_t>(k)];
  };
  starts(0, "GetUnObj2D. ");
  starts(1, "AddUnObj2D. ");
  starts(2, "AddUnObj2D. ");
  starts(3, "AddUnObj2D. ");
  starts(4, "PlnUnObjArr");
  EXPECT_NE(lines[0].find('1'), std::string::npos);
  EXPECT_NE(lines[1].find("'Line'"), std::string::npos);
  // Seven elements were numbered in all: four by AddUnObj2D, two by the first PlnUnObjArr call and
  // one by the call with the one-slot array. One was freed, and the refused calls added none,
  // which leaves 6.
  EXPECT_EQ(unobj_store_size(), 6);

  // A line, a run of two spline pieces, a line: the run is one element, and
  // GetNumPline counts what PlnUnObjArr walks.
  ENT_HEADER* sp = obj_alloc(OT_POLYLINE);
  CNT_BUILDER b;
  cntb_init(&b, 0, nullptr, 0);
  CNT_PRIM piece;
  seg2d_set_line(&piece, -1, 0, 0, 0);
  ASSERT_EQ(cntb_add_primitive(&b, &piece, 1e-7, 0), 1);
  // A spline primitive carries its own growable array of Bezier pieces, which has to be
  // initialised before anything is appended and released after use.
  CNT_PRIM run{};
  run.kind = CNTP_SPLINE;
  run.g.spline.degree = 2;
  barr_init(&run.g.spline.pieces, sizeof(BEZIER_PIECE));
  // The pieces have control points (0,0), (1,1), (2,0) and (2,0), (3,1), (4,0). They meet at x =
  // 2, and the run joins the line ending at x = 0 to the one starting at x = 4.
  for (double x : {0.0, 2.0}) {
    BEZIER_PIECE bp{};
    bp.degree = 2;
    bp.points[0] = {x, 0, 0, 1};
    bp.points[1] = {x + 1, 1, 0, 1};
    bp.points[2] = {x + 2, 0, 0, 1};
    ASSERT_TRUE(barr_append(&run.g.spline.pieces, &bp));
  }
  ASSERT_EQ(cntb_add_primitive(&b, &run, 1e-7, 0), 1);
  // Releases the local piece array. The contour is taken and read after this, so the test relies
  // on the builder holding its own copy of the pieces.
  cntprim_free(&run);
  seg2d_set_line(&piece, 4, 0, 5, 0);
  ASSERT_EQ(cntb_add_primitive(&b, &piece, 1e-7, 0), 1);
  ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(sp), 1), nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, sp);
  refer("sp", sp);
  // Four curve pieces give three elements. Starting at the third therefore yields one element, the
  // line from x = 4 to x = 5, whose end is read from q[3].
  check({
      {"GetNumPline(sp)", "3"},
      {"PlnUnObjArr(sp,1,nums)", "3"},
      {"PlnUnObjArr(sp,3,nums)", "1"},
      {"GetUnObj2D(nums[1],k,q)", "4"},  // the last line
      {"q[3]", "5"},
  });
  EXPECT_TRUE(shown().empty());
}

// PutDimInfo is part of the step it runs in: undone, the dimension has its
// old points and template back (the old text kept alive by the step), redone
// the new ones.
TEST_F(ArrayBuiltinsTest, PutDimInfoIsUndoneAndRedone) {
  int count = 0;
  const UNDO_KIND_ROW* rows = undo_core_kinds(&count);
  // Registers the core undo kinds that have a handler, so that the step recorded below can be
  // played back and forth. undo_kinds_clear() removes them at the end.
  for (int k = 0; k < count; ++k)
    if (rows[k].handler) undo_kind_add(rows[k].code, rows[k].size, 0, rows[k].handler);
  arrays({{"d", 48, 0}});
  // Reads the dimension and edits only the macro array. World y is 50 plus local x, so 80 in d[7]
  // moves the second end from local x 20 to 30.
  check({{"getdiminfo(dm,d)", "48"}, {"d[7]=80", "80"}, {"d[18]=\"X <>\"", "X <>"}});
  // The step encloses the write alone, so the single entry on the undo stack comes from
  // PutDimInfo.
  undo_begin_step(1);
  check({{"PutDimInfo(dm,d)", "48"}});
  undo_commit_step();
  ASSERT_EQ(undo_count(), 1);
  const std::string changed = dim_template();
  // d[1] is the measured length, 20 before and 30 after. The array is filled afresh by the first
  // row of each list; without that, the rows would test values left over from the previous read.
  const std::vector<ArrCase> before = {{"getdiminfo(dm,d)", "48"}, {"d[1]", "20"}, {"d[7]", "70"}, {"d[18]", "<>"}};
  const std::vector<ArrCase> after = {{"getdiminfo(dm,d)", "48"}, {"d[1]", "30"}, {"d[7]", "80"}, {"d[18]", "X <>"}};
  ASSERT_EQ(undo_steps_back(1), 1);
  check(before);
  ASSERT_EQ(undo_steps_forward(1), 1);
  check(after);
  EXPECT_EQ(dim_template(), changed);
  // A second undo after the redo checks that the old points and the old template survive a full
  // round trip.
  ASSERT_EQ(undo_steps_back(1), 1);
  check(before);
  undo_kinds_clear();
}

TEST_F(ArrayBuiltinsTest, ObjectDataTextsAndDimensions) {
  arrays({{"one", 1, 0}, {"five", 5, 0}, {"a", 8, 0}, {"d", 48, 0}, {"part", 5, 0}, {"dir", 3, 0}, {"rows", 3, 0}});
  let({"rows[1]=\"A\"", "rows[2]=\"AB\"", "rows[3]=\"C\""});
  // Sets the properties read back through l1. The width 25 comes out as 2.5 in five[4], a tenth of
  // the stored number.
  l_[0]->colour = 4;
  l_[0]->line_width = 25;
  l_[0]->line_scale = 1.5f;
  // An object of the wrong kind gives -1 from the text and dimension functions. Each write is
  // followed by a fresh read, because the array would otherwise just repeat what was assigned to
  // it. PutTextInfo takes 6 of the 8 elements GetTextInfo delivers. The literal "\x01" "A" is
  // split in two, since C++ would read the A as a further hex digit.
  check({
      {"GetObjProp(l1,one)", "1"},
      {"one[1]", "4"},
      {"GetObjProp(l1,five)", "5"},
      {"five[2]", "A"},
      {"five[4]", "2.5"},
      {"five[5]", "1.5"},
      {"GetTextInfo(c,a)", "-1"},
      {"GetTextLine(c,a)", "-1"},
      {"PutTextInfo(c,a)", "-1"},
      {"getdiminfo(c,d)", "-1"},
      {"PutDimInfo(c,d)", "-1"},
      {"GetTextInfo(tx,a)", "8"},
      {"a[1]", "test.shx"},
      {"a[2]", "5"},
      {"a[7]", "1"},
      {"a[8]", "AB"},
      {"GetTextLine(tx,a)", "1"},
      {"a[2]=10", "10"},
      {"PutTextInfo(tx,a)", "<error 0>"},  // "AB" names no font: nothing changes
      {"GetTextInfo(tx,five)", "5"},
      {"five[2]", "5"},
      {"a[1]=\"TEST.SHX\"", "TEST.SHX"},
      {"PutTextInfo(tx,a)", "6"},
      {"GetTextInfo(tx,five)", "5"},
      {"five[2]", "10"},
      {"getdiminfo(dm,d)", "48"},
      {"d[1]", "20"},
      {"d[6]", "100"},  // the second end, in world coordinates
      {"d[7]", "70"},
      {"d[18]", "<>"},
      {"d[19]", ""},
      {"d[48]", "1"},
      {"getdiminfo(dm,part)", "5"},
      {"d[7]=80", "80"},
      {"PutDimInfo(dm,d)", "48"},
      {"getdiminfo(dm,d)", "48"},
      {"d[1]", "30"},
      // Element 18 is the first line of the template, 19..22 the lines after it.
      {"d[19]=\"Note\"", "Note"},
      {"PutDimInfo(dm,d)", "48"},
      {"getdiminfo(dm,d)", "48"},
      {"d[18]", "<>"},
      {"d[19]", "Note"},
      {"d[20]", ""},
      {"d[18]=\"X <>\"", "X <>"},
      {"d[19]=\"\"", ""},
      {"PutDimInfo(dm,d)", "48"},
      {"getdiminfo(dm,d)", "48"},
      {"d[18]", "X <>"},
      {"d[19]", ""},
      // A leading list mark would turn one line into an unterminated list.
      {"d[18]=\"\x01<>\"", "\x01<>"},
      {"PutDimInfo(dm,d)", "48"},
      {"getdiminfo(dm,d)", "48"},
      {"d[18]", "<>"},
      {"w=0", "0"},
      {"h=0", "0"},
      {"GetRectText(tx,w,h)", "1"},
      {"GetRectText(tx,w,h,1)", "<error 16>"},
      {"GetRectText(c,w,h)", "<error 8>"},
      {"GetRectText(\"A\",w,h)", "1"},
      {"w", "10"},
      {"h", "5"},
      {"GetRectText(\"\x01" "A\",w,h)", "1"},
      {"w", "10"},
      {"h", "5"},
      {"GetRectText(a,w,h,0)", "<error 29>"},
      {"GetRectText(rows,w,h)", "3"},
      {"h>15", "1"},  // three lines of height 5 and the gaps between them
      {"GetRectText(rows,w,h,2,1)", "1"},
      {"w>10", "1"},  // wider than the "A" alone
      {"GetRectText(rows,w,h,4)", "0"},
      {"GetRectText(rows,w,h,1,2,3)", "<error 16>"},
      {"GetRectText(1,w,h)", "<error 8>"},
      {"SurfSquare(l1)", "0"},
      // Without their neighbours these answer empty or nothing written.
      {"getprotomac(\"lib\")", ""},
      {"gettobjmac(\"x.mac\")", ""},
      {"ExportVI(one,0,dir,\"v.vi\",0)", "0"},
      {"ExportVI(one,0,dir,\"v.vi\",0,1)", "<error 16>"},
  });
  // The list mark was dropped on writing, leaving the plain three-byte template. The explicit
  // length keeps the closing zero byte in the comparison.
  EXPECT_EQ(dim_template(), std::string("<>\0", 3));
  shown();
  EXPECT_EQ(value_text("ExportVI(one,0,dir,\"v.vi\",0,1,0,0)"), "<error 0>");
  // A count of 0 is refused with a message, whereas a start beyond the last row, as in the 4
  // above, quietly gives 0.
  EXPECT_EQ(value_text("GetRectText(rows,w,h,1,0)"), "<error 0>");
  EXPECT_EQ(shown(), (std::vector<std::string>{said(4173), said(12528, "GetRectText(,,,,Num)")}));
}

TEST_F(ArrayBuiltinsTest, DimensionPointsTravelThroughTheFrame) {
  arrays({{"d", 48, 0}});
  ASSERT_EQ(value_text("getdiminfo(dm,d)"), "48");
  DIM_REC before;
  std::memcpy(&before, ent_data(dm), sizeof before);
  const D_POINT local[7] = {before.ends[0], before.ends[1], before.objects[0], before.objects[1],
                            before.centre,  before.text_pts[0], before.text_pts[1]};
  // First array element of each point, in the same order as local and back; y and z follow in the
  // next two elements. The two lists and this table must be changed together.
  const int first[7] = {3, 6, 9, 12, 15, 41, 44};
  // Every point in world coordinates, then each moved by (1, 2, 3) in the world.
  const D_POINT shift{1, 2, 3};
  for (int k = 0; k < 7; ++k) {
    D_POINT w;
    mat4_xform_point(&kDimFrame, &local[k], &w);
    const double expect[3] = {w.x, w.y, w.z}, moved[3] = {w.x + shift.x, w.y + shift.y, w.z + shift.z};
    for (int c = 0; c < 3; ++c) {
      const std::string element = "d[" + std::to_string(first[k] + c) + "]";
      // Seventeen significant digits carry a double through text without loss, which the tolerance
      // of 1e-9 needs.
      EXPECT_NEAR(std::stod(value_text(element, "%.17g")), expect[c], 1e-9) << element;
      // std::to_string writes six decimals, enough here because the moved coordinates are whole
      // numbers. The temporary string lives until the call ends, so its c_str() stays valid.
      let({(element + "=" + std::to_string(moved[c])).c_str()});
    }
  }
  ASSERT_EQ(value_text("PutDimInfo(dm,d)"), "48");
  DIM_REC after;
  std::memcpy(&after, ent_data(dm), sizeof after);
  const D_POINT back[7] = {after.ends[0], after.ends[1], after.objects[0], after.objects[1],
                           after.centre,  after.text_pts[0], after.text_pts[1]};
  // The frame takes local x to world y and local y to world -x.
  const D_POINT local_shift{shift.y, -shift.x, shift.z};
  // The world shift (1, 2, 3) becomes (2, -1, 3) in the dimension's own axes. Writing back must
  // therefore apply the inverse of the frame, not just subtract its offset.
  for (int k = 0; k < 7; ++k) {
    EXPECT_NEAR(back[k].x, local[k].x + local_shift.x, 1e-9) << k;
    EXPECT_NEAR(back[k].y, local[k].y + local_shift.y, 1e-9) << k;
    EXPECT_NEAR(back[k].z, local[k].z + local_shift.z, 1e-9) << k;
  }
}

TEST_F(ArrayBuiltinsTest, PutTextInfoLoadsTheFontItNames) {
  ordel_test::TempFolder fonts{"array_fonts"};
  // Puts a real font file under a name used only here, so finding it depends on the font folder
  // set on the next line.
  std::filesystem::copy_file(plat::program_folder() + "ordel.shx", fonts.str() + "Second.shx");
  std::snprintf(drafting_state.draft_info->font_folder, DRAFT_PATH_SIZE, "%s", fonts.str().c_str());
  arrays({{"a", 8, 0}, {"t", 1, 0}});
  // The name is matched without regard to case, and the text then reports the file's own spelling,
  // "Second.shx". The failed change to a missing font leaves that font in place.
  check({
      {"GetTextInfo(tx,a)", "8"},
      {"a[1]=\"second.shx\"", "second.shx"},
      {"PutTextInfo(tx,a)", "6"},
      {"GetTextInfo(tx,t)", "1"},
      {"t[1]", "Second.shx"},
      {"a[1]=\"missing.shx\"", "missing.shx"},
      {"PutTextInfo(tx,a)", "<error 0>"},
      {"GetTextInfo(tx,t)", "1"},
      {"t[1]", "Second.shx"},
  });
  const std::vector<std::string> lines = shown();
  // One message in total means that loading the second font showed nothing and only the missing
  // one was reported.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("missing.shx"), std::string::npos);
}

// What the exporter stand-in was handed.
struct ArrExportCall {
  int count;
  double angle;
  int flag, kind, flag_x, flag_y;
  std::string path;
};
// The exporter lambda captures nothing, so it records its calls in a variable at namespace scope.
// The test clears it before the first export.
std::vector<ArrExportCall> g_arr_exports;

TEST_F(ArrayBuiltinsTest, NeighboursAnswerThroughTheirSeams) {
  // Hands the folder back in quotation marks, which getprotomac is expected to strip. Returning 0
  // for another name makes the macro's answer an empty text.
  array_builtin_seams.proto_library_folder = [](const char* name, char* out) {
    if (std::strcmp(name, "Kitchen") != 0) return 0;
    std::strcpy(out, "\"/lib/kitchen/\"");
    return 1;
  };
  // The recorded file and the one asked for differ in folder and case, yet gettobjmac still
  // matches them by file name.
  array_builtin_seams.param_engine_record = [](const char** file, const char** text) {
    *file = "/work/objects/Chair.mac";
    *text = "recorded";
    return 1;
  };
  // Kind 1 has the extension wmf, so ExportVI must turn "pic.old" into "pic.wmf" before it calls
  // the exporter.
  array_builtin_seams.picture_kind_count = [] { return 3; };
  array_builtin_seams.picture_kind_extension = [](int kind) { return kind == 1 ? "wmf" : "bmp"; };
  // Records its arguments and returns 1 for each call. The macro's value is still 0 when no
  // picture kind is given; only the call with a kind passes as 1.
  array_builtin_seams.view_image_export = [](void* const*, int count, const double*, double angle, int flag,
                                             const char* path, int kind, int flag_x, int flag_y) {
    g_arr_exports.push_back({count, angle, flag, kind, flag_x, flag_y, path});
    return 1;
  };
  g_arr_exports.clear();
  arrays({{"objs", 2, 0}, {"dir", 3, 0}});
  let({"objs[1]=l1", "objs[2]=c", "dir[3]=1"});
  check({
      {"getprotomac(\"Kitchen\")", "/lib/kitchen/"},
      {"getprotomac(\"Bath\")", ""},
      {"gettobjmac(\"d:/other/CHAIR.MAC\")", "recorded"},
      {"gettobjmac(\"table.mac\")", ""},
      {"ExportVI(objs,2,dir,\"v.vi\",0)", "0"},
      {"ExportVI(objs,1,dir,\"pic.old\",1e-7,1,1,0)", "1"},
      {"ExportVI(objs,3,dir,\"v.vi\",0)", "<error 29>"},
  });
  // The third row asks for 3 objects from an array of 2 and ends in error 29 without reaching the
  // exporter.
  ASSERT_EQ(g_arr_exports.size(), 2u);
  EXPECT_EQ(g_arr_exports[0].count, 2);
  // Leaving out the picture kind is passed on as -1, and the path then keeps its extension.
  EXPECT_EQ(g_arr_exports[0].kind, -1);
  EXPECT_EQ(g_arr_exports[0].path, "v.vi");
  EXPECT_EQ(g_arr_exports[1].count, 1);
  EXPECT_EQ(g_arr_exports[1].kind, 1);
  EXPECT_EQ(g_arr_exports[1].path, "pic.wmf");
  EXPECT_EQ(g_arr_exports[1].flag, 0);  // below the angle tolerance
  EXPECT_EQ(g_arr_exports[1].flag_x, 1);
  EXPECT_EQ(g_arr_exports[1].flag_y, 0);
  EXPECT_EQ(g_arr_exports[1].angle, 0);
  // Only the export with a picture kind shows a message, and it names the file with the replaced
  // extension.
  EXPECT_EQ(shown(), std::vector<std::string>{said(12560, "pic.wmf")});
  // A null direction is looked along with the angle pi.
  let({"dir[3]=0"});
  EXPECT_EQ(value_text("ExportVI(objs,1,dir,\"v.vi\",0)"), "0");
  ASSERT_EQ(g_arr_exports.size(), 3u);
  EXPECT_DOUBLE_EQ(g_arr_exports[2].angle, GEO_PI);
}

}  // namespace
