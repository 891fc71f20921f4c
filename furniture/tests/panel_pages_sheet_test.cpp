// The panel sheet's edge and slot pages through the panel entry function on the
// headless template host, with the interpreter for the edits' expressions,
// on a parametric rectangle panel whose outline a test generator makes from
// the outline block (refusing a first cut of side 0 as long as the width).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/containers/bstream.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/tests/test_env.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/model/collection_records.h"
#include "furniture/options/options_db.h"
#include "core/objects/dbhelp.h"
#include "platform/ui/modal_hooks.h"
#include "furniture/dialogs/panel_edges.h"
#include "furniture/dialogs/panel_incuts.h"
#include "furniture/dialogs/panel_machining.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/panel_pages_fixture.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/panel_sheets_install.h"
#include "furniture/state/module_state.h"
#include "geom/kernel/vec.h"
#include "geom/surface/outline_steps.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/panel/pnl_work.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// A catalogue bridge of one band type (601) of one colour (701).
double sent(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}
int band_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  const bool types = int(sent(b, 20)) == 201;
  if (int(sent(b, 1)) == 3) a.name_list({types ? "Кромка ПВХ" : "Белый"}, {1});
  else a.oid(1001, db_oid_of(types ? 601 : 701));
  return a.commit(b);
}

class PanelEdgesSheetTest : public macro_test::MacroSceneTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    pnl_registry_init();
    named_tables_seams_install();
    const SHAPE_KIND_ROW row{PANEL_RECT, &furn_test::panel_test_outline, nullptr, nullptr};
    pnl_generators_register(&row, 1);
    kept_ = dlg_entry_seams.COrdelPanelDlg;
    panel_sheets_install();
    PanelDescInit(&desc_);
    PanelDescSetThickness(&desc_, 16);
    desc_.set_size(700, 450);
    desc_.shape = PANEL_RECT;
    desc_.outline_kind = PANEL_RECT;
    PanelAngleCut cut;
    cut.CutType = 1;
    cut.CutValues[0] = 30, cut.CutValues[1] = 40;
    PanelAngleCutPut(desc_.outline.data(), 2, cut);
    ASSERT_GT(pnl_base_set_from_params(&desc_.section, PANEL_RECT, PANEL_OUTLINE_PARAMS, desc_.outline.data()), 0);
    desc_.outline_item = desc_.section.base_item;
  }
  void TearDown() override {
    PanelDescFree(&desc_);
    dlg_entry_seams.COrdelPanelDlg = kept_;
    named_tables_seams_remove();
    pnl_registry_free();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  // The angle page alone (selector 1).
  int Run(const std::string& steps, int selector = PANEL_PAGE_ANGLES) {
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
    std::int32_t chosen = 0;
    return RunPanelPropertySheet(&desc_, nullptr, selector, &chosen);
  }
  PanelAngleCut Cut(int side) const { return PanelAngleCutGet(desc_.outline.data(), side); }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr;
  PanelDesc desc_;
};

TEST_F(PanelEdgesSheetTest, ANewTypeStartsWithItsDefaultsAndReturningShowsTheStoredNumbers) {
  // Side 0 gets type 1: the defaults 100 and 100 are stored with it.
  ASSERT_EQ(Run("dialog\nselect 231 1\npress 1\n"), 1);
  EXPECT_EQ(Cut(0).CutType, AngleCutTypeCode(1));
  EXPECT_EQ(Cut(0).CutValues[0], 100);
  EXPECT_EQ(Cut(0).CutValues[1], 100);
  // The outline element was made again from the block.
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  ASSERT_TRUE(draft_outline_params(&desc_.section, &kind, &length, &params));
  EXPECT_EQ(std::memcmp(params, desc_.outline.data(), PANEL_OUTLINE_PARAMS), 0);

  // Side 2 keeps its cut: shown as stored, an edit changed by an expression.
  ASSERT_EQ(Run("dialog\nselect 601 2\nset 102 2*25\npress 1\n"), 1);
  EXPECT_EQ(Cut(2).CutType, 1);
  EXPECT_EQ(Cut(2).CutValues[0], 30);
  EXPECT_EQ(Cut(2).CutValues[1], 50);
}

TEST_F(PanelEdgesSheetTest, ACutIsRemovedWithTypeNone) {
  ASSERT_EQ(Run("dialog\nselect 601 2\nselect 231 0\npress 1\n"), 1);
  EXPECT_EQ(Cut(2).CutType, 0);
  EXPECT_EQ(Cut(2).CutValues[0], 30);  // the numbers stay in the block
}

TEST_F(PanelEdgesSheetTest, AnInvalidNumberKeepsTheSideAndStoresNothing) {
  // Side 2's first number does not evaluate: switching to side 3 is refused with a box.
  ASSERT_EQ(Run("dialog\nselect 601 2\nset 101 (2\nselect 601 3\nselect 231 1\nset 101 12\nesc\n"), 0);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(Cut(3).CutType, 0);
  EXPECT_EQ(Cut(2).CutValues[0], 30);
  // A cut the outline refuses: text 29685 field 4, nothing stored, OK keeps the sheet open.
  boxes_.ui().reset_record();
  ASSERT_EQ(Run("dialog\nselect 231 1\nset 101 700\npress 1\nset 101 10\npress 1\n"), 1);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(Cut(0).CutValues[0], 10);
}

TEST_F(PanelEdgesSheetTest, AFreeContourRefusesThePage) {
  desc_.outline_kind = PANEL_FREE;
  ASSERT_EQ(Run("dialog\npress 1\n"), 1);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(Cut(0).CutType, 0);
}

