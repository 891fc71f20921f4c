/*
 * Serves typed value lists to choice controls: each item has a raw value, a text and, in some
 * lists, a pair of images. Callers go through the range-checked GetValue and GetText or through
 * GetDisplayText, which prefers an item's own text and otherwise formats its value; measuring and
 * drawing build on that text. Lists over plain arrays are placed in pool records, while the snap,
 * viewport, coordinate order and mapper lists are function statics that work out their items on
 * each call. Display text lives in one shared buffer, and computed lists return a pointer to a
 * member they overwrite, so a result must be used or copied before the next call. The panel store
 * must exist before the style lists are initialised.
 */
#include "ui/values/pval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/alloc/alloc.h"
#include "core/msg/txt.h"
#include "core/params/mapper.h"
#include "core/settings/setblocks.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "frame/panels/image_list.h"
#include "frame/panels/panel_store.h"
#include "input/numtext.h"
#include "platform/ui/dlg_template.h"
#include "ui/dialogs/palette.h"
#include "ui/dialogs/textext.h"

// Hooks that supply snap modes and the view layout. The lists test each one before calling it:
// without them the snap list keeps its two fixed items and the viewport list reads set_blocks.
PVAL_SEAMS pval_seams;

namespace {

// Added to every measured width, with 4 more pixels, so that the widest text is not covered when
// the list scrolls.
constexpr int kScrollBarWidth = 17;  // the vertical scroll bar
constexpr int kImageCell = 18;       // an image and its gap
constexpr int kImageHeight = 17;
constexpr int kTextLeft = 19;

// The one buffer behind GetDisplayText for every list. The next call on any list overwrites it,
// which is why the measuring and drawing code copies the result into a std::string first.
char g_display[PVAL_TEXT_SIZE];

// Three-way comparison of two raw values as T, giving -1, 0 or 1.
template <typename T>
int compare_as(const void* a, const void* b) {
  // Copying the bytes instead of casting the pointers lets a and b have any alignment.
  T x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x < y ? -1 : y < x ? 1 : 0;
}

// Takes the colour from the program's palette once that is ready, and from the system before then.
std::uint32_t kit_color(int palette_index, int system_index) {
  return ui_palette.ready ? ui_palette.system[palette_index] : plat::ui().system_color(system_index);
}
enum : int { SYS_HIGHLIGHT = 13, SYS_HIGHLIGHT_TEXT = 14, SYS_WINDOW_TEXT = 8 };

// An image of the shared list drawn at (x, y); nothing for an index it lacks.
void draw_panel_image(plat::Surface2D* s, int index, int x, int y) {
  if (index < 0 || index >= image_list_count()) return;
  constexpr std::uint32_t kHole = 0x00FE01FE;  // a colour the pictures leave out
  std::uint32_t pixels[IMAGE_WIDTH * IMAGE_HEIGHT];
  for (int py = 0; py < IMAGE_HEIGHT; ++py)
    for (int px = 0; px < IMAGE_WIDTH; ++px) {
      std::uint32_t colour = 0;
      // Starts false, so a pixel that image_list_pixel leaves unset is treated as a hole.
      bool shown = false;
      image_list_pixel(index, px, py, &colour, &shown);
      pixels[py * IMAGE_WIDTH + px] = shown ? colour : kHole;
    }
  // Holes were filled with kHole, and the same colour is passed as the key, so the background
  // already painted shows through them.
  s->draw_image(pixels, IMAGE_WIDTH, IMAGE_HEIGHT, {x, y, x + IMAGE_WIDTH, y + IMAGE_HEIGHT}, long(kHole));
}

// Draws a one-pixel outline inside r. Right and bottom are exclusive, hence the last column and
// row start at right - 1 and bottom - 1.
void frame_rect(plat::Surface2D* s, const plat::UiRect& r, std::uint32_t colour) {
  s->fill_rect({r.left, r.top, r.right, r.top + 1}, colour);
  s->fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
  s->fill_rect({r.left, r.top, r.left + 1, r.bottom}, colour);
  s->fill_rect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

}  // namespace

// Bytes per array element for types 1 to 10, and 0 for any other type. The 0 doubles as the test
// for an unknown type in rval_list_create; for type 9 the element is a pointer, not the
// characters.
int pval_type_size(int type) {
  static constexpr int kSizes[] = {0, 1, 2, 4, 4, 8, 4, 8, 8, static_cast<int>(sizeof(const char*)), 4};
  return type >= 1 && type <= 10 ? kSizes[type] : 0;
}

// Writes the value as text and returns its length counting the terminator, or 0 when the text is
// empty: "12" gives 3. The count is taken from the buffer after formatting, so a text cut to size
// reports what was actually stored. A null value or a type without a case leaves an empty string.
int pval_value_to_text(int type, const void* value, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = '\0';
  if (!value) return 0;
  double number = 0;
  switch (type) {
    case 1: number = *static_cast<const std::uint8_t*>(value); break;
    case 2: number = *static_cast<const std::int16_t*>(value); break;
    case 3:
    case 6: number = *static_cast<const std::int32_t*>(value); break;
    case 4: number = *static_cast<const float*>(value); break;
    case 5: number = *static_cast<const double*>(value); break;
    // For type 9 the value pointer is the string itself, not the address of a pointer to it;
    // RVAL_LIST::GetItemPtr hands it over in that form.
    case 9: {
      const char* text = static_cast<const char*>(value);
      std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text);
      const int n = static_cast<int>(std::strlen(buffer));
      return n ? n + 1 : 0;
    }
    default: return 0;
  }
  char text[TEXT_NUMBER_SIZE];
  num_text_auto(number, text);
  std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text);
  const int n = static_cast<int>(std::strlen(buffer));
  return n ? n + 1 : 0;
}

