/*
 * Checks the database helpers against a real test database, then a few small routines, then the
 * builders that make polylines and arcs. The database part covers counted transactions, reading
 * fields with a default for null, and statements with bound values. For the builders the fixture
 * replaces object_services with stubs that write each call into a Kernel log, and the tests
 * compare that log with the expected order of calls. The stubs reach the current Kernel through
 * the global k, which has to be set before a service is called.
 */
#include "core/objects/dbhelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/tests/db_fixture.h"
#include "testing/headless_boxes.h"

namespace {

using Rows = std::vector<std::string>;

TEST(DbHelpTest, TransactionsFollowTheCounter) {
  ordel_test::HeadlessBoxes boxes;
  test_db::Database db({"CREATE TABLE T (N LONG)"});
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  int counter = 7;
  EXPECT_EQ(db_trans_begin(db.get(), &counter, nullptr), 1);
  // Begin sets the counter to 1 whatever it held before: 7 becomes 1, not 8.
  EXPECT_EQ(counter, 1);
  ASSERT_EQ(db.get()->Execute("INSERT INTO T VALUES (1)"), 1);
  ASSERT_EQ(rs->Open(db.get(), "SELECT * FROM T", 1), 1);
  counter = 0;
  // A counter of 0 makes commit do nothing: the recordset stays open, and so does the transaction,
  // which the rollback below still undoes.
  EXPECT_EQ(db_trans_commit(db.get(), &counter, rs.get()), 0);  // nothing called
  EXPECT_EQ(rs->IsOpen(), 1);
  // Without a counter the rollback goes ahead regardless. It closes the recordset it is given and
  // removes the inserted row.
  EXPECT_EQ(db_trans_rollback(db.get(), nullptr, rs.get()), 1);
  EXPECT_EQ(rs->IsOpen(), 0);
  EXPECT_TRUE(db.rows("SELECT * FROM T").empty());

  EXPECT_EQ(db_trans_begin(db.get(), nullptr, nullptr), 1);
  ASSERT_EQ(db.get()->Execute("INSERT INTO T VALUES (2)"), 1);
  counter = 2;
  EXPECT_EQ(db_trans_commit(db.get(), &counter, nullptr), 1);
  // The counter goes down by one, from 2 to 1, yet the database transaction is already finished:
  // the commit further down finds none open.
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(db.rows("SELECT * FROM T"), Rows{"2"});
  EXPECT_EQ(db_trans_commit(db.get(), nullptr, nullptr), 0);  // no transaction is open
  EXPECT_EQ(boxes.count(), 1u);  // the library's own report
}

TEST(DbHelpTest, NullFieldsGiveTheDefaultAndStoredValuesThemselves) {
  // The three rows hold null, zero and numbers whose bytes are all 0xCC. A default may replace
  // only the first kind: a stored 0 stays 0, and the 0xCC pattern is an ordinary value, not a mark
  // for a missing one.
  test_db::Database db({"CREATE TABLE T (Id LONG, I LONG, S SHORT, D DOUBLE)", "INSERT INTO T VALUES (1, NULL, NULL, NULL)",
                        "INSERT INTO T VALUES (2, 0, 0, 0)",
                        "INSERT INTO T VALUES (3, -858993460, -13108, -9.2559631349317831e61)"});
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  ASSERT_EQ(rs->Open(db.get(), "SELECT * FROM T ORDER BY Id", 1), 1);
  std::int32_t i = -1;
  std::int16_t s = -1;
  double d = -1;
  EXPECT_EQ(rs_get_int_or(rs.get(), "I", &i, 7), 1);
  EXPECT_EQ(i, 7);
  EXPECT_EQ(rs_get_int_or_zero(rs.get(), "I", &i), 1);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(rs_get_short_or(rs.get(), "S", &s, 5), 1);
  EXPECT_EQ(s, 5);
  EXPECT_EQ(rs_get_double_or(rs.get(), "D", &d, 2.5), 1);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(rs_get_double_or_zero(rs.get(), "D", &d), 1);
  EXPECT_EQ(d, 0);
  rs->MoveNext();
  EXPECT_EQ(rs_get_int_or(rs.get(), "I", &i, 7), 1);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(rs_get_double_or(rs.get(), "D", &d, 2.5), 1);
  EXPECT_EQ(d, 0);
  rs->MoveNext();
  EXPECT_EQ(rs_get_int_or(rs.get(), "I", &i, 7), 1);
  EXPECT_EQ(i, -858993460);
  EXPECT_EQ(rs_get_short_or(rs.get(), "S", &s, 5), 1);
  EXPECT_EQ(s, -13108);
  EXPECT_EQ(rs_get_double_or(rs.get(), "D", &d, 2.5), 1);
  double cc;
  // Builds the expected double from its bytes, so the comparison is exact and does not rest on the
  // decimal text in the INSERT.
  std::memset(&cc, 0xCC, sizeof cc);
  EXPECT_EQ(d, cc);

  RsFieldInfo info{};
  // Field names are found regardless of case, and info returns the name as the table spells it.
  EXPECT_EQ(rs_find_field(rs.get(), "s", &info), 1);
  EXPECT_STREQ(info.name, "S");
  // Indexes count from 0 in column order: Id, I, S, D, so D is 3.
  EXPECT_EQ(rs_field_index(rs.get(), "d", nullptr), 3);
  EXPECT_EQ(rs_find_field(rs.get(), "Missing", nullptr), 0);
}

TEST(DbHelpTest, BoundValuesAreNeverPartOfTheStatement) {
  test_db::Database db({"CREATE TABLE T (N LONG, X DOUBLE, S TEXT(20))"});
  // The apostrophe needs no doubling, because the value is bound and is not part of the SQL text.
  EXPECT_EQ(db_execute(db.get(), "INSERT INTO T (N, X, S) VALUES (?, ?, ?)", {5, 1.25, "it's"}), 1);
  EXPECT_EQ(db_execute(db.get(), "INSERT INTO T (N, X, S) VALUES (?, ?, ?)", {6, 0.0, ""}), 1);
  EXPECT_EQ(db_execute(db.get(), "INSERT INTO T (N, X, S) VALUES (?, ?, ?)", {7, 0.0, nullptr}), 1);
  // An empty string and a null pointer are both stored as null, so they cannot be told apart
  // afterwards.
  EXPECT_EQ(db.rows("SELECT * FROM T"), (Rows{"5|1.25|it's", "6|0|<null>", "7|0|<null>"}));
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  EXPECT_EQ(db_open_rows(rs.get(), db.get(), "SELECT N FROM T WHERE S = ?", {"it's"}), 1);
  EXPECT_EQ(rs->GetRecordCount(), 1);
  EXPECT_EQ(db_execute(db.get(), "DELETE FROM Missing WHERE N = ?", {1}), 0);
  EXPECT_EQ(db_execute(nullptr, "DELETE FROM T", {}), 0);
  EXPECT_EQ(db_name("Table 1"), "[Table 1]");
  // A closing bracket would end the quoted name early, so such a name is refused with an empty
  // result, as is an empty name. Quotes and semicolons are plain characters between brackets and
  // pass.
  EXPECT_EQ(db_name("a]b"), "");
  EXPECT_EQ(db_name(""), "");
  EXPECT_EQ(db_name("x'; DROP TABLE T; --"), "[x'; DROP TABLE T; --]");
}

TEST(DbHelpTest, SmallRoutines) {
  // Codes 27 to 29 all give 0, and from 30 to 34 the result is the code minus 29, so 34 gives 5.
  // The rows for 26 and 35 show that both neighbours give -1.
  const int codes[][2] = {{26, -1}, {27, 0}, {28, 0}, {29, 0}, {30, 1}, {31, 2}, {32, 3}, {33, 4}, {34, 5}, {35, -1}};
  for (const auto& c : codes) EXPECT_EQ(key_to_dir_code(c[0]), c[1]) << c[0];

  PROP_DESC row;
  int data = 0;
  // Each argument has a different number, so two swapped fields would show. The last two land in
  // first and second.
  EXPECT_EQ(prop_desc_init(&row, 1, 2, 3, 4, 5, 6, 7, 8, &data, 9, 10, 11), &row);
  EXPECT_EQ(row.first, 10);
  EXPECT_EQ(row.second, 11);
  EXPECT_EQ(row.hint_id, 5);
  EXPECT_EQ(row.value_option, 8);
  EXPECT_EQ(row.data, &data);
  EXPECT_EQ(row.final_value, 9);

  app_seams.options_dialog_run = nullptr;  // as an earlier run left it
  EXPECT_EQ(cmd_journal(), 0);
  // Static, so that the lambda can use them without a capture. They are assigned separately on the
  // next line because a static's initial value would not be set again on a repeated run.
  static int page, confirm;
  page = 0, confirm = 1;
  // Records the page asked for, then returns confirm as the dialog's answer.
  app_seams.options_dialog_run = [](int p) { return page = p, confirm; };
  EXPECT_EQ(cmd_journal(), 3);
  EXPECT_EQ(page, 9);
  confirm = 0;
  EXPECT_EQ(cmd_journal(), 0);
  app_seams.options_dialog_run = nullptr;
}

// The object kernel as a recording stand-in: objects are numbered; what the
// builders did is written down.
struct Kernel {
  std::vector<std::string> log;
  int next = 1;
  // The default 0 never matches, since lines is raised to at least 1 before the two are compared.
  int fail_line_at = 0;  // the n-th line cannot be made
  int build_result = 1;
  int lines = 0;
};
Kernel* k = nullptr;
// A handle is just a number cast to a pointer, so it can be printed but must not be dereferenced.
std::string name(void* o) { return "#" + std::to_string(reinterpret_cast<std::intptr_t>(o)); }

class BuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    k = &kernel_;
    OBJECT_SERVICES& s = object_services;
    s.length_tolerance = [] { return 1e-7; };
    s.create = [](int kind, void* owner) -> void* {
      // Kind 2 is counted as a line. A failed one returns before it takes a number or is logged,
      // so the log shows no trace of it.
      if (kind == 2 && ++k->lines == k->fail_line_at) return nullptr;
      void* o = reinterpret_cast<void*>(static_cast<std::intptr_t>(k->next++));
      k->log.push_back("create " + std::to_string(kind) + (owner ? " in " + name(owner) : "") + " " + name(o));
      return o;
    };
    s.set_line = [](void* line, const double a[3], const double b[3]) {
      k->log.push_back("line " + name(line) + " " + std::to_string(static_cast<int>(a[0])) + "," +
                       std::to_string(static_cast<int>(a[1])) + "-" + std::to_string(static_cast<int>(b[0])) + "," +
                       std::to_string(static_cast<int>(b[1])));
      return 1;
    };
    s.append_part = [](void*, void*) { return 1; };
    s.bbox = [](const double*, int count, double min[3], double max[3]) {
      k->log.push_back("bbox of " + std::to_string(count));
      min[0] = min[1] = min[2] = 0;
      max[0] = max[1] = max[2] = 1;
    };
    s.set_box = [](void*, const double*, const double*) {};
    s.add_flags = [](void* o, std::uint32_t f) { k->log.push_back("flags " + name(o) + " " + std::to_string(f)); };
    s.destroy = [](void* o) { k->log.push_back("destroy " + name(o)); };
    s.contour_collect = [](void*) { return 1; };
    s.curve_tangent_frame = [](void*, void*, void*) { return 1; };
    s.contour_build = [](void*) { return k->build_result; };
  }
  void TearDown() override {
    // Puts the empty services back before k is cleared, so no stub is left that would go through a
    // null k.
    object_services = OBJECT_SERVICES{};
    k = nullptr;
  }
  Kernel kernel_;
};

