// The texture calculation dialog headless: the record's mode, parameter list
// and order as the dialog shows and stores them, the rows moved and switched,
// and Apply in one undo step.
#include "materials/dialogs/texcalc_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/params/mapper.h"
#include "core/text/textutil.h"
#include "frame/panels/panel_store.h"
#include "geom/model/o_ext.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "scene/undo/undo.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/values/pval.h"

namespace {
namespace texcalc_cases {

std::vector<std::string> g_texcalc_calls;
int g_texcalc_begins = 0;
std::string g_texcalc_names;

class TexCalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    // The combo boxes' value lists are bound in the panel item store.
    ASSERT_TRUE(panel_store_init());
    seams_ = dlg_entry_seams;
    neighbours_ = undo_neighbours;
    texcalc_dialog_install();
    mapper_registry_free();
    mapper_register_core();
    mapper_registry_sort();
    EXT_WORK* probe = ext_work_alloc();
    made_pool_ = probe == nullptr;
    if (made_pool_) ext_work_pool_create();
    ext_work_release(probe);
    g_texcalc_calls.clear();
    g_texcalc_begins = 0;
    dlg_entry_seams.obj_list_transform = [](void*, int count, void*, EXT_WORK* work, int own_undo) {
      g_texcalc_calls.push_back(std::to_string(count) + " mode " + std::to_string(work->defaults.selector10) +
                                " own " + std::to_string(own_undo) + " step " +
                                std::to_string(undo_current_record()->code));
    };
    // Every step begun (or reset) asks for the last point first.
    undo_neighbours.last_point_get = [](D_POINT* p) {
      ++g_texcalc_begins;
      *p = D_POINT{0, 0, 0};
    };
    undo_begin_step(0);
    g_texcalc_begins = 0;
  }
  void TearDown() override {
    undo_neighbours = neighbours_;
    undo_begin_step(0);
    dlg_entry_seams = seams_;
    if (made_pool_) ext_work_pool_destroy();
    mapper_registry_free();
    panel_store_free();
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  int run(EXT_WORK* work, const std::string& steps, int apply = 0) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty());
    int selection = 0;
    return RunTexCalcDialog(work, &selection, 2, nullptr, apply);
  }
  static EXT_WORK record(std::uint32_t flags) {
    EXT_WORK w{};
    w.state = static_cast<std::int32_t>(flags);
    w.defaults = rend_info_default();
    return w;
  }
  static std::vector<int> order(const EXT_WORK& w) {
    return std::vector<int>(w.defaults.levels, w.defaults.levels + w.defaults.level_count);
  }

  DLG_ENTRY_SEAMS seams_{};
  UNDO_NEIGHBOURS neighbours_{};
  bool made_pool_ = false;
  ordel_test::HeadlessBoxes boxes_;
};

// What OK stores of the rows: the codes switched on in display order, with
// 431 clear; nothing of the order with 431 set, whatever the rows show.
TEST_F(TexCalcTest, OkStoresTheOrderOnlyWithoutTheDefaultBox) {
  struct Case {
    const char* steps;
    std::uint32_t flags_in;
    std::vector<int> order_in;
    bool own;
    std::vector<int> order;
  } cases[] = {
      // 431 set (no 0x40000 given): ticking rows stores nothing.
      {"tick 601 1 1\npress 1\n", 0, {}, false, {}},
      // Cleared: the rows ticked, in their order.
      {"check 431 0\ntick 601 2 1\ntick 601 0 1\npress 1\n", 0, {}, true, {1, 3}},
      // The record's order comes first, switched on; 7 is passed over.
      {"press 1\n", 0x40000, {5, 7, 2}, true, {5, 2}},
      // Row 2 (code 3) moved up twice: it leads.
      {"check 431 0\ntick 601 2 1\ntick 601 4 1\nselect 601 2\nscroll 331 1\nscroll 331 1\npress 1\n", 0, {}, true,
       {3, 5}},
      // The first row moved up: nothing moves; then down once.
      {"check 431 0\ntick 601 0 1\nscroll 331 1\npress 1\n", 0, {}, true, {1}},
      {"check 431 0\ntick 601 1 1\nscroll 331 -1\ntick 601 1 1\npress 1\n", 0, {}, true, {3, 2}},
      // The record's order, then 431 set: the order stays as it was, the flag goes.
      {"check 431 1\npress 1\n", 0x40000, {4}, false, {4}},
  };
  for (const Case& c : cases) {
    EXT_WORK w = record(c.flags_in);
    w.defaults.level_count = static_cast<std::uint8_t>(c.order_in.size());
    for (std::size_t i = 0; i < c.order_in.size(); ++i) w.defaults.levels[i] = static_cast<std::uint8_t>(c.order_in[i]);
    ASSERT_EQ(run(&w, c.steps), 1) << c.steps;
    EXPECT_EQ((w.state & 0x40000) != 0, c.own) << c.steps;
    if (c.own) {
      EXPECT_EQ(order(w), c.order) << c.steps;
    } else {
      EXPECT_EQ(order(w), c.order_in) << c.steps;
    }
  }
}

