// Value lists for owner-drawn combo boxes: a list gives its count, the type of
// its values, each value, its text and its small images, and measures and
// draws its own items. The dialog kit fills a combo from a list, selects the
// item of the current value and reads the chosen value back in the caller's
// type. Texts are Windows-1251.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// Value types and their sizes: 1 unsigned byte, 2 int16, 3 int32, 4 float,
// 5 double, 6 int32, 7 and 8 (8 bytes, no meaning: equal, no text), 9 a
// pointer to a text, 10 (4 bytes, likewise). Anything else is invalid (size 0).
enum : std::int16_t { PVAL_BYTE = 1, PVAL_SHORT, PVAL_INT, PVAL_FLOAT, PVAL_DOUBLE, PVAL_INT2, PVAL_TEXT = 9 };
int pval_type_size(int type);
// Types 1 to 6 as numbers in the default form, 9 the text cut to size - 1;
// others empty. The length + 1, 0 for an empty text.
int pval_value_to_text(int type, const void* value, char* buffer, int size);
// -1, 0 or 1; types 7, 8 and unknown ones compare equal.
int pval_value_compare(int type, const void* a, const void* b);
// A number of one type (1 to 6) as another: 1, or 0 when a type is no number
// type or the value does not fit the target (integers are truncated).
int pval_convert(int from_type, const void* from, int to_type, void* to);

// Room of the display text's shared buffer.
constexpr int PVAL_TEXT_SIZE = 257;

class PVAL_LIST {
 public:
  virtual ~PVAL_LIST() = default;
  // Item i's value (for texts, the text itself).
  virtual const void* GetItemPtr(int i) = 0;
  virtual int GetCount() = 0;
  virtual std::int16_t GetType() = 0;
  // 0 when the item has no text of its own.
  virtual int GetItemText(int i, char* buffer, int size) = 0;
  virtual int GetFlag() { return 1; }
  virtual int HasImages() { return 0; }
  // The size one item needs in a font (null: the dialog font).
  virtual void MeasureItem(plat::FontHandle font, int* width, int* height);
  // 1 when it drew item i into rect.
  virtual int DrawItem(int i, plat::Surface2D* surface, const plat::UiRect* rect, unsigned action, unsigned state);

  // Null outside the list.
  const void* GetValue(int i);
  // 0 outside the list.
  int GetText(int i, char* buffer, int size);
  // The first item whose value equals value (in the list's type); -1 none.
  int FindValue(const void* value);
  // The item's own text when it has at least two characters, else its value
  // as text; in a buffer all lists share, overwritten by the next call.
  const char* GetDisplayText(int i);
};

class PIMG_LIST : public PVAL_LIST {
 public:
  // Indexes of the shared image list; -1 none.
  virtual void GetImages(int i, std::int16_t* normal, std::int16_t* selected) = 0;
  int HasImages() override { return 1; }
  void MeasureItem(plat::FontHandle font, int* width, int* height) override;
  int DrawItem(int i, plat::Surface2D* surface, const plat::UiRect* rect, unsigned action, unsigned state) override;
};

// The widest and tallest display text (the letter "W" when none has text),
// plus the vertical scroll bar and 4; with images 18 wider and at least 17 high.
void pval_measure_text(PVAL_LIST* list, plat::FontHandle font, int with_images, int* width, int* height);

// A list over arrays the caller keeps: values (for texts, pointers to them),
// text ids or null, image ids or null.
class RVAL_LIST final : public PIMG_LIST {
 public:
  RVAL_LIST(std::int16_t type, int flag, int count, const void* values, const std::int32_t* text_ids,
            const std::int16_t* normal, const std::int16_t* selected)
      : type_(type), flag_(flag), count_(count), values_(values), text_ids_(text_ids), normal_(normal),
        selected_(selected) {}
  const void* GetItemPtr(int i) override;
  int GetCount() override { return count_; }
  std::int16_t GetType() override { return type_; }
  int GetItemText(int i, char* buffer, int size) override;
  int GetFlag() override { return flag_; }
  int HasImages() override { return normal_ != nullptr; }
  void GetImages(int i, std::int16_t* normal, std::int16_t* selected) override;

 private:
  std::int16_t type_;
  int flag_;
  int count_;
  const void* values_;
  const std::int32_t* text_ids_;
  const std::int16_t* normal_;
  const std::int16_t* selected_;
};

// A value list kept in the panel item store for the program's life; null while
// the store is not made. An invalid list is a fatal internal error (401).
PVAL_LIST* rval_list_create(std::int16_t type, int count, int flag, const void* values, const std::int32_t* text_ids,
                            const std::int16_t* normal, const std::int16_t* selected);

// The lists of the program, made on first use.
PVAL_LIST* snap_list_get();          // the object-snap modes after two fixed items
PVAL_LIST* viewport_list_get(int with_all);  // the viewports of the layout (and "all")
PVAL_LIST* crd_tex_list_get();       // texture axis orders
PVAL_LIST* mappers_list_get();       // the texture mappers after two fixed items
// The number k, and for 1 to 6 ". " and its name.
char* mapper_kind_label(int k, char* buffer);

// The drawing units of the second style list: one unit's length in
// millimetres and its name's text id.
constexpr int STYLE_UNIT_COUNT = 15;
extern const double style_unit_mm[STYLE_UNIT_COUNT];
extern const std::int32_t style_unit_texts[STYLE_UNIT_COUNT];

// The seven value lists of the style dialogs, made at start-up (the frame's
// style-list seam); the n-th (0 to 6) after that, null before.
void style_lists_init();
PVAL_LIST* style_list(int n);
enum { STYLE_LIST_COUNT = 7 };
// The drafting items by picture the style dialogs' combo boxes show: 0 line
// types, 1 arrowheads, 2 hatch patterns; null until the picture layer gives
// them (it lies above the value lists).
PVAL_LIST* style_picture_list(int n);
void style_picture_list_set(int n, PVAL_LIST* list);
enum { STYLE_PICTURE_LIST_COUNT = 3 };

// What the lists read of other subsystems. Empty: no snap modes; the view
// layout and current view of the saved view settings.
struct PVAL_SEAMS {
  int (*snap_mode_count)();                   // object-snap modes
  std::int32_t (*snap_mode_id)(int index);    // a mode's keyword id
  std::int32_t (*snap_mode_text)(int index);  // its text id; 0 none
  int (*view_layout)();                       // 0..9
  int (*view_current)();                      // the current view of the layout
};
extern PVAL_SEAMS pval_seams;
