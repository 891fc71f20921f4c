// The mapper dialog headless on mapping sets: the sets as records and back,
// the tree of elements and parts with the "*" of a changed look, OK and
// Cancel through the entry function, and the plug-in's dialog on rows.
#include "materials/dialogs/mappers_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/params/mapper.h"
#include "core/params/unipar.h"
#include "furniture/protocol/protocol.h"
#include "macro/tests/macro_scene_env.h"
#include "materials/dialogs/objmat_dlg.h"
#include "materials/manager/manager.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {
namespace mappers_cases {

constexpr int kElementCode = 1005;  // the core's mapper with 13 variants

class MappersTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    rend_info_defaults();
    mat_record_init();
    seams_ = dlg_entry_seams;
    protocol_ = protocol_seams;
    mappers_dialog_install();
    if (!mapper_find(kElementCode)) {
      mapper_register_core();
      mapper_registry_sort();
      own_registry_ = true;
    }
    MatLibCreate();
    const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.5f, 1, 1, 1, 0, 0, 0, 1};
    const std::int32_t folder = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
    gold_ = MatLibAddBuiltinMaterial(folder, "m1", "Золото", v);
    silver_ = MatLibAddBuiltinMaterial(folder, "m2", "Серебро", v);
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
  }
  void TearDown() override {
    plat::headless_ui().set_journal_sink(nullptr);
    for (MAPSET& s : sets_) mapset_free(&s);
    MatLibDestroy();
    if (own_registry_) mapper_registry_free();
    dlg_entry_seams = seams_;
    protocol_seams = protocol_;
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  static std::string pick(const char* name) {
    return "node 1042 " + plat::cp1251_to_utf8(std::string(txt_load(6272)) + "|Стандартные|" + name) + "\n";
  }
  // Two elements: every variant gold but the first element's variant 3 silver.
  void make_sets() {
    for (MAPSET& s : sets_) {
      mapset_free(&s);
      mapset_init(&s, kElementCode);
      for (int i = 0; i < s.variant_count; ++i) s.entries[i].material = gold_;
    }
    sets_[0].entries[3].material = silver_;
  }
  // The tree's path to a part of the first element, as the script names it.
  std::string path(int part, const char* mark = "") const {
    EXT_WORK r{};
    unipar_set_to_record(sets_[0], &r);
    r.state |= 0x20000;
    const std::string element = ObjMatPartName(r, 0, 0, 0);
    return plat::cp1251_to_utf8(part ? element + "|" + ObjMatPartName(r, 0, 0, part) + mark : element + mark);
  }
  bool refused() const {
    for (const std::string& line : journal_)
      if (line.find("step refused") != std::string::npos) return true;
    return false;
  }

  DLG_ENTRY_SEAMS seams_{};
  PROTOCOL_SEAMS protocol_{};
  bool own_registry_ = false;
  std::int32_t gold_ = 0, silver_ = 0;
  MAPSET sets_[2]{};
  std::vector<std::string> journal_;
};

// To a record and back: every part present, own and fully set; a variant
// not set shows variant 0's values; a look left unset comes back as 0, a
// placement field or render field left unset as its default.
TEST_F(MappersTest, SetsBecomeRecordsAndComeBack) {
  make_sets();
  MAPSET& s = sets_[0];
  s.entries[0].mapping.scale_u = 3;
  s.entries[5].set = 0;
  s.entries[5].material = silver_;
  s.header.transparency = 0.5f;
  EXT_WORK r{};
  unipar_set_to_record(s, &r);
  EXPECT_EQ(r.part_count, s.variant_count);
  EXPECT_EQ(r.style, kElementCode);
  for (int i = 0; i < r.part_count; ++i) {
    EXPECT_EQ(r.own[i], 1) << i;
    EXPECT_EQ(r.list1[i], 1) << i;
    EXPECT_EQ(r.third[i], -1) << i;
  }
  EXPECT_EQ(r.material[3], silver_);
  EXPECT_EQ(r.material[5], gold_);  // not set: variant 0's
  EXPECT_FLOAT_EQ(r.mapping[5].scale_u, 3);

  r.material[3] = gold_;
  r.third[4] &= ~EXT_PART_LOOK;
  r.third[6] &= ~TEX_MASK_SCALE_U;
  r.mapping[6].scale_u = 9;
  r.own[7] = 0;
  r.state &= ~static_cast<std::int32_t>(REND_MASK_TRANSPARENCY);
  unipar_set_from_record(r, &s);
  EXPECT_EQ(s.entries[3].material, gold_);
  EXPECT_EQ(s.entries[4].material, 0);
  EXPECT_FLOAT_EQ(s.entries[6].mapping.scale_u, tex_map_default().scale_u);
  EXPECT_EQ(s.entries[5].set, 1);
  EXPECT_EQ(s.entries[7].set, 0);
  EXPECT_FLOAT_EQ(s.header.transparency, rend_info_default().transparency);

  // A record longer than the set writes only the set's variants.
  EXT_WORK longer = r;
  longer.part_count = 200;
  const int count = s.variant_count;
  unipar_set_from_record(longer, &s);
  EXPECT_EQ(s.variant_count, count);
}

