// The parameter dialogs of a product and of the current set: the items built
// from a parameter table (controls, flags, list positions), what a confirmed
// dialog copies back, and the record dialog played by answer scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/resfield.h"
#include "core/settings/opt.h"
#include "furniture/tests/tobj_compute_fixture.h"
#include "furniture/tobj/tobj_dialog.h"
#include "furniture/tobj/tobj_set.h"
#include "furniture/tobj/tobj_state.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace {

// Follows a parameter table through the dialogs: the rows become dialog items, edited items are
// copied back into the rows, and whole dialogs run on answers loaded beforehand. The nested Table
// owns the columns and lends them out as pointers, so what the dialog code changes is visible in
// the table afterwards. The user level, template finder, answer scripts and current set are shared
// beyond a single test and are reset in TearDown. A script has to be loaded before the dialog call
// that consumes it.
class TObjDialogTest : public furn_test::TObjComputeTest {
 protected:
  void SetUp() override {
    TObjComputeTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
  }
  void TearDown() override {
    opt_set_int("TObj.UserLevel", 0);
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    // The set is emptied while the engine still runs; the base TearDown releases it.
    ClearCurrentSet();
    TObjComputeTest::TearDown();
  }
  static void script(const std::string& text) {
    // The loader returns the error text, so an empty result means that the script was understood.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  // The table of the cases below, with levels and dependences.
  struct Table : furn_test::Rows {
    std::vector<char*> prompts;
    std::vector<std::int32_t> levels, changed, dependence_ids;
    std::vector<char*> dependence_names;
    void row(const char* name, int type, const char* value, int flags_word, int level, int dep_id = 0,
             const char* dep_name = "") {
      // The cell is built for the positive type, because the sign is only a mark on the row; the
      // next line puts the signed type back into the column.
      add(name, type < 0 ? -type : type, value, flags_word);
      types.back() = type;
      prompts.push_back(tobj_text_new(std::string("П ") + name));
      levels.push_back(level);
      changed.push_back(0);
      dependence_ids.push_back(dep_id);
      dependence_names.push_back(tobj_text_new(dep_name));
    }
    // Only the columns added here are freed; names and values go with the base's destructor.
    ~Table() {
      for (char* p : prompts) std::free(p);
      for (char* d : dependence_names) std::free(d);
    }
    // The pointers lead into the vectors, and a further row() may move those, so the tests call
    // this afresh for each use.
    TObjParamRows rows() {
      return TObjParamRows{count(),         names.data(),  prompts.data(), types.data(),
                           values.data(),   flags.data(),  levels.data(),  changed.data(),
                           dependence_ids.data(), dependence_names.data()};
    }
  };
};

TEST_F(TObjDialogTest, ItemsByTypeLevelAndDependence) {
  // At level 2 the row H with level 1 becomes read-only, rows with level 3 stay editable, and
  // level -1 hides N whatever the user's level.
  opt_set_int("TObj.UserLevel", 2);
  Table t;
  t.row("Decor", 5, "Дуб", TOBJ_FLAG_LOCAL, 3);
  t.row("Otkr", 21, "7", 0, 3);         // not in the list
  t.row("Side", 21, "2", TOBJ_FLAG_SET, 3);
  t.row("W", 1, nullptr, 0, 3);         // no value cell
  t.row("H", 1, "720", TOBJ_FLAG_LOCAL, 1);  // below the user's level
  t.row("N", 3, "1", 0, -1);            // hidden
  t.row("Neg", -21, "1", TOBJ_FLAG_LOCAL, 3);
  // The dependence names Otkr in small letters and still finds it: Otkr is flagged as depended on,
  // Dep as dependent.
  t.row("Dep", 1, "1", 0, 3, 5, "otkr");
  std::vector<TObjParamItem> items;
  ASSERT_EQ(tobj_param_items(t.rows(), &items), 1);
  struct Want {
    std::uint8_t kind, control;
    std::uint32_t flags;
    int selected, mark;
    std::string edited;
  };
  const std::uint32_t e = TOBJ_ITEM_EDITS | TOBJ_ITEM_MARK;
  // The mark is 1 only where the row carries LOCAL; SET alone leaves it 0. A list value that is
  // not found gives selected -1 and an empty text. Side has two texts and selected 2, so the
  // number is no zero-based index.
  const std::vector<Want> want = {
      {0, 14, e, 0, 1, "Дуб"},
      {0, 7, e | TOBJ_ITEM_DEPENDED_ON, -1, 0, ""},
      {0, 7, e, 2, 0, "Правое"},
      {1, 5, e | TOBJ_ITEM_UNDETERMINED, 0, 0, ""},
      {1, 5, e | TOBJ_ITEM_READ_ONLY | TOBJ_ITEM_MARK_OFF, 0, 1, ""},
      {2, 0, e | TOBJ_ITEM_HIDDEN, 0, 0, ""},
      {0, 7, e, -1, 0, ""},  // its list left empty, its source cleared
      {1, 5, e | TOBJ_ITEM_DEPENDENT, 0, 0, ""},
  };
  ASSERT_EQ(items.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(t.names[i]);
    EXPECT_EQ(items[i].kind, want[i].kind);
    EXPECT_EQ(items[i].control, want[i].control);
    EXPECT_EQ(items[i].flags, want[i].flags);
    EXPECT_EQ(items[i].selected, want[i].selected);
    EXPECT_EQ(items[i].mark, want[i].mark);
    EXPECT_EQ(std::string(items[i].edited), want[i].edited);
  }
  EXPECT_EQ(items[2].list_texts.size(), 2u);
  EXPECT_TRUE(items[6].list_texts.empty());
  // Building the items also changes the table: the negative type of Neg turns positive and its
  // LOCAL flag is removed.
  EXPECT_EQ(t.types[6], 21);
  EXPECT_EQ(t.flags[6], 0);
  EXPECT_EQ(items[4].current, 720);
  // Level 2 shows the prompt alone, level 0 the prompt and the name.
  EXPECT_EQ(items[0].caption, plat::c_format(txt_res_field(4300, 4), "П Decor"));
  // At level 0 the same H is no longer below the user's level, so its read-only flag has to
  // disappear.
  opt_set_int("TObj.UserLevel", 0);
  ASSERT_EQ(tobj_param_items(t.rows(), &items), 1);
  EXPECT_EQ(items[0].caption, plat::c_format(txt_res_field(4300, 2), "П Decor", "Decor"));
  EXPECT_EQ(items[4].flags & TOBJ_ITEM_READ_ONLY, 0u);

  // A refused type shows the dialog not at all.
  Table bad;
  bad.row("X", 2, "1", 0, 0);
  // Takes away the messages shown so far, so that the comparison below sees only the refusal of
  // type 2.
  shown();
  EXPECT_EQ(tobj_param_items(bad.rows(), &items), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{plat::c_format(txt_load(5806), 2)});
}

TEST_F(TObjDialogTest, WhatAConfirmedDialogCopiesBack) {
  Table t;
  t.row("Decor", 5, "Дуб", 0, 0);
  t.row("Side", 21, "2", 0, 0);
  t.row("W", 1, nullptr, 0, 0);
  t.row("H", 1, "720", 0, 0);
  t.row("D", 1, "560", 0, 0);
  std::vector<TObjParamItem> items;
  ASSERT_EQ(tobj_param_items(t.rows(), &items), 1);
  // Texts are compared without regard to case, so this edit counts as no change and the old
  // spelling "Дуб" stays in the cell.
  std::snprintf(items[0].edited, sizeof items[0].edited, "%s", "ДУБ");  // case only
  // A list row is edited by its text; copying back turns "Левое" into the value 1.
  std::snprintf(items[1].edited, sizeof items[1].edited, "%s", "Левое");
  // The undefined answer keeps a row without a value as it was: the cell stays null and the row
  // unchanged.
  items[2].returned = FIELDDLG_UNDEFINED;  // untouched
  items[3].current = 700;
  items[4].mark = 1;  // the box checked, the value the same
  tobj_param_copy_back(t.rows(), items);
  // D counts as changed although its value is still 560, because setting the mark alone gives it
  // the LOCAL flag.
  EXPECT_EQ(t.changed, (std::vector<std::int32_t>{0, 1, 0, 1, 1}));
  EXPECT_STREQ(static_cast<const char*>(t.values[0]), "Дуб");
  EXPECT_EQ(*static_cast<double*>(t.values[1]), 1);
  EXPECT_EQ(t.values[2], nullptr);
  EXPECT_EQ(*static_cast<double*>(t.values[3]), 700);
  EXPECT_EQ(t.flags[4], TOBJ_FLAG_LOCAL);
  EXPECT_EQ(*static_cast<double*>(t.values[4]), 560);
}

TEST_F(TObjDialogTest, TheRecordDialogPlayedByScripts) {
  Table t;
  t.row("W", 1, "600", 0, 0);
  t.row("H", 1, "720", 0, 0);
  auto run = [&] {
    return TObjParamDialog(100, "Cabinet", "", t.count(), t.names.data(), t.prompts.data(), t.types.data(),
                           t.values.data(), t.flags.data(), t.levels.data(), t.changed.data(),
                           t.dependence_ids.data(), t.dependence_names.data());
  };
  // The mark box opens the value for editing and marks it entered.
  script("dialog\ncheck 506 1\nset 504 2*360+2\npress 1201\n");
  EXPECT_EQ(run(), 1);
  // A numeric field takes an expression: 2*360+2 gives 722.
  EXPECT_EQ(*static_cast<double*>(t.values[1]), 722);
  EXPECT_EQ(t.changed, (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(t.flags[1], TOBJ_FLAG_LOCAL);
  // Button 1202 cancels, so the 1 typed into the first field never reaches the table.
  script("dialog\nset 500 1\npress 1202\n");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(*static_cast<double*>(t.values[0]), 600);

  // The set's dialog copies every value back; a set without rows asks nothing.
  EXPECT_EQ(TObjSetParamDialog(), 1);
  // Up to here the set had no rows, and its dialog answered 1 without any script being loaded.
  exec("INSERT INTO TSetParams VALUES (1, 1, 0, 'W', 'Ширина', 1, '600', 0, 1)");
  exec("INSERT INTO TSetParams VALUES (2, 1, 0, 'T', 'Толщина', 1, '16', 1, 2)");
  ASSERT_EQ(QuerySets("Demo", 0), 1);
  // Loads the rows of the set found by QuerySets into tobj_state->set, which the dialog edits in
  // place.
  ASSERT_EQ(Execute_QPGetSetParams(), 1);
  script("dialog\nset 500 640\npress 1201\n");
  EXPECT_EQ(TObjSetParamDialog(), 1);
  EXPECT_EQ(*static_cast<double*>(tobj_state->set.values[0]), 640);
  EXPECT_EQ(*static_cast<double*>(tobj_state->set.values[1]), 16);
}

}  // namespace
