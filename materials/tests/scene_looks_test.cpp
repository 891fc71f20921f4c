// The looks a scene's objects use, through the scene file: what the looks
// table holds of each kind of look, and a scene saved, opened in a fresh
// manager and saved again to the same bytes.
#include "materials/manager/scene_looks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/params/rendinfo.h"
#include "core/scenefile/materials.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "geom/tests/geo_test.h"
#include "core/msg/tmpl_lookup.h"
#include "materials/dialogs/objmat_dlg.h"
#include "materials/manager/draw_looks.h"
#include "materials/manager/manager.h"
#include "materials/tests/library_files.h"
#include "platform/files/paths.h"
#include "platform/image/picture.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "render/raytrace/ray_render.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/file/scene_read.h"
#include "scene/model/scene_model.h"
#include "scene/tools/sample_scene.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {
namespace scene_looks_cases {

using Bytes = std::vector<std::uint8_t>;

std::size_t find_bytes(const Bytes& b, const std::string& s) {
  for (std::size_t i = 0; i + s.size() <= b.size(); ++i)
    if (std::memcmp(b.data() + i, s.data(), s.size()) == 0) return i;
  return std::string::npos;
}

class SceneLooksTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    geo_test::GeoMessagesTest::SetUp();
    ASSERT_TRUE(sample_model_setup());
    ASSERT_TRUE(sample_draft_setup());
    start_manager();
  }
  void TearDown() override {
    sample_model_free();
    sample_draft_free();
    MatLibDestroy();
    material_section_seam = {};
    model_seams.mat_id_to_number = nullptr;
    model_seams.mat_release = nullptr;
    model_seams.mat_number_to_id = nullptr;
    geo_test::GeoMessagesTest::TearDown();
  }
  // A manager as a run starts it: the built-in materials In.Std.m1, m2.
  void start_manager() {
    MatLibDestroy();
    MatLibCreate();
    matlib_scene_looks_install();
    const std::int32_t group = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
    const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.25f, 1, 1, 1, 0, 0, 0, 0};
    m1_ = MatLibAddBuiltinMaterial(group, "m1", "Первый", v);
    m2_ = MatLibAddBuiltinMaterial(group, "m2", "Второй", v);
  }
  // A picture pasted under Rt.Tx and a material of the scene's own under Rt textured with it.
  void own_looks() {
    plat::Picture p;
    ASSERT_TRUE(p.create(40, 30, 24));
    p.clear(0x2080E0);
    const std::vector<std::uint8_t> bmp = p.encode(plat::PictureFormat::Bmp);
    int error = 0;
    std::string text;
    MatLibManager* m = matlib_manager();
    const std::int32_t pic = m->AddPictureFromDib(bmp.data() + 14, bmp.size() - 14, "ClpBrd1", "Снимок", &error, &text);
    ASSERT_NE(pic, 0) << error;
    picture_ = m->ItemAt(pic)->look;
    MT_MAT lacquer;
    lacquer.colours.diffuse[1] = 0.75f;
    lacquer.texture_width = 400;
    lacquer.texture_look = picture_;
    const std::int32_t mat = m->AddLookItem(lacquer, m->KeptFolder(MatLibManager::kRt, true), "Lak", "Лак");
    ASSERT_NE(mat, 0);
    material_ = m->ItemAt(mat)->look;
  }
  // A Line whose parts have those looks (part key, look).
  static ENT_HEADER* line_with(std::initializer_list<std::pair<int, std::int32_t>> parts) {
    const D_POINT a{0, 0, 0}, b{10, 0, 0};
    ENT_HEADER* e = obj_new_line(&a, &b);
    EXPECT_NE(e, nullptr);
    for (const auto& [key, look] : parts) EXPECT_TRUE(ext_list2_put(e, look, key));
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  static std::int32_t part_look(const ENT_HEADER* e, int key) {
    const void* data = ext_list_data(e, EXT_LIST2, key);
    std::int32_t look = 0;
    if (data) std::memcpy(&look, data, sizeof look);
    return look;
  }
  static ENT_HEADER* nth(int n) {
    ENT_HEADER* e = scene_state.scene_objects.first;
    for (int i = 1; i < n && e; ++i) e = e->links[0].next;
    return e;
  }
  Bytes save(const std::string& name) {
    std::int32_t count = 0;
    EXPECT_TRUE(scene_save((folder_.str() + name).c_str(), 0, &count, nullptr, nullptr, nullptr));
    const auto bytes = plat::read_file(folder_.str() + name);
    return bytes ? Bytes(bytes->begin(), bytes->end()) : Bytes{};
  }
  int load(const std::string& name) {
    D_POINT box[2];
    return scene_load_file((folder_.str() + name).c_str(), &box[0], &box[1], nullptr, nullptr,
                           &scene_state.scene_objects, nullptr, 0);
  }

  ordel_test::TempFolder folder_{"scene_looks"};
  std::int32_t m1_ = 0, m2_ = 0, picture_ = 0, material_ = 0;
};