// Orders two values of the same type as -1, 0 or 1. Type 9 again takes the strings themselves, and
// strcmp's result is reduced to its sign.
int pval_value_compare(int type, const void* a, const void* b) {
  switch (type) {
    case 1: return compare_as<std::uint8_t>(a, b);
    case 2: return compare_as<std::int16_t>(a, b);
    case 3:
    case 6: return compare_as<std::int32_t>(a, b);
    case 4: return compare_as<float>(a, b);
    case 5: return compare_as<double>(a, b);
    case 9: {
      const int c = std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
      return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    default: return 0;
  }
}

// Converts between the numeric types by way of a double, which holds every 32-bit integer exactly.
// Returns 1 on success; on 0 the target is left untouched.
int pval_convert(int from_type, const void* from, int to_type, void* to) {
  if (!from || !to) return 0;
  double v = 0;
  switch (from_type) {
    case 1: v = *static_cast<const std::uint8_t*>(from); break;
    case 2: v = *static_cast<const std::int16_t*>(from); break;
    case 3:
    case 6: v = *static_cast<const std::int32_t*>(from); break;
    case 4: v = *static_cast<const float*>(from); break;
    case 5: v = *static_cast<const double*>(from); break;
    default: return 0;
  }
  // Infinity and NaN have no integer form, so they pass only to the two floating types.
  if (!std::isfinite(v) && to_type != 4 && to_type != 5) return 0;
  // Tests the value as the cast will truncate it. For a byte, 255.9 becomes 255 and -0.5 becomes
  // 0, so both fit, while 256 and -1 are refused.
  auto fits = [v](double lo, double hi) { return std::trunc(v) >= lo && std::trunc(v) <= hi; };
  switch (to_type) {
    case 1:
      if (!fits(0, 255)) return 0;
      *static_cast<std::uint8_t*>(to) = static_cast<std::uint8_t>(v);
      return 1;
    case 2:
      if (!fits(-32768, 32767)) return 0;
      *static_cast<std::int16_t*>(to) = static_cast<std::int16_t>(v);
      return 1;
    case 3:
    case 6:
      if (!fits(-2147483648.0, 2147483647.0)) return 0;
      *static_cast<std::int32_t*>(to) = static_cast<std::int32_t>(v);
      return 1;
    case 4: *static_cast<float*>(to) = static_cast<float>(v); return 1;
    case 5: *static_cast<double*>(to) = v; return 1;
    default: return 0;
  }
}

// The range check belongs here because the GetItemPtr overrides index their arrays directly; calls
// that bypass GetValue must check i themselves.
const void* PVAL_LIST::GetValue(int i) { return i >= 0 && i < GetCount() ? GetItemPtr(i) : nullptr; }

int PVAL_LIST::GetText(int i, char* buffer, int size) {
  return i >= 0 && i < GetCount() ? GetItemText(i, buffer, size) : 0;
}

// Linear search returning the first match, or -1. The value must be of the list's own type, since
// it is read as that type without conversion.
int PVAL_LIST::FindValue(const void* value) {
  const int type = GetType();
  for (int i = 0; i < GetCount(); ++i)
    if (pval_value_compare(type, GetItemPtr(i), value) == 0) return i;
  return -1;
}

// Returns the item's text, or its value as text if it has none. The result points into g_display
// and lasts until the next call; an index out of range gives an empty string.
const char* PVAL_LIST::GetDisplayText(int i) {
  g_display[0] = '\0';
  // Counts include the terminator, so 2 is the smallest result that holds a visible character; 0
  // and 1 both fall through to the value.
  if (GetText(i, g_display, PVAL_TEXT_SIZE) >= 2) return g_display;
  pval_value_to_text(GetType(), GetValue(i), g_display, PVAL_TEXT_SIZE);
  return g_display;
}

void PVAL_LIST::MeasureItem(plat::FontHandle font, int* width, int* height) {
  pval_measure_text(this, font, 0, width, height);
}
// Answers 0 for not drawn here; PIMG_LIST returns 1 once it has painted an item.
int PVAL_LIST::DrawItem(int, plat::Surface2D*, const plat::UiRect*, unsigned, unsigned) { return 0; }

// Finds the size that holds the widest and the tallest text, then adds the extras. A widest text
// of 60 pixels gives 60 + 17 + 4 = 81, or 99 with images, and images also raise the height to at
// least 17. Either output pointer may be null.
void pval_measure_text(PVAL_LIST* list, plat::FontHandle font, int with_images, int* width, int* height) {
  int w = 0, h = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    // Copied because the text sits in the shared display buffer.
    const std::string text = list->GetDisplayText(i);
    if (text.empty()) continue;
    int cx = 0, cy = 0;
    text_extent_in_font(text.c_str(), font, &cx, &cy);
    w = std::max(w, cx), h = std::max(h, cy);
  }
  // An empty list, or one with only empty texts, still needs a usable row, so the size of one
  // letter stands in.
  if (w == 0 && h == 0) text_extent_in_font("W", font, &w, &h);
  w += kScrollBarWidth + 4;
  if (with_images) w += kImageCell, h = std::max(h, kImageHeight);
  if (width) *width = w;
  if (height) *height = h;
}