TEST_F(PanelEdgesSheetTest, TheAngleCutSourceLimitsTheControls) {
  FURN_SETTINGS kept = furn_module_state.furn_settings;
  furn_module_state.furn_settings.long_cutting = 2;
  // The type combo is disabled: selecting it is refused and nothing changes.
  Run("dialog\nselect 231 1\npress 1\n");
  furn_module_state.furn_settings = kept;
  EXPECT_EQ(Cut(0).CutType, 0);
}

// The angle page with the cutting collection of the main database: its side
// list read each time the collection's dialog opens.
COrdelPanelPage* g_angle_page = nullptr;
std::vector<std::string> g_sides_seen;

class PanelAngleCollectionTest : public furn_test::MainDbCopyOver<PanelEdgesSheetTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    kept_maker_ = COrdelPanelDlg::Makers[PANEL_PAGE_ANGLES];
    COrdelPanelDlg::Makers[PANEL_PAGE_ANGLES] = [] {
      std::unique_ptr<COrdelPanelPage> page = kept_angle_maker_();
      g_angle_page = page.get();
      return page;
    };
    kept_angle_maker_ = kept_maker_;
    plat::set_modal_hooks(
        [](int) {
          if (g_angle_page && g_angle_page->window()) g_sides_seen.push_back(g_angle_page->window()->list_text(601, 2));
          return 1;
        },
        [] { return 0; });
  }
  void TearDown() override {
    plat::set_modal_hooks(nullptr, nullptr);
    COrdelPanelDlg::Makers[PANEL_PAGE_ANGLES] = kept_maker_;
    g_angle_page = nullptr;
    g_sides_seen.clear();
    MainDbCopyOver::TearDown();
  }
  PanelPageMaker kept_maker_ = nullptr;
  static inline PanelPageMaker kept_angle_maker_ = nullptr;
};

// Side 2's "*" goes with its cut, and a cutting picked from the collection
// becomes the side's cut with its numbers.
TEST_F(PanelAngleCollectionTest, TheMarkGoesWithTheCutAndACollectionCuttingIsTaken) {
  for (auto [id, path] : {std::pair{1, "Столы|"}, std::pair{2, "Столы|Фаска"}})
    ASSERT_EQ(db_execute(furn_options_db(), "INSERT INTO CutCollection (Id, Path, Who) VALUES (?, ?, ?)", {id, path, 0}),
              1);
  CUT_RECORD cutting;
  cutting.Title = "Фаска";
  cutting.Name = "f";
  cutting.Kind = 1;
  cutting.Values[0] = 20, cutting.Values[1] = 35;
  ASSERT_EQ(CCollectionRecords::SaveCutting(cutting, 0, 2), 1);
  opt_set_text("CuttingCollection.DesktopRun", "Столы|");
  ASSERT_EQ(Run("dialog\nselect 601 2\npress 201\nselect 231 0\npress 201\npress 1\n"
                "dialog\nesc\ndialog\nselect 777 0\npress 1\n"),
            1);
  ASSERT_EQ(g_sides_seen.size(), 2u);
  EXPECT_NE(g_sides_seen[0].find('*'), std::string::npos) << g_sides_seen[0];
  EXPECT_EQ(g_sides_seen[1].find('*'), std::string::npos) << g_sides_seen[1];
  EXPECT_EQ(Cut(2).CutType, 1);
  EXPECT_EQ(Cut(2).CutValues[0], 20);
  EXPECT_EQ(Cut(2).CutValues[1], 35);
}

// The edge bands page alone (selector 3) over a bridge of one band type of one colour.
class PanelBandsSheetTest : public PanelEdgesSheetTest {
 protected:
  void SetUp() override {
    PanelEdgesSheetTest::SetUp();
    kept_slots_ = OBdbFunc;
    OBdbFunc.pMaterial = &band_slot;
  }
  void TearDown() override {
    OBdbFunc = kept_slots_;
    PanelEdgesSheetTest::TearDown();
  }
  // The bands of the working record: (element, edge, treatment name).
  std::vector<std::string> Bands() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < desc_.section.assigns.count; ++i) {
      const PNL_ASSIGN* a = pnl_assign_at(&desc_.section, i);
      char name[256] = {};
      pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr);
      out.push_back(std::to_string(a->item == desc_.section.base_item) + " " + std::to_string(a->side) + " " +
                    std::string(name).substr(0, std::string(name).find('#', std::string(name).find('#') + 1)));
    }
    return out;
  }
  OBDB_FUNCS kept_slots_;
};

TEST_F(PanelBandsSheetTest, ATypeOfOneColourIsItsOwnColourAndBandsAreAddedMovedAndDeleted) {
  // Added on the outline, all edges: the colour is the type's id.
  ASSERT_EQ(Run("dialog\nselect 231 0\npress 202\npress 1\n", PANEL_PAGE_EDGING), 1);
  EXPECT_EQ(Bands(), (std::vector<std::string>{"1 -1 601#601"}));
  // The band moved to the first side by the edge combo, then a second band added on side 3.
  ASSERT_EQ(Run("dialog\nselect 233 1\npress 202\nselect 233 2\npress 1\n", PANEL_PAGE_EDGING), 1);
  EXPECT_EQ(Bands(), (std::vector<std::string>{"1 1 601#601", "1 3 601#601"}));
  // Deleting the last band selects the new last, deleting that leaves none.
  ASSERT_EQ(Run("dialog\nselect 601 1\npress 203\npress 203\npress 203\npress 1\n", PANEL_PAGE_EDGING), 1);
  EXPECT_TRUE(Bands().empty());
}