// The table holds the used looks alone: the picture first with its data, then
// the built-in material and the library's by name, the scene's own material
// with its data; numbering follows that order and the objects store it.
TEST_F(SceneLooksTest, TheTableKeepsTheUsedLooksPicturesFirst) {
  own_looks();
  const std::int32_t named = MatLibRegisterLook("Lb.oak_iml.Dub", nullptr, nullptr, nullptr);
  line_with({{0, m1_}, {3, material_}});
  line_with({{0, named}});
  const Bytes file = save("a.j7");
  ASSERT_FALSE(file.empty());
  // Used: the picture (through the material), m1, the library's name, the material; m2 not.
  EXPECT_EQ(MatLibSaveNumber(picture_), 1);
  EXPECT_EQ(MatLibSaveNumber(m1_), 2);
  EXPECT_EQ(MatLibSaveNumber(material_), 3);
  EXPECT_EQ(MatLibSaveNumber(named), 4);
  EXPECT_EQ(MatLibSaveNumber(m2_), 0);
  EXPECT_NE(find_bytes(file, std::string("\x02\x08" "ClpBrd1", 9)), std::string::npos);
  EXPECT_NE(find_bytes(file, "In.Std.m1"), std::string::npos);
  EXPECT_NE(find_bytes(file, "Lb.oak_iml.Dub"), std::string::npos);
  EXPECT_EQ(find_bytes(file, "In.Std.m2"), std::string::npos);
  EXPECT_LT(find_bytes(file, "ClpBrd1"), find_bytes(file, "In.Std.m1"));
  EXPECT_LT(find_bytes(file, "In.Std.m1"), find_bytes(file, "Lak"));
}