void PIMG_LIST::MeasureItem(plat::FontHandle font, int* width, int* height) {
  pval_measure_text(this, font, HasImages(), width, height);
}

// Paints the whole item: background, image cell, then text. Returns 0 without painting when the
// index, surface or rectangle is unusable or the list has no images, so the caller can tell that
// nothing was drawn.
int PIMG_LIST::DrawItem(int i, plat::Surface2D* s, const plat::UiRect* rect, unsigned, unsigned state) {
  if (i < 0 || i >= GetCount() || !HasImages() || !s || !rect) return 0;
  std::int16_t normal = -1, selected = -1;
  GetImages(i, &normal, &selected);
  const bool chosen = (state & (plat::ODS_SELECTED | plat::ODS_FOCUS | 0x20u)) != 0;
  int image = chosen ? selected : normal;
  // An index past the shared list counts as no image. The text still starts at kTextLeft, so rows
  // with and without pictures stay aligned.
  if (image >= image_list_count()) image = -1;
  const plat::UiRect& r = *rect;
  // The full row is cleared first; the image cell, its frame and the highlight are painted over
  // it, so this must stay ahead of them.
  s->fill_rect(r, kit_color(PAL_WINDOW, plat::COLOR_WINDOW));
  if (image >= 0) {
    // The cell is 16 by 15 pixels, set in by one pixel, which leaves room for the selection frame
    // drawn around it.
    const plat::UiRect cell{r.left + 1, r.top + 1, r.left + 17, r.top + 16};
    s->fill_rect(cell, kit_color(PAL_BUTTON_FACE, plat::COLOR_BTNFACE));
    draw_panel_image(s, image, cell.left, cell.top);
    if (state & plat::ODS_SELECTED)
      frame_rect(s, {cell.left - 1, cell.top - 1, cell.right + 1, cell.bottom + 1},
                 kit_color(PAL_WINDOW_TEXT, SYS_WINDOW_TEXT));
  }
  // The highlight covers only this area, so a selected row keeps the window colour behind its
  // image column.
  const plat::UiRect text_area{r.left + kTextLeft, r.top, r.right, r.bottom};
  std::uint32_t ink = kit_color(PAL_WINDOW_TEXT, SYS_WINDOW_TEXT);
  if (state & plat::ODS_SELECTED) {
    s->fill_rect(text_area, kit_color(PAL_HIGHLIGHT, SYS_HIGHLIGHT));
    ink = kit_color(PAL_HIGHLIGHT_TEXT, SYS_HIGHLIGHT_TEXT);
  }
  const std::string text = GetDisplayText(i);
  s->draw_text(text_area.left, text_area.top, text.c_str(), static_cast<int>(text.size()), ink);
  return 1;
}