// An incut is an inner element: the element combo moves the selected band onto it.
TEST_F(PanelBandsSheetTest, TheElementComboMovesTheBandToAnotherElement) {
  IncutElementRecord r;
  r.Place = 9, r.X = 200, r.Y = 200, r.ElemFlags = PNL_CUT;
  const PNL_PLACE place = IncutPlaceOf(r);
  const double numbers[3] = {100, 50, 0};
  const std::int32_t incut = pnl_op_add_from_params(&desc_.section, 500, sizeof numbers, numbers, &place);
  ASSERT_GT(incut, 0);
  ASSERT_EQ(Run("dialog\nselect 231 0\npress 202\nselect 232 1\npress 1\n", PANEL_PAGE_EDGING), 1);
  EXPECT_EQ(Bands(), (std::vector<std::string>{"0 -1 601#601"}));
  ASSERT_EQ(pnl_assign_at(&desc_.section, 0)->item, incut);
}

TEST_F(PanelBandsSheetTest, BandsWithoutTheirEdgeGoWhenThePageIsShown) {
  const std::int32_t body = PanelBandBody(&desc_, 601, 601, 1);
  ASSERT_GT(pnl_assign_add_by_treatment(&desc_.section, desc_.section.base_item, 5, body), 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&desc_.section, desc_.section.base_item, 4, body), 0);
  ASSERT_EQ(Run("dialog\npress 1\n", PANEL_PAGE_EDGING), 1);
  EXPECT_EQ(Bands(), (std::vector<std::string>{"1 5 601#601"}));
}

// The slots page alone (selector 4).
using PanelSlotsSheetTest = PanelEdgesSheetTest;

TEST_F(PanelSlotsSheetTest, AddingIntoAnEmptyListTakesTheControlsAndDeletingTheOnlySlotEmptiesIt) {
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_SLOTS), 1);
  ASSERT_EQ(desc_.slots.size(), 1u);
  const PanelSlot& s = desc_.slots[0];
  EXPECT_EQ(s.width, 4);
  EXPECT_EQ(s.depth, 8);
  EXPECT_EQ(s.item, 0);
  EXPECT_EQ(s.position, 9);  // a free placement, the list's first
  EXPECT_EQ(s.passes, 2);    // the map list's second pair
  ASSERT_EQ(Run("dialog\npress 202\npress 202\npress 1\n", PANEL_PAGE_SLOTS), 1);
  EXPECT_TRUE(desc_.slots.empty());
}

TEST_F(PanelSlotsSheetTest, TheGivenLengthRuleKeepsALengthOrPuts100) {
  struct Case {
    double length, shown;
  } const cases[] = {{0, 100}, {-1, 100}, {250, 250}};
  for (const Case& c : cases) {
    desc_.slots = {PanelSlot{0, 1, 3, 15, 4, 8, 25, c.length, 0, 2}};
    ASSERT_EQ(Run("dialog\nselect 233 2\npress 1\n", PANEL_PAGE_SLOTS), 1);
    EXPECT_EQ(desc_.slots[0].length, c.shown) << c.length;
  }
  // The whole-element rules put 0 and -1.
  ASSERT_EQ(Run("dialog\nselect 233 1\npress 1\n", PANEL_PAGE_SLOTS), 1);
  EXPECT_EQ(desc_.slots[0].length, -1);
}

TEST_F(PanelSlotsSheetTest, ATooNarrowWidthIsRefusedAndATinyChangeWritesNothing) {
  desc_.slots = {PanelSlot{7, 1, 3, 15, 4, 8, 25, 0, 0, 2}, PanelSlot{7, 0, 9, 5, 6, 8, 25, 300, 0, 3}};
  // On a list change: text 5119 field 9, the first slot kept selected and unchanged.
  ASSERT_EQ(Run("dialog\nset 104 0.05\nselect 601 1\nset 104 5\npress 1\n", PANEL_PAGE_SLOTS), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Ширина паза должна быть не меньше 0,1");
  EXPECT_EQ(desc_.slots[0].width, 5);
  EXPECT_EQ(desc_.slots[1].width, 6);
  // Changed by 1e-9: nothing written.
  ASSERT_EQ(Run("dialog\nset 104 5.000000001\npress 1\n", PANEL_PAGE_SLOTS), 1);
  EXPECT_EQ(desc_.slots[0].width, 5);
  // The chosen element stays as the caller gave it.
  std::int32_t chosen = 77;
  ASSERT_TRUE(boxes_.ui().load_answer_script("dialog\npress 1\n").empty());
  ASSERT_EQ(RunPanelPropertySheet(&desc_, nullptr, PANEL_PAGE_SLOTS, &chosen), 1);
  EXPECT_EQ(chosen, 77);
}

// Leaving the slots page for another tab with a width of 0.05: no box, and
// the page stays, so the next edit is still the slot's.
TEST_F(PanelSlotsSheetTest, ATooNarrowWidthKeepsThePageSilentlyWhenItIsLeft) {
  desc_.slots = {PanelSlot{7, 1, 3, 15, 4, 8, 25, 0, 0, 2}};
  ASSERT_EQ(Run("dialog\nselect 12320 4\nset 104 0.05\nselect 12320 3\nset 104 6\npress 1\n", -1), 1);
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(desc_.slots[0].width, 6);
}

// Query 213: one decoration type (42) and, for it, one material (101).
int decor_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  a.name_list({int(sent(b, 21)) == 0 ? "2A000000Плёнка" : "65000000Дуб"}, {1});
  return a.commit(b);
}