// A fresh run (a new manager with the built-in materials alone) opens the
// scene: the scene's own picture and material come back under Rt with their
// data, the library's look is known by name without item, the objects get
// the looks back, and saving again gives the same bytes.
TEST_F(SceneLooksTest, ASceneSavedOpenedInAFreshRunAndSavedKeepsItsBytes) {
  own_looks();
  const std::int32_t named = MatLibRegisterLook("Lb.oak_iml.Dub", nullptr, nullptr, nullptr);
  line_with({{0, m1_}, {3, material_}});
  line_with({{0, named}, {1, picture_}});
  const Bytes first = save("first.j7");

  ASSERT_TRUE(scene_model_new());
  start_manager();
  ASSERT_EQ(load("first.j7"), 1);
  MatLibManager* m = matlib_manager();
  const std::int32_t pic = MatLibFindLook("Rt.Tx.ClpBrd1"), mat = MatLibFindLook("Rt.Lak");
  const std::int32_t lib = MatLibFindLook("Lb.oak_iml.Dub");
  ASSERT_GT(pic, 0);
  ASSERT_GT(mat, 0);
  ASSERT_GT(lib, 0);
  const auto* picture = static_cast<const MT_PIC*>(m->LookItem(pic));
  ASSERT_TRUE(picture->IsPicture());
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->source_width, 40);
  ASSERT_NE(picture->pixels, nullptr);
  EXPECT_NEAR(picture->pixels[2], 0xE0, 8);  // red
  const auto* material = static_cast<const MT_MAT*>(m->LookItem(mat));
  ASSERT_TRUE(material->IsMaterial());
  EXPECT_FLOAT_EQ(material->colours.diffuse[1], 0.75f);
  EXPECT_FLOAT_EQ(material->texture_width, 400);
  EXPECT_EQ(material->texture_look, pic);
  std::string title;
  m->GetItemTexts(material->own_index, nullptr, nullptr, &title);
  EXPECT_EQ(title, "Лак");
  EXPECT_EQ(MatLibValidEntry(lib)->item, nullptr);  // its library is not loaded

  ASSERT_NE(nth(2), nullptr);
  EXPECT_EQ(part_look(nth(1), 0), m1_);
  EXPECT_EQ(part_look(nth(1), 3), mat);
  EXPECT_EQ(part_look(nth(2), 0), lib);
  EXPECT_EQ(part_look(nth(2), 1), pic);

  EXPECT_EQ(save("again.j7"), first);

  // Opened once more in this run: the items there are taken, none made twice.
  ASSERT_TRUE(scene_model_new());
  const std::int32_t looks = matlib_look_count();
  ASSERT_EQ(load("again.j7"), 1);
  EXPECT_EQ(matlib_look_count(), looks);
  EXPECT_EQ(part_look(nth(1), 3), mat);
  EXPECT_EQ(save("third.j7"), first);
}

// A looks table entry's opening: the kind byte and the names it carries, each
// with its length byte in front and its end byte.
std::string entry_head(char kind, std::initializer_list<std::string> names) {
  std::string head(1, kind);
  for (const std::string& n : names) head += static_cast<char>(n.size() + 1) + n + '\0';
  return head;
}

