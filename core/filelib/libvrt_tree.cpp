// The tree filling of the file libraries over a template dialog's tree.
#include <string>

#include "core/filelib/libvrt.h"
#include "platform/image/image_read.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/tree_pics.h"

namespace {

constexpr int kVrtPictureWidth = 16, kVrtFolderPicture = 0, kVrtFilePicture = 1;
// Compared with pixels whose top byte is cleared, so it must keep that byte zero.
constexpr std::int64_t kVrtWhite = 0x00FFFFFF;

}  // namespace

// The old list and mask go first, so a failure at any step leaves no list and mask -1.
template <class T>
int CLibVRT<T>::LoadImageList(int bitmap_id) {
  image_list.reset();
  image_mask = -1;
  std::string png;
  plat::DecodedImage strip;
  const std::string name = std::to_string(bitmap_id);
  if (!plat::tmpl_find_picture(name.c_str(), 2, png) ||
      !plat::image_decode(plat::IMAGE_PNG, png.data(), png.size(), strip) || strip.width <= 0 || strip.height <= 0)
    return 0;
  std::vector<std::uint32_t> pixels(strip.pixels.size());
  // Drops the top byte, so that a white pixel equals kVrtWhite whatever that byte held.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = strip.pixels[i] & 0x00FFFFFFu;
  if (!CreateImageList(pixels.data(), strip.width, strip.height, kVrtPictureWidth, strip.height, 0, 0, 1)) {
    // CreateImageList leaves an empty list behind when it fails; it is dropped because the tree
    // filling takes any list as a sign to show pictures.
    image_list.reset();
    return 0;
  }
  image_mask = kVrtWhite;
  return 1;
}

// The item's value is the node's address, so it holds only while the node lives; after nodes are
// removed, their items must not be refilled.
template <class T>
void CLibVRT<T>::AddChildItems(plat::TmplDialog& dialog, int tree_id, int parent_item, Node* node) {
  const bool pictures = image_list != nullptr;
  for (Node* c = GetFirstChild(node); c; c = GetNextSibling(c)) {
    const int item = dialog.tree_add(tree_id, parent_item, c->data.name.c_str(), reinterpret_cast<std::intptr_t>(c));
    // A folder that got no item is skipped with its content, since its children would have no
    // parent item to go under.
    if (item <= 0) continue;
    if (pictures) {
      const int picture = IsFile(c) ? kVrtFilePicture : kVrtFolderPicture;
      plat::tmpl_tree_set_item_pictures(dialog, tree_id, item, picture, picture);
    }
    if (!IsFile(c)) AddChildItems(dialog, tree_id, item, c);
  }
}

template <class T>
void CLibVRT<T>::FillTreeCtrl(plat::TmplDialog& dialog, int tree_id, int item) {
  if (item) {
    Node* node = reinterpret_cast<Node*>(dialog.tree_data(tree_id, item));
    if (!node) return;
    dialog.tree_set_text(tree_id, item, node->data.name.c_str());
    AddChildItems(dialog, tree_id, item, node);
    return;
  }
  dialog.tree_reset(tree_id);
  if (image_list) {
    plat::TreePictures list;
    int width = 0, height = 0;
    image_list->ImageSize(&width, &height);
    list.width = width, list.height = height, list.mask = image_mask;
    // The pixel count of one picture, 256 for 16 by 16, multiplied as size_t so that the product
    // is not limited to int.
    const auto cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (int i = 0; i < image_list->Count(); ++i)
      if (const std::uint32_t* p = image_list->Pixels(i)) list.pictures.emplace_back(p, p + cells);
    plat::tmpl_tree_set_pictures(dialog, tree_id, list);
  }
  // Starting at the sentinel makes the library root node itself the top-level item.
  AddChildItems(dialog, tree_id, 0, GetRoot());
  // Replaces the root node's name on screen only; the node keeps it. An empty tree has no item to
  // title.
  if (dialog.tree_visible_item(tree_id, 0)) dialog.tree_set_text(tree_id, dialog.tree_visible_item(tree_id, 0), title.c_str());
}

// The class instantiation in libvrt.cpp cannot cover these three, whose bodies are defined here.
template int CLibVRT<CFileNodeVRT>::LoadImageList(int);
template void CLibVRT<CFileNodeVRT>::AddChildItems(plat::TmplDialog&, int, int, Node*);
template void CLibVRT<CFileNodeVRT>::FillTreeCtrl(plat::TmplDialog&, int, int);