TEST_F(BuilderTest, PolylinesFromPoints) {
  const double same[] = {1, 1, 0, 1, 1, 0};
  EXPECT_EQ(obj_polyline_from_points(same, 2), nullptr);
  // Two equal points give no line to build, so the new object is destroyed again.
  EXPECT_EQ(kernel_.log, (Rows{"create 5 #1", "destroy #1"}));
  EXPECT_EQ(obj_polyline_from_points(same, 1), nullptr);

  // Assigns in place: k still points at the same Kernel, and numbering starts again at #1.
  kernel_ = Kernel{};
  const double square[] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 2, 2, 0, 0, 2, 0, 0, 0, 0};  // a repeated corner
  void* p = obj_polyline_from_points(square, 6);
  EXPECT_EQ(p, reinterpret_cast<void*>(1));
  // Six points would make five lines, but the repeated corner 2,2 is skipped, leaving four. The
  // bounding box is still taken over all six points.
  EXPECT_EQ(kernel_.log, (Rows{"create 5 #1", "create 2 in #1 #2", "line #2 0,0-2,0", "create 2 in #1 #3",
                               "line #3 2,0-2,2", "create 2 in #1 #4", "line #4 2,2-0,2", "create 2 in #1 #5",
                               "line #5 0,2-0,0", "bbox of 6", "flags #1 16", "flags #1 4096"}));

  // An open line whose contour builds with another result: no 0x1000.
  kernel_ = Kernel{};
  kernel_.build_result = 2;
  EXPECT_NE(obj_polyline_from_points(square, 2), nullptr);
  // The log ends at the bounding box, so flag 16 is missing here as well as 4096.
  EXPECT_EQ(kernel_.log.back(), "bbox of 2");

  // A line that cannot be made, or a contour that does not build: nothing is left.
  kernel_ = Kernel{};
  kernel_.fail_line_at = 2;
  EXPECT_EQ(obj_polyline_from_points(square, 6), nullptr);
  // Line #2 already exists when the second one fails; the polyline that owns it is destroyed last.
  EXPECT_EQ(kernel_.log.back(), "destroy #1");
  kernel_ = Kernel{};
  kernel_.build_result = 0;
  EXPECT_EQ(obj_polyline_from_points(square, 6), nullptr);
  EXPECT_EQ(kernel_.log.back(), "destroy #1");
}