// With the manager keeping library items (kind 3) the used library picture
// and materials go with their data; a fresh run with the library loaded takes
// the library's looks again and saves the same bytes, one without it makes
// the items under Rt from the data (saved later as the scene's own, kind 2).
TEST_F(SceneLooksTest, LibraryItemsTravelWithTheirDataWhenTheManagerKeepsThem) {
  matlib_test::Library lib;
  lib.pictures = {{"[Grain] Волокна", "", -2, -2}};
  lib.materials = {{"[Oak] Дуб", 1, false, 120, 60, 0.3f}, {"[Ash] Ясень", 0}};
  matlib_test::write_library(folder_.str(), "oak", lib);
  const auto load_oak = [&] {
    int error = 0;
    std::string text;
    return matlib_manager()->LoadFile((folder_.str() + "oak.iml").c_str(), nullptr, &error, &text);
  };
  ASSERT_NE(load_oak(), 0);
  const std::int32_t grain = MatLibFindLook("Lb.oak_iml.Tx.Grain"), oak = MatLibFindLook("Lb.oak_iml.Oak");
  ASSERT_GT(grain, 0);
  ASSERT_GT(oak, 0);
  line_with({{0, oak}});
  line_with({{0, m1_}});

  // Off (the default): library looks by name alone.
  const Bytes by_name = save("by_name.j7");
  EXPECT_NE(find_bytes(by_name, entry_head(1, {"Lb.oak_iml.Oak"})), std::string::npos);
  EXPECT_EQ(find_bytes(by_name, "oak_iml_Oak"), std::string::npos);

  matlib_manager()->store_library_items = 1;
  const Bytes first = save("first.j7");
  const std::size_t picture_at = find_bytes(first, entry_head(3, {"Lb.oak_iml.Tx.Grain", "oak_iml_Grain", "Волокна"}));
  const std::size_t oak_at = find_bytes(first, entry_head(3, {"Lb.oak_iml.Oak", "oak_iml_Oak", "Дуб"}));
  ASSERT_NE(picture_at, std::string::npos);
  ASSERT_NE(oak_at, std::string::npos);
  EXPECT_LT(picture_at, oak_at);
  EXPECT_NE(find_bytes(first, entry_head(1, {"In.Std.m1"})), std::string::npos);  // built-in: by name still
  EXPECT_EQ(MatLibSaveNumber(grain), 1);

  // A fresh run with the library: its own looks, nothing made under Rt.
  ASSERT_TRUE(scene_model_new());
  start_manager();
  ASSERT_NE(load_oak(), 0);
  matlib_manager()->store_library_items = 1;
  ASSERT_EQ(load("first.j7"), 1);
  EXPECT_EQ(part_look(nth(1), 0), MatLibFindLook("Lb.oak_iml.Oak"));
  EXPECT_EQ(matlib_manager()->KeptFolder(MatLibManager::kRt, false), 0);
  EXPECT_EQ(save("again.j7"), first);

  // A fresh run without it: the data make the items under Rt.
  ASSERT_TRUE(scene_model_new());
  start_manager();
  ASSERT_EQ(load("first.j7"), 1);
  const std::int32_t pic = MatLibFindLook("Rt.Tx.oak_iml_Grain"), mat = MatLibFindLook("Rt.oak_iml_Oak");
  ASSERT_GT(pic, 0);
  ASSERT_GT(mat, 0);
  const auto* material = static_cast<const MT_MAT*>(matlib_manager()->LookItem(mat));
  ASSERT_TRUE(material->IsMaterial());
  EXPECT_FLOAT_EQ(material->colours.ambient[0], 0.3f);
  EXPECT_FLOAT_EQ(material->texture_width, 120);
  EXPECT_EQ(material->texture_look, pic);
  EXPECT_NE(static_cast<const MT_PIC*>(matlib_manager()->LookItem(pic))->pixels, nullptr);
  EXPECT_EQ(part_look(nth(1), 0), mat);
  const Bytes moved = save("moved.j7");
  EXPECT_NE(find_bytes(moved, entry_head(2, {"oak_iml_Oak", "Дуб"})), std::string::npos);
  EXPECT_EQ(find_bytes(moved, "Lb.oak_iml"), std::string::npos);
}

// A scene whose objects use no look holds an empty table, and a damaged entry
// (its data cut inside the picture) refuses the file and leaves no item.
TEST_F(SceneLooksTest, AnEmptyTableAndADamagedEntry) {
  line_with({});
  const Bytes plain = save("plain.j7");
  own_looks();
  line_with({{0, picture_}});
  Bytes file = save("pic.j7");
  ASSERT_GT(file.size(), plain.size());
  // The picture's outer length claims more than the file holds.
  const std::size_t at = find_bytes(file, std::string("\x02\x08" "ClpBrd1", 9));
  ASSERT_NE(at, std::string::npos);
  std::size_t length_at = at + 10;  // past the kind, the name and its end
  length_at += 1 + file[length_at];  // the title
  length_at += 1;                    // the type byte
  file[length_at + 3] = 0x7F;
  ASSERT_TRUE(plat::write_file_atomic(folder_.str() + "bad.j7", std::string(file.begin(), file.end())));
  ASSERT_TRUE(scene_model_new());
  start_manager();
  EXPECT_EQ(load("bad.j7"), 0);
  EXPECT_EQ(MatLibFindLook("Rt.Tx.ClpBrd1"), 0);
  EXPECT_EQ(matlib_manager()->KeptFolder(MatLibManager::kRt, false), 0);
}