// The mode and the parameter list: chosen, or "by default" clearing their flags.
TEST_F(TexCalcTest, TheModeAndTheListGoIntoTheRecord) {
  EXT_WORK w = record(0);
  ASSERT_EQ(run(&w, "select 231 3\nselect 232 2\npress 1\n"), 1);
  EXPECT_EQ(w.state & 0x200, 0x200);
  EXPECT_EQ(w.defaults.selector10, 2);  // the third item: "XYZ", mode 2
  EXPECT_EQ(w.state & 0x20000, 0x20000);
  EXPECT_EQ(w.style, 1);  // the first mapper
  // Shown again as stored; "by default" in both clears the flags.
  ASSERT_EQ(run(&w, "press 1\n"), 1);
  EXPECT_EQ(w.state & (0x200 | 0x20000), 0x200 | 0x20000);
  EXPECT_EQ(w.defaults.selector10, 2);
  ASSERT_EQ(run(&w, "select 231 0\nselect 232 0\npress 1\n"), 1);
  EXPECT_EQ(w.state & (0x200 | 0x20000), 0);
}

// Cancel without Apply: neither the record nor the objects change, no step.
// Apply twice and OK: one undo step 34 over every transform.
TEST_F(TexCalcTest, ApplyMakesOneStepAndCancelWithoutItChangesNothing) {
  EXT_WORK w = record(0);
  const EXT_WORK before = w;
  EXPECT_EQ(run(&w, "select 231 3\ncheck 431 0\ntick 601 1 1\npress 2\n", 1), 0);
  EXPECT_EQ(std::memcmp(&w, &before, sizeof w), 0);
  EXPECT_TRUE(g_texcalc_calls.empty());
  EXPECT_EQ(g_texcalc_begins, 0);

  ASSERT_EQ(run(&w, "select 231 4\npress 201\npress 201\npress 1\n", 1), 1);
  EXPECT_EQ(g_texcalc_calls, (std::vector<std::string>{"2 mode 3 own 1 step 34", "2 mode 3 own 1 step 34",
                                                       "2 mode 3 own 0 step 34"}));
  EXPECT_EQ(g_texcalc_begins, 1);
  EXPECT_EQ(w.defaults.selector10, 3);

  // Apply then Cancel: the record stays, the step is reset.
  g_texcalc_calls.clear();
  g_texcalc_begins = 0;
  const EXT_WORK kept = w;
  EXPECT_EQ(run(&w, "select 231 5\npress 201\npress 2\n", 1), 0);
  EXPECT_EQ(g_texcalc_calls, std::vector<std::string>{"2 mode 4 own 1 step 34"});
  EXPECT_EQ(g_texcalc_begins, 2);  // begun by Apply, reset by the entry
  EXPECT_EQ(std::memcmp(&w, &kept, sizeof w), 0);

  // Without apply mode the button is hidden: nothing is applied.
  g_texcalc_calls.clear();
  ASSERT_EQ(run(&w, "press 201\npress 1\n", 0), 1);
  EXPECT_TRUE(g_texcalc_calls.empty());
}

}  // namespace texcalc_cases
}  // namespace