TEST_F(BuilderTest, ArcsFromThreePoints) {
  double arc[15];
  // A filler value shows which of the 15 numbers are written and which are left alone.
  std::fill(std::begin(arc), std::end(arc), 5.0);
  const double a[3] = {0, 0, 0}, b[3] = {1, 1, 0}, c[3] = {2, 0, 0};
  EXPECT_EQ(obj_arc_from_3_points(a, b, c, arc), 0);  // no geometry yet
  object_services.arc_through_points = [](const double*, const double*, const double* p3, void* out) {
    // Stands for three points through which no arc can be laid; the failure must reach the caller
    // as 0.
    if (p3[0] == 9) return 0;
    static_cast<double*>(out)[0] = 1.0;
    return 1;
  };
  object_services.arc_update_angle = [](void* out) { static_cast<double*>(out)[13] = 0.5; };
  EXPECT_EQ(obj_arc_from_3_points(a, b, c, arc), 1);
  EXPECT_EQ(arc[0], 1.0);
  // The stub sets only the first number, so 0, 0 and 1 in places 1 to 3 come from
  // obj_arc_from_3_points itself. Place 4 keeps its filler, and place 13 comes from the angle
  // update.
  EXPECT_EQ(arc[1], 0.0);
  EXPECT_EQ(arc[2], 0.0);
  EXPECT_EQ(arc[3], 1.0);
  EXPECT_EQ(arc[4], 5.0);
  EXPECT_EQ(arc[13], 0.5);
  const double off[3] = {9, 0, 0};
  EXPECT_EQ(obj_arc_from_3_points(a, b, off, arc), 0);
}

}  // namespace
