// The panel property sheet through its entry function on the headless
// template host: the pages a selector adds, the remembered page, the
// apply-at-once box, the contour and reopen requests, and the main page's
// shapes, directions and values; the element names and the preview's arc
// segment count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/panel_sheets_install.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/main_db_copy.h"
#include "geom/model/o_record.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "platform/com/classes.h"
#include "platform/settings/registry.h"
#include "testing/dispatch_recorder.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// Pages whose own templates are not there are plain pages of this form.
bool panel_test_templates(const char* name, std::string& xml) {
  if (tmpl_find_in_language(name, xml)) return true;
  static const char* const kPlain[] = {"#6054", "#6055", "#6056", "#6057", "#6058", "#6059", "#6060", "#6073"};
  for (const char* plain : kPlain)
    if (std::strcmp(name, plain) == 0) {
      xml = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><widget class=\"QDialog\" "
                        "name=\"Plain\"><property name=\"geometry\"><rect><x>0</x><y>0</y><width>570</width>"
                        "<height>384</height></rect></property><property name=\"windowTitle\"><string>") +
            (name + 1) + "</string></property></widget></ui>";
      return true;
    }
  return false;
}

// A catalogue bridge of two sheet materials: 101 "Дуб" (its texture has a
// direction) and 102 "Ясень", listed by the material list request 210.
double panel_sent_number(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}
std::int32_t panel_sent_oid(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->oid_count; ++i)
    if (b->oids[i].ParCode == code) return db_oid_number(b->oids[i].Oid);
  return 0;
}
int panel_two_materials(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  const int command = int(panel_sent_number(b, 1));
  if (command == 3 && int(panel_sent_number(b, 20)) == 210) {
    const std::int32_t current = panel_sent_oid(b, 41);
    a.name_list({"65000000Дуб", "66000000Ясень"}, {current == 101 ? 1 : current == 102 ? 2 : 0});
  } else if (command == 0) {
    const std::int32_t id = panel_sent_oid(b, 40);
    if (id != 101 && id != 102) return 0;
    a.oid(1001, db_oid_of(id));
    a.oid(1002, db_oid_of(id + 1000));
    a.text(1004, id == 101 ? "Дуб" : "Ясень");
    a.num(1011, id == 101 ? 1 : 0);
  } else {
    return 0;
  }
  return a.commit(b);
}

void panel_no_look(std::int32_t, plat::TmplDialog*, int, plat::Surface2D*, std::uint32_t, double,
             void (*)(const float*, int, void*), void*) {}

class PanelSheetTest : public furn_test::MainDbCopyOver<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    plat::tmpl_set_finder(&panel_test_templates);
    opt_clear();
    kept_ = dlg_entry_seams.COrdelPanelDlg;
    kept_profile_ = dlg_entry_seams.COrdelProfileDlg;
    kept_look_ = frame_seams.matlib.show_look;
    frame_seams.matlib.show_look = &panel_no_look;  // the material library manager is there
    panel_sheets_install();
    // The kinds whose pages are not written get plain pages, so that every kind's place is seen.
    COrdelPanelDlg::Makers[PANEL_PAGE_INCUTS] = [] { return std::make_unique<COrdelPanelPage>(6055, PANEL_PAGE_INCUTS); };
    COrdelPanelDlg::Makers[PANEL_PAGE_BUTTS] = [] { return std::make_unique<COrdelPanelPage>(6059, PANEL_PAGE_BUTTS); };
    COrdelPanelDlg::Makers[PANEL_PAGE_FIXINGS] = [] { return std::make_unique<COrdelPanelPage>(6060, PANEL_PAGE_FIXINGS); };
    COrdelPanelDlg::Makers[PANEL_PAGE_MILLS] = [] { return std::make_unique<COrdelPanelPage>(6057, PANEL_PAGE_MILLS); };
    kept_slots_ = OBdbFunc;
    OBdbFunc.pMaterial = &panel_two_materials;
    PanelDescInit(&desc_);
    desc_.material = 101;
    desc_.set_size(600, 400);
    boxes_.ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
  }
  void TearDown() override {
    boxes_.ui().set_journal_sink(nullptr);
    if (object_) obj_destroy(object_, nullptr);
    PanelDescFree(&desc_);
    dlg_entry_seams.COrdelPanelDlg = kept_;
    dlg_entry_seams.COrdelProfileDlg = kept_profile_;
    OBdbFunc = kept_slots_;
    frame_seams.matlib.show_look = kept_look_;
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    for (int kind : {PANEL_PAGE_INCUTS, PANEL_PAGE_BUTTS, PANEL_PAGE_FIXINGS, PANEL_PAGE_MILLS})
      COrdelPanelDlg::Makers[std::size_t(kind)] = nullptr;
    MainDbCopyOver::TearDown();
  }
  int Run(int selector, const std::string& steps) {
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
    journal_.clear();
    return RunPanelPropertySheet(&desc_, &object_, selector, &chosen_);
  }
  bool Refused(int id) const {
    const std::string refused = "step refused (control " + std::to_string(id) + ")";
    for (const std::string& line : journal_)
      if (line.find(refused) != std::string::npos) return true;
    return false;
  }
  static std::string PageKey() { return "OrdelPanelDlg.Page"; }
  static std::string ApplyKey() { return "OrdelPanelDlg.AutoApply"; }
  double Outline(int offset) const { return panel_outline_get(&desc_, offset); }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr, kept_profile_ = nullptr;
  OBDB_FUNCS kept_slots_{};
  decltype(frame_seams.matlib.show_look) kept_look_ = nullptr;
  PanelDesc desc_;
  ENT_HEADER* object_ = nullptr;
  std::int32_t chosen_ = 0;
  std::vector<std::string> journal_;
};

