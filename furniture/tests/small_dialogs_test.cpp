// The small element dialogs through their entry functions on the headless
// template host: the desk-top tuning items, the exact values, the gaps, the
// edging of an incut (over a stand-in catalogue bridge) and the incut
// parameters on the real property-list control.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/small_dialogs.h"
#include "furniture/elements/cut_places.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/module_vocabulary.h"
#include "furniture/model/collection_records.h"
#include "furniture/tests/collection_fixture.h"
#include "furniture/tests/fieldpad_class.h"
#include "furniture/tests/main_db_copy.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

struct KeptSlots {
  DLG_ENTRY_SEAMS seams = dlg_entry_seams;
  OBDB_FUNCS bridge = OBdbFunc;
  ~KeptSlots() {
    dlg_entry_seams = seams;
    OBdbFunc = bridge;
  }
};

void script(const std::string& steps) {
  ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
}

class SmallDialogsTest : public furn_test::MainDbCopyOver<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    small_dialogs_install();
  }
  void TearDown() override {
    ll_exact_mirror = 0;
    plat::tmpl_set_finder(nullptr);
    MainDbCopyOver::TearDown();
  }
  KeptSlots kept_;
  ordel_test::HeadlessBoxes boxes_;
};

double sent(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}
std::int32_t sent_oid(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->oid_count; ++i)
    if (b->oids[i].ParCode == code) return db_oid_number(b->oids[i].Oid);
  return 0;
}

// Two tuning items, 801 and 802, for material 77 only.
int tune_slot(DB_PARAM_BLOCK* b) {
  if (int(sent(b, 20)) != 206 || sent_oid(b, 40) != 77) return 0;
  DbAnswer a(1006);
  if (int(sent(b, 1)) == 3) {
    auto mark = [b](int code) { return sent_oid(b, code) == 801 ? 1 : sent_oid(b, code) == 802 ? 2 : 0; };
    a.name_list({"Фреза А", "Фреза Б"}, {mark(41), mark(42)});
  } else {
    a.oid(1001, db_oid_of(800 + int(sent(b, 21))));
  }
  return a.commit(b);
}

// "bit id" of a side's tuning item.
std::string tuning(const ElemDesc& d, int side) {
  const ElemAttach& a = d.panel.sides[side].attach;
  return std::to_string((a.flags & SIDE_HAS_TUNING) ? 1 : 0) + " " + std::to_string(db_oid_number(oid_of(side_tune_id(a))));
}

TEST_F(SmallDialogsTest, TuningItemsFollowTheCombosAndTheList) {
  OBdbFunc.pMaterial = &tune_slot;
  auto plate = [](int side1, int side0) {
    ElemDesc d;
    d.kind = ELEM_PANEL;
    d.panel.material = obj_id_of(db_oid_of(77));
    for (auto [side, id] : {std::pair{1, side1}, std::pair{0, side0}}) {
      d.panel.sides[side].attach.flags = SIDE_HAS_TUNING;
      set_side_tune_id(d.panel.sides[side].attach, obj_id_of(db_oid_of(id)));
    }
    return d;
  };
  // Item 0 in 231 takes side 1's item away; side 0 keeps its own.
  ElemDesc d = plate(801, 802);
  script("dialog\nselect 231 0\npress 1\n");
  ASSERT_EQ(RunDesktuneDialog(&d), 1);
  EXPECT_EQ(tuning(d, 1), "0 0");
  EXPECT_EQ(tuning(d, 0), "1 802");

  // Side 1's item is not listed: dropped from the working copy, so Cancel keeps
  // the caller's bit and OK clears it.
  d = plate(999, 801);
  script("dialog\nesc\n");
  ASSERT_EQ(RunDesktuneDialog(&d), 0);
  EXPECT_EQ(tuning(d, 1), "1 999");
  script("dialog\nselect 232 2\npress 1\n");
  ASSERT_EQ(RunDesktuneDialog(&d), 1);
  EXPECT_EQ(tuning(d, 1), "0 0");
  EXPECT_EQ(tuning(d, 0), "1 802");
}

struct Exact {
  double a, b, c, d;
};
Exact exact_of(const EXACT_VALUES& r) { return {r.a, r.b, r.c, r.d}; }

