// Item pictures of a tree in a template dialog, which both hosts give: the
// tree's list of small pictures of one size (as a bitmap strip of the
// language resources cut into cells gives them), and for each item the
// picture it shows and the one it shows while selected. A procedure reaches
// them through the free functions below, which do nothing for a dialog whose
// host lacks them.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/ui/dlg_template.h"

namespace plat {

// Pictures of one size, pixels 0x00BBGGRR row by row from the top (as the
// image kit decodes them); pixels of the mask colour are not drawn.
struct TreePictures {
  int width = 0, height = 0;
  std::int64_t mask = -1;  // 0x00BBGGRR; -1: every pixel drawn
  std::vector<std::vector<std::uint32_t>> pictures;
};

// The language resources' bitmap `name` cut into pictures `width` pixels
// wide and as high as the strip, from the left (a rest narrower than a
// picture is left out). False, out emptied, when the bitmap is missing,
// unreadable or narrower than one picture.
bool tree_pictures_from_bitmap(const char* name, int width, std::int64_t mask, TreePictures& out);
// Picture `index` as 0xAARRGGBB with the mask colour clear (alpha 0); empty
// for an index outside the list. The form a toolkit's icon takes.
std::vector<std::uint32_t> tree_picture_argb(const TreePictures& list, int index);

class TmplDialogTreePics {
 public:
  virtual ~TmplDialogTreePics() = default;
  // The tree's pictures, copied (an empty list: none). Items keep the
  // indexes they were given and show the new pictures.
  virtual void tree_set_pictures(int id, const TreePictures& list) = 0;
  // The number of pictures of the tree's list; 0 without one.
  virtual int tree_picture_count(int id) = 0;
  // An item's picture and the one it shows while selected (-1: none); an
  // index the list lacks shows nothing. Nothing is told.
  virtual void tree_set_item_pictures(int id, int item, int normal, int selected) = 0;
  // False for no such item; -1 for what was never given.
  virtual bool tree_item_pictures(int id, int item, int* normal, int* selected) = 0;
};

inline TmplDialogTreePics* tmpl_tree_pics(TmplDialog& dialog) { return dynamic_cast<TmplDialogTreePics*>(&dialog); }
inline void tmpl_tree_set_pictures(TmplDialog& dialog, int id, const TreePictures& list) {
  if (TmplDialogTreePics* pics = tmpl_tree_pics(dialog)) pics->tree_set_pictures(id, list);
}
inline int tmpl_tree_picture_count(TmplDialog& dialog, int id) {
  TmplDialogTreePics* pics = tmpl_tree_pics(dialog);
  return pics ? pics->tree_picture_count(id) : 0;
}
inline void tmpl_tree_set_item_pictures(TmplDialog& dialog, int id, int item, int normal, int selected) {
  if (TmplDialogTreePics* pics = tmpl_tree_pics(dialog)) pics->tree_set_item_pictures(id, item, normal, selected);
}
inline bool tmpl_tree_item_pictures(TmplDialog& dialog, int id, int item, int* normal, int* selected) {
  TmplDialogTreePics* pics = tmpl_tree_pics(dialog);
  *normal = *selected = -1;
  return pics && pics->tree_item_pictures(id, item, normal, selected);
}

// What a host keeps of its trees' pictures, by tree id and item handle.
class TreePicturesTable {
 public:
  void set_list(int id, const TreePictures& list) { lists_[id] = list; }
  const TreePictures* list(int id) const {
    auto it = lists_.find(id);
    return it == lists_.end() ? nullptr : &it->second;
  }
  void set_item(int id, int item, int normal, int selected) { items_[{id, item}] = {normal, selected}; }
  // -1 -1 for an item never given any.
  std::pair<int, int> item(int id, int item) const {
    auto it = items_.find({id, item});
    return it == items_.end() ? std::pair<int, int>{-1, -1} : it->second;
  }
  // The tree emptied: its items' pictures go, its list stays.
  void reset_items(int id);

 private:
  std::map<int, TreePictures> lists_;
  std::map<std::pair<int, int>, std::pair<int, int>> items_;
};

}  // namespace plat
