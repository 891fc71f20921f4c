// The plate property sheet through the long-element entry function on the
// headless template host, with the interpreter for the edits' expressions:
// Cancel leaves the caller's description as it was, the remembered page and
// selections, the side values and the angle cuts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "frame/seams.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/ll2_sheet.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

class LL2SheetTest : public furn_test::MainDbCopyOver<macro_test::MacroSceneTest> {
 protected:
  void SetUp() override {
    MainDbCopyOver::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    kept_ = dlg_entry_seams.CLongElementDlg;
    long_element_dialogs_install();
    desc_.kind = ELEM_PANEL;
    desc_.sub_kind = 1;
    desc_.panel.sizes[0] = 1200;  // size, width, second trim, first trim
    desc_.panel.sizes[1] = 600;
    for (int k = 0; k < 4; ++k) {
      desc_.panel.sides[k].value = 10 + k;
      desc_.panel.corners[k].cut.type = CCollectionRecords::kCutKinds[k];
      for (int i = 0; i < 4; ++i) desc_.panel.corners[k].cut.v[i] = k * 10 + i;
    }
    std::strcpy(desc_.panel.cut_names[1], "Ф1");
  }
  void TearDown() override {
    dlg_entry_seams.CLongElementDlg = kept_;
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopyOver::TearDown();
  }
  int Run(const std::string& steps) {
    EXPECT_TRUE(boxes_.ui().load_answer_script(plat::cp1251_to_utf8(steps)).empty()) << steps;
    return RunLongElementDialog(&desc_, 0);
  }
  static std::string key(const char* suffix) { return std::string("LongElementSheet.Page") + suffix; }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr;
  ElemDesc desc_;
};

TEST_F(LL2SheetTest, CancelLeavesTheDescriptionAsItWas) {
  const ElemPanelBlock before = desc_.panel;
  opt_set_int(key("").c_str(), 1);
  ASSERT_EQ(Run("dialog\nset 101 55\nselect 12320 2\nset 105 3\nselect 231 6\nesc\n"), 0);
  EXPECT_EQ(std::memcmp(&desc_.panel.sides, &before.sides, sizeof before.sides), 0);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(desc_.panel.corners[k].cut, before.corners[k].cut) << k;
  EXPECT_EQ(std::memcmp(desc_.panel.cut_names, before.cut_names, sizeof before.cut_names), 0);
  EXPECT_EQ(opt_get_int(key("").c_str(), -9), 2);  // the page shown last is remembered also then
}