TEST_F(SmallDialogsTest, ExactValuesKeepEachPairsSum) {
  struct Case {
    Exact open;
    const char* steps;
    Exact result;
  } cases[] = {
      {{300, 200, -1, -1}, "focus 101\nset 101 600\nfocus 102\n", {500, 0, -1, -1}},
      {{300, 200, -1, -1}, "focus 101\nset 101 -5\nfocus 102\n", {0, 500, -1, -1}},
      {{300, 200, -1, -1}, "focus 102\nset 102 50\n", {450, 50, -1, -1}},  // the focused edit is taken in by OK
      {{300, -1, 10, 20}, "focus 101\nset 101 900\nfocus 103\nset 103 2*10\n", {900, -1, 20, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    EXACT_VALUES r{c.open.a, c.open.b, c.open.c, c.open.d, nullptr};
    script(std::string("dialog\n") + c.steps + "press 1\n");
    ASSERT_EQ(RunLLEditExactlyDialog(&r.a), 1);
    const Exact got = exact_of(r);
    EXPECT_EQ(std::memcmp(&got, &c.result, sizeof got), 0) << got.a << " " << got.b << " " << got.c << " " << got.d;
  }
  EXACT_VALUES none{-1, -1, -1, -1, nullptr};
  EXPECT_EQ(RunLLEditExactlyDialog(&none.a), 0);  // no dialog: no script line was needed
}

EXACT_VALUES g_applied{};
TEST_F(SmallDialogsTest, MirroredExactValuesShowCAndDExchanged) {
  ll_exact_mirror = 1;
  EXACT_VALUES r{-1, -1, 100, 50, [](EXACT_VALUES* v) { g_applied = *v; }};
  // Edit 103 shows d: typing 20 there makes d 20 and c 130; the preview gets the caller's order.
  script("dialog\nfocus 103\nset 103 20\nfocus 104\npress 201\nesc\n");
  ASSERT_EQ(RunLLEditExactlyDialog(&r.a), 0);
  EXPECT_EQ(r.c, 100);  // cancelled
  EXPECT_EQ(g_applied.c, 130);
  EXPECT_EQ(g_applied.d, 20);
  script("dialog\nfocus 103\nset 103 20\npress 1\n");
  ASSERT_EQ(RunLLEditExactlyDialog(&r.a), 1);
  EXPECT_EQ(r.c, 130);
  EXPECT_EQ(r.d, 20);
}

TEST_F(SmallDialogsTest, GapsAreExpressionsAndHiddenRowsStillRead) {
  double gaps[6] = {1, 2, 3, 4, 5, 6};
  script("dialog\nset 101 2*150\nset 102 (2\npress 1\nset 102 4\npress 1\n");
  ASSERT_EQ(RunAroundGapDialog(gaps, 0), 1);
  EXPECT_EQ(boxes_.count(), 1u);  // "(2" kept the dialog open with the evaluator's words
  EXPECT_EQ(std::vector<double>(gaps, gaps + 6), std::vector<double>({300, 4, 3, 4, 5, 6}));

  script("dialog\npress 1\n");
  ASSERT_EQ(RunAroundGapDialog(gaps, 0x3F), 1);
  EXPECT_EQ(std::vector<double>(gaps, gaps + 6), std::vector<double>({300, 4, 3, 4, 5, 6}));
  script("dialog\nset 101 9\nesc\n");
  ASSERT_EQ(RunAroundGapDialog(gaps, 0), 0);
  EXPECT_EQ(gaps[0], 300);
}

// Bands 601 and 602 for element 55; band 601 has one variant, 602 none.
int edging_slot(DB_PARAM_BLOCK* b) {
  if (sent_oid(b, 40) != 55) return 0;
  const int list = int(sent(b, 20));
  DbAnswer a(1006);
  if (int(sent(b, 1)) == 3 && list == 201) {
    const int band = int(sent(b, 21));
    a.name_list({"Кромка А", "Кромка Б"}, {band == 601 ? 1 : band == 602 ? 2 : 0});
  } else if (int(sent(b, 1)) == 3 && list == 205) {
    if (int(sent(b, 21)) == 601) a.name_list({"Белая"}, {0});
  } else if (int(sent(b, 1)) == 4) {
    a.oid(1001, db_oid_of((list == 201 ? 600 : 700) + int(sent(b, 21))));
  }
  return a.commit(b);
}

TEST_F(SmallDialogsTest, EdgingTakesTheBandAndItsOnlyVariant) {
  OBdbFunc.pMaterial = &edging_slot;
  ElemDesc d;
  d.element = obj_id_of(db_oid_of(55));
  struct Case {
    const char* steps;
    int result, band, variant;
  } cases[] = {
      {"select 231 1\npress 1\n", 1, 601, 701},  // one variant: chosen
      {"select 231 2\npress 1\n", 1, 602, 0},    // none: only item 0
      {"select 231 1\nesc\n", 0, 602, 5},        // cancelled: the record as it was
  };
  INCUT_DATA incut{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    if (c.result == 0) incut.VariantId = 5;
    script(std::string("dialog\n") + c.steps);
    ASSERT_EQ(RunEdgingIncutDialog(&d, &incut), c.result);
    EXPECT_EQ(incut.BandId, c.band);
    EXPECT_EQ(incut.VariantId, c.variant);
  }
}

// The cut place's edging option opens the dialog on the element: the band
// and variant chosen become the record's section, its switches stay.
TEST_F(SmallDialogsTest, TheCutPlacesEdgingOptionTakesTheDialogsChoice) {
  ASSERT_NO_FATAL_FAILURE(furn_test::register_module_keywords());
  OBdbFunc.pMaterial = &edging_slot;
  ElemDesc d;
  d.element = obj_id_of(db_oid_of(55));
  INCUT_PARAMS p;
  p.section_id = 602, p.side_c = 0;
  script("dialog\nselect 231 1\npress 1\n");
  {
    macro_test::Feed feed({"parameter"});
    EXPECT_EQ(CutPlaceSectionAsk(&d, &p), 3);
  }
  EXPECT_EQ(p.section_id, 601);
  EXPECT_EQ(p.section_par, 701);
  EXPECT_EQ(p.side_c, 0);
}

// The incut parameters on the property list, with the incut collection's tables.
class IncutParamTest : public furn_test::CollectionDb {
 protected:
  void SetUp() override {
    CollectionDb::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(class_.Offer());
    tmpl_language_finder_install();
    opt_clear();
    small_dialogs_install();
  }
  void TearDown() override {
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    CollectionDb::TearDown();
  }
  static std::string prop(int category, int caption_text, int caption, const std::string& value) {
    const std::string group = txt_res_field(29368, category);
    const std::string name = txt_res_field(caption_text, caption);
    return "prop 999 " + group + "|" + name + "|" + value + "\n";
  }
  KeptSlots kept_;
  furn_test::FieldpadClass class_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(IncutParamTest, AnUnknownKindIsSavedAsTheFirst) {
  INCUT_DATA d{};
  d.Kind = 5;
  d.Shape = 1;
  script("dialog\npress 1\n");
  ASSERT_EQ(RunIncutParamDialog(&d), 1);
  EXPECT_EQ(d.Kind, 1);
  EXPECT_EQ(d.Shape, 1);
  EXPECT_EQ(d.ParamCount, 3);
}

// The item-name button takes an incut from the collection into the dialog's
// copy; Cancel afterwards leaves the caller's record as it was, OK takes it.
TEST_F(IncutParamTest, ACollectionItemReachesTheRecordOnlyOnOk) {
  row("IncutCollection", 1, "Пазы|", CC_WHO_INCUTS);
  row("IncutCollection", 2, "Пазы|Паз", CC_WHO_INCUTS);
  INCUT_RECORD stored;
  stored.Title = "Паз";
  stored.Shape = 3;
  stored.ParamCount = 4;
  stored.Params[0] = 12;
  ASSERT_EQ(CCollectionRecords::SaveIncut(stored, CC_WHO_INCUTS, 2), 1);
  opt_set_text("IncutCollection.NameRun", "Пазы|");
  const std::string button = "propbutton 999 " + std::string(txt_res_field(29368, 4)) + "|" +
                             std::string(txt_res_field(29369, 6)) + "\n";
  const std::string pick = "dialog\nselect 778 0\npress 1\n";
  INCUT_DATA d{};
  d.Kind = 1;
  d.Shape = 1;
  d.Params[0] = 10;
  script("dialog\n" + button + "esc\n" + pick);
  ASSERT_EQ(RunIncutParamDialog(&d), 0);
  EXPECT_EQ(d.Shape, 1);
  double first = d.Params[0];
  EXPECT_EQ(first, 10);
  script("dialog\n" + button + "press 1\n" + pick);
  ASSERT_EQ(RunIncutParamDialog(&d), 1);
  EXPECT_EQ(d.Shape, 3);
  first = d.Params[0];
  EXPECT_EQ(first, 12);
}

TEST_F(IncutParamTest, AnotherShapeKeepsTheValues) {
  INCUT_DATA d{};
  d.Kind = 8;
  d.Shape = 1;
  d.Params[0] = 10, d.Params[1] = 20, d.Params[2] = 30;
  const std::string shape = txt_res_field(29373, 1);  // four parameters
  script("dialog\n" + prop(1, 29369, 1, shape) + prop(2, 29373, 6, "7") + "press 1\n");
  ASSERT_EQ(RunIncutParamDialog(&d), 1);
  EXPECT_EQ(d.Kind, 8);
  EXPECT_EQ(d.Shape, 3);
  EXPECT_EQ(d.ParamCount, 4);
  double params[5];
  std::memcpy(params, d.Params, sizeof params);  // the record's doubles are packed
  EXPECT_EQ(std::vector<double>(params, params + 5), std::vector<double>({10, 20, 30, 7, 0}));
}

// The panel's cut place add opens the parameter dialog on the remembered
// record, which takes what the dialog saved.
TEST_F(IncutParamTest, ThePanelsCutPlaceAddTakesTheDialogsRecord) {
  const INCUT_PARAMS kept = incut_last;
  incut_last = INCUT_PARAMS{};
  incut_last.kind = 5, incut_last.code = 1, incut_last.section_id = 9;
  incut_last.par[0] = 10;
  PanelDesc part;
  PanelDescInit(&part);
  script("dialog\npress 1\n");
  CutPlaceAddToPanel(&part);
  EXPECT_EQ(incut_last.kind, 1);
  EXPECT_EQ(incut_last.code, 1);
  EXPECT_EQ(incut_last.par_count, 3);
  EXPECT_EQ(incut_last.par[0], 10);
  EXPECT_EQ(incut_last.section_id, 9);
  PanelDescFree(&part);
  incut_last = kept;
}

}  // namespace
