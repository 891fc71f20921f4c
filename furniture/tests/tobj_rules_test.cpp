// Validity rules, product attributes and backup parameters over the demo
// catalogue with rows added per case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/text/resfield.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tobj/tobj_descr.h"
#include "furniture/tobj/tobj_rules.h"
#include "geom/model/o_attr.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {

using furn_test::TObjComputeTest;

// Rows are inserted into the catalogue tables, the engine is called for one product code, and what
// it returns, writes to the object or reports is compared with expected values. Evaluation draws
// on shared engine state: the loaded consts, the calculation stack and rows cached from the
// database. The order of steps therefore matters: rows go in before the call that reads them, and
// the stack is parsed before a failure whose message quotes it. Message boxes accumulate over a
// test, while shown() hands over the collected lines and starts afresh.
TEST_F(TObjComputeTest, RulesWarnAndAnErrorEndsTheCheck) {
  exec("INSERT INTO TValids VALUES (101, '1', 'Первое', 1, 1)");
  exec("INSERT INTO TValids VALUES (101, '0', 'Не сработает', 2, 2)");
  exec("INSERT INTO TValids VALUES (101, '2 > 1', 'Второе', 1, 3)");
  exec("INSERT INTO TValids VALUES (101, '1', 'Ошибка', 2, 4)");
  exec("INSERT INTO TValids VALUES (101, '1', 'После ошибки', 1, 5)");
  ASSERT_EQ(TObjParseCalcStack("101"), 1);
  EXPECT_EQ(TObjCheckValids(101, 1), 0);
  // A rule fires when its expression is non-zero. '0' stays silent although it is an error rule, 2
  // > 1 warns, and the fourth row's error stops the run before the fifth, leaving three boxes.
  ASSERT_EQ(boxes_.count(), 3u);
  const std::string where = plat::c_format(txt_load(5894), "101");
  EXPECT_EQ(boxes_.shown()[0].text, "Первое\r\n1\r\n" + where);
  EXPECT_EQ(boxes_.shown()[0].caption, "Предупреждение");
  // The mask keeps the icon bits of the box type, so the choice of buttons does not affect the
  // comparison.
  EXPECT_EQ(boxes_.shown()[0].type & 0xF0, static_cast<unsigned>(plat::MB_ICONWARNING));
  EXPECT_EQ(boxes_.shown()[2].caption, "Ошибка");
  EXPECT_EQ(boxes_.shown()[2].type & 0xF0, static_cast<unsigned>(plat::MB_ICONERROR));
  // Without boxes, from the cache: the error as three lines.
  const std::int64_t before = tobj_statements_opened;
  EXPECT_EQ(TObjCheckValids(101, 0), 0);
  EXPECT_EQ(tobj_statements_opened, before);
  // Three boxes from the first call plus two warnings now; the error went to the message lines
  // instead.
  EXPECT_EQ(boxes_.count(), 5u);  // the two warnings still ask
  EXPECT_EQ(shown(), (std::vector<std::string>{macro_test::said(13001, "Ошибка"), macro_test::said(13001, "1"),
                                               macro_test::said(13001, where)}));
  // The demo cabinet's warning does not fire at its own width.
  ASSERT_TRUE(macro_test::value_text("W=600") == "600");
  EXPECT_EQ(TObjCheckValids(100, 0), 1);
  // Rules that cannot be read are no pass.
  exec("DROP TABLE TMsg");
  EXPECT_EQ(TObjCheckValids(102, 0), 0);
}

