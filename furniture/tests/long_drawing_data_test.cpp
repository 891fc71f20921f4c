// "drawlongs" over the demo catalogue: the records of "custom.prf", the
// kinds offered and ticked in "ITEM_SET" answered headless, and the runs of
// "draw.mac" from the prototype library's folder.
#include "furniture/panels/long_drawing_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/tmpl_lookup.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/proto_library.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/furn_macro_fixture.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"

namespace long_drawing_data_test {

using furn_test::demo_oid;
const OID kPlank = demo_oid("{A0000000-0000-0000-0000-000000000007}");  // a profile, section 40 by 20
const OID kWorktop = demo_oid("{E0000000-0000-0000-0000-000000000001}");
const OID kMissing = demo_oid("{E0000000-0000-0000-0000-0000000000FF}");

std::string furn_test_data(const char* name) { return ordel_test::build_path(FURNITURE_TEST_DATA) + name; }

// What the message hook and the macro stub saw. Both are plain function pointers, so their lambdas
// cannot capture the fixture and write here instead; SetUp empties the two lists before each test.
std::vector<std::string> g_said;
std::vector<std::string> g_runs;

// Binary mode keeps the carriage returns, which the comparisons below expect in the file.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets the demo catalogue under the macro scene, sends messages and macro runs into the lists
// above, and makes a temporary folder the user folder, so the command's output can be read back.
class LongDrawingTest : public furn_test::DemoCatalogueOver<furn_test::FurnMacroTest> {
 protected:
  void SetUp() override {
    DemoCatalogueOver::SetUp();
    if (HasFatalFailure()) return;
    g_said.clear();
    g_runs.clear();
    kept_messages_ = msg_state;
    // Messages must be neither muted nor collected, or they might not reach the hook set below;
    // the whole state is restored in TearDown.
    msg_state.msg_mute = 0;
    msg_state.msg_collect = 0;
    msg_seams.msg_window_add_line = [](const char* text, int) { g_said.emplace_back(text); };
    kept_run_ = long_drawing_macro_run;
    // Notes the macro's file name and arguments without running it. The folder is dropped, since
    // the temporary path differs from run to run. The result 3 stands for a successful run.
    long_drawing_macro_run = [](const char* path, int count, const char* const* arguments) {
      std::string call = std::filesystem::path(path).filename().string();
      for (int i = 0; i < count; ++i) call += std::string(" ") + arguments[i];
      g_runs.push_back(call);
      return 3;
    };
    tmpl_language_finder_install();
    prf_ = folder_.str() + "custom.prf";
    // Remembers whether the records were missing, so TearDown frees them only if this fixture
    // allocated them.
    own_records_ = app_record == nullptr;
    if (own_records_) app_records_alloc();
    // Points the user folder at the test folder, so that the command writes the same file as prf_
    // names.
    std::snprintf(app_record->user_folder, sizeof app_record->user_folder, "%s", folder_.str().c_str());
  }
  void TearDown() override {
    SetProtoLibPath("");
    ClearProtoLibHistory();
    if (own_records_) app_records_free();
    plat::tmpl_set_finder(nullptr);
    long_drawing_macro_run = kept_run_;
    msg_seams.msg_window_add_line = nullptr;
    msg_state = kept_messages_;
    DemoCatalogueOver::TearDown();
  }
  // A straight profile with a different value in each field that is set, so a line written from
  // the wrong field shows up in the expected file.
  static ElemDesc profile(int sub_kind, const OID& element = kWorktop) {
    ElemDesc d;
    d.kind = ELEM_PROFILE;
    d.sub_kind = sub_kind;
    d.element = obj_id_of(element);
    d.profile.profile = obj_id_of(kPlank);
    d.profile.length = 1234.5;
    d.profile.start.mitre = 1;
    d.profile.start.angle = 0.5;
    const double rest[2] = {10, 20.25};
    // The rest of an end cut is kept as raw bytes, so the two doubles are copied in as they lie in
    // memory.
    std::memcpy(d.profile.start.rest.data(), rest, sizeof rest);
    d.profile.finish.angle = 0.25;
    return d;
  }
  // A long element of the scene (or of the owner): ObjType 1, its kind, its
  // position when given (not negative), its description as the blob.
  static ENT_HEADER* element(int kind, int position, ENT_HEADER* owner = nullptr) {
    ENT_HEADER* g = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
    furn_attr_set_number(g, FA_ObjType, 1);
    furn_attr_set_number(g, FA_LongsType, kind);
    // A negative position leaves the attribute off altogether, which is not the same as storing 0:
    // the command treats the two cases differently for scene elements.
    if (position >= 0) furn_attr_set_number(g, FA_Position, position);
    ElemDesc d = profile(kind);
    // An EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(ElemDescToBlob(g, &d), 1);
    // A member needs both links: its place in the owner's member list and its pointer back to the
    // owner.
    if (owner) {
      lst_append_in_slot(0, omod_member_list(owner), g);
      g->owner = owner;
    } else {
      lst_append_in_slot(0, &scene_state.scene_objects, g);
    }
    return g;
  }
  // A prototype library in the test folder, current, with a "draw.mac" beside it.
  void library() {
    // The library is made of the .ptl file and three companions of the same name. All of them, and
    // the macro, are written before the path is made current, so they exist when it is set.
    const std::string lib = folder_.str() + "lib.ptl";
    std::ofstream(lib) << "\"T\", \"D\"\n";
    for (const char* ext : {".ptt", ".ptp", ".pts"}) std::ofstream(folder_.str() + "lib" + ext) << "x";
    std::ofstream(folder_.str() + "draw.mac") << "quit;\n";
    SetProtoLibPath(lib.c_str());
  }
  // The lines of the file after the first, each record's second line.
  std::vector<std::string> positions() const {
    std::vector<std::string> out;
    std::istringstream in(file_text(prf_));
    std::string line;
    for (int n = 0; std::getline(in, line); ++n)
      if (n % 25 == 2) out.push_back(line.substr(0, line.size() - 1));
    return out;
  }