TEST_F(LL2SheetTest, SideValuesAreTheirExpressionsValues) {
  opt_set_int(key("").c_str(), 1);
  ASSERT_EQ(Run("dialog\nset 101 2*150\nset 102 (2\nset 104 -7.5\npress 1\n"), 1);
  EXPECT_EQ(desc_.panel.sides[0].value, 300);
  EXPECT_EQ(desc_.panel.sides[1].value, 11);  // does not evaluate: kept, and the words shown
  EXPECT_EQ(desc_.panel.sides[3].value, -7.5);
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(LL2SheetTest, TheRememberedPageIsHeldToThePagesThereAre) {
  struct Case {
    int stored, shown;  // the page kind
  } cases[] = {{5, 3}, {-3, 0}, {2, 2}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    opt_set_int(key("").c_str(), c.stored);
    ASSERT_EQ(Run("dialog\npress 1\n"), 1);
    EXPECT_EQ(opt_get_int(key("").c_str(), -9), c.shown);
  }
}

TEST_F(LL2SheetTest, AngleCutsKeepTheirKindsValuesAndCollectionNames) {
  desc_.panel.corners[3].cut.type = 6;  // not offered: shown as the first kind, stored as 0
  opt_set_int(key("").c_str(), 2);
  ASSERT_EQ(Run("dialog\n"
                "set 109 4*5\n"  // cut 2's first value
                "press 1\n"),
            1);
  EXPECT_EQ(desc_.panel.corners[2].cut.v[0], 20);
  // Cut 0's kind has no values: its edits are hidden, its values kept.
  EXPECT_EQ(desc_.panel.corners[0].cut, (ElemCornerCut{0, {0, 1, 2, 3}}));
  EXPECT_EQ(desc_.panel.corners[3].cut.type, 0);
  EXPECT_STREQ(desc_.panel.cut_names[1], "Ф1");  // cut 1 not typed into: its name stays

  ASSERT_EQ(Run("dialog\nset 105 3\npress 1\n"), 1);  // typing into cut 1 clears its name
  EXPECT_STREQ(desc_.panel.cut_names[1], "");
  EXPECT_EQ(desc_.panel.corners[1].cut.v[0], 3);
}

TEST_F(LL2SheetTest, ApplyToAllCopiesTheCurrentCut) {
  opt_set_int(key("").c_str(), 2);
  // The current cut is the one whose control the focus left last.
  ASSERT_EQ(Run("dialog\nfocus 109\npress 205\npress 1\n"), 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(desc_.panel.corners[k].cut, desc_.panel.corners[2].cut) << k;
  EXPECT_STREQ(desc_.panel.cut_names[1], "Ф1");  // collection names stay
  EXPECT_EQ(opt_get_int(key("A").c_str(), -9), 2);
}

TEST_F(LL2SheetTest, TrimsMustLeaveSomeOfTheWidth) {
  ASSERT_EQ(Run("dialog\nset 104 300\nset 105 300\npress 1\nset 104 299.9\npress 1\n"), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), "Сумма подрезок не может быть больше ширины панели (300.000 + 300.000 = 600.000 >= 600.000)");
  EXPECT_EQ(desc_.panel.sizes[3], 299.9);
  EXPECT_EQ(desc_.panel.sizes[2], 300);
  EXPECT_EQ(desc_.panel.sizes[0], 1200);  // not asked for

  // A trim equal to the width, or below 0, fails the range before the sum; an expression's value is stored.
  boxes_.ui().reset_record();
  ASSERT_EQ(Run("dialog\nset 104 600\npress 1\nset 104 -1\npress 1\nset 104 2*100\nset 105 0\npress 1\n"), 1);
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_EQ(boxes_.last_text(), "Значение должно быть от 0 до 600");
  EXPECT_EQ(desc_.panel.sizes[3], 200);
}

TEST_F(LL2SheetTest, TheSizeIsAskedOnlyWhenTheCallerSaysSo) {
  desc_.ask_size = 1;
  ASSERT_EQ(Run("dialog\nset 103 0\npress 1\nset 103 2*150\npress 1\n"), 1);
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.last_text(), txt_res_field(12528, 0));
  EXPECT_EQ(desc_.panel.sizes[0], 300);

  desc_.ask_size = 0;  // the edit is hidden: typing into it is refused, the size stays
  ASSERT_EQ(Run("dialog\nset 103 5\npress 1\n"), 1);
  EXPECT_EQ(desc_.panel.sizes[0], 300);
}

// A catalogue bridge answering the first page's requests: two long elements
// (the second current), three materials (the first current), two colours.
double sent(const DB_PARAM_BLOCK* b, int code) {
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  return -1;
}
int long_slot(DB_PARAM_BLOCK* b) {
  const int command = int(sent(b, 1));
  DbAnswer a(command == 0 ? 1010 : 1006);
  if (command == 1) {
    a.name_list({"Плита А", "Плита Б"}, {2});
  } else {
    const int position = command == 0 ? 2 : int(sent(b, 21));
    a.oid(1001, db_oid_of(10 + position));
    a.text(1004, "ЛДСП", 50);
    a.num(1008, 70 + position);
    a.oid(1009, db_oid_of(500 + position));  // the first side's band; the others none
  }
  return a.commit(b);
}
int material_slot(DB_PARAM_BLOCK* b) {
  const int command = int(sent(b, 1));
  DbAnswer a(1006);
  if (command == 1) {
    a.name_list({"Дуб", "Бук", "Ясень"}, {1});
  } else {
    a.oid(1001, db_oid_of(100 + int(sent(b, 20))));
  }
  return a.commit(b);
}
int colour_slot(DB_PARAM_BLOCK* b) {
  const int command = int(sent(b, 1));
  DbAnswer a(1011);
  if (command == 1) a.name_list({"Белый", "Серый"}, {1});
  else a.num(1001, 300 + int(sent(b, 21)));
  return a.commit(b);
}