// The same part's look changed twice shows one "*"; OK writes the look into
// the set, the other element unchanged; Cancel leaves every set as it was.
TEST_F(MappersTest, ChangedPartsAreMarkedOnceAndOkStoresTheSets) {
  make_sets();
  MAPSET* sets[] = {&sets_[0], &sets_[1]};
  const std::string steps = "dialog\nnode 1057 " + path(2) + "\n" + pick("Серебро") + pick("Золото") +
                            pick("Серебро") + "node 1057 " + path(2, "*") + "\n" + "node 1057 " + path(0) + "\n" +
                            "enter\n";
  ASSERT_TRUE(plat::headless_ui().load_answer_script(steps).empty());
  EXPECT_EQ(RunMappingDialog("Элементы", 2, sets), 1);
  EXPECT_FALSE(refused()) << ::testing::PrintToString(journal_);
  EXPECT_EQ(sets_[0].entries[2].material, silver_);
  EXPECT_EQ(sets_[0].entries[3].material, silver_);
  EXPECT_EQ(sets_[1].entries[2].material, gold_);

  journal_.clear();
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nnode 1057 " + path(2) + "\n" + pick("Серебро") +
                                                     "node 1057 " + path(2, "**") + "\nnode 1057 " + path(0) +
                                                     "\n" + pick("Золото") + "node 1057 " + path(0, "*") + "\nenter\n")
                  .empty());
  EXPECT_EQ(RunMappingDialog(nullptr, 2, sets), 1);
  // No second mark, and none on an element's own node.
  EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                          [](const std::string& l) { return l.find("step refused") != std::string::npos; }),
            2);
  EXPECT_EQ(sets_[0].entries[0].material, gold_);

  make_sets();
  std::vector<MAPSET_ENTRY> before(sets_[0].entries, sets_[0].entries + sets_[0].variant_count);
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\nnode 1057 " + path(3) + "\n" + pick("Золото") + "esc\n")
                  .empty());
  EXPECT_EQ(RunMappingDialog("", 2, sets), 0);
  EXPECT_EQ(std::memcmp(before.data(), sets_[0].entries, before.size() * sizeof(MAPSET_ENTRY)), 0);
  EXPECT_EQ(RunMappingDialog("", 0, sets), 0);  // no sets: nothing shown
}

// The plug-in's mapping dialog: its rows become one set, and on OK the set's
// values come back as rows, as many as the set gives; Cancel keeps the rows.
TEST_F(MappersTest, ThePluginDialogEditsParameterRows) {
  ASSERT_NE(protocol_seams.furn_run_mapping_dialog, nullptr);
  std::vector<_NumUniPar> nums(2);
  unipar_num_init(&nums[0], 2001, kElementCode, 0, 2, 4);  // scale u of every variant
  unipar_num_init(&nums[1], 2001, kElementCode, 0, 11, 0.25);
  std::vector<_StrUniPar> strs;
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nesc\n").empty());
  EXPECT_EQ(protocol_seams.furn_run_mapping_dialog(29222, 1, &nums, &strs), 0);
  EXPECT_EQ(nums.size(), 2u);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nenter\n").empty());
  EXPECT_EQ(protocol_seams.furn_run_mapping_dialog(29222, 1, &nums, &strs), 1);
  int scales = 0, transparency = 0;
  for (const _NumUniPar& n : nums) {
    EXPECT_EQ(n.Key1, 2001);
    EXPECT_EQ(n.Key2, kElementCode);
    if (n.ParCode == 2 && n.Value == 4) ++scales;
    if (n.ParCode == 11 && n.Value == 0.25) ++transparency;
  }
  EXPECT_EQ(scales, mapper_variant_count(kElementCode));  // one row per variant now
  EXPECT_EQ(transparency, 1);
  EXPECT_EQ(protocol_seams.furn_run_mapping_dialog(29222, 2, &nums, &strs), 0);  // one set only
}

}  // namespace mappers_cases
}  // namespace