  std::string prf_;
  bool own_records_ = false;
  MSG_STATE kept_messages_{};
  int (*kept_run_)(const char*, int, const char* const*) = nullptr;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(LongDrawingTest, AStraightProfileWritesItsTwentyFiveLines) {
  const ElemDesc d = profile(5);
  ASSERT_EQ(WriteLongDrawingRecord(7, d, prf_.c_str()), 1);
  // The reference file is kept in UTF-8 while the record is written in code page 1251, so it is
  // converted before the bytes are compared.
  const std::string expected = plat::utf8_to_cp1251(file_text(furn_test_data("long_profile.prf")));
  EXPECT_EQ(file_text(prf_), expected);
  EXPECT_TRUE(g_said.empty());
}

TEST_F(LongDrawingTest, ElementsTheCatalogueCannotResolveWriteNothing) {
  struct Case {
    const char* what;
    ElemDesc d;
  } cases[] = {
      {"unknown element", profile(2, kMissing)},
      {"no kind block", [] {
         ElemDesc d = profile(2);
         d.kind = ELEM_NONE;
         return d;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteLongDrawingRecord(1, c.d, prf_.c_str()), 0) << c.what;
    // A refusal must come before the file is opened: not even an empty one may be left behind.
    EXPECT_FALSE(std::filesystem::exists(prf_)) << c.what;
  }
  EXPECT_TRUE(g_said.empty());
}

TEST_F(LongDrawingTest, ABentProfileWritesZeroEndsAndSaysSo) {
  ElemDesc d = profile(4);
  d.kind = ELEM_BENT_PROFILE;
  d.profile.arc[0] = 900;
  ASSERT_EQ(WriteLongDrawingRecord(3, d, prf_.c_str()), 1);
  std::istringstream in(file_text(prf_));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.size() - 1));
  ASSERT_EQ(lines.size(), 25u);
  // Sub-kind, position, section width and length. The length comes from arc[0], 900, and not from
  // the profile's own length of 1234.5.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), (std::vector<std::string>{"4", "3", "40", "900"}));
  // The end cuts of the start and the finish are not worked out for a bent profile; these twenty
  // lines are 0 although the description carries angles.
  for (int i = 4; i < 24; ++i) EXPECT_EQ(lines[static_cast<std::size_t>(i)], "0") << i;
  ASSERT_EQ(g_said.size(), 1u);
  EXPECT_EQ(g_said[0], txt_load(39602));
}

TEST_F(LongDrawingTest, TickedKindsAreWrittenAndDrawnInOrder) {
  library();
  element(2, 4);
  element(5, 9);
  element(3, 6);
  element(12, 1);        // no kind of the ten: neither offered nor written
  element(2, -1);        // without a position: not written
  // The group has a kind but object type 2, so it gives no record itself; its members are still
  // searched.
  ENT_HEADER* group = obj_alloc(OT_GROUP);
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(group)->placement);
  furn_attr_set_number(group, FA_ObjType, 2);
  furn_attr_set_number(group, FA_LongsType, 5);
  lst_append_in_slot(0, &scene_state.scene_objects, group);
  element(5, 11, group);  // a member keeps its own position
  // Differs from the element without a position placed straight in the scene, which is left out:
  // inside a group it is written with position 0.
  element(5, -1, group);  // 0 without one
  element(3, 8, group);   // not ticked
  // Kinds 2, 3 and 5 are offered; 3 is cleared, 9 (not offered) cannot be ticked.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 434 0\ncheck 440 1\npress 1\n").empty());
  // The check box of a kind has the number 431 plus the kind, so 434 is kind 3 and 440 is kind 9.
  ASSERT_EQ(DrawLongsCommand(), 3);
  // Records are grouped by kind and not by scene order: 4 is from kind 2, then 9, 11 and 0 from
  // kind 5.
  EXPECT_EQ(positions(), (std::vector<std::string>{"4", "9", "11", "0"}));
  EXPECT_EQ(file_text(prf_).substr(0, std::strlen(txt_load(39600)) + 2), std::string(txt_load(39600)) + "\r\n");
  // The macro runs once for each ticked kind, not once for each record: kind 5 has three records
  // and one run.
  EXPECT_EQ(g_runs, (std::vector<std::string>{"draw.mac 2 \"custom.wmf\"", "draw.mac 5 \"custom.wmf\""}));
}