int compare_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(1017);
  a.num(3, b->oid_count == 2 && std::memcmp(&b->oids[0].Oid, &b->oids[1].Oid, sizeof(OID)) == 0 ? 1 : 0);
  return a.commit(b);
}

TEST_F(LL2SheetTest, TheFirstPageTakesTheLongElementMaterialAndColourFromTheBridge) {
  struct Slots {
    OBDB_FUNCS kept = OBdbFunc;
    ~Slots() { OBdbFunc = kept; }
  } slots;
  OBdbFunc.pLong = &long_slot;
  OBdbFunc.pMaterial = &material_slot;
  OBdbFunc.pCover = &colour_slot;
  OBdbFunc.pCompareOid = &compare_slot;
  desc_.sub_kind = 0;
  ASSERT_EQ(Run("dialog\nselect 231 0\nselect 232 2\npress 1\n"), 1);
  EXPECT_EQ(db_oid_number(oid_of(desc_.panel.material)), 103);
  // The in-memory catalogue ties the long element's number to the material's.
  EXPECT_EQ(db_oid_number(oid_of(desc_.element)), -103);
  // The colours are listed for the material's number; the current one (its position read from 0) is stored.
  EXPECT_EQ(desc_.common_int, 301);
  // The chosen long element's default bands: the first side's, the others cleared.
  EXPECT_EQ(desc_.panel.sides[0].attach.flags & 1, 1);
  EXPECT_EQ(db_oid_number(oid_of(desc_.panel.sides[0].attach.profile)), 501);
  EXPECT_EQ(desc_.panel.sides[1].attach.flags & 1, 0);
  EXPECT_EQ(cat_handle_live(), 0);
}

// Bands and their colours: band A (601, one colour) and band B (602, two
// colours, the second current) for any material.
int band_slot(DB_PARAM_BLOCK* b) {
  const int command = int(sent(b, 1)), list = int(sent(b, 20));
  auto oid = [b](int code) {
    for (std::int32_t i = 0; i < b->oid_count; ++i)
      if (b->oids[i].ParCode == code) return db_oid_number(b->oids[i].Oid);
    return std::int32_t{0};
  };
  DbAnswer a(1006);
  if (command == 3 && list == 201) {
    std::vector<std::int32_t> marks;
    for (int k = 0; k < 4; ++k) marks.push_back(oid(40 + k) == 601 ? 1 : oid(40 + k) == 602 ? 2 : 0);
    a.name_list({"Кромка А", "Кромка Б"}, marks);
  } else if (command == 3 && list == 205) {
    if (oid(40) == 601) a.name_list({"Белая"}, {1});
    else a.name_list({"Серая", "Чёрная"}, {2});
  } else if (command == 4) {
    a.oid(1001, db_oid_of((list == 201 ? 600 : 700) + int(sent(b, 21))));
  }
  return a.commit(b);
}

class LL2EdgesTest : public LL2SheetTest {
 protected:
  void SetUp() override {
    LL2SheetTest::SetUp();
    if (HasFatalFailure()) return;
    OBdbFunc.pMaterial = &band_slot;
    OBdbFunc.pCompareOid = &compare_slot;
    band(0, 601);
    band(1, 999);  // not in the list
    opt_set_int(key("").c_str(), 3);
  }
  void TearDown() override {
    OBdbFunc = kept_slots_;
    LL2SheetTest::TearDown();
  }
  void band(int side, int id) {
    desc_.panel.sides[side].attach.flags = 1;
    desc_.panel.sides[side].attach.profile = obj_id_of(db_oid_of(id));
  }
  // Flag, band and colour of edge e as "f band colour".
  std::string edge(int e) {
    const ElemAttach& b = e < 4 ? desc_.panel.sides[e].attach : desc_.panel.corners[e - 4].attach;
    return std::to_string(b.flags & 1) + " " + std::to_string(db_oid_number(oid_of(b.profile))) + " " +
           std::to_string(db_oid_number(oid_of(b.colour)));
  }
  OBDB_FUNCS kept_slots_ = OBdbFunc;
};