// An attribute's value comes from its expression, or from the plain text beside it when the
// expression is empty, as for NoteLines. The template's type number decides how it is stored:
// text, number, single byte or lines.
TEST_F(TObjComputeTest, AttributesByTypeOnTheObject) {
  exec("INSERT INTO TTemplAttrs VALUES (21, 'Article', 'Артикул', 0, 25, 25)");
  exec("INSERT INTO TTemplAttrs VALUES (22, 'NoteLines', 'Примечание', 3, 30, 255)");
  exec("INSERT INTO TTemplAttrs VALUES (23, 'Weight', 'Масса', 1, 10, 3)");
  exec("INSERT INTO TTemplAttrs VALUES (24, 'Glass', 'Стекло', 2, 4, 0)");
  exec("INSERT INTO TAttributes VALUES (101, 21, 'gArticle', '')");
  exec("INSERT INTO TAttributes VALUES (101, 22, '', 'A\r\nB')");
  exec("INSERT INTO TAttributes VALUES (101, 23, '2*3', '')");
  exec("INSERT INTO TAttributes VALUES (101, 24, '1', '')");
  restart();
  // The expression gArticle names a const, so the consts must be loaded before the attributes are
  // evaluated.
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  ENT_HEADER* object = macro_test::scene_line(0);
  ASSERT_EQ(TObjSetProductAttributes(101, object), 1);
  std::vector<char> value(ATTR_VALUE_MAX + 1);
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("Article"), object, value.data()));
  EXPECT_STREQ(value.data(), "ORD-600");
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("NoteLines"), object, value.data()));
  // Each line ends in a zero byte and a 1 byte frames the whole, hence the explicit length of 6.
  // The literal is split because \x01A would be read as one hex escape.
  EXPECT_EQ(std::string(value.data(), 6), std::string("\x01" "A\0B\0\x01", 6));
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("Weight"), object, value.data()));
  double weight = 0;
  // The number is stored as the raw bytes of a double; copying them out avoids reading a double
  // through a char buffer.
  std::memcpy(&weight, value.data(), sizeof weight);
  EXPECT_EQ(weight, 6);
  ASSERT_TRUE(obj_get_attr(blk_find_by_name("Glass"), object, value.data()));
  EXPECT_EQ(value[0], 1);
  // The object being evaluated is published only for the duration of the call.
  EXPECT_EQ(tobj_eval_object, nullptr);
  EXPECT_EQ(TObjSetProductAttributes(102, object), 1);  // none: nothing to do

  // A value that does not evaluate is a failure, said with the stack.
  exec("UPDATE TAttributes SET AttrValue = 'nosuch+' WHERE AttrCode = 23");
  restart();
  ASSERT_EQ(TObjParseCalcStack("101"), 1);
  EXPECT_EQ(TObjSetProductAttributes(101, object), 0);
  const std::vector<std::string> said = shown();
  ASSERT_GE(said.size(), 3u);
  // Counted from the end, so lines reported earlier by the evaluation itself do not matter.
  EXPECT_EQ(said[said.size() - 3], macro_test::said(13001, plat::c_format(txt_load(5932), "Weight")));
  EXPECT_EQ(said.back(), macro_test::said(13001, "101"));
}

// A backup row is matched by name against the caller's parameters and the consts. Len doubles the
// caller's cell from 350 to 700, while gArticle replaces the const's value.
TEST_F(TObjComputeTest, ABackupParameterNamingAConstUpdatesIt) {
  exec("INSERT INTO TParameters VALUES (40, 101, 'gArticle', 'ORD-601', '', 5, 0, 0, 0, '', '', 2, 1)");
  exec("INSERT INTO TParameters VALUES (41, 101, 'Len', 'Len*2', '', 1, 0, 0, 0, '', '', 2, 2)");
  restart();
  ENT_HEADER* side = macro_test::scene_line(0);
  ASSERT_EQ(TObjParseCalcStack("101"), 1);
  char* names[] = {const_cast<char*>("Len")};
  double len = 350;
  void* values[] = {&len};
  const std::int32_t types[] = {1};
  ASSERT_EQ(TObjWriteDescription(side, 101, "", 1, names, values, types, nullptr, nullptr, nullptr, 0, nullptr,
                                 nullptr, nullptr, nullptr),
            1);
  // A heap cell, not &len, because whatever mine[0] points to after the call is released with
  // free.
  void* mine[] = {tobj_cell_number(350)};
  const TObjBackupRequest request{side, 101, 1, names, 1, 0};
  ASSERT_EQ(CalcBackupParameters(request, types, mine), 3);
  EXPECT_EQ(*static_cast<double*>(mine[0]), 700);
  std::free(mine[0]);
  ASSERT_NE(tobj_consts, nullptr);
  EXPECT_STREQ(static_cast<char*>(tobj_consts->values[0]), "ORD-601");
  // Later products see the new value.
  ASSERT_EQ(TObjLoadConsts(0, nullptr, "test"), 1);
  // Reloading the consts must not bring back the catalogue's ORD-600.
  EXPECT_EQ(macro_test::value_text("gArticle"), "ORD-601");
  EXPECT_EQ(tobj_state->stack->code, 101);  // the engine's state as it was
  // With no object and no parameters the call still succeeds, even though product 101 has backup
  // rows.
  EXPECT_EQ(CalcBackupParameters(TObjBackupRequest{nullptr, 101, 0, nullptr, 1, 1}, nullptr, nullptr), 3);

  // A row naming neither a parameter nor a const fails.
  exec("INSERT INTO TParameters VALUES (42, 102, 'Nobody', '1', '', 1, 0, 0, 0, '', '', 2, 1)");
  // Drops earlier messages so that front() below belongs to the failing call.
  shown();
  EXPECT_EQ(CalcBackupParameters(TObjBackupRequest{side, 102, 1, names, 1, 0}, types, values), 0);
  EXPECT_EQ(shown().front(), macro_test::said(13001, plat::c_format(txt_load(5883), "Nobody")));
}

}  // namespace