// Does no range check. A text array holds pointers, so the string itself is returned; for other
// types the address is i elements of the type's size into the array, for example byte 24 for item
// 3 of doubles.
const void* RVAL_LIST::GetItemPtr(int i) {
  if (type_ == PVAL_TEXT) return static_cast<const char* const*>(values_)[i];
  return static_cast<const char*>(values_) + static_cast<std::size_t>(i) * std::size_t(pval_type_size(type_));
}

int RVAL_LIST::GetItemText(int i, char* buffer, int size) {
  // Without text ids the count is 0, which makes GetDisplayText format the value; the step list
  // from style_lists_init shows its numbers this way.
  if (!text_ids_) return 0;
  return txt_lang_string(text_ids_[i], buffer, size);
}

void RVAL_LIST::GetImages(int i, std::int16_t* normal, std::int16_t* selected) {
  const std::int16_t n = normal_ ? normal_[i] : std::int16_t(-1);
  const std::int16_t s = selected_ ? selected_[i] : std::int16_t(-1);
  if (normal) *normal = n;
  // A missing selected image falls back to the normal one, so a list needs only one image array.
  if (selected) *selected = s < 0 ? n : s;
}

// Builds an RVAL_LIST inside a new record of the value list pool. Returns null if the panel store
// does not exist yet. An unknown type, null values or a count below 1 take the same fatal error
// path as a failed allocation, and no record is added for them.
PVAL_LIST* rval_list_create(std::int16_t type, int count, int flag, const void* values, const std::int32_t* text_ids,
                            const std::int16_t* normal, const std::int16_t* selected) {
  if (!panel_store) return nullptr;
  // A list given only selected images uses them for the normal state too.
  if (!normal) normal = selected;
  // The record keeps the pool's links first and the list after them.
  struct Record {
    std::int32_t next, prev;
    // Raw bytes with the list's alignment, so the object can be constructed in place behind the
    // links without disturbing them.
    alignas(RVAL_LIST) unsigned char list[sizeof(RVAL_LIST)];
  };
  // Stops the build if RVAL_LIST grows beyond a pool record, which would otherwise overwrite the
  // memory after it.
  static_assert(sizeof(Record) <= PANEL_REC_SIZE, "a value list fits a pool record");
  void* stored = pval_type_size(type) > 0 && values && count > 0
                     ? panel_item_add(panel_list(PANEL_LIST_VALUE_LISTS), 0, nullptr)
                     : nullptr;
  if (!stored) sys_fatal_error(401, nullptr);
  auto* record = static_cast<Record*>(stored);
  return new (record->list) RVAL_LIST(type, flag, count, values, text_ids, normal, selected);
}

