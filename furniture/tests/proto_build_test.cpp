// Prototype 12 of the library "kitchen.ptl" (a real, an integer, a yes/no and
// a list parameter) built by its macro into a box: the parameter text, the
// stored values, the command-line entry, a macro that makes three objects,
// the preview written as a scene file.
#include "furniture/elements/proto_build.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/file/scene_body.h"
#include "furniture/catalogue/catalogue_seams.h"
#include "furniture/elements/proto_options.h"
#include "furniture/tests/proto_fixture.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_slots.h"
#include "input/select/sel_list.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "core/files/bfs.h"
#include "core/files/scene_header.h"

namespace {

using macro_test::said;

// Kept at namespace scope so that the pointer the module_path seam returns stays valid after SetUp
// has ended, while a test is running.
std::string g_root;

using proto_test::text_of;

class ProtoBuildTest : public proto_test::ProtoSceneTest {
 protected:
  void SetUp() override {
    ProtoSceneTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so this one has to stop
    // by itself before it writes files into a folder that may not exist.
    if (HasFatalFailure()) return;
    // The columns follow kParameterFields: prototype id, prompt, name, ParID, type, default,
    // minimum, maximum. An empty text leaves the field blank, so Doors and Handle have no bounds.
    // The last row belongs to prototype 14 and must not turn up among the parameters of 12.
    parameters_ = {{"12", "Ширина", "Width", "1", "1", "600", "100", "2000"},
                   {"12", "Полки", "Shelves", "2", "2", "3", "1", "8"},
                   {"12", "Двери", "Doors", "3", "3", "1", "", ""},
                   {"12", "Ручка", "Handle", "4", "-7", "2", "", ""},
                   {"14", "Глубина", "Depth", "5", "1", "300", "", ""}};
    // List rows are tied to a parameter by its negative type, not by its ParID: Handle has type -7
    // and so gets the two rows under -7. The row under 4, which is Handle's ParID, is there to
    // show that it is not picked up.
    lists_ = {{"-7", "1", "Кнопка"}, {"-7", "2", "Скоба"}, {"4", "9", "чужая"}};
    // library() writes the tables from the members as they are at the call, so the rows must be
    // filled in first, and a test that changes them has to call it again. It also makes the folder
    // that macro() writes into.
    library_ = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
    // With the defaults the box measures 600 by 500 by 300, the height being 3 shelves times 100;
    // the tests measure Width along x and Shelves along z.
    macro("box", "box 0,0,0 Width,500,0 Shelves*100\n");
    SetProtoLibPath(library_.c_str());
    g_root = folder_.str() + "module/";
    std::filesystem::create_directories(g_root);
    catalogue_seams.module_path = [] { return g_root.c_str(); };
    // The slot passes its matrices as untyped pointers, so this adapter casts them back for
    // scene_save; the slot's fourth argument is dropped and null is passed on.
    slot_set_save_scene([](const char* path, int mode, std::int32_t* count, void*, void* a, void* b) {
      return scene_save(path, mode, count, nullptr, static_cast<const MAT4*>(a), static_cast<const MAT4*>(b));
    });
    proto_write_all_params = 0;
  }
  void TearDown() override {
    slot_set_save_scene(nullptr);
    catalogue_seams.module_path = nullptr;
    ProtoSceneTest::TearDown();
  }
  // Opening the stream truncates the file, so a second call with the same name replaces the macro.
  // The temporary stream is closed at the end of the statement, which puts the text on disk before
  // a build reads it.
  void macro(const char* name, const std::string& text) {
    std::ofstream(folder_.str() + "lib/" + name + ".mac") << text;
  }
  std::vector<PROTO_PARAM_REC> params() {
    PROTO_ROW row;
    std::vector<PROTO_PARAM_REC> out;
    EXPECT_EQ(ProtoReadParams(library_.c_str(), 12, &row, &out), 1);
    return out;
  }
  static std::vector<double> values(const std::vector<PROTO_PARAM_REC>& p) {
    std::vector<double> out;
    for (const PROTO_PARAM_REC& r : p) out.push_back(r.value);
    return out;
  }
  // The command-line build with the lines typed at "ParName:" and "ParValue:".
  static int typed_build(std::initializer_list<std::string> lines) {
    macro_test::Feed feed(lines);
    proto_command_line_id = 12;
    const int r = BuildProtoObject(12, nullptr);
    proto_command_line_id = 0;
    return r;
  }
  std::string library_;
};

TEST_F(ProtoBuildTest, TheParameterTextHoldsOnlyWhatDiffersFromTheDefaults) {
  std::vector<PROTO_PARAM_REC> p = params();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(values(p), (std::vector<double>{600, 3, 1, 2}));
  EXPECT_EQ(p[3].list.size(), 2u);
  EXPECT_EQ(p[3].selected, 1);
  // Changes this copy of the records, not the library. With the last argument 0 the text holds the
  // single pair 2, 5; with 1 it holds all four pairs, defaults included. Both end with the item 0.
  p[1].value = 5;
  EXPECT_EQ(ProtoParamText("kitchen.ptl", 12, p, 0), text_of({"kitchen.ptl", "12", "2", "5", "0"}));
  EXPECT_EQ(ProtoParamText("kitchen.ptl", 12, p, 1),
            text_of({"kitchen.ptl", "12", "1", "600", "2", "5", "3", "1", "4", "2", "0"}));
  // Built from the command line with the integer at 5.
  ASSERT_EQ(typed_build({"\"shelves\"", "5", "done"}), 3);
  ENT_HEADER* made = ProtoPreviewEntity();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(ProtoInfoOf(made), text_of({"kitchen.ptl", "12", "2", "5", "0"}));
  EXPECT_EQ(scene_count(), 0);  // the preview is outside the scene
  D_POINT lo{}, hi{};
  world_box(made, &lo, &hi);
  EXPECT_NEAR(hi.x - lo.x, 600, 1e-6);
  EXPECT_NEAR(hi.z - lo.z, 500, 1e-6);
}

TEST_F(ProtoBuildTest, StoredValuesTakeOnlyWhatFitsTheirParameter) {
  struct Case {
    std::string text;
    int read;
    std::vector<double> values;
  };
  // After the library and the id come pairs of ParID and value, closed by 0. A pair that does not
  // fit is passed over and reading goes on: in 3, 2, 1, 700 the yes/no keeps 1 and the width still
  // becomes 700. The result is 0 for a value that is no number and for a text without the framing
  // bytes.
  const Case cases[] = {
      {text_of({"kitchen.ptl", "12", "2", "6.6", "0"}), 1, {600, 6, 1, 2}},        // rounded down
      {text_of({"kitchen.ptl", "12", "3", "2", "1", "700", "0"}), 1, {700, 3, 1, 2}},  // yes/no 2 ignored
      {text_of({"kitchen.ptl", "12", "99", "1", "4", "1", "0"}), 1, {600, 3, 1, 1}},   // unknown ParID skipped
      {text_of({"kitchen.ptl", "12", "1", "5000", "4", "3", "0"}), 1, {600, 3, 1, 2}},  // out of bounds, not listed
      {text_of({"kitchen.ptl", "12", "1", "700"}), 1, {700, 3, 1, 2}},  // the closing byte ends the pairs
      {text_of({"kitchen.ptl", "12", "1", "x", "0"}), 0, {600, 3, 1, 2}},
      {"kitchen.ptl", 0, {600, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    // Read anew for each case, since applying a text changes the records in place and values would
    // carry over.
    std::vector<PROTO_PARAM_REC> p = params();
    EXPECT_EQ(ProtoApplyParamText(c.text, &p), c.read) << c.text;
    EXPECT_EQ(values(p), c.values) << c.text;
  }
}

TEST_F(ProtoBuildTest, AListWithoutRowsIsLeftOut) {
  // Handle's type -7 now finds no rows, so the parameter is dropped altogether and ParID 4 is
  // absent even from the full text.
  lists_ = {{"4", "9", "чужая"}};
  library_ = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
  const std::vector<PROTO_PARAM_REC> p = params();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_STREQ(p[2].name, "Doors");
  EXPECT_EQ(ProtoParamText("kitchen.ptl", 12, p, 1), text_of({"kitchen.ptl", "12", "1", "600", "2", "3", "3", "1", "0"}));
}

TEST_F(ProtoBuildTest, TypedValuesOnABoundAreTakenAndBeyondItEndTheBuild) {
  struct Case {
    std::vector<std::string> lines;
    int result;
    const char* info;  // the stored pairs, null when nothing was built
  };
  const std::vector<Case> cases = {
      {{"\"Width\"", "2000", "\"SHELVES\"", "1", "done"}, 3, "1|2000|2|1|"},
      {{"\"Width\"", "2000.5", "done"}, 0, nullptr},
      {{"\"Shelves\"", "0", "done"}, 0, nullptr},
      {{"\"Depth\"", "1", "done"}, 0, nullptr},  // another prototype's parameter
      {{"\"Doors\"", "7", "done"}, 3, ""},       // yes: the default again
  };
  for (const Case& c : cases) {
    // A preview left by the case before would spoil the null check of a refused one, and old
    // messages would spoil the comparison with the single expected line.
    FreeProtoPreviewEntity();
    shown();
    macro_test::Feed feed{};
    // typed_build takes an initializer list, which a vector cannot become, so the lines are put
    // into the feed directly.
    macro_test::g_feed = c.lines;
    proto_command_line_id = 12;
    EXPECT_EQ(BuildProtoObject(12, nullptr), c.result) << c.lines[0] << " " << c.lines[1];
    proto_command_line_id = 0;
    if (!c.info) {
      EXPECT_EQ(shown(), std::vector<std::string>{said(13355)});
      EXPECT_EQ(ProtoPreviewEntity(), nullptr);
      continue;
    }
    std::string pairs;
    const std::string info = ProtoInfoOf(ProtoPreviewEntity());
    // Cuts out the pairs: 3 skips "12" and its zero, and 6 is those three characters plus the
    // closing "0", its zero and byte 1. Zeros are shown as bars, so width 2000 and one shelf read
    // 1|2000|2|1|. The search relies on the library name not containing "12".
    for (char ch : info.substr(info.find("12") + 3, info.size() - info.find("12") - 6)) pairs += ch ? ch : '|';
    EXPECT_EQ(pairs, c.info) << c.lines[0];
  }
}

TEST_F(ProtoBuildTest, AMacroMakingThreeObjectsLeavesTheSceneAsItWas) {
  type({"box 0,0,0 10,10,0 10"});
  ASSERT_EQ(scene_count(), 1);
  // Column 2 is ProtoMacro, so prototype 12 now runs the macro "three".
  prototypes_[0][2] = "three";
  library_ = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
  macro("three", "box 0,0,0 1,1,0 1\nbox 5,0,0 1,1,0 1\nbox 9,0,0 1,1,0 1\n");
  shown();
  // The build is refused because the macro made more than one object, and what it made is taken
  // away again: the count stays at the one box typed before.
  EXPECT_EQ(EditProtoParams(nullptr, nullptr, nullptr, 12, 1), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13386)});
  EXPECT_EQ(scene_count(), 1);
  EXPECT_EQ(ProtoPreviewEntity(), nullptr);
  // The other refusal, with its own message: a macro that makes no object. The tables are
  // unchanged, so the library is not written again.
  macro("three", "x=1\n");
  EXPECT_EQ(EditProtoParams(nullptr, nullptr, nullptr, 12, 1), 0);
  EXPECT_EQ(shown(), std::vector<std::string>{said(13385)});
}

TEST_F(ProtoBuildTest, BuildingWithoutTheDialogRefusesAValueBeyondItsBounds) {
  // A stored value beyond the maximum is not taken, so the default builds.
  std::string text = text_of({"kitchen.ptl", "12", "1", "5000", "0"});
  ASSERT_EQ(EditProtoParams(&text, nullptr, nullptr, 12, 1), 3);
  EXPECT_EQ(ProtoInfoOf(ProtoPreviewEntity()), text_of({"kitchen.ptl", "12", "0"}));
  // A default beyond its own bounds can never be mended without the dialog.
  parameters_[0][5] = "50";
  library_ = library("lib/", "kitchen", "\"Кухня\", \"Шкафы\"");
  shown();
  EXPECT_EQ(EditProtoParams(&text, nullptr, nullptr, 12, 1), 0);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), said(13355));
}

