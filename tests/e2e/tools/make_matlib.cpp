// make_matlib: writes the files the material cases load, through the
// material library code of Texvault itself.
//
//   make_matlib library FOLDER NAME   FOLDER/NAME.iml (.lml, .ibl, .lbl): the
//                                     picture "[Grain] Волокна" and the
//                                     materials "[Oak] Дуб" (textured with it)
//                                     and "[Ash] Ясень"
//   make_matlib picture FILE.bmp      a 4 x 4 bitmap
//
// Exit code 0 on success, 1 when a file could not be written, 2 for a wrong
// command line.
#include <cstdio>
#include <string>

#include "libs/texvault/matlib.h"
#include "platform/files/paths.h"
#include "platform/image/picture.h"
#include "platform/text/codepage.h"

namespace {

int usage() {
  std::fputs("usage: make_matlib library FOLDER NAME | picture FILE.bmp\n", stderr);
  return 2;
}

plat::Picture square(std::uint32_t colour) {
  plat::Picture p;
  p.create(4, 4, 24);
  p.clear(colour);
  return p;
}

bool make_library(const std::string& folder, const std::string& name) {
  texvault::CMatLibrary lib;
  if (!lib.Create(folder, name, plat::utf8_to_cp1251("Образцы"))) return false;
  const std::string jpeg = plat::path_join(folder, name + "_grain.jpg");
  if (square(0x3070B0).save(jpeg, plat::PictureFormat::Jpeg) != 0) return false;
  const bool picture = lib.AddPicture(jpeg, plat::utf8_to_cp1251("[Grain] Волокна"));
  std::remove(jpeg.c_str());
  if (!picture) return false;
  texvault::MatRecord oak;
  oak.picture = 1;
  oak.width = 600;
  oak.height = 300;
  texvault::MatRecord ash;
  ash.color[0] = 0.9f;
  return lib.AddMaterial({plat::utf8_to_cp1251("[Oak] Дуб"), 0}, oak) &&
         lib.AddMaterial({plat::utf8_to_cp1251("[Ash] Ясень"), 0}, ash);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "library") return make_library(argv[2], argv[3]) ? 0 : 1;
  if (argc == 3 && std::string(argv[1]) == "picture")
    return square(0x204080).save(argv[2], plat::PictureFormat::Bmp) == 0 ? 0 : 1;
  return usage();
}
