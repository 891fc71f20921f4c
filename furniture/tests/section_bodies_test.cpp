// Section bodies and section files: band and butt treatments found by name
// and made once, section outlines and objects read from scene files the
// scene writer makes (names found under another letter case), drawn profile
// sections, and the current panel buffer.
#include "furniture/panels/section_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/modelling/prim_solids.h"
#include "core/msg/msg.h"
#include "core/tests/test_env.h"
#include "furniture/elements/item_params.h"
#include "furniture/elements/module_folders.h"
#include "furniture/elements/profile_section.h"
#include "furniture/elements/seams.h"
#include "geom/curves/contour.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/model/scene_state.h"
#include "platform/text/codepage.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_file_state.h"
#include "scene/file/scene_info.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"

namespace {

// Checks how section names, numbers and drawings become contours, groups, solid bodies and
// registered treatments. Each test starts from a sample model, an empty temporary folder and a
// scene whose path lies in that folder, so relative file names are looked up there. Most tests
// save small drawings with the scene writer, install stub seams that name them, and read them back
// through the section, profile or panel functions. The scene's object list, the named tables and
// the seams are global, so the order of saving, emptying, installing and restoring matters.
class SectionBodiesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    ASSERT_EQ(sample_model_setup(), 1);
    pnl_registry_init();
    named_tables_seams_install();
    // The current scene info is kept because info_ dies with the fixture; leaving the global on it
    // would hand the next test a dangling pointer.
    kept_ = scene_file_state.scene_info_current;
    info_ = std::make_unique<SCENE_INFO>();
    // No test writes kitchen.j7 itself. The path serves for its folder, and it is held in
    // Windows-1251, unlike the UTF-8 folder name.
    const std::string scene = plat::utf8_to_cp1251(folder_.str() + "kitchen.j7");
    // The copy stops one byte short of the array, so a path that fills it relies on the last byte
    // being zero already.
    std::strncpy(info_->path, scene.c_str(), sizeof info_->path - 1);
    scene_file_state.scene_info_current = info_.get();
  }
  void TearDown() override {
    // Undone in reverse of SetUp: the panel buffer goes while the registry and the model still
    // exist, and those two are freed last.
    panel_buffer_release();
    // The stubs read paths of this test's folder, so they must not outlive it.
    furn_elem_seams = FURN_ELEM_SEAMS{};
    scene_file_state.scene_info_current = kept_;
    named_tables_seams_remove();
    pnl_registry_free();
    sample_model_free();
  }
  // A 30 by 10 rectangle of four lines saved below the folder; the scene is
  // empty again afterwards.
  void write_outline(const std::string& relative, double width = 30, double height = 10) {
    // The writer needs an existing folder. For a bare name such as "plinth.j7" the parent is the
    // temporary folder itself and nothing is made.
    std::filesystem::create_directories(std::filesystem::path(folder_.str() + relative).parent_path());
    ASSERT_EQ(outline_scene_fill(5, 7, width, height), 1);
    std::int32_t count = 0;
    ASSERT_EQ(scene_save((folder_.str() + relative).c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
    // Without this the next save would hold these four lines as well, and the tests that count
    // objects or write several files would read the wrong contents.
    obj_destroy_list(&scene_state.scene_objects);
  }

  ordel_test::TempFolder folder_{"section_bodies"};
  SCENE_INFO* kept_ = nullptr;
  std::unique_ptr<SCENE_INFO> info_;
};

TEST_F(SectionBodiesTest, TreatmentsAreMadeOncePerName) {
  // Numbers keep at most three decimals and drop a needless fraction: 0.12345 gives "0.123" and 16
  // gives "16", not "16.000".
  EXPECT_EQ(section_number_text(18.5), "18.5");
  EXPECT_EQ(section_number_text(16), "16");
  EXPECT_EQ(section_number_text(0.12345), "0.123");
  // The third number loses its fraction (22.7 becomes 22), while the last keeps it, as
  // "5#3#22#18.5" below shows. The name is the key under which a body is found again.
  EXPECT_EQ(section_body_name(5, 3, 22.7, 16), "5#3#22#16");
  const std::int32_t band = GetSectionBody(5, 3, 22, 16);
  ASSERT_GT(band, 0);
  EXPECT_EQ(GetSectionBody(5, 3, 22, 16), band);
  // A difference in the last number alone, 18.5 against 16, makes another name and so another
  // treatment.
  EXPECT_NE(GetSectionBody(5, 3, 22, 18.5), band);
  EXPECT_NE(named_body_by_name("5#3#22#18.5"), nullptr);
  CONTOUR outline{};
  // Outputs that are not wanted may be null. The outline handed back is the caller's to free.
  ASSERT_EQ(pnl_treatment_get(band, &outline, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_GT(outline.point_count, 0);
  cnt_free_points(&outline);

  // Butts: kinds 1 to 3 with their joint records, kind 4 refused with nothing made.
  struct Case {
    std::int32_t kind;
    double first;  // the joint record's first value
  } const cases[] = {{1, 2}, {2, 2}, {3, 2.5}};
  for (const Case& c : cases) {
    const std::int32_t id = butt_section_body(c.kind, 2, 1, 1, 4, 0x1234);
    ASSERT_GT(id, 0) << c.kind;
    // The second call with the same values must find the first body by its name and give the same
    // id.
    EXPECT_EQ(butt_section_body(c.kind, 2, 1, 1, 4, 0x1234), id);
    std::int32_t length = 0;
    const std::uint8_t* extra = nullptr;
    ASSERT_EQ(pnl_treatment_get(id, nullptr, &length, &extra, nullptr, nullptr), 1);
    ASSERT_EQ(length, 28);
    double first = 0;
    std::int32_t mode = 0;
    // The joint record is 28 raw bytes: a double at offset 0 and a 32-bit value at offset 16 are
    // copied out, which needs no alignment of the byte pointer.
    std::memcpy(&first, extra, 8);
    std::memcpy(&mode, extra + 16, 4);
    EXPECT_DOUBLE_EQ(first, c.first);
    // Of the 0x1234 passed in, the low byte 0x34 shows up one byte higher as 0x3400, together with
    // the bit 0x20000000; the 0x12 does not appear.
    EXPECT_EQ(mode, 0x20003400);
  }
  // The name holds the kind and the four sizes; the last argument, 0x1234, has no place in it.
  EXPECT_NE(named_body_by_name("BUTT2#2#1#1#4"), nullptr);
  // Counted before the refused kind, so that a body left behind by the failed call would show.
  const std::int32_t count = named_tables.bodies.count;
  EXPECT_EQ(butt_section_body(4, 2, 1, 1, 4, 0), 0);
  EXPECT_EQ(named_tables.bodies.count, count);
}

TEST_F(SectionBodiesTest, SectionFilesUnderAnotherLetterCase) {
  write_outline("Sections/Karniz.j7");
  CONTOUR c{};
  // Saved as Sections/Karniz.j7 and asked for with a backslash and other letter case: the lookup
  // has to bridge both, also where the file system tells case apart.
  ASSERT_EQ(section_contour_from_file("sections\\KARNIZ.J7", &c), 1);
  ASSERT_GE(c.point_count, 2);
  EXPECT_NEAR(c.points[0].x, 0, 1e-9);
  EXPECT_NEAR(c.points[0].y, 0, 1e-9);
  EXPECT_NEAR(c.points[1].y, 0, 1e-9);  // the first side along +x
  // 30 × 10 = 300. The sign of the area depends on the direction of the outline, hence the
  // absolute value here and below.
  EXPECT_NEAR(std::fabs(cnt_area(&c)), 300, 1e-6);
  cnt_free_points(&c);

  ENT_HEADER* g = section_group_from_file("Sections/Karniz.j7");
  ASSERT_NE(g, nullptr);
  // The group holds the four lines as separate members; it belongs to the caller, who destroys it.
  EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(g)->members.count, 4);
  obj_destroy(g, nullptr);
  EXPECT_EQ(section_object_from_file("Sections/Karniz.j7"), nullptr);  // four objects

  // The treatment of a drawn section is made once.
  ASSERT_EQ(section_body_contour("Sections/Karniz.j7", &c), 1);
  cnt_free_points(&c);
  // Counted after the first call has registered the treatment. The second call must add none, yet
  // still hand out a contour of its own to be freed.
  const std::int32_t count = named_tables.bodies.count;
  ASSERT_EQ(section_body_contour("Sections/Karniz.j7", &c), 1);
  EXPECT_NEAR(std::fabs(cnt_area(&c)), 300, 1e-6);
  cnt_free_points(&c);
  EXPECT_EQ(named_tables.bodies.count, count);

  for (const char* missing : {"Sections/none.j7", "../Sections/Karniz.j7", "", "/etc/passwd"})
    EXPECT_EQ(section_contour_from_file(missing, &c), 0) << missing;
}

TEST_F(SectionBodiesTest, ProfileSectionBodiesFromTheMaterialsFile) {
  write_outline("Sections/Cornice.j7");
  // Material 7 names a file that exists under another case, 8 names one that does not exist, and 9
  // has no file at all; the last two fail at different steps with the same -1.
  furn_elem_seams.materials.section_file = [](std::int32_t material, char name[256]) {
    std::snprintf(name, 256, "%s", material == 7 ? "sections/cornice.j7" : "sections/none.j7");
    return material == 7 || material == 8 ? 1 : 0;
  };
  const std::int32_t id = profile_section_body(7);
  ASSERT_GT(id, 0);
  EXPECT_EQ(profile_section_body(7), id);
  // With the flag set the body is built again but keeps its id, so ids already held stay valid.
  // TearDown does not touch this global, so the test puts it back to 0 itself.
  section_force_rebuild = 1;
  EXPECT_EQ(profile_section_body(7), id);  // made again under its name
  section_force_rebuild = 0;
  CONTOUR c{};
  ASSERT_EQ(pnl_treatment_get(id, &c, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_NEAR(std::fabs(cnt_area(&c)), 300, 1e-6);
  cnt_free_points(&c);
  EXPECT_EQ(profile_section_body(8), -1);  // its file is missing
  EXPECT_EQ(profile_section_body(9), -1);  // no file
}

TEST_F(SectionBodiesTest, DrawnProfileSections) {
  write_outline("Profiles/Plinth.j7");
  // The stub captures nothing and reaches the path through a static, which is assigned anew on
  // each run because the folder changes.
  static std::string profiles;
  profiles = folder_.str() + "Profiles/";
  furn_elem_seams.folders.profile_folder = [] { return profiles; };
  ProfileSection p{SECTION_DRAWN, "PLINTH.j7", 4, 0, 0, 0, 0, 0};  // W = 0: the drawing still loads
  CONTOUR c{};
  ASSERT_EQ(ProfileSectionContour(&p, &c), 1);
  // Loading the contour writes the drawing's size back into the section: W goes from 0 to 30 and H
  // from 0 to 10.
  EXPECT_NEAR(p.W, 30, 1e-9);
  EXPECT_NEAR(p.H, 10, 1e-9);
  D_POINT lo{}, hi{};
  g2_bbox(c.points, c.point_count, &lo, &hi, 0);
  EXPECT_NEAR(lo.x, 0, 1e-9);
  EXPECT_NEAR(hi.x, 10, 1e-9);  // the height across x
  EXPECT_NEAR(hi.y, 30, 1e-9);
  cnt_free_points(&c);
  double w = 0, inner = 0, offset = 0;
  ProfileSectionSizes(p, &w, &inner, &offset);
  // The drawn width less the 4 given in the section: 30 - 4 = 26. This needs W filled in, so the
  // contour has to be loaded first.
  EXPECT_DOUBLE_EQ(inner, 26);
  ProfileSection missing{SECTION_DRAWN, "Other.j7", 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ProfileSectionContour(&missing, &c), 0);
}

// The module's folders as the start-up fills them: a project's own drawing
// beside the scene comes before the module's of that name, a file only in
// the profile folder is found there (by the section files too), and one in
// neither is said with its path in the profile folder.
TEST_F(SectionBodiesTest, DrawingsBesideTheSceneThenInTheProfileFolder) {
  static std::vector<std::string> lines;
  // The static list outlives the test and would keep lines of an earlier run.
  lines.clear();
  // Unmuted so that the message about the missing drawing reaches the collecting stub; muted again
  // once the cases are done.
  msg_state.msg_mute = 0;
  msg_seams.msg_window_add_line = [](const char* text, int) { lines.emplace_back(text); };
  static std::string profiles;
  profiles = folder_.str() + "Profiles/";
  module_folders_install();
  // Set after the install, which fills the folder seams, so that the test's folder is the one that
  // stands.
  furn_elem_seams.folders.profile_folder = [] { return profiles; };
  write_outline("Profiles/Plinth.j7");
  write_outline("Profiles/Cornice.j7");
  // The same name in another case and another size: a width of 40 tells the scene's drawing from
  // the 30 wide one in the profile folder.
  write_outline("plinth.j7", 40, 12);
  struct Case {
    const char* file;
    double width;  // 0: not found
    std::string folder;
  };
  // "Plinth.j7" matches the profile folder's file letter for letter, yet the lower-case file
  // beside the scene must win.
  for (const Case& k : {Case{"Plinth.j7", 40, folder_.str()}, Case{"Cornice.j7", 30, profiles},
                        Case{"None.j7", 0, ""}}) {
    EXPECT_EQ(FindProfileSectionFolder(k.file), k.folder) << k.file;
    ProfileSection p{SECTION_DRAWN, k.file, 0, 0, 0, 0, 0, 0};
    CONTOUR c{};
    EXPECT_EQ(ProfileSectionContour(&p, &c), k.width > 0 ? 1 : 0) << k.file;
    EXPECT_NEAR(p.W, k.width, 1e-9) << k.file;
    // c starts zeroed, so it can be freed here after a failed load too.
    cnt_free_points(&c);
  }
  msg_seams.msg_window_add_line = nullptr;
  msg_state.msg_mute = 1;
  // None.j7 is looked up twice, for its folder and for its contour, but one line in all is
  // expected.
  ASSERT_EQ(lines.size(), 1u);
  // The message text is in Windows-1251, so the UTF-8 folder is converted before the search.
  EXPECT_NE(lines[0].find(plat::utf8_to_cp1251(profiles) + "None.j7"), std::string::npos) << lines[0];
  CONTOUR c{};
  ASSERT_EQ(section_contour_from_file("cornice.j7", &c), 1);
  EXPECT_NEAR(std::fabs(cnt_area(&c)), 300, 1e-6);
  cnt_free_points(&c);
}

// At start-up a material's section file is the catalogue item's text "S3"
// (a number there, or no text, names none).
TEST_F(SectionBodiesTest, SectionFilesOfMaterialsFromTheCatalogueItems) {
  write_outline("Sections/Cornice.j7");
  furn_elem_seams.items.item_param = [](std::int32_t item, const char* name, int* kind, double* number,
                                        std::string* text) {
    // Items 7 and 8 both get a usable text and differ in kind alone, so item 8 can be refused only
    // for being a number. Item 9 has no such parameter.
    if (std::strcmp(name, "S3") != 0 || item < 7 || item > 8) return 0;
    *kind = item == 7 ? ITEM_PARAM_TEXT : ITEM_PARAM_NUMBER;
    *text = "sections/cornice.j7";
    *number = 3;
    return 1;
  };
  // The install supplies materials.section_file, which the test does not set and which reads the
  // stub above.
  module_folders_install();
  EXPECT_GT(profile_section_body(7), 0);
  for (const std::int32_t material : {8, 9}) {
    // Filled beforehand to show that a refusal clears the name instead of leaving the old one.
    char name[256] = "x";
    EXPECT_EQ(furn_elem_seams.materials.section_file(material, name), 0) << material;
    EXPECT_STREQ(name, "") << material;
    EXPECT_EQ(profile_section_body(material), -1) << material;
  }
}

// The data folder's files of the end shapes: a model file's one object, or
// its objects in a group; a contour file's curves; a missing file nothing.
TEST_F(SectionBodiesTest, ModelsAndContoursOfTheDataFolder) {
  static std::string data;
  data = folder_.str() + "Data/";
  module_folders_install();
  furn_elem_seams.folders.data_folder = [] { return data; };
  // Written before the box is made, since write_outline empties the scene; the box is then saved
  // alone in knob.j7.
  write_outline("Data/End.j7");
  const D_POINT sizes{50, 40, 30}, corner{0, 0, 0};
  ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
  ASSERT_NE(box, nullptr);
  // From here the scene's list holds the box, and destroying the list destroys it.
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  std::int32_t count = 0;
  ASSERT_EQ(scene_save((data + "knob.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  obj_destroy_list(&scene_state.scene_objects);
  struct Case {
    const char* file;
    int type;  // -1: nothing
    std::int32_t members;
  };
  for (const Case& k : {Case{"KNOB.j7", OT_BREP, 0}, Case{"end.j7", OT_GROUP, 4}, Case{"none.j7", -1, 0}}) {
    ENT_HEADER* model = furn_elem_seams.files.load_model(k.file);
    if (k.type < 0) {
      EXPECT_EQ(model, nullptr) << k.file;
      continue;
    }
    ASSERT_NE(model, nullptr) << k.file;
    EXPECT_EQ(model->type, k.type) << k.file;
    // Only a group carries COMPOSITE_DATA; the single body is returned as it is and must not be
    // read that way.
    if (k.type == OT_GROUP) {
      EXPECT_EQ(ent_data_as<COMPOSITE_DATA>(model)->members.count, k.members);
    }
    obj_destroy(model, nullptr);
  }
  CONTOUR c{};
  ASSERT_EQ(furn_elem_seams.files.load_contour("End.j7", &c), 1);
  EXPECT_NEAR(std::fabs(cnt_area(&c)), 300, 1e-6);
  cnt_free_points(&c);
  EXPECT_EQ(furn_elem_seams.files.load_contour("none.j7", &c), 0);
}

TEST_F(SectionBodiesTest, PanelThicknessFromTheMaterial) {
  // A file of one body, a file of four lines, none.
  const D_POINT sizes{700, 400, 19}, corner{0, 0, 0};
  ENT_HEADER* box = solid_make_box(&sizes, &corner, nullptr);
  ASSERT_NE(box, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, box);
  std::int32_t count = 0;
  ASSERT_EQ(scene_save((folder_.str() + "plate.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  obj_destroy_list(&scene_state.scene_objects);
  write_outline("lines.j7");
  // One closed path of the same 30 by 10 rectangle.
  ENT_HEADER* path = furn_test::rectangle_path(30, 10);
  ASSERT_NE(path, nullptr);
  lst_append_in_slot(0, &scene_state.scene_objects, path);
  ASSERT_EQ(scene_save((folder_.str() + "edge.j7").c_str(), 0, &count, nullptr, nullptr, nullptr), 1);
  obj_destroy_list(&scene_state.scene_objects);
  // Material 3 claims a file that does not exist, while 4 reports having none. Both must end at
  // the catalogue's thickness.
  furn_elem_seams.materials.section_file = [](std::int32_t material, char name[256]) {
    const char* names[] = {"PLATE.j7", "lines.j7", "none.j7", "", "edge.j7"};
    std::snprintf(name, 256, "%s", material >= 1 && material <= 5 ? names[material - 1] : "");
    return material <= 5 && material != 4 ? 1 : 0;
  };
  // One body gives its own thickness, 19; one closed path gives its height, 10. Four loose lines
  // draw the same rectangle as the path but are four objects, so they fall back to the catalogue's
  // 16.
  struct Case {
    std::int32_t material, source;
    double thickness;
    bool body;
  } const cases[] = {{1, PANEL_SOURCE_OBJECT, 19, true}, {2, PANEL_SOURCE_CATALOGUE, 16, false},
                     {3, PANEL_SOURCE_CATALOGUE, 16, false}, {4, PANEL_SOURCE_CATALOGUE, 16, false},
                     {5, PANEL_SOURCE_CURVE, 10, true}};
  for (const Case& c : cases) {
    PanelDesc d;
    PanelDescInit(&d);
    d.set_size(600, 0);
    // The call succeeds even when the section file is of no use; material_source tells which way
    // was taken.
    ASSERT_EQ(PanelDescSetMaterial(&d, c.material), 1);
    EXPECT_EQ(d.material, c.material);
    EXPECT_EQ(d.material_source, c.source) << c.material;
    EXPECT_NEAR(d.thickness, c.thickness, 1e-9) << c.material;
    EXPECT_NEAR(d.section.thickness, c.thickness, 1e-9);
    EXPECT_EQ(d.section.body != nullptr, c.body) << c.material;
    // The curve's body runs 600 along y (no sheet length, no height).
    EXPECT_NEAR(d.height(), c.source == PANEL_SOURCE_OBJECT ? 0 : 600, 1e-9);
    if (c.source == PANEL_SOURCE_CURVE) {
      D_POINT lo{}, hi{};
      ASSERT_EQ(obj_extents(d.section.body, &lo, &hi), 1);
      EXPECT_NEAR(hi.x - lo.x, 30, 1e-9);
    }
  }
}

TEST_F(SectionBodiesTest, DrawingCheckTurnsFlatCurvesOntoTheAxis) {
  auto line = [](D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return e;
  };
  // The first line lies at height 0 and is turned so that its y direction becomes z. Lines at
  // height 3 keep their direction, and one running towards -x is marked as reversed.
  struct Case {
    D_POINT a, b, origin;
    int result;
    D_POINT direction;
    bool reversed;
  } const cases[] = {
      {{0, 0, 0}, {0, 10, 0}, {0, 0, 0}, 1, {0, 0, 1}, false},    // flat: turned upright
      {{0, 0, 3}, {-10, 0, 3}, {0, 0, 0}, 1, {-1, 0, 0}, true},   // runs towards -x
      {{0, 0, 3}, {0, 10, 3}, {0, 0, 0}, 1, {0, 1, 0}, false},
      {{5, 0, 3}, {5, 10, 3}, {0, 0, 0}, 0, {}, false},            // off the axis
      {{0, 0, 2}, {0, 10, 2}, {0, 0, 2}, 0, {}, false},            // at a height that is not 0
  };
  for (const Case& c : cases) {
    // A fresh list for each case, because the check can mark the line it is given.
    ENT_LIST list;
    lst_init(&list);
    ENT_HEADER* e = line(c.a, c.b);
    lst_append(&list, e);
    D_POINT dir{};
    EXPECT_EQ(SectionDrawingCheck(&list, &c.origin, &dir), c.result) << c.a.x << " " << c.a.z;
    // A refused drawing has no direction to compare.
    if (c.result) {
      EXPECT_NEAR(dir.x, c.direction.x, 1e-12);
      EXPECT_NEAR(dir.y, c.direction.y, 1e-12);
      EXPECT_NEAR(dir.z, c.direction.z, 1e-12);
      EXPECT_EQ((e->flags2 & 0x20) != 0, c.reversed);
    }
    obj_destroy_list(&list);
  }
}

TEST_F(SectionBodiesTest, PanelBufferLoadsPanelGroupsOnly) {
  EXPECT_EQ(panel_buffer_loaded(), 0);
  ENT_HEADER* line = obj_alloc(OT_LINE);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(panel_buffer_load(line), -1);
  // A plain line is refused with -1, but the buffer still counts as loaded and holds a width of
  // 600, so the result of the load and the loaded state have to be tested separately.
  EXPECT_EQ(panel_buffer_loaded(), 1);
  EXPECT_DOUBLE_EQ(panel_buffer.width(), 600);
  panel_buffer_release();
  EXPECT_EQ(panel_buffer_loaded(), 0);
  // The buffer did not take the refused line over; it is still the caller's to destroy after the
  // release.
  obj_destroy(line, nullptr);
}

}  // namespace