// --- The sheet

TEST_F(PanelSheetTest, AKindWithoutItsPageOpensAnEmptySheetThatChangesNothing) {
  COrdelPanelDlg::Makers[PANEL_PAGE_MILLS] = nullptr;
  const double width = Outline(0);
  EXPECT_EQ(Run(8, "dialog\npress 2\n"), 0);
  EXPECT_EQ(Run(8, "dialog\npress 1\n"), 1);
  EXPECT_EQ(Outline(0), width);
}

TEST_F(PanelSheetTest, TheSelectorAndTheShapeChooseThePages) {
  struct Case {
    int selector, shape;
    std::vector<int> kinds;  // in sheet order
  } cases[] = {
      {-1, PANEL_RECT, {0, 1, 2, 3, 4, 5, 6, 7}},
      {-1, PANEL_FREE, {0, 2, 3, 4, 5, 6, 7}},
      {1, PANEL_FREE, {}},
      {1, PANEL_RECT, {1}},
      {3, PANEL_RECT, {3}},
      {8, PANEL_RECT, {8}},
      {0, PANEL_FREE, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.selector) + " " + std::to_string(c.shape));
    desc_.shape = c.shape;
    COrdelPanelDlg sheet("", c.selector, &desc_, nullptr);
    ASSERT_EQ(sheet.GetPageCount(), int(c.kinds.size()));
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
      const auto* page = dynamic_cast<const COrdelPanelPage*>(sheet.GetPage(i));
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->kind(), c.kinds[std::size_t(i)]);
      EXPECT_EQ(page->PageIndex, i);
      EXPECT_EQ(sheet.PageOfKind[std::size_t(page->kind())], i);
    }
    int added = 0;
    for (int k : sheet.PageOfKind) added += k >= 0;
    EXPECT_EQ(added, sheet.GetPageCount());
  }
}

TEST_F(PanelSheetTest, TheRememberedPageIsHeldToThePagesThereAre) {
  struct Case {
    int stored, shown;
  } cases[] = {{12, 7}, {-1, 0}, {5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    opt_set_int(PageKey().c_str(), c.stored);
    ASSERT_EQ(Run(-1, "dialog\npress 1\n"), 1);
    EXPECT_EQ(opt_get_int(PageKey().c_str(), -9), c.shown);
  }
  // One page kind alone: the setting is neither read nor written.
  opt_set_int(PageKey().c_str(), 4);
  ASSERT_EQ(Run(3, "dialog\npress 1\n"), 1);
  EXPECT_EQ(opt_get_int(PageKey().c_str(), -9), 4);
  ASSERT_EQ(Run(8, "dialog\npress 1\n"), 1);
  EXPECT_EQ(opt_get_int(PageKey().c_str(), -9), 4);
  // Without the material library manager the sheet opens on its first page and keeps the setting.
  frame_seams.matlib.show_look = nullptr;
  opt_set_int(PageKey().c_str(), 5);
  ASSERT_EQ(Run(-1, "dialog\npress 1\n"), 1);
  EXPECT_EQ(opt_get_int(PageKey().c_str(), -9), 5);
}

TEST_F(PanelSheetTest, TheApplyAtOnceBoxAppliesAndHidesApply) {
  ASSERT_EQ(Run(-1, "dialog\ncheck 431 1\npress 12321\npress 1\n"), 1);
  EXPECT_TRUE(Refused(12321));
  EXPECT_EQ(opt_get_int(ApplyKey().c_str(), -9), 1);
  // Opened ticked: Apply stays hidden until the box is cleared.
  ASSERT_EQ(Run(-1, "dialog\nset 111 700\npress 12321\ncheck 431 0\nset 112 500\npress 12321\npress 1\n"), 1);
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                          [](const std::string& l) { return l.find("step refused (control 12321)") != l.npos; }),
            1);
  EXPECT_EQ(Outline(0), 700);
  EXPECT_EQ(Outline(8), 500);
  EXPECT_EQ(opt_get_int(ApplyKey().c_str(), -9), 0);
}

