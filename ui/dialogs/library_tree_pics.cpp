/*
 * Gives a dialog's library tree small pictures cut from one bitmap strip and sets which one an
 * item shows; load the list first, since items show nothing without it.
 */
#include "ui/dialogs/library_tree_pics.h"

#include "platform/ui/tree_pics.h"

namespace {

constexpr const char* kLibraryTreeStrip = "Tree16c24";
constexpr int kLibraryTreePictureWidth = 16;
constexpr std::int64_t kLibraryTreeMask = 0xFF00FF;

}  // namespace

bool library_tree_load_pictures(plat::TmplDialog& dialog, int tree_id) {
  plat::TreePictures list;
  const bool loaded = plat::tree_pictures_from_bitmap(kLibraryTreeStrip, kLibraryTreePictureWidth, kLibraryTreeMask, list);
  // Also runs after a failed load.
  plat::tmpl_tree_set_pictures(dialog, tree_id, list);
  return loaded;
}

void library_tree_set_picture(plat::TmplDialog& dialog, int tree_id, int item, int picture) {
  plat::tmpl_tree_set_item_pictures(dialog, tree_id, item, picture, picture);
}