class PanelDecorationsSheetTest : public PanelEdgesSheetTest {
 protected:
  void SetUp() override {
    PanelEdgesSheetTest::SetUp();
    kept_slots_ = OBdbFunc;
    OBdbFunc.pMaterial = &decor_slot;
  }
  void TearDown() override {
    OBdbFunc = kept_slots_;
    PanelEdgesSheetTest::TearDown();
  }
  static PanelMark Mark(std::int16_t order, std::int16_t uid) {
    PanelMark m;
    m.first = 42, m.reference = 101, m.face = 2, m.key = order, m.enabled = 1;
    PanelMarkSetUid(&m, uid);
    return m;
  }
  OBDB_FUNCS kept_slots_;
};

TEST_F(PanelDecorationsSheetTest, IdsAreGivenAndSortedAndAnAddedItemFollowsTheSelectedOrder) {
  desc_.marks = {Mark(3, 0), Mark(8, 5)};
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_DECORATIONS), 1);
  ASSERT_EQ(desc_.marks.size(), 3u);
  EXPECT_EQ(PanelMarkUid(desc_.marks[0]), 5);
  EXPECT_EQ(PanelMarkUid(desc_.marks[1]), 6);
  EXPECT_EQ(desc_.marks[1].key, 3);
  EXPECT_EQ(PanelMarkUid(desc_.marks[2]), 7);
  EXPECT_EQ(desc_.marks[2].key, 9);  // the selected (first) item's order + 1
  EXPECT_EQ(desc_.marks[2].first, 42);
  EXPECT_EQ(desc_.marks[2].reference, 101);
}

TEST_F(PanelDecorationsSheetTest, AnEmptyListStartsWithOrderOneAndTheFlag) {
  ASSERT_EQ(Run("dialog\npress 201\nset 101 2+\npress 201\nset 101 1\npress 1\n", PANEL_PAGE_DECORATIONS), 1);
  ASSERT_EQ(desc_.marks.size(), 1u);  // the second add: the order does not evaluate
  EXPECT_EQ(desc_.marks[0].key, 1);
  EXPECT_EQ(desc_.marks[0].enabled, 1);
  EXPECT_EQ(desc_.marks[0].first, 42);
  EXPECT_EQ(boxes_.count(), 0u);  // the error went into the edit's tip
}

TEST_F(PanelEdgesSheetTest, APreviewTakesTheElementsEdgesRaisedAndPlaced) {
  mat4_identity(&desc_.placement);
  const D_POINT shift{10, 20, 30};
  mat4_translate(&desc_.placement, &shift);
  const auto lines = [&](std::int32_t element, std::int32_t edge) {
    BSTREAM s;
    bstream_init(&s);
    std::vector<D_POINT> points(2 * std::size_t(PanelElementPreviewLines(&desc_, element, edge, 16, &s)));
    if (!points.empty()) {
      BstreamReaderScope keep;
      bstream_reader_open({s.chunks.first, std::uint16_t(BSTREAM_HEAD)});
      bstream_read(std::int32_t(points.size() * sizeof(D_POINT)), points.data());
    }
    bstream_free(&s);
    return points;
  };
  const std::int32_t outline = desc_.section.base_item;
  EXPECT_EQ(lines(outline, -1).size(), 8u);
  // The right side, raised by the thickness given and moved with the panel.
  const std::vector<D_POINT> side = lines(outline, 3);
  ASSERT_EQ(side.size(), 2u);
  for (const D_POINT& p : side) {
    EXPECT_DOUBLE_EQ(p.x, 710);
    EXPECT_DOUBLE_EQ(p.z, 46);
  }
  EXPECT_DOUBLE_EQ(std::fabs(side[1].y - side[0].y), 450);
  EXPECT_TRUE(lines(outline, 4).empty());
  EXPECT_TRUE(lines(0, -1).empty());
}

// The angle page's side: the upright at its corner from the base to the top
// face, moved with the panel (the test outline has no corner pieces).
TEST_F(PanelEdgesSheetTest, ASidesPreviewStandsAtItsCorner) {
  mat4_identity(&desc_.placement);
  const D_POINT shift{10, 20, 30};
  mat4_translate(&desc_.placement, &shift);
  const D_POINT corners[4] = {{10, 20, 0}, {710, 20, 0}, {710, 470, 0}, {10, 470, 0}};
  for (int side = 0; side < 4; ++side) {
    SCOPED_TRACE(side);
    BSTREAM s;
    bstream_init(&s);
    ASSERT_EQ(PanelSidePreviewLines(&desc_, side, &s), 1);
    D_POINT line[2] = {};
    {
      BstreamReaderScope keep;
      bstream_reader_open({s.chunks.first, std::uint16_t(BSTREAM_HEAD)});
      bstream_read(std::int32_t(sizeof line), line);
    }
    bstream_free(&s);
    for (const D_POINT& p : line) {
      EXPECT_DOUBLE_EQ(p.x, corners[side].x);
      EXPECT_DOUBLE_EQ(p.y, corners[side].y);
    }
    EXPECT_DOUBLE_EQ(line[0].z, 30);
    EXPECT_DOUBLE_EQ(line[1].z, 46);
  }
  BSTREAM none;
  bstream_init(&none);
  EXPECT_EQ(PanelSidePreviewLines(&desc_, 4, &none), 0);
  bstream_free(&none);
}