TEST_F(LongDrawingTest, CancelledOrWithoutLibraryNothingIsDrawn) {
  element(2, 4);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 2\n").empty());
  // Cancelling returns 0 before the data file is created.
  EXPECT_EQ(DrawLongsCommand(), 0);
  EXPECT_FALSE(std::filesystem::exists(prf_));
  // No library: the data is written, no macro runs.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\n").empty());
  // The result is 0 here too, although the file has been written, so a caller cannot tell from it
  // whether data was left behind.
  EXPECT_EQ(DrawLongsCommand(), 0);
  EXPECT_EQ(positions(), (std::vector<std::string>{"4"}));
  EXPECT_TRUE(g_runs.empty());
}

TEST_F(LongDrawingTest, AnEmptySceneOffersNothingAndWritesOnlyTheFirstLine) {
  library();
  // Tries to tick a box while no kind is offered; the tick must have no effect.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 431 1\npress 1\n").empty());
  // Having nothing to draw still counts as success: the command returns 3 and writes the heading
  // alone.
  ASSERT_EQ(DrawLongsCommand(), 3);
  EXPECT_EQ(file_text(prf_), std::string(txt_load(39600)) + "\r\n");
  EXPECT_TRUE(g_runs.empty());
}

}  // namespace long_drawing_data_test