// Unit lengths in millimetres, matched by index with style_unit_texts: entry 7 is 25.4 and its
// text id is 16321. Add or reorder entries in both arrays together.
const double style_unit_mm[STYLE_UNIT_COUNT] = {1,     10,    100,   1000,   1000000, 0.254,  2.54,   25.4,
                                                304.8, 44.45, 177.8, 711.2, 2133.6,  1066800, 7467600};
const std::int32_t style_unit_texts[STYLE_UNIT_COUNT] = {16314, 16315, 16316, 16317, 16318, 16319, 16320, 16321,
                                                         16322, 16323, 16324, 16325, 16326, 16327, 16328};

// Lists whose value is the item's index.
namespace {

// Supplies the index as the value, so FindValue on such a list returns the value it was given if
// that is in range.
class IndexList : public PIMG_LIST {
 public:
  const void* GetItemPtr(int i) override {
    // Each call reuses the same member, so pointers obtained for two items both show the later
    // index.
    index_ = i;
    return &index_;
  }
  std::int16_t GetType() override { return PVAL_INT; }

 private:
  std::int32_t index_ = 0;
};

// Two fixed items followed by the snap modes from the hooks, so mode m is item m + 2.
class SnapList final : public IndexList {
 public:
  int GetCount() override { return (pval_seams.snap_mode_count ? pval_seams.snap_mode_count() : 0) + 2; }
  int GetItemText(int i, char* buffer, int size) override {
    const std::int32_t id = i == 0   ? 16084
                            : i == 1 ? 4134
                            : pval_seams.snap_mode_text ? pval_seams.snap_mode_text(i - 2)
                                                        : 0;
    // No text id, so the buffer is emptied and 0 returned; GetDisplayText then shows the index.
    if (!id) {
      if (size > 0) buffer[0] = '\0';
      return 0;
    }
    return txt_lang_string(id, buffer, size);
  }
  void GetImages(int i, std::int16_t* normal, std::int16_t* selected) override {
    std::int16_t image = -1;
    if (i >= 2 && pval_seams.snap_mode_id)
      if (const KEYWORD_RECORD* k = keyword_find(pval_seams.snap_mode_id(i - 2))) image = k->image1;
    if (normal) *normal = image;
    if (selected) *selected = image;
  }
};

// Number of views in each of the ten layouts.
constexpr int kLayoutViews[10] = {1, 2, 2, 3, 3, 3, 3, 3, 3, 4};
// First image of each layout, one image per view. Each entry is the previous one plus that
// layout's view count, such as 5 + 3 = 8, so a change in kLayoutViews shifts all later entries.
constexpr int kLayoutFirstImage[10] = {0, 1, 3, 5, 8, 11, 14, 17, 20, 23};

// The clamp keeps the result a valid index into both ten-entry tables, whatever the hook or the
// settings hold.
int current_layout() {
  const int l = pval_seams.view_layout ? pval_seams.view_layout() : set_blocks.set_view_layout.layout;
  return std::clamp(l, 0, 9);
}

// One item per view of the current layout, plus a closing item for all views when asked for. The
// layout is read on each call, so count, texts and images follow a layout change without
// rebuilding the list.
class ViewportList final : public IndexList {
 public:
  explicit ViewportList(int with_all) : with_all_(with_all) {}
  int GetCount() override { return kLayoutViews[current_layout()] + (with_all_ ? 1 : 0); }
  int GetItemText(int i, char* buffer, int size) override {
    const int n = kLayoutViews[current_layout()];
    if (i >= n) return txt_lang_string(4177, buffer, size);
    const int current = pval_seams.view_current ? pval_seams.view_current() : set_blocks.set_view_layout.active;
    // Numbers are shown from 1 and the current view is starred: with view index 1 current, the
    // second item reads "2*" and the result is 3.
    return std::snprintf(buffer, static_cast<std::size_t>(size), "%d%s", i + 1, i == current ? "*" : "") + 1;
  }
  void GetImages(int i, std::int16_t* normal, std::int16_t* selected) override {
    const int l = current_layout();
    std::int16_t image = -1;
    // In layout 3, item 2 gets image 5 + 2 = 7.
    if (i < kLayoutViews[l]) image = static_cast<std::int16_t>(kLayoutFirstImage[l] + i);
    else if (with_all_ && i == kLayoutViews[l]) image = static_cast<std::int16_t>(kLayoutFirstImage[9] + 4);
    if (normal) *normal = image;
    if (selected) *selected = image;
  }