// The render list's questions: a slot with its own look, a slot that takes
// part 0's, the render record's fields and the packed mapping record.
TEST_F(SceneLooksTest, TheRendererGetsEachSlotsLookAndMapping) {
  own_looks();
  ENT_HEADER* e = line_with({{0, material_}, {2, m1_}});
  float alpha = 0, offset[2] = {9, 9};
  int width = 0, height = 0, code = 0;
  // Part 0: the textured material, its tile size and shift.
  ASSERT_EQ(matlib_slot_look(e, 0, &alpha, &width, &height, offset, &code), 1);
  EXPECT_EQ(width, 400);
  EXPECT_GT(height, 0);
  EXPECT_EQ(code, 0);
  // Part 5 has none of its own: part 0's look.
  ASSERT_EQ(matlib_slot_look(e, 5, &alpha, &width, &height, offset, &code), 1);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(code, 5);
  // Part 2: a built-in material without texture (no size), its diffuse alpha.
  ASSERT_EQ(matlib_slot_look(e, 2, &alpha, &width, &height, offset, &code), 1);
  EXPECT_EQ(width, 0);
  EXPECT_FLOAT_EQ(alpha, 1.0f);
  // A look without item, and no look at all.
  ENT_HEADER* bare = line_with({{0, MatLibRegisterLook("Lb.x_iml.y", nullptr, nullptr, nullptr)}});
  EXPECT_EQ(matlib_slot_look(bare, 0, &alpha, &width, &height, offset, &code), 0);
  EXPECT_EQ(matlib_slot_look(line_with({}), 0, &alpha, &width, &height, offset, &code), 0);

  float t = 0;
  std::uint8_t kind = 0, mode = 9, colour = 0;
  EXPECT_EQ(matlib_material_of(e, 0, &t, &kind, &mode, &colour), 0);  // no render record
  REND_INFO r = rend_info_default();
  r.transparency = 0.5f;
  r.selector12 = 2;
  ext_set_rec15(e, &r);
  ASSERT_EQ(matlib_material_of(e, 0, &t, &kind, &mode, &colour), 1);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(mode, 1);  // switched on without a colour: the object's colour
  r.colour = 17;
  ext_set_rec15(e, &r);
  ASSERT_EQ(matlib_material_of(e, 0, &t, &kind, &mode, &colour), 1);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(colour, 17);
  r.switch17 = 0;
  ext_set_rec15(e, &r);
  ASSERT_EQ(matlib_material_of(e, 0, &t, &kind, &mode, &colour), 1);
  EXPECT_EQ(mode, 0);

  TEX_MAP map = tex_map_default();
  map.selector14 = 2;
  map.selector15 = 3;
  map.scale_u = 2.5f;
  map.angle = 90;
  ASSERT_TRUE(ext_list_put(3, EXT_LIST4, e, &map));
  std::uint8_t record[25] = {};
  ASSERT_EQ(matlib_slot_mapping(e, 3, record), 1);
  EXPECT_EQ(record[3], 2);
  EXPECT_EQ(record[4], 3);
  float su = 0, angle = 0;
  std::memcpy(&su, record + 5, 4);
  std::memcpy(&angle, record + 21, 4);
  EXPECT_FLOAT_EQ(su, 2.5f);
  EXPECT_FLOAT_EQ(angle, 90);
  ASSERT_EQ(matlib_slot_mapping(e, 4, record), 1);  // none of its own, none at part 0: the default
  std::memcpy(&su, record + 5, 4);
  EXPECT_FLOAT_EQ(su, 1.0f);
}

