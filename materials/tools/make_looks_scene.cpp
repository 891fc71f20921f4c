// Writes a scene whose objects carry materials, through the scene writer with
// the material manager's looks table: a picture held in memory (Rt.Tx.ClpBrd1,
// 40 x 30, orange), a material of the scene's own textured with it (Rt.Lak,
// "Лак") and a library material known by name only (Lb.oak_iml.Oak). Three
// Lines: the first with Lak for the whole and the picture for part 2, the
// second with Oak, the third with none.
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "materials/manager/manager.h"
#include "materials/manager/scene_looks.h"
#include "platform/image/picture.h"
#include "scene/drafting/drafting.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"

namespace {

int looks_line(double y, std::initializer_list<std::pair<int, std::int32_t>> parts) {
  const D_POINT a{0, y, 0}, b{100, y, 0};
  ENT_HEADER* e = obj_new_line(&a, &b);
  if (!e) return 0;
  for (const auto& [key, look] : parts)
    if (!ext_list2_put(e, look, key)) return 0;
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  return 1;
}

int looks_scene() {
  MatLibCreate();
  matlib_scene_looks_install();
  MatLibManager* m = matlib_manager();
  plat::Picture p;
  if (!p.create(40, 30, 24)) return 0;
  p.clear(0x2080E0);
  const std::vector<std::uint8_t> bmp = p.encode(plat::PictureFormat::Bmp);
  int error = 0;
  std::string text;
  const std::int32_t pic = m->AddPictureFromDib(bmp.data() + 14, bmp.size() - 14, "ClpBrd1", nullptr, &error, &text);
  if (!pic) return 0;
  const std::int32_t picture = m->ItemAt(pic)->look;
  MT_MAT lacquer;
  lacquer.colours.diffuse[0] = 0.8f;
  lacquer.colours.diffuse[1] = 0.5f;
  lacquer.texture_width = 400;
  lacquer.texture_height = 300;
  lacquer.texture_look = picture;
  const std::int32_t mat = m->AddLookItem(lacquer, m->KeptFolder(MatLibManager::kRt, true), "Lak", "\xCB\xE0\xEA");
  if (!mat) return 0;
  const std::int32_t oak = MatLibRegisterLook("Lb.oak_iml.Oak", nullptr, nullptr, nullptr);
  return looks_line(0, {{0, m->ItemAt(mat)->look}, {2, picture}}) && looks_line(20, {{0, oak}}) &&
         looks_line(40, {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_looks_scene FILE.j7\n");
    return 2;
  }
  std::int32_t count = 0;
  // The looks table goes with the drafting's part of the file.
  int ok = sample_model_setup() && sample_draft_setup() && looks_scene();
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  sample_model_free();
  sample_draft_free();
  MatLibDestroy();
  if (!ok) {
    std::fprintf(stderr, "make_looks_scene: %s could not be written\n", argv[1]);
    return 1;
  }
  return 0;
}
