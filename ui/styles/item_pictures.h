// The drafting items by picture: arrowheads (list 2), special symbols (3),
// line types (4) and hatch patterns (5) of the drafting record, each kind
// with its painter. The picker ("FontPic" with the item procedure) shows a
// kind's items in a list of columns, each cell the picture above its number
// and name; the value lists of kind let the dialog kit's combo boxes show the
// same pictures. Main thread only; the picker is modal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"
#include "ui/values/pval.h"

// The item `index` of list `kind` (2..5) drawn into the rectangle less 1
// pixel in `colour`. 1 when drawn; 0 for a kind outside 2..5, an index
// outside the list or an item that cannot be read (nothing is drawn).
int item_picture_paint(plat::Surface2D& surface, const plat::UiRect& rect, int kind, int index, std::uint32_t colour);

// The text under a picker cell: the index, then ": " and the item's name;
// a symbol whose name does not begin with "%%" shows its index alone.
std::string item_picture_label(int kind, int index);

// A value list of one kind's items: the value is the item's index (integer),
// each item is drawn by its picture.
class FT_LIST final : public PVAL_LIST {
 public:
  explicit FT_LIST(int kind) : kind_(kind) {}
  const void* GetItemPtr(int i) override;
  int GetCount() override;
  std::int16_t GetType() override { return PVAL_INT; }
  int GetItemText(int, char* buffer, int size) override;
  void MeasureItem(plat::FontHandle font, int* width, int* height) override;
  // 0 for an index outside the list or an item that cannot be read.
  int DrawItem(int i, plat::Surface2D* surface, const plat::UiRect* rect, unsigned action, unsigned state) override;
  int kind() const { return kind_; }

 private:
  int kind_;
  std::int32_t value_ = 0;
};

// The process-wide list of kind 2, 3 or 4, and of kind 5 for any other.
FT_LIST* ft_list_for_kind(int kind);

// The picker of list `kind` (2..5) from *index: 1 with *index the item
// chosen (0 when none was selected), and 1 with *index 0 without a dialog
// when the drafting record has no work buffer or no index of that kind; 0
// when cancelled. The caption is text 16250 + kind.
int font_style_get(plat::WindowHandle owner, int kind, std::int16_t* index);

// Makes the picker the one that the drafting codes, the dimension and hatch
// style dialogs and the line type question open, and gives the style
// dialogs' combo boxes the picture lists.
void item_pictures_install();