// The ray tracer's material of an object: its first look's colours, its
// rendering record's transparency over the look's, its colour without a look.
TEST_F(SceneLooksTest, TheRayTracerTakesTheLooksColoursAndTheRecordsTransparency) {
  const RAY_RENDER_SEAMS kept = ray_render_seams;
  ray_render_seams.object_look = matlib_ray_look;
  ENT_HEADER* e = line_with({{0, m1_}});
  RT_MATERIAL m = ray_object_material(e, 1);
  const float diffuse[3] = {0.4f, 0.5f, 0.6f}, ambient[3] = {0.1f, 0.2f, 0.3f}, specular[3] = {0.7f, 0.8f, 0.9f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(m.diffuse[i], diffuse[i]);
    EXPECT_FLOAT_EQ(m.ambient[i], ambient[i]);
    EXPECT_FLOAT_EQ(m.specular[i], specular[i]);
  }
  EXPECT_FLOAT_EQ(m.shininess, 32);
  EXPECT_FLOAT_EQ(m.transparency, 0);
  REND_INFO r = rend_info_default();
  r.transparency = 0.6f;
  ext_set_rec15(e, &r);
  m = ray_object_material(e, 1);
  EXPECT_FLOAT_EQ(m.transparency, 0.6f);
  EXPECT_FLOAT_EQ(m.diffuse[0], 0.4f);
  EXPECT_EQ(m.refraction, 0);
  // No look: the colour's palette entry, diffuse and ambient alike.
  ENT_HEADER* bare = line_with({});
  m = ray_object_material(bare, 1);
  const std::uint32_t rgb = pal_rgb_of_index(1);
  EXPECT_FLOAT_EQ(m.diffuse[0], pal_red(rgb) / 255.0f);
  EXPECT_FLOAT_EQ(m.ambient[2], pal_blue(rgb) / 255.0f);
  EXPECT_FLOAT_EQ(m.specular[0], 0);
  ray_render_seams = kept;
}

// An object that lets its looks go takes back their used marks, with the
// texture its material needs; a look another object marked stays used as
// long as nobody releases it.
TEST_F(SceneLooksTest, ReleasingAnObjectsMaterialsClearsTheirUsedMarks) {
  own_looks();
  ENT_HEADER* a = line_with({{0, m1_}, {3, material_}});
  MATERIAL_ENTRY_INFO info{};
  const auto used = [&](std::int32_t look) { return material_section_seam.entry_used(nullptr, look - 1, &info); };
  for (std::int32_t look : {m1_, material_, m2_}) material_mark_used(look);
  ASSERT_EQ(used(picture_), 1);  // through the material's texture
  ext_release_materials(a);
  EXPECT_EQ(used(m1_), 0);
  EXPECT_EQ(used(material_), 0);
  EXPECT_EQ(used(picture_), 0);
  EXPECT_EQ(used(m2_), 1);  // not the object's
  // Nothing marked: nothing to release, nothing changes.
  ext_release_materials(a);
  EXPECT_EQ(used(m2_), 1);
}

// A Line given a look by the object material dialog (its record unpacked,
// the look page's choice, the record put back) keeps it through a save and
// an open in a fresh run, and the second save has the first one's bytes.
TEST_F(SceneLooksTest, ALookGivenByTheDialogSurvivesSaveAndOpen) {
  tmpl_language_finder_install();
  const DLG_ENTRY_SEAMS seams = dlg_entry_seams;
  objmat_dialog_install();
  ENT_HEADER* e = line_with({});
  auto* record = new EXT_WORK{};
  ext_unpack(e, record);
  EXT_WORK* records[] = {record};
  const std::string pick =
      "node 1042 " + plat::cp1251_to_utf8(std::string(txt_load(6272)) + "|Стандартные|Второй") + "\n";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + pick + "enter\n").empty());
  int preview = 0;
  EXPECT_EQ(RunObjMatDialog(0, records, 1, nullptr, 0, &preview), 1);
  ext_apply_work(e, record);
  delete record;
  dlg_entry_seams = seams;
  plat::tmpl_set_finder(nullptr);
  ASSERT_EQ(part_look(e, 0), m2_);
  const Bytes first = save("given.j7");
  EXPECT_NE(find_bytes(first, "In.Std.m2"), std::string::npos);

  ASSERT_TRUE(scene_model_new());
  start_manager();
  ASSERT_EQ(load("given.j7"), 1);
  ASSERT_NE(nth(1), nullptr);
  EXPECT_EQ(part_look(nth(1), 0), MatLibFindLook("In.Std.m2"));
  EXPECT_EQ(save("again.j7"), first);
}

}  // namespace scene_looks_cases
}  // namespace