// The butt machining page alone (selector 5).
using PanelButtsSheetTest = PanelEdgesSheetTest;

TEST_F(PanelButtsSheetTest, AFirstItemIsPreparedOnTheWholeOutlineAndAFormBringsItsNumbers) {
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_BUTTS), 1);
  ASSERT_EQ(desc_.butts.size(), 1u);
  const PanelButt& b = desc_.butts[0];
  EXPECT_EQ(b.element, desc_.section.base_item);
  EXPECT_EQ(b.part, -1);
  EXPECT_EQ(b.type, 1);
  EXPECT_EQ(b.option, 1);
  EXPECT_EQ(b.body, 0);
  EXPECT_EQ(std::vector<double>(b.size, b.size + 3), (std::vector<double>{0.5, 4, 4}));
  // The third form puts 0, 3, 3 into the edits; the item takes them.
  ASSERT_EQ(Run("dialog\nselect 232 2\npress 1\n", PANEL_PAGE_BUTTS), 1);
  EXPECT_EQ(desc_.butts[0].type, 3);
  EXPECT_EQ(std::vector<double>(b.size, b.size + 3), (std::vector<double>{0, 3, 3}));
  // On one side of the outline.
  ASSERT_EQ(Run("dialog\nselect 233 2\npress 1\n", PANEL_PAGE_BUTTS), 1);
  EXPECT_EQ(desc_.butts[0].part, 3);
}

TEST_F(PanelButtsSheetTest, AParameterChangesFromATenthAndAWrongOneIsRefused) {
  struct Case {
    const char* typed;
    double stored;
  } const cases[] = {{"0.55", 0.5}, {"0.6", 0.6}, {"2*0.5", 1}};
  for (const Case& c : cases) {
    desc_.butts = {PanelButt{0, desc_.section.base_item, 1, 1, {0.5, 4, 4}, {}, 2}};
    ASSERT_EQ(Run("dialog\nset 103 " + std::string(c.typed) + "\npress 1\n", PANEL_PAGE_BUTTS), 1);
    EXPECT_DOUBLE_EQ(desc_.butts[0].size[0], c.stored) << c.typed;
  }
  // A number that does not evaluate: adding is refused with a box, nothing stored.
  desc_.butts.clear();
  ASSERT_EQ(Run("dialog\nset 104 (2\npress 201\nset 104 5\npress 201\npress 1\n", PANEL_PAGE_BUTTS), 1);
  EXPECT_EQ(boxes_.count(), 1u);
  ASSERT_EQ(desc_.butts.size(), 1u);
  EXPECT_EQ(desc_.butts[0].size[1], 5);
}

TEST_F(PanelButtsSheetTest, ItemsOnEdgesThatHaveGoneAreDropped) {
  const std::int32_t outline = desc_.section.base_item;
  desc_.butts = {PanelButt{0, outline, 4, 1, {0.5, 4, 4}, {}, 1}, PanelButt{0, outline, 5, 2, {0.5, 4, 45}, {}, 1},
                 PanelButt{0, outline + 40, -1, 1, {0.5, 4, 4}, {}, 1}};
  ASSERT_EQ(Run("dialog\npress 1\n", PANEL_PAGE_BUTTS), 1);
  ASSERT_EQ(desc_.butts.size(), 1u);
  EXPECT_EQ(desc_.butts[0].part, 5);
}

// The fixings page alone (selector 6) over a fixing table of two types (one listed twice, one without id).
std::vector<PanelFixingType> two_fixing_types() { return {{5, "Конфирмат"}, {5, "Конфирмат"}, {0, "-"}, {7, "Эксцентрик"}}; }

class PanelFixingsSheetTest : public PanelEdgesSheetTest {
 protected:
  void SetUp() override {
    PanelEdgesSheetTest::SetUp();
    COrdelPanelSetFixingDlg::Types = &two_fixing_types;
  }
  void TearDown() override {
    COrdelPanelSetFixingDlg::Types = nullptr;
    PanelEdgesSheetTest::TearDown();
  }
  PanelFixing Fixing(std::int32_t flags, double first) const {
    return PanelFixing{5, desc_.section.base_item, 3, flags, first, 300};
  }
};

TEST_F(PanelFixingsSheetTest, AddingWithoutASelectedLineStartsAtZeroWhateverTheEditsShow) {
  ASSERT_EQ(Run("dialog\nselect 231 1\nset 103 50\nset 104 300\npress 201\npress 1\n", PANEL_PAGE_FIXINGS), 1);
  ASSERT_EQ(desc_.fixings.size(), 1u);
  EXPECT_EQ(desc_.fixings[0], (PanelFixing{7, desc_.section.base_item, 1, 0, 0, 0}));
  // Without a type nothing can be stored: text 29495 field 5.
  COrdelPanelSetFixingDlg::Types = nullptr;
  desc_.fixings.clear();
  ASSERT_EQ(Run("dialog\npress 201\nesc\n", PANEL_PAGE_FIXINGS), 0);
  EXPECT_EQ(boxes_.last_text(), "Не выбран тип крепежа");
  EXPECT_TRUE(desc_.fixings.empty());
}

