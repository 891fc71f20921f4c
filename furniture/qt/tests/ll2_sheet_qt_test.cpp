// The plate property sheet on Qt widgets, offscreen: opened on each page as
// the remembered page says, grabbed and compared with the expected picture,
// and cancelled; likewise the profile, bent-element and baluster dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "furniture/catalogue/obdb.h"
#include "furniture/dialogs/ll2_sheet.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/main_db_copy.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

// The fixture runs the long element dialogs over a copy of the main database, with the dialog
// entry slot pointed at the real dialogs and Qt started last. A test fills an ElemDesc, puts the
// wanted page into the options where the dialog has pages, and lets a script take the picture and
// cancel. An empty mismatch text means that the picture is the expected one.
class LL2SheetQtTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    // The slot is read before the install call overwrites it; the other way round, TearDown would
    // put back the installed dialog instead of the earlier one.
    kept_ = dlg_entry_seams.CLongElementDlg;
    long_element_dialogs_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    dlg_entry_seams.CLongElementDlg = kept_;
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }

  // Runs the dialog, grabs it into `name` and cancels; the picture's mismatch with the expected one.
  std::string Grab(ElemDesc* desc, const char* name) {
    const std::string picture = folder_.str() + name;
    // The trace adds the picture's path to any failure reported until the function returns.
    SCOPED_TRACE(picture);
    EXPECT_TRUE(boxes_.ui().load_answer_script("dialog\ngrab " + picture + "\nesc\n").empty());
    // "esc" ends the dialog, and 0 is the result of a cancelled run. The picture file is written
    // during this call, so it can be read only afterwards.
    EXPECT_EQ(RunLongElementDialog(desc, 0), 0);
    // The expected picture has the same file name as the grabbed one, in the test data folder.
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + name), ordel_test::file_bytes(picture));
  }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr;
};

// The first, side and edge pages of a plate whose size is asked, its sides
// bowed and two edges banded (without a catalogue the lists are empty).
TEST_F(LL2SheetQtTest, ThePlatesFirstSideAndEdgePages) {
  ElemDesc desc;
  desc.kind = ELEM_PANEL;
  desc.sub_kind = 0;
  desc.ask_size = 1;
  desc.panel.sizes[0] = 1200;
  desc.panel.sizes[1] = 600;
  desc.panel.sizes[2] = 5;
  desc.panel.sizes[3] = 2.5;
  // The four sides get 0.5, 10.5, 20.5 and 30.5, so two values shown in each other's place would
  // change the picture.
  for (int k = 0; k < 4; ++k) desc.panel.sides[k].value = 10 * k + 0.5;
  desc.panel.sides[0].attach.flags = 1;
  desc.panel.sides[0].attach.profile = obj_id_of(db_oid_of(601));
  struct Page {
    int page;
    const char* picture;
  } pages[] = {{0, "ll2_first.png"}, {1, "ll2_sides.png"}, {3, "ll2_edges.png"}};
  for (const Page& p : pages) {
    // The sheet opens on the page stored here, so the option is set before each run. The same
    // description serves all three pages, as each run is cancelled.
    opt_set_int("LongElementSheet.Page", p.page);
    EXPECT_EQ(Grab(&desc, p.picture), "") << folder_.str() << p.picture;
  }
}

// A catalogue bridge of one long element and one material.
double qt_sent(const DB_PARAM_BLOCK* b, int code) {
  // The first entry with the code wins, and only the first num_count entries are looked at.
  for (std::int32_t i = 0; i < b->num_count; ++i)
    if (b->nums[i].ParCode == code) return b->nums[i].Value;
  // A code that was not sent gives -1. Both slots below then take their last branch and describe a
  // single record, since -1 is not the 1 that asks for a list.
  return -1;
}
// The value sent under code 1 chooses the answer: 1 gives a list with one name and its key 1,
// anything else gives the element's object id and text. A value of 0 also gets the second content,
// but under answer code 1010 instead of 1006.
int qt_long_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(int(qt_sent(b, 1)) == 0 ? 1010 : 1006);
  if (int(qt_sent(b, 1)) == 1) {
    a.name_list({"Плита А"}, {1});
  } else {
    a.oid(1001, db_oid_of(11));
    a.text(1004, "ЛДСП", 50);
  }
  return a.commit(b);
}
// The same scheme as for the long element, but the answer code is 1006 in every case.
int qt_material_slot(DB_PARAM_BLOCK* b) {
  DbAnswer a(1006);
  if (int(qt_sent(b, 1)) == 1) a.name_list({"Дуб"}, {1});
  else a.oid(1001, db_oid_of(101));
  return a.commit(b);
}