 private:
  int with_all_;
};

// Values differ from indexes here: item 0 is 255, item 1 is 0, and items 2 to 11 are 1 to 10,
// matching the ten names in kOrders. A change to the number of orders must reach the count, the
// array size and the constructor loop.
class CrdTexList final : public PVAL_LIST {
 public:
  CrdTexList() {
    for (int i = 0; i < 12; ++i) values_[i] = static_cast<std::uint8_t>(i == 0 ? 255 : i - 1);
  }
  const void* GetItemPtr(int i) override { return &values_[i]; }
  int GetCount() override { return 12; }
  std::int16_t GetType() override { return PVAL_BYTE; }
  int GetItemText(int i, char* buffer, int size) override {
    if (i < 2) return txt_lang_string(i == 0 ? 6207 : 6316, buffer, size);
    static const char* const kOrders[] = {"XYZ", "X_YZ", "X_Y_Z", "X_Z_Y", "Y_XZ", "Y_X_Z", "Y_Z_X", "Z_XY", "Z_X_Y", "Z_Y_X"};
    return std::snprintf(buffer, static_cast<std::size_t>(size), "%s", kOrders[i - 2]) + 1;
  }

 private:
  std::uint8_t values_[12];
};

// Item 0 has value -1, item 1 has value 0, and the rest are the mapper codes. mapper_at is called
// with i - 1, so item 2 asks for 1 and the last item for mapper_count().
class MappersList final : public PVAL_LIST {
 public:
  const void* GetItemPtr(int i) override {
    if (i == 0) value_ = -1;
    else if (i == 1) value_ = 0;
    else if (const MAPPER_REC* m = mapper_at(i - 1)) value_ = m->code;
    else value_ = -1;
    return &value_;
  }
  int GetCount() override { return mapper_count() + 2; }
  std::int16_t GetType() override { return PVAL_INT; }
  int GetItemText(int i, char* buffer, int size) override {
    if (i < 2) return txt_lang_string(i == 0 ? 6207 : 6317, buffer, size);
    const MAPPER_REC* m = mapper_at(i - 1);
    if (!m) return 0;
    char name[MAPPER_NAME_SIZE];
    mapper_variant_name(m->code, 0, name);
    return std::snprintf(buffer, static_cast<std::size_t>(size), "%s (%d)", name, int(m->code)) + 1;
  }