TEST_F(PanelFixingsSheetTest, AStartChangesFromATenthAndOnlyTheTwoBoxBitsAreKept) {
  struct Case {
    std::int32_t flags;
    const char* typed;
    PanelFixing stored;
  } const cases[] = {
      {FIXING_FROM_END, "10.05", Fixing(FIXING_FROM_END, 10)},
      {FIXING_FROM_END, "10.1", Fixing(FIXING_FROM_END, 10.1)},
      {FIXING_FROM_END | 4, "10", Fixing(FIXING_FROM_END, 10)},
  };
  for (const Case& c : cases) {
    desc_.fixings = {Fixing(c.flags, 10)};
    ASSERT_EQ(Run("dialog\nset 103 " + std::string(c.typed) + "\npress 1\n", PANEL_PAGE_FIXINGS), 1);
    ASSERT_EQ(desc_.fixings.size(), 1u);
    EXPECT_EQ(desc_.fixings[0], c.stored) << c.typed;
  }
  // Moved to another side and turned over by the boxes; a line on an edge that has gone is dropped.
  desc_.fixings = {Fixing(0, 10), PanelFixing{5, desc_.section.base_item, 4, 0, 0, 0}};
  ASSERT_EQ(Run("dialog\nselect 233 3\ncheck 432 1\npress 1\n", PANEL_PAGE_FIXINGS), 1);
  ASSERT_EQ(desc_.fixings.size(), 1u);
  EXPECT_EQ(desc_.fixings[0].element, 7);
  EXPECT_EQ(desc_.fixings[0].flags, FIXING_OTHER_FACE);
}

// The mills page alone (selector 8) with one mill type, a named shape.
class PanelMillsSheetTest : public PanelEdgesSheetTest {
 protected:
  void SetUp() override {
    PanelEdgesSheetTest::SetUp();
    type_ = pnl_shape_define("Фреза", PANEL_RECT, PANEL_OUTLINE_PARAMS, desc_.outline.data());
    ASSERT_GT(type_, 0);
  }
  // The mill references of the working record: their keys.
  std::vector<std::string> Keys() {
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < desc_.section.assigns.count; ++i) {
      const PNL_ASSIGN* a = pnl_assign_at(&desc_.section, i);
      char name[256] = {};
      if (a->kind == 1 && pnl_treatment_get(a->treatment, nullptr, nullptr, nullptr, name, nullptr))
        out.push_back(std::to_string(a->side) + " " + name);
    }
    return out;
  }
  std::string Key(const char* values) const { return "Mill#" + std::to_string(type_) + values; }
  std::int32_t type_ = 0;
};

TEST_F(PanelMillsSheetTest, TheKeyCarriesTheValuesTheSideAndTheMapCode) {
  // Map code 3 (the third pair) and the second side on the outline: flags 4 + 3 · 256.
  ASSERT_EQ(Run("dialog\nset 103 5\nset 104 2.5\nselect 233 1\nselect 235 2\npress 201\npress 1\n", PANEL_PAGE_MILLS), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"-1 " + Key("#5#2.5#772")}));
  // The first side and one edge: the reference moves to another definition.
  ASSERT_EQ(Run("dialog\nselect 233 0\nselect 234 1\npress 1\n", PANEL_PAGE_MILLS), 1);
  EXPECT_EQ(Keys(), (std::vector<std::string>{"1 " + Key("#5#2.5#768")}));
  ASSERT_EQ(Run("dialog\npress 202\npress 1\n", PANEL_PAGE_MILLS), 1);
  EXPECT_TRUE(Keys().empty());
}

TEST_F(PanelMillsSheetTest, EqualValuesShareADefinitionAndAKeyThatBeginsAnotherIsItsOwn) {
  const MILL_DATA with_side{5, 2.5, {0, 0}, MillFlagsOf(true, 10)}, plain{5, 2.5, {0, 0}, MillFlagsOf(false, 1)};
  const std::int32_t a = PanelMillDefine(type_, with_side);
  ASSERT_GT(a, 0);
  EXPECT_EQ(PanelMillDefine(type_, with_side), a);
  const std::int32_t b = PanelMillDefine(type_, plain);  // "…#256" begins "…#2564"
  ASSERT_GT(b, 0);
  EXPECT_NE(b, a);
  // A hidden mill is not listed: deleting on the page finds no line.
  MILL_DATA hidden = plain;
  hidden.MillFlags |= MILL_HIDDEN_BIT;
  ASSERT_GT(pnl_assign_add_by_treatment(&desc_.section, desc_.section.base_item, -1, PanelMillDefine(type_, hidden)), 0);
  ASSERT_EQ(Run("dialog\npress 202\npress 1\n", PANEL_PAGE_MILLS), 1);
  EXPECT_EQ(Keys().size(), 1u);
}

// The incuts page alone (selector 2), the collection shapes made by the
// program's own generators.
class PanelIncutsSheetTest : public PanelEdgesSheetTest {
 protected:
  // The page run with the caller's element; the sheet's result and the element it gives back.
  int RunIncuts(const std::string& steps, std::int32_t* chosen) {
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
    return RunPanelPropertySheet(&desc_, nullptr, PANEL_PAGE_INCUTS, chosen);
  }
  std::vector<const PNL_OP*> Incuts() const {
    std::vector<const PNL_OP*> out;
    for (std::int32_t i = 0; i < desc_.section.ops.count; ++i)
      if (const PNL_OP* op = pnl_op_at(&desc_.section, i); IncutPlaceCode(op->place.mode)) out.push_back(op);
    return out;
  }
  double Depth() const { return Incuts().at(0)->place.a[3]; }
  std::vector<double> Params(std::int32_t item, std::int32_t* kind) {
    std::int32_t length = 0;
    const std::uint8_t* params = nullptr;
    if (!draft_item_params(&desc_.section, item, kind, &length, &params)) return {};
    std::vector<double> v(std::size_t(length / 8));
    if (!v.empty()) std::memcpy(v.data(), params, v.size() * 8);
    return v;
  }
};