// The dialog options on: captions on coloured labels, the changed long
// element's captions marked, and (source 2) the angle cuts from collections only.
TEST_F(LL2SheetQtTest, TheDialogOptionsColourCaptionsMarkChangesAndLockTheCuts) {
  // The member initialisers copy the global slots and settings at the moment kept is declared, so
  // it must come before the assignments below. The destructor puts them back however the test body
  // ends, and before TearDown runs.
  struct Kept {
    OBDB_FUNCS slots = OBdbFunc;
    FURN_SETTINGS settings = furn_module_state.furn_settings;
    ~Kept() {
      OBdbFunc = slots;
      furn_module_state.furn_settings = settings;
    }
  } kept;
  OBdbFunc.pLong = &qt_long_slot;
  OBdbFunc.pMaterial = &qt_material_slot;
  // This is a reference to the live settings, not a copy, so the dialog sees the changes made
  // through it.
  FURN_SETTINGS& s = furn_module_state.furn_settings;
  s.long_cutting = 2, s.caption_style = 1, s.mark_updated = 1;
  ElemDesc desc;
  desc.kind = ELEM_PANEL;
  desc.sub_kind = 0;
  desc.panel.sizes[1] = 600;
  std::strcpy(desc.panel.cut_names[1], "Фаска");
  struct Page {
    int page;
    const char* picture;
  } pages[] = {{0, "ll2_first_options.png"}, {2, "ll2_angles_options.png"}};
  for (const Page& p : pages) {
    opt_set_int("LongElementSheet.Page", p.page);
    EXPECT_EQ(Grab(&desc, p.picture), "") << folder_.str() << p.picture;
  }
}

TEST_F(LL2SheetQtTest, TheBentElementDialogShowsItsThreeValues) {
  ElemDesc desc;
  desc.kind = ELEM_BENT_PROFILE;
  desc.sub_kind = 4;
  // Three different values, so that each field can be told from the others in the picture.
  desc.profile.arc[0] = 10;
  desc.profile.arc[1] = 1.5;
  desc.profile.arc[2] = 300;
  EXPECT_EQ(Grab(&desc, "bent.png"), "") << folder_.str() << "bent.png";
}

TEST_F(LL2SheetQtTest, TheAnglePageShowsEachCutsKindValuesAndCollectionName) {
  ElemDesc desc;
  desc.kind = ELEM_PANEL;
  desc.sub_kind = 0;
  for (int k = 0; k < 4; ++k) {
    // Entry 0 of kCutKinds is skipped: corners 0 to 3 take kinds 1 to 4. The values are k * 10 + i
    // + 0.5, so corner 2 shows 20.5 to 23.5 and no number appears twice on the page.
    desc.panel.corners[k].cut.type = CCollectionRecords::kCutKinds[k + 1];
    for (int i = 0; i < 4; ++i) desc.panel.corners[k].cut.v[i] = k * 10 + i + 0.5;
  }
  // Only corner 2 gets a collection name, so the picture shows corners with and without one.
  std::strcpy(desc.panel.cut_names[2], "Фаска");
  opt_set_int("LongElementSheet.Page", 2);
  const std::string picture = folder_.str() + "ll2_angles.png";
  // A script that fails to load ends the test here, before a dialog is opened with nothing to
  // answer it.
  ASSERT_TRUE(boxes_.ui().load_answer_script("dialog\ngrab " + picture + "\nesc\n").empty());
  EXPECT_EQ(RunLongElementDialog(&desc, 0), 0);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + "ll2_angles.png"),
                ordel_test::file_bytes(picture)),
            "")
      << picture;
}

TEST_F(LL2SheetQtTest, TheProfileDialogShowsItsEndCutsAndAskedSize) {
  ElemDesc desc;
  desc.kind = ELEM_PROFILE;
  desc.sub_kind = 3;
  desc.ask_size = 1;
  desc.profile.length = 2500;
  desc.profile.start.mitre = 1;
  // The angle is in radians: pi / 4, or 45 degrees. Only the start is given a mitre; the other end
  // keeps its defaults, so the two ends differ in the picture.
  desc.profile.start.angle = 0.7853981633974483;
  const std::string picture = folder_.str() + "profile.png";
  ASSERT_TRUE(boxes_.ui().load_answer_script("dialog\ngrab " + picture + "\nesc\n").empty());
  EXPECT_EQ(RunLongElementDialog(&desc, 0), 0);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + "profile.png"),
                ordel_test::file_bytes(picture)),
            "")
      << picture;
}

TEST_F(LL2SheetQtTest, TheBalusterDialogShowsItsValuesAndVariant) {
  ElemDesc desc;
  desc.kind = ELEM_BALUSTRADE;
  desc.sub_kind = 7;
  desc.rail.run_form = 1;
  // The ten dimensions run from 10 to 100 in steps of 10, so each field has its own number.
  for (int i = 0; i < 10; ++i) desc.rail.dims[i] = 10 * (i + 1);
  const std::string picture = folder_.str() + "baluster.png";
  ASSERT_TRUE(boxes_.ui().load_answer_script("dialog\ngrab " + picture + "\nesc\n").empty());
  EXPECT_EQ(RunLongElementDialog(&desc, 0), 0);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + "baluster.png"),
                ordel_test::file_bytes(picture)),
            "")
      << picture;
}

}  // namespace