TEST_F(LL2EdgesTest, BandsFollowTheListsAndTheirColours) {
  ASSERT_EQ(Run("dialog\nselect 233 2\nselect 234 1\nselect 234 0\npress 1\n"), 1);
  EXPECT_EQ(edge(0), "1 601 601");  // one colour: the band is its own colour
  EXPECT_EQ(edge(1), "0 0 0");      // not in the list: no band
  EXPECT_EQ(edge(2), "1 602 702");  // the current of two colours
  EXPECT_EQ(edge(3), "0 0 601");    // chosen, then "no band": the colour list empties, the colour stays unread
  EXPECT_EQ(opt_get_int(key("E").c_str(), -1), 2);  // the edge whose combo the focus left last
}

TEST_F(LL2EdgesTest, ApplyCopiesTheCurrentEdgesBandToTheChosenEdges) {
  struct Case {
    const char* steps;
    const char* edges[8];
  } cases[] = {
      {"select 239 5\n", {"1 602 702", "0 0 0", "1 602 702", "0 0 0", "0 0 0", "0 0 0", "0 0 0", "0 0 0"}},
      {"select 239 2\n", {"1 602 702", "1 602 702", "1 602 702", "1 602 702", "1 602 702", "1 602 702", "1 602 702",
                          "1 602 702"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    desc_ = ElemDesc{};
    desc_.kind = ELEM_PANEL;
    band(0, 601);
    ASSERT_EQ(Run(std::string("dialog\nselect 233 2\n") + c.steps + "press 209\npress 1\n"), 1);
    for (int e = 0; e < 8; ++e) EXPECT_EQ(edge(e), c.edges[e]) << e;
  }
}

// The group buttons: a chooser giving group 7 for long elements, 9 for
// materials and 5 for bands, the calls it had, and the groups the list
// requests carried.
std::vector<std::string> g_group_calls;
std::vector<int> g_long_groups, g_material_groups;
int grouped_long_slot(DB_PARAM_BLOCK* b) {
  if (int(sent(b, 1)) == 1) g_long_groups.push_back(int(sent(b, 2)));
  return long_slot(b);
}
int grouped_material_slot(DB_PARAM_BLOCK* b) {
  if (int(sent(b, 1)) == 1) g_material_groups.push_back(int(sent(b, 2)));
  return material_slot(b);
}
int grouped_band_slot(DB_PARAM_BLOCK* b) {
  if (int(sent(b, 1)) == 3 && int(sent(b, 20)) == 201) g_material_groups.push_back(int(sent(b, 2)));
  return band_slot(b);
}
int group_chooser(int kind, int code, int group, int* out) {
  g_group_calls.push_back(std::to_string(kind) + " " + std::to_string(code) + " " + std::to_string(group));
  if (code == 1) *out = kind == 0 ? 7 : kind == 1 ? 9 : 5;
  return 1;
}

TEST_F(LL2SheetTest, GroupButtonsFilterTheListsAndGiveTheGroupsBack) {
  struct Slots {
    OBDB_FUNCS kept = OBdbFunc;
    ~Slots() {
      OBdbFunc = kept;
      catalogue_seams.group_request = nullptr;
    }
  } slots;
  OBdbFunc.pLong = &grouped_long_slot;
  OBdbFunc.pMaterial = &grouped_material_slot;
  OBdbFunc.pCover = &colour_slot;
  OBdbFunc.pCompareOid = &compare_slot;
  using Calls = std::vector<std::string>;
  struct Case {
    const char* what;
    std::int32_t kind;
    int sub_kind;
    const char* steps;
    int result;  // the entry function's: 1 OK, 0 cancelled
    Calls calls;
    int long_group, material_group;  // carried by the last list requests
  } const cases[] = {
      {"plate: long-element group, OK", ELEM_PANEL, 0, "dialog\npress 201\npress 1\n", 1, {"0 1 0", "0 2 7"}, 7, 0},
      {"profile: both groups, OK", ELEM_PROFILE, 3, "dialog\npress 201\npress 202\npress 1\n", 1,
       {"0 1 0", "1 1 0", "0 2 7", "1 2 9"}, 7, 9},
      {"profile: a group, Cancel", ELEM_PROFILE, 3, "dialog\npress 202\npress 2\n", 0, {"1 1 0", "1 2 9"}, 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool chooser : {true, false}) {
      catalogue_seams.group_request = chooser ? &group_chooser : nullptr;
      g_group_calls.clear(), g_long_groups.clear(), g_material_groups.clear();
      desc_ = ElemDesc{};
      desc_.kind = c.kind;
      desc_.sub_kind = c.sub_kind;
      desc_.panel.sizes[1] = 600;  // a plate's width, which its trims are checked against
      ASSERT_EQ(Run(c.steps), c.result);
      // Without a chooser the buttons change nothing and nothing is given back.
      EXPECT_EQ(g_group_calls, chooser ? c.calls : Calls{});
      ASSERT_FALSE(g_long_groups.empty());
      ASSERT_FALSE(g_material_groups.empty());
      EXPECT_EQ(g_long_groups.back(), chooser ? c.long_group : 0);
      EXPECT_EQ(g_material_groups.back(), chooser ? c.material_group : 0);
    }
  }
}

// The swatches through the material library's slot: a material whose
// colour is 200 + its position, colour n drawn as look 1000 + n.
int swatch_material_slot(DB_PARAM_BLOCK* b) {
  const int command = int(sent(b, 1));
  DbAnswer a(1006);
  if (command == 1) {
    a.name_list({"Дуб", "Бук", "Ясень"}, {1});
  } else {
    a.oid(1001, db_oid_of(100 + int(sent(b, 20))));
    a.oid(1002, db_oid_of(200 + int(sent(b, 20))));
  }
  return a.commit(b);
}
int look_colour_slot(DB_PARAM_BLOCK* b) {
  OID id{};
  if (b->oids && b->oid_count > 0) id = b->oids[0].Oid;
  DbAnswer a(1008);
  a.text(2, "Цвет", 64);
  a.num(5, 1000 + db_oid_number(id));
  a.oid(1, id);
  return a.commit(b);
}
std::vector<std::pair<int, int>> g_swatches;  // look, control
int g_swatch_colours = 0;
void record_swatch(std::int32_t look, plat::TmplDialog*, int control, plat::Surface2D* surface, std::uint32_t,
                   double angle, void (*colours)(const float*, int, void*), void* view) {
  EXPECT_NE(surface, nullptr);
  EXPECT_EQ(angle, 0);
  g_swatches.emplace_back(look, control);
  // The plate dialogs pass no preview control: the colours go nowhere.
  const float values[17] = {};
  if (colours) colours(values, 0, view), ++g_swatch_colours;
}
struct SwatchSlot {
  SwatchSlot() {
    frame_seams.matlib.show_look = &record_swatch;
    g_swatches.clear();
    g_swatch_colours = 0;
  }
  ~SwatchSlot() { frame_seams.matlib.show_look = nullptr; }
};

TEST_F(LL2SheetTest, TheFirstPagesSwatchIsTheLookOfTheMaterialsColour) {
  struct Slots {
    OBDB_FUNCS kept = OBdbFunc;
    ~Slots() { OBdbFunc = kept; }
  } slots;
  OBdbFunc.pLong = &long_slot;
  OBdbFunc.pMaterial = &swatch_material_slot;
  OBdbFunc.pCover = &colour_slot;
  OBdbFunc.pCompareOid = &compare_slot;
  OBdbFunc.pColor = &look_colour_slot;
  desc_.sub_kind = 0;
  {
    SwatchSlot swatch;
    ASSERT_EQ(Run("dialog\nselect 232 2\npress 1\n"), 1);
    ASSERT_FALSE(g_swatches.empty());
    EXPECT_EQ(g_swatches.back(), std::make_pair(1203, 821));  // the third material's colour 203
    EXPECT_GT(g_swatch_colours, 0);
  }
  // Without the library nothing is drawn, and the page works as before.
  g_swatches.clear();
  ASSERT_EQ(Run("dialog\nselect 232 1\npress 1\n"), 1);
  EXPECT_TRUE(g_swatches.empty());
  EXPECT_EQ(db_oid_number(oid_of(desc_.panel.material)), 102);
}

TEST_F(LL2EdgesTest, EachEdgeShowsItsBandColoursSwatch) {
  OBdbFunc.pColor = &look_colour_slot;
  SwatchSlot swatch;
  ASSERT_EQ(Run("dialog\nselect 233 2\npress 1\n"), 1);
  ASSERT_GE(g_swatches.size(), 8u);
  // The last paint: edge 0's band is its own colour 601, edge 2's colour 702,
  // the others have none (look 0 without asking the catalogue).
  const std::vector<std::pair<int, int>> last(g_swatches.end() - 8, g_swatches.end());
  const std::vector<std::pair<int, int>> expected = {{1601, 821}, {0, 822}, {1702, 823}, {0, 824},
                                                     {0, 825},    {0, 826}, {0, 827},    {0, 828}};
  EXPECT_EQ(last, expected);
}

TEST_F(LL2EdgesTest, AnyGroupButtonChoosesTheBandGroup) {
  OBdbFunc.pMaterial = &grouped_band_slot;
  catalogue_seams.group_request = &group_chooser;
  g_group_calls.clear(), g_material_groups.clear();
  ASSERT_EQ(Run("dialog\npress 206\npress 1\n"), 1);
  catalogue_seams.group_request = nullptr;
  EXPECT_EQ(g_group_calls, (std::vector<std::string>{"2 1 0", "2 2 5"}));
  ASSERT_FALSE(g_material_groups.empty());
  EXPECT_EQ(g_material_groups.back(), 5);  // the band lists asked again with the group
  EXPECT_EQ(edge(0), "1 601 601");
}

TEST_F(LL2SheetTest, AProfilesEndCutsAreEditedInDegreesAndKeptWhenSwitchedOff) {
  desc_ = ElemDesc{};
  desc_.kind = ELEM_PROFILE;
  desc_.sub_kind = 3;
  desc_.profile.length = 2500;
  desc_.profile.finish.mitre = 1;
  desc_.profile.finish.angle = 0.5;
  // The size is not asked for: its edit is hidden and typing into it is refused.
  ASSERT_EQ(Run("dialog\nselect 233 1\nset 106 45\nset 107 3\nselect 234 0\nset 103 9\npress 1\n"), 1);
  EXPECT_EQ(desc_.profile.start.mitre, 1);
  EXPECT_EQ(desc_.profile.start.angle, 0.7853981633974483);
  double second = 0;
  std::memcpy(&second, desc_.profile.start.rest.data(), sizeof second);
  EXPECT_EQ(second, 3);
  EXPECT_EQ(desc_.profile.finish.mitre, 0);
  EXPECT_EQ(desc_.profile.finish.angle, 0.5);  // switched off: the old angle stays
  EXPECT_EQ(desc_.profile.length, 2500);

  desc_.ask_size = 1;
  ASSERT_EQ(Run("dialog\nset 103 2*1000\npress 1\n"), 1);
  EXPECT_EQ(desc_.profile.length, 2000);
}

TEST_F(LL2SheetTest, ABentElementNeedsALongElement) {
  desc_ = ElemDesc{};
  desc_.kind = ELEM_BENT_PROFILE;
  desc_.sub_kind = 4;
  // No list from the bridge: OK keeps the dialog open, without a message.
  ASSERT_EQ(Run("dialog\nset 101 7\npress 1\nesc\n"), 0);
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(desc_.profile.arc[0], 0);

  struct Slots {
    OBDB_FUNCS kept = OBdbFunc;
    ~Slots() { OBdbFunc = kept; }
  } slots;
  OBdbFunc.pLong = &long_slot;
  OBdbFunc.pMaterial = &material_slot;
  ASSERT_EQ(Run("dialog\nset 101 2*5\nset 102 1\npress 1\n"), 1);
  EXPECT_EQ(desc_.profile.arc[0], 10);
  EXPECT_EQ(desc_.profile.arc[1], 1);
  EXPECT_EQ(db_oid_number(oid_of(desc_.profile.profile)), 101);
  EXPECT_EQ(db_oid_number(oid_of(desc_.element)), -101);
}

TEST_F(LL2SheetTest, ABalusterTakesItsMaterialsValuesAndNeedsAWholeFifthValue) {
  desc_ = ElemDesc{};
  desc_.kind = ELEM_BALUSTRADE;
  desc_.sub_kind = 7;
  desc_.rail.dims[8] = 7;  // the second variant value is kept, being set
  // Without a material OK stays disabled.
  ASSERT_EQ(Run("dialog\npress 1\nesc\n"), 0);

  struct Slots {
    OBDB_FUNCS kept = OBdbFunc;
    ~Slots() { OBdbFunc = kept; }
  } slots;
  OBdbFunc.pLong = &long_slot;
  OBdbFunc.pMaterial = &material_slot;
  OBdbFunc.pCompareOid = &compare_slot;  // the material names no baluster material: the standard one
  // A material chosen brings its baluster material's values (at the start they wait for the dialog
  // to be ready); a fifth value of 0.7 counts as none: OK keeps the dialog, without a message; 1.2 goes.
  ASSERT_EQ(Run("dialog\nselect 232 1\nset 105 0.7\npress 1\nset 105 1.2\npress 1\n"), 1);
  EXPECT_EQ(boxes_.count(), 0u);
  const double* dims = desc_.rail.dims;
  EXPECT_EQ(std::vector<double>(dims, dims + 10),
            (std::vector<double>{60, 200, 50, 50, 100, 100, 1.2, 600, 7, 100}));
  EXPECT_EQ(db_oid_number(oid_of(desc_.rail.material)), 102);
}

// The dialog options set for one test, the module's settings put back after.
struct DialogOptionsSet {
  explicit DialogOptionsSet(int source, int coloured, int marks) {
    FURN_SETTINGS& s = furn_module_state.furn_settings;
    s.long_cutting = source, s.caption_style = coloured, s.mark_updated = marks;
  }
  ~DialogOptionsSet() { furn_module_state.furn_settings = kept; }
  FURN_SETTINGS kept = furn_module_state.furn_settings;
};

TEST_F(LL2SheetTest, TheAngleCutSourceLimitsHowCutsAreEdited) {
  opt_set_int(key("").c_str(), 2);
  // The collection's apply dialog (template 6043) tells its end in the journal.
  static int applied = 0;
  boxes_.ui().set_journal_sink([](const std::string& line) { applied += line.rfind("#6043 ->", 0) == 0; });
  struct Case {
    int source;
    double value;  // cut 2's first value after typing 77
    int applied;   // apply dialogs its button ran
  } cases[] = {
      {0, 77, 1},
      {1, 77, 0},  // typed only
      {2, 20, 1},  // from collections only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    DialogOptionsSet options(c.source, 0, 0);
    desc_.panel.corners[2].cut.v[0] = 20;
    applied = 0;
    boxes_.ui().clear_scripts();
    ASSERT_EQ(Run("dialog\nset 109 77\npress 203\ndialog\nesc\n"), 1);
    EXPECT_EQ(desc_.panel.corners[2].cut.v[0], c.value);
    EXPECT_EQ(applied, c.applied);
  }
  boxes_.ui().set_journal_sink(nullptr);
}

}  // namespace
