// The panel sheet's angle cut, incut, edge band, slot, butt, fixing, decoration and mill pages on Qt
// widgets, offscreen:
// each opened alone through the panel entry function, grabbed and compared
// with the expected picture, and cancelled.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_incuts.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/panel_sheets_install.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/panel_pages_fixture.h"
#include "geom/kernel/vec.h"
#include "geom/surface/outline_steps.h"
#include "geom/tests/model/model_fixture.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/dlg_entries.h"

namespace {


class PanelEdgesQtTest : public furn_test::MainDbCopyOver<model_test::ModelTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    pnl_registry_init();
    named_tables_seams_install();
    const SHAPE_KIND_ROW row{PANEL_RECT, &furn_test::panel_test_outline, nullptr, nullptr};
    pnl_generators_register(&row, 1);
    kept_ = dlg_entry_seams.COrdelPanelDlg;
    panel_sheets_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    dlg_entry_seams.COrdelPanelDlg = kept_;
    named_tables_seams_remove();
    pnl_registry_free();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopyOver::TearDown();
  }

  // Runs the page alone with the steps, grabs it into `name` and cancels; the mismatch with the expected picture.
  std::string Grab(PanelDesc* desc, int kind, const std::string& steps, const char* name) {
    const std::string picture = folder_.str() + name;
    SCOPED_TRACE(picture);
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8("dialog\n" + steps + "grab " + picture + "\nesc\n")).empty());
    std::int32_t chosen = 0;
    EXPECT_EQ(RunPanelPropertySheet(desc, nullptr, kind, &chosen), 0);
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + name), ordel_test::file_bytes(picture));
  }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr;
};

// Side 2 cut (its "*" in the list) and shown; the band page of a panel without bands and its
// incut page with the new incut prepared.
TEST_F(PanelEdgesQtTest, TheAngleAndBandPages) {
  PanelDesc desc;
  PanelDescInit(&desc);
  PanelDescSetThickness(&desc, 16);
  desc.set_size(700, 450);
  desc.outline_kind = PANEL_RECT;
  PanelAngleCut cut;
  cut.CutType = 1;
  cut.CutValues[0] = 30, cut.CutValues[1] = 40;
  PanelAngleCutPut(desc.outline.data(), 2, cut);
  ASSERT_GT(pnl_base_set_from_params(&desc.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, desc.outline.data()), 0);
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_ANGLES, "select 601 2\n", "panel_angles.png"), "");
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_EDGING, "", "panel_bands.png"), "");
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_INCUTS, "", "panel_incuts.png"), "");
  PanelDescFree(&desc);
}

std::vector<PanelFixingType> one_fixing_type() { return {{5, "Конфирмат"}}; }

// A butt item of the third form on one side, a fixing line, a mill on the outline.
TEST_F(PanelEdgesQtTest, TheButtFixingAndMillPages) {
  PanelDesc desc;
  PanelDescInit(&desc);
  PanelDescSetThickness(&desc, 16);
  desc.set_size(700, 450);
  desc.outline_kind = PANEL_RECT;
  ASSERT_GT(pnl_base_set_from_params(&desc.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, desc.outline.data()), 0);
  const std::int32_t outline = desc.outline_item = desc.section.base_item;
  desc.butts = {PanelButt{0, outline, 3, 3, {0.5, 3, 3}, {}, 7}};
  desc.fixings = {PanelFixing{5, outline, 5, FIXING_FROM_END, 50, 600}};
  COrdelPanelSetFixingDlg::Types = &one_fixing_type;
  const std::int32_t type = pnl_shape_define("Фреза", PANEL_RECT, PANEL_OUTLINE_PARAMS, desc.outline.data());
  ASSERT_GT(pnl_assign_add_by_treatment(&desc.section, outline, -1,
                                        PanelMillDefine(type, MILL_DATA{5, 2.5, {0, 0}, MillFlagsOf(true, 3)})),
            0);
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_BUTTS, "", "panel_butts.png"), "");
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_FIXINGS, "", "panel_fixings.png"), "");
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_MILLS, "", "panel_mills.png"), "");
  COrdelPanelSetFixingDlg::Types = nullptr;
  PanelDescFree(&desc);
}

// A slot along the long side and two decorations (no catalogue: their lists are empty).
TEST_F(PanelEdgesQtTest, TheSlotAndDecorationPages) {
  PanelDesc desc;
  PanelDescInit(&desc);
  PanelDescSetThickness(&desc, 16);
  desc.set_size(700, 450);
  desc.outline_kind = PANEL_RECT;
  ASSERT_GT(pnl_base_set_from_params(&desc.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, desc.outline.data()), 0);
  desc.outline_item = desc.section.base_item;
  desc.slots = {PanelSlot{0, 1, 3, 15, 4, 8, 25, 250, 0, 2}};
  PanelMark mark;
  mark.first = 42, mark.reference = 101, mark.face = 2, mark.enabled = 1;
  mark.key = 1;
  PanelMarkSetUid(&mark, 1);
  desc.marks = {mark};
  mark.key = 2;
  PanelMarkSetUid(&mark, 2);
  desc.marks.push_back(mark);
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_SLOTS, "", "panel_slots.png"), "");
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_DECORATIONS, "", "panel_decorations.png"), "");
  PanelDescFree(&desc);
}

// Bands on all edges of the outline and of an incut: only the incut's entry
// has the all-edges suffix.
TEST_F(PanelEdgesQtTest, TheAllEdgesSuffixOfAnInnerElement) {
  PanelDesc desc;
  PanelDescInit(&desc);
  PanelDescSetThickness(&desc, 16);
  desc.set_size(700, 450);
  desc.outline_kind = PANEL_RECT;
  ASSERT_GT(pnl_base_set_from_params(&desc.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, desc.outline.data()), 0);
  desc.outline_item = desc.section.base_item;
  IncutElementRecord r;
  r.Place = 9, r.X = 200, r.Y = 200, r.ElemFlags = PNL_CUT;
  const PNL_PLACE place = IncutPlaceOf(r);
  const double numbers[3] = {100, 50, 0};
  const std::int32_t incut = pnl_op_add_from_params(&desc.section, 500, sizeof numbers, numbers, &place);
  ASSERT_GT(incut, 0);
  const std::int32_t body = PanelBandBody(&desc, 601, 601, 1);
  ASSERT_GT(pnl_assign_add_by_treatment(&desc.section, desc.section.base_item, -1, body), 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&desc.section, incut, -1, body), 0);
  EXPECT_EQ(Grab(&desc, PANEL_PAGE_EDGING, "", "panel_bands_inner.png"), "");
  PanelDescFree(&desc);
}

}  // namespace