TEST_F(PanelSheetTest, TheContourButtonHandsBackTheOutline) {
  desc_.shape = PANEL_FREE;
  desc_.outline_kind = PANEL_FREE;
  desc_.outline_item = 7;
  chosen_ = 5;
  ASSERT_EQ(Run(-1, "dialog\npress 1\n"), 1);
  EXPECT_EQ(chosen_, 5);  // OK alone leaves the element alone
  ASSERT_EQ(Run(-1, "dialog\npress 201\n"), 2);
  EXPECT_EQ(chosen_, 7);
}

TEST_F(PanelSheetTest, FreeAndParametricShapesReopenTheSheet) {
  ASSERT_EQ(Run(-1, "dialog\nselect 231 0\n"), 3);
  EXPECT_EQ(desc_.shape, PANEL_FREE);
  desc_.shape = PANEL_RECT;
  // Between two parametric shapes the sheet stays open.
  ASSERT_EQ(Run(-1, "dialog\nselect 231 3\npress 1\n"), 1);
  EXPECT_EQ(desc_.shape, PANEL_BENT_ARC);
}

// --- The main page

TEST_F(PanelSheetTest, FourPointsStartAtTheRectanglesCorners) {
  for (int i = 0; i < 4; ++i) panel_outline_put(&desc_, 256 + 8 * i, 10 + i);
  ASSERT_EQ(Run(0, "dialog\nselect 231 2\npress 1\n"), 1);
  EXPECT_EQ(desc_.shape, PANEL_FOUR_POINTS);
  const double corners[8] = {0, 0, 600, 0, 600, 400, 0, 400};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Outline(16 + 8 * i), corners[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Outline(256 + 8 * i), 0) << i;
}