TEST_F(PanelIncutsSheetTest, ANewIncutIsPreparedAndStoredOnlyWhenAdded) {
  ASSERT_EQ(Run("dialog\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_TRUE(Incuts().empty());
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_INCUTS), 1);
  ASSERT_EQ(Incuts().size(), 1u);
  const PNL_OP& op = *Incuts()[0];
  EXPECT_EQ(op.place.mode, 9);
  EXPECT_EQ(IncutModeOf(op.place.flags), 1);
  EXPECT_EQ(IncutMapOf(op.place.flags), 1);
  EXPECT_EQ(op.place.a[3], 0);  // no depth yet: the box ticked
  std::int32_t kind = 0;
  EXPECT_EQ(Params(op.item, &kind), (std::vector<double>{300, 150, 25}));
  EXPECT_EQ(kind, IncutShapeCode(1));
}

TEST_F(PanelIncutsSheetTest, AnIncutThatCannotBeMadeIsRefusedAloudOnAdd) {
  // A circle of radius 0.
  ASSERT_EQ(Run("dialog\nselect 247 3\nset 118 0\npress 201\npress 1\n", PANEL_PAGE_INCUTS), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Врезку с такими значениями построить нельзя");
  EXPECT_TRUE(Incuts().empty());
}

// Every collection shape is stored with the numbers its text lists and, where
// its generator needs more, zeros after them (never the hidden 25 of the
// new incut); its outline is the generator's.
TEST_F(PanelIncutsSheetTest, EveryCollectionShapeIsStoredWithTheNumbersItsGeneratorNeeds) {
  struct Case {
    int index;
    const char* edits;
    std::int32_t shape;
    std::vector<double> stored;
    double width, height;  // the outline's extents
  } cases[] = {
      {1, "", 500, {300, 150, 25}, 600, 150},
      {2, "set 120 40\n", 501, {300, 150, 40, 0}, 450, 225},
      {3, "set 118 60\n", 502, {60, 150, 25, 0}, 120, 120},
      {4, "", 503, {300, 150, 0}, 300, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    ASSERT_EQ(Run("dialog\npress 201\nselect 247 " + std::to_string(c.index) + "\n" + c.edits + "press 1\n",
                  PANEL_PAGE_INCUTS),
              1);
    EXPECT_EQ(boxes_.count(), 0u) << boxes_.last_text();
    ASSERT_EQ(Incuts().size(), 1u);
    const std::int32_t item = Incuts()[0]->item;
    std::int32_t kind = 0;
    EXPECT_EQ(Params(item, &kind), c.stored);
    EXPECT_EQ(kind, c.shape);
    CONTOUR outline{};
    ASSERT_TRUE(pnl_op_outline_sides(&desc_.section, &outline, item));
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (std::int32_t i = 0; i < outline.point_count; ++i) {
      const double x = outline.points[i].x, y = outline.points[i].y;  // packed: read by value
      lo[0] = std::min(lo[0], x), lo[1] = std::min(lo[1], y);
      hi[0] = std::max(hi[0], x), hi[1] = std::max(hi[1], y);
    }
    cnt_free_points(&outline);
    EXPECT_NEAR(hi[0] - lo[0], c.width, 1e-6);
    EXPECT_NEAR(hi[1] - lo[1], c.height, 1e-6);
    ASSERT_EQ(Run("dialog\npress 202\npress 1\n", PANEL_PAGE_INCUTS), 1);
    ASSERT_TRUE(Incuts().empty());
  }
}

TEST_F(PanelIncutsSheetTest, TheNoDepthBoxKeepsTheLastDepthAndFaceAndModeZeroCutsThrough) {
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_INCUTS), 1);
  // Unticked on a page that saw no depth: 4 from face 1.
  ASSERT_EQ(Run("dialog\ncheck 431 0\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_EQ(Depth(), 4);
  // Face entry 0 gives a negative depth; ticked and unticked on one page brings it back.
  ASSERT_EQ(Run("dialog\nset 105 7\nselect 234 0\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_EQ(Depth(), -7);
  ASSERT_EQ(Run("dialog\ncheck 431 1\ncheck 431 0\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_EQ(Depth(), -7);
  ASSERT_EQ(Run("dialog\ncheck 431 1\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_EQ(Depth(), 0);
  // Mode 0: the whole thickness, its sign the face's.
  ASSERT_EQ(Run("dialog\nselect 246 0\nselect 234 1\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_EQ(IncutModeOf(Incuts()[0]->place.flags), 0);
  EXPECT_EQ(Depth(), 16);
  // Mode 2: no depth whatever the edit held.
  ASSERT_EQ(Run("dialog\nselect 246 2\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_EQ(IncutModeOf(Incuts()[0]->place.flags), 2);
  EXPECT_EQ(Depth(), 0);
}

TEST_F(PanelIncutsSheetTest, DeletingAnIncutDeletesItsButtAndFixingItems) {
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_INCUTS), 1);
  const std::int32_t item = Incuts().at(0)->item, base = desc_.section.base_item;
  desc_.butts = {PanelButt{0, item}, PanelButt{0, base}, PanelButt{0, item}};
  PanelDescAddFixing(&desc_, 0, item, 1, 0, 10, 20);
  PanelDescAddFixing(&desc_, 0, base, 1, 0, 10, 20);
  ASSERT_EQ(Run("dialog\npress 202\npress 202\npress 1\n", PANEL_PAGE_INCUTS), 1);
  EXPECT_TRUE(Incuts().empty());
  ASSERT_EQ(desc_.butts.size(), 1u);
  EXPECT_EQ(desc_.butts[0].element, base);
  ASSERT_EQ(desc_.fixings.size(), 1u);
  EXPECT_EQ(desc_.fixings[0].element, base);
}

TEST_F(PanelIncutsSheetTest, AnUnsetPlacementIsRefusedAndTheIncutKept) {
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_INCUTS), 1);
  ASSERT_EQ(Run("dialog\nselect 233 5\nselect 233 0\npress 1\n", PANEL_PAGE_INCUTS), 1);
  ASSERT_GE(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Не выбрано расположение");
  EXPECT_EQ(Incuts().at(0)->place.mode, 1);
}

TEST_F(PanelIncutsSheetTest, AContourIncutTakesThePreviousOutlineAndIsHandedToTheContourEditor) {
  ASSERT_EQ(Run("dialog\npress 201\npress 1\n", PANEL_PAGE_INCUTS), 1);
  const std::int32_t first = Incuts().at(0)->item;
  std::int32_t chosen = first;
  ASSERT_EQ(RunIncuts("dialog\npress 201\nselect 247 0\npress 204\n", &chosen), 2);
  ASSERT_EQ(Incuts().size(), 2u);
  const std::int32_t made = Incuts()[1]->item;
  EXPECT_EQ(chosen, made);
  std::int32_t kind = 0;
  Params(made, &kind);
  EXPECT_EQ(kind, INCUT_CONTOUR_SHAPE);
  // OK alone gives the caller's element back unchanged.
  ASSERT_EQ(RunIncuts("dialog\npress 1\n", &chosen), 1);
  EXPECT_EQ(chosen, made);
}

// The incut's name (static 485) as each modal window found it: the incut
// page is remembered when the sheet makes it, and the collection's apply
// dialog opening is the moment the name is read.
COrdelPanelPage* g_incut_page = nullptr;
std::vector<std::string> g_names_seen;

class PanelIncutNameTest : public furn_test::MainDbCopyOver<PanelIncutsSheetTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    kept_maker_ = COrdelPanelDlg::Makers[PANEL_PAGE_INCUTS];
    COrdelPanelDlg::Makers[PANEL_PAGE_INCUTS] = [] {
      std::unique_ptr<COrdelPanelPage> page = MakePanelIncutPage();
      g_incut_page = page.get();
      return page;
    };
    plat::set_modal_hooks(
        [](int) {
          if (g_incut_page && g_incut_page->window()) g_names_seen.push_back(g_incut_page->window()->text(485));
          return 1;
        },
        [] { return 0; });
  }
  void TearDown() override {
    plat::set_modal_hooks(nullptr, nullptr);
    COrdelPanelDlg::Makers[PANEL_PAGE_INCUTS] = kept_maker_;
    g_incut_page = nullptr;
    g_names_seen.clear();
    MainDbCopyOver::TearDown();
  }
  PanelPageMaker kept_maker_ = nullptr;
};

// A shape taken from the collection keeps its title while only the fourth
// number changes; a change of the first makes it the page's own.
TEST_F(PanelIncutNameTest, ParameterFourKeepsACollectionNameAndParameterOneReplacesIt) {
  ASSERT_EQ(db_execute(furn_options_db(), "INSERT INTO IncutCollection (Id, Path, Who) VALUES (?, ?, ?)",
                       {1, "Пазы|", CC_WHO_INCUTS}),
            1);
  ASSERT_EQ(db_execute(furn_options_db(), "INSERT INTO IncutCollection (Id, Path, Who) VALUES (?, ?, ?)",
                       {2, "Пазы|Паз", CC_WHO_INCUTS}),
            1);
  INCUT_RECORD stored;
  stored.Title = "Паз";
  stored.Kind = PNL_CUT;
  stored.Shape = IncutShapeCode(3);
  stored.Params[0] = 40, stored.Params[1] = 8, stored.Params[2] = 6, stored.Params[3] = 2;
  ASSERT_EQ(CCollectionRecords::SaveIncut(stored, CC_WHO_INCUTS, 2), 1);
  opt_set_text("IncutCollection.NameRun", "Пазы|");
  // The sheet's steps first, then one block for each opening of the collection.
  ASSERT_EQ(Run("dialog\npress 201\npress 203\nset 121 3\npress 203\nset 118 50\npress 203\npress 1\n"
                "dialog\nselect 778 0\npress 1\ndialog\nesc\ndialog\nesc\n",
                PANEL_PAGE_INCUTS),
            1);
  ASSERT_EQ(g_names_seen.size(), 3u);
  EXPECT_EQ(g_names_seen[0], "Новая врезка");
  EXPECT_EQ(g_names_seen[1], "Паз");
  EXPECT_EQ(g_names_seen[2], "Новая врезка");
  // What was taken and typed is stored.
  std::int32_t kind = 0;
  ASSERT_EQ(Incuts().size(), 1u);
  EXPECT_EQ(Params(Incuts()[0]->item, &kind), (std::vector<double>{50, 8, 6, 3}));
  EXPECT_EQ(kind, IncutShapeCode(3));
}

}  // namespace