TEST_F(ProtoBuildTest, ThePreviewWrittenAsASceneFileOpensAgain) {
  char path[260] = "";
  EXPECT_EQ(WriteProtoTempFile(path), 0);  // nothing built
  ASSERT_EQ(EditProtoParams(nullptr, nullptr, nullptr, 12, 1), 3);
  ASSERT_EQ(WriteProtoTempFile(path), 1);
  EXPECT_EQ(std::string(path), g_root + "__PROTO.J7");
  // A successful write uses up the preview, so a second file would need a new build.
  EXPECT_EQ(ProtoPreviewEntity(), nullptr);
  SCENE_EXTENT_POINT lo{}, hi{};
  ASSERT_TRUE(proto_test::scene_file_extents(path, &lo, &hi));
  EXPECT_NEAR(hi.x - lo.x, 600, 1e-6);
  EXPECT_NEAR(hi.z - lo.z, 300, 1e-6);
}

TEST_F(ProtoBuildTest, ThePreviewIsPlacedByAMatrixOrCopied) {
  ASSERT_EQ(EditProtoParams(nullptr, nullptr, nullptr, 12, 1), 3);
  MAT4 shift;
  mat4_identity(&shift);
  shift.m[3] = 1000;
  // With the second argument 1 a copy is placed and the preview stays; with 0 the preview itself
  // goes into the scene, which is why the third call finds nothing and gives 0. The shifted copy
  // is thus the first object of the scene and the unshifted original the last.
  ASSERT_EQ(PlaceProtoPreviewEntity(&shift, 1, 0), 1);
  ASSERT_NE(ProtoPreviewEntity(), nullptr);  // a copy went
  ASSERT_EQ(PlaceProtoPreviewEntity(nullptr, 0, 0), 1);
  EXPECT_EQ(ProtoPreviewEntity(), nullptr);
  EXPECT_EQ(PlaceProtoPreviewEntity(nullptr, 0, 0), 0);
  ASSERT_EQ(scene_count(), 2);
  D_POINT lo{}, hi{};
  world_box(scene_state.scene_objects.first, &lo, &hi);
  EXPECT_NEAR(lo.x, 1000, 1e-6);
  EXPECT_EQ(ProtoObjectPickFilter(scene_state.scene_objects.last), scene_state.scene_objects.last);
  MAT4 m;
  ASSERT_EQ(ObjPlacementMatrix(scene_state.scene_objects.first, &m), 1);
}

}  // namespace