TEST_F(PanelSheetTest, DirectionsAreHeldToATurn) {
  struct Case {
    const char* typed;
    double stored;
  } cases[] = {{"360", 0}, {"-5", -1}, {"400", 0}, {"37.5", 37.5}, {"2*45", 90}, {"359.9999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    desc_.direction = 10;
    ASSERT_EQ(Run(0, std::string("dialog\nselect 234 3\nset 233 ") + c.typed + "\npress 1\n"), 1);
    EXPECT_EQ(desc_.direction, c.stored);
  }
  // A text that does not evaluate keeps the sheet open and the direction.
  desc_.direction = 10;
  ASSERT_EQ(Run(0, "dialog\nselect 234 3\nset 233 (1\npress 1\nesc\n"), 0);
  EXPECT_EQ(desc_.direction, 10);
}

TEST_F(PanelSheetTest, TheCurrentDirectionIsListedInOrderOnce) {
  struct Case {
    double current;
    int position;
    double chosen;
  } cases[] = {
      {37.5, 4, 37.5}, {37.5, 5, 45},  // "-1", 0, 15, 30, 37.5, 45
      {45, 4, 45},     {45, 5, 60},    // 45 once
      {-1, 2, 15},     {0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + " " + std::to_string(c.position));
    desc_.direction = c.current;
    ASSERT_EQ(Run(0, "dialog\nselect 234 3\nselect 233 " + std::to_string(c.position) + "\npress 1\n"), 1);
    EXPECT_EQ(desc_.direction, c.chosen);
  }
}

TEST_F(PanelSheetTest, SwappingTheBendSideSwapsTheFirstValueWithTheSize) {
  // The sheet's own box 431 would take the script's steps for the page's 431: no manager, no box.
  frame_seams.matlib.show_look = nullptr;
  desc_.shape = PANEL_BENT_ARC;
  desc_.bent.shape = 4;
  desc_.bent.chord = 500;
  desc_.bent.rise = 50;
  desc_.set_size(300, 700);
  ASSERT_EQ(Run(0, "dialog\ncheck 432 1\npress 1\n"), 1);
  EXPECT_EQ(desc_.bent.axis, 1);
  EXPECT_EQ(desc_.bent.chord, 700);
  EXPECT_EQ(Outline(0), 500);  // the size now goes to the first size
  // The box 431 makes the rise negative.
  ASSERT_EQ(Run(0, "dialog\ncheck 431 1\npress 1\n"), 1);
  EXPECT_EQ(desc_.bent.rise, -50);
}

TEST_F(PanelSheetTest, ChangesWithinATenthAreNoChanges) {
  ASSERT_EQ(Run(0, "dialog\nset 111 600.05\nset 101 0.05\npress 1\n"), 1);
  EXPECT_EQ(Outline(0), 600);
  EXPECT_EQ(Outline(224), 0);
  ASSERT_EQ(Run(0, "dialog\nset 111 600.2\nset 105 2*3\npress 1\n"), 1);
  EXPECT_DOUBLE_EQ(Outline(0), 600.2);
  EXPECT_EQ(Outline(256), 6);
  // A value that does not evaluate keeps the sheet open; Cancel then leaves it all.
  ASSERT_EQ(Run(0, "dialog\nset 112 (2\npress 1\nesc\n"), 0);
  EXPECT_EQ(Outline(8), 400);
}

TEST_F(PanelSheetTest, TheMaterialListKeepsOrChangesTheMaterial) {
  ASSERT_EQ(Run(0, "dialog\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 101);
  ASSERT_EQ(Run(0, "dialog\nselect 232 2\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 102);
  // Ash has no texture direction: no angle to type.
  ASSERT_EQ(Run(0, "dialog\nselect 234 3\nset 233 45\npress 1\n"), 1);
  EXPECT_TRUE(Refused(233));
  ASSERT_EQ(Run(0, "dialog\nselect 232 0\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 0);
  // Without the list a panel keeps its material.
  OBdbFunc.pMaterial = nullptr;
  desc_.material = 102;
  ASSERT_EQ(Run(0, "dialog\nset 111 650\npress 1\n"), 1);
  EXPECT_EQ(desc_.material, 102);
  EXPECT_EQ(Outline(0), 650);
}

// The look's colours as the material library hands them to its callback.
void panel_look_to_view(std::int32_t, plat::TmplDialog*, int, plat::Surface2D*, std::uint32_t, double,
                        void (*to_view)(const float*, int, void*), void* view) {
  static const float colours[17] = {};
  if (to_view) to_view(colours, 0, view);
}

// With the preview class there, the main page shows control 1014 beside its
// swatch and the swatch's look reaches it; without it the page is as before.
TEST_F(PanelSheetTest, TheSwatchsLookReachesTheMaterialPreview) {
  ordel_test::TempFolder folder("panel_preview");
  plat::set_registry_file(folder.str() + "registry.reg");
  frame_seams.matlib.show_look = &panel_look_to_view;
  std::vector<std::string> calls;
  const std::string picture = folder.str() + "main.png";
  ASSERT_EQ(Run(0, "dialog\ngrab " + picture + "\npress 1\n"), 1);
  EXPECT_TRUE(calls.empty());
  ordel_test::DispatchRecorderFactory factory(&calls);
  const plat::CLSID nvx{0x242B1B8E, 0xED92, 0x11D4, {0xB3, 0x35, 0xF8, 0xE5, 0xB4, 0xA7, 0xB5, 0x60}};
  std::uint32_t cookie = 0;
  ASSERT_EQ(plat::CoRegisterClassObject(nvx, &factory, plat::CLSCTX_ALL, &cookie), S_OK);
  ASSERT_EQ(Run(0, "dialog\ngrab " + picture + "\npress 1\n"), 1);
  plat::CoRevokeClassObject(cookie);
  plat::set_registry_file("");
  // Colour, diffuse, specular, emission, transparency and shininess, in the callback's order.
  ASSERT_GE(calls.size(), 6u);
  std::vector<int> members;
  for (std::size_t i = 0; i < 6; ++i) members.push_back(std::stoi(calls[i]));
  EXPECT_EQ(members, (std::vector<int>{8, 9, 11, 10, 6, 7}));
}

// --- The sheet's services

TEST_F(PanelSheetTest, ElementNamesComeFromTheNameTexts) {
  desc_.outline_item = 1;
  desc_.outline_kind = PANEL_RECT;
  COrdelPanelDlg sheet("", -1, &desc_, nullptr);
  auto name = [&](std::int32_t element, int edge) { return sheet.GetElementName(element, edge); };
  EXPECT_EQ(name(1, -1), "Контур панели");
  EXPECT_EQ(name(1, 7), "Нижняя сторона");
  EXPECT_EQ(name(1, 6), "Нижний левый угол");
  EXPECT_EQ(name(1, 9), "Ребро 9");
  EXPECT_EQ(name(42, -1), "Элемент 42");
  EXPECT_EQ(name(42, 2), "Элемент 42, ребро 2");
  desc_.outline_kind = PANEL_FREE;
  EXPECT_EQ(name(1, 7), "Ребро 7");
}

TEST(PanelPreviewSegments, TheCountIsHeldWhereTheFormulaFails) {
  struct Case {
    double size1, q;
    int expected;  // -1: within 4..360 and not the current
  } cases[] = {{0, 5, 24}, {-3, 5, 24}, {10, 1000, 24}, {100, 0, 24}, {100, 20, 45}, {1e6, 1, 360}, {10, 390, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size1) + " " + std::to_string(c.q));
    const int n = PanelPreviewSegments(c.size1, c.q, 24);
    EXPECT_EQ(n, c.expected);
    EXPECT_GE(n, 4);
    EXPECT_LE(n, 360);
  }
}

}  // namespace