 private:
  std::int32_t value_ = 0;
};

// The style dialogs' value arrays.
constexpr double kSteps[] = {0, 0.1, 0.5, 1, 5, 10};
// Stored highest first, so item 0 has the value 3; the position in the list is not the value.
constexpr std::int32_t kOrder[] = {3, 2, 1, 0};
constexpr std::int32_t kOrderTexts[] = {16332, 16333, 16334, 16335};
// Shared by three lists that differ only in their texts; each text array must keep five entries in
// this order.
constexpr std::uint8_t kFive[] = {255, 0, 1, 2, 3};
constexpr std::int32_t kFiveTextsA[] = {6207, 6203, 6204, 6205, 6206};
constexpr std::int32_t kFiveTextsB[] = {6207, 6208, 6209, 6256, 6210};
constexpr std::int32_t kFiveTextsC[] = {6207, 6249, 6250, 6251, 6255};
constexpr std::int32_t kThree[] = {0, 1, 2};
constexpr std::int32_t kThreeTexts[] = {6282, 6283, 6284};

// Filled by style_lists_init; the entries are null until then.
PVAL_LIST* g_style_lists[STYLE_LIST_COUNT];
PVAL_LIST* g_picture_lists[STYLE_PICTURE_LIST_COUNT];

}  // namespace

PVAL_LIST* snap_list_get() {
  static SnapList list;
  return &list;
}

// Two separate objects, because with_all is fixed at construction; callers share them and must not
// delete them.
PVAL_LIST* viewport_list_get(int with_all) {
  static ViewportList without(0), with(1);
  return with_all ? static_cast<PVAL_LIST*>(&with) : &without;
}

PVAL_LIST* crd_tex_list_get() {
  static CrdTexList list;
  return &list;
}

PVAL_LIST* mappers_list_get() {
  static MappersList list;
  return &list;
}

// Writes "2. name" for kinds 1 to 6 and the bare number for any other, then returns buffer, which
// must hold PVAL_TEXT_SIZE characters.
char* mapper_kind_label(int k, char* buffer) {
  static constexpr std::int32_t kNames[] = {6290, 6309, 6310, 6311, 6312, 6313};
  if (k >= 1 && k <= 6) {
    // Sixteen characters shorter than the output, which leaves room for the number, dot and space
    // in front of the name.
    char name[PVAL_TEXT_SIZE - 16];
    txt_lang_string(kNames[k - 1], name, sizeof name);
    std::snprintf(buffer, PVAL_TEXT_SIZE, "%d. %s", k, name);
  } else {
    std::snprintf(buffer, PVAL_TEXT_SIZE, "%d", k);
  }
  return buffer;
}

// Fills slots 0 to 6, the numbers style_list takes. Run it after the panel store is created, since
// rval_list_create returns null before that. Each further run adds new pool records and replaces
// the pointers.
void style_lists_init() {
  g_style_lists[0] = rval_list_create(PVAL_DOUBLE, 6, 0, kSteps, nullptr, nullptr, nullptr);
  g_style_lists[1] =
      rval_list_create(PVAL_DOUBLE, STYLE_UNIT_COUNT, 1, style_unit_mm, style_unit_texts, nullptr, nullptr);
  g_style_lists[2] = rval_list_create(PVAL_INT, 4, 1, kOrder, kOrderTexts, nullptr, nullptr);
  g_style_lists[3] = rval_list_create(PVAL_BYTE, 5, 1, kFive, kFiveTextsA, nullptr, nullptr);
  g_style_lists[4] = rval_list_create(PVAL_BYTE, 5, 1, kFive, kFiveTextsB, nullptr, nullptr);
  g_style_lists[5] = rval_list_create(PVAL_BYTE, 5, 1, kFive, kFiveTextsC, nullptr, nullptr);
  g_style_lists[6] = rval_list_create(PVAL_INT, 3, 1, kThree, kThreeTexts, nullptr, nullptr);
}

PVAL_LIST* style_picture_list(int n) {
  return n >= 0 && n < STYLE_PICTURE_LIST_COUNT ? g_picture_lists[n] : nullptr;
}

// Keeps just the pointer, so the list must outlive its use here. A number out of range is ignored,
// and null empties the slot.
void style_picture_list_set(int n, PVAL_LIST* list) {
  if (n >= 0 && n < STYLE_PICTURE_LIST_COUNT) g_picture_lists[n] = list;
}

// Returns null for a number out of range or a slot not filled yet, so callers need to check.
PVAL_LIST* style_list(int n) { return n >= 0 && n < STYLE_LIST_COUNT ? g_style_lists[n] : nullptr; }
