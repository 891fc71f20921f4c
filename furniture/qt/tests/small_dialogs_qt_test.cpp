// The small element dialogs on Qt widgets, offscreen, answered as their
// headless tests answer them: the same results, and a picture of each as it
// shows compared with the expected one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/small_dialogs.h"
#include "furniture/tests/collection_fixture.h"
#include "furniture/tests/fieldpad_class.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

class SmallDialogsQtTest : public furn_test::CollectionDb {
 protected:
  void SetUp() override {
    CollectionDb::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(class_.Offer());
    tmpl_language_finder_install();
    opt_clear();
    small_dialogs_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    dlg_entry_seams = seams_;
    OBdbFunc = bridge_;
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    CollectionDb::TearDown();
  }
  // The steps with a grab into `name` before the last one.
  std::string steps(const char* name, const std::string& before, const char* last) {
    return "dialog\n" + before + "grab " + folder_.str() + name + "\n" + last;
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(text)).empty()) << text;
  }
  std::string mismatch(const char* name) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + name),
        ordel_test::file_bytes(folder_.str() + name));
  }

  DLG_ENTRY_SEAMS seams_ = dlg_entry_seams;
  OBDB_FUNCS bridge_ = OBdbFunc;
  furn_test::FieldpadClass class_;
  ordel_test::HeadlessBoxes boxes_;
};

double sent(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}

// Two entries in every list; a list's current entry is the first.
int two_entries_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  if (int(sent(b, 1)) == 3) {
    const int list = int(sent(b, 20));
    if (list == 206) a.name_list({"Фреза А", "Фреза Б"}, {1, 2});
    else if (list == 201) a.name_list({"Кромка А", "Кромка Б"}, {1});
    else a.name_list({"Белая"}, {1});
  } else {
    a.oid(1001, db_oid_of(800 + int(sent(b, 21))));
  }
  return a.commit(b);
}

TEST_F(SmallDialogsQtTest, TuningAndEdgingAsHeadless) {
  OBdbFunc.pMaterial = &two_entries_slot;
  ElemDesc d;
  d.kind = ELEM_PANEL;
  for (int side : {0, 1}) {
    d.panel.sides[side].attach.flags = SIDE_HAS_TUNING;
    set_side_tune_id(d.panel.sides[side].attach, obj_id_of(db_oid_of(801)));
  }
  script(steps("desktune.png", "select 231 0\n", "press 1\n"));
  ASSERT_EQ(RunDesktuneDialog(&d), 1);
  EXPECT_EQ(d.panel.sides[1].attach.flags & SIDE_HAS_TUNING, 0);
  EXPECT_EQ(db_oid_number(oid_of(side_tune_id(d.panel.sides[0].attach))), 802);  // the answer's second mark
  EXPECT_EQ(mismatch("desktune.png"), "");

  INCUT_DATA incut{};
  script(steps("edging.png", "select 231 2\n", "press 1\n"));
  ASSERT_EQ(RunEdgingIncutDialog(&d, &incut), 1);
  EXPECT_EQ(incut.BandId, 802);
  EXPECT_EQ(incut.VariantId, 801);  // the only variant
  EXPECT_EQ(mismatch("edging.png"), "");
}

// The values typed into these two are expressions, which need the interpreter
// the headless tests run with; here they are shown and cancelled.
TEST_F(SmallDialogsQtTest, ExactValuesAndGapsShowTheirRows) {
  EXACT_VALUES r{300, 200, 10, -1, nullptr};
  script(steps("exact.png", "", "esc\n"));
  ASSERT_EQ(RunLLEditExactlyDialog(&r.a), 0);
  EXPECT_EQ(r.a, 300);
  EXPECT_EQ(mismatch("exact.png"), "");

  double gaps[6] = {1, 2, 3, 4, 5, 6};
  script(steps("gaps.png", "", "esc\n"));
  ASSERT_EQ(RunAroundGapDialog(gaps, 0x30), 0);  // the last two rows hidden
  EXPECT_EQ(mismatch("gaps.png"), "");
}

TEST_F(SmallDialogsQtTest, IncutParametersAsHeadless) {
  INCUT_DATA d{};
  d.Kind = 5;
  d.Shape = 3;
  d.Params[0] = 10, d.Params[1] = 20, d.Params[2] = 30, d.Params[3] = 40;
  script(steps("incut_params.png", "", "press 1\n"));
  ASSERT_EQ(RunIncutParamDialog(&d), 1);
  EXPECT_EQ(d.Kind, 1);
  EXPECT_EQ(d.ParamCount, 4);
  const double fourth = d.Params[3];
  EXPECT_EQ(fourth, 40);
  EXPECT_EQ(mismatch("incut_params.png"), "");
}

}  // namespace
