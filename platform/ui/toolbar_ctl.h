// The toolbar control ("ToolbarWindow32" in templates and for the program):
// a row of buttons with pictures from an image list, separators, captions,
// wrapping into rows, hit testing, drop-down arrows, and the custom-draw and
// tooltip notifications to its dialog. Everything here is arithmetic over a
// Surface2D; each host shows it in a widget of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

namespace plat {

// Button states and styles (the Windows bits).
enum : std::uint8_t {
  TBSTATE_CHECKED = 0x01,
  TBSTATE_PRESSED = 0x02,
  TBSTATE_ENABLED = 0x04,
  TBSTATE_HIDDEN = 0x08,
  TBSTATE_WRAP = 0x20,  // the row ends after this button
};
enum : std::uint8_t { BTNS_BUTTON = 0x00, BTNS_SEP = 0x01, BTNS_CHECK = 0x02, BTNS_DROPDOWN = 0x08 };
// Control styles and extended styles.
enum : unsigned {
  CCS_NORESIZE = 0x0004,
  CCS_NODIVIDER = 0x0040,
  TBSTYLE_TOOLTIPS = 0x0100,
  TBSTYLE_WRAPABLE = 0x0200,
  TBSTYLE_FLAT = 0x0800,
  TBSTYLE_LIST = 0x1000,  // captions beside the pictures
  TBSTYLE_CUSTOMERASE = 0x2000,
};
enum : unsigned { TBSTYLE_EX_DRAWDDARROWS = 0x0001 };

// Notifications to the dialog (WM_NOTIFY; lparam points at the record).
enum : int { NM_CUSTOMDRAW = -12, TTN_GETDISPINFO = -520, TBN_DROPDOWN = -710 };
enum : unsigned { CDDS_PREPAINT = 0x1, CDDS_POSTPAINT = 0x2, CDDS_ITEM = 0x10000, CDDS_ITEMPREPAINT = 0x10001 };
enum : std::intptr_t { CDRF_DODEFAULT = 0x0, CDRF_SKIPDEFAULT = 0x4, CDRF_NOTIFYITEMDRAW = 0x20 };
// Item states in a custom-draw record.
enum : unsigned { CDIS_SELECTED = 0x1, CDIS_DISABLED = 0x4, CDIS_CHECKED = 0x8, CDIS_HOT = 0x40 };

// A drop-down arrow was pressed: the button's command and rectangle.
struct TbNotify {
  NotifyHeader hdr;
  int command;
  UiRect rect;
};
// Drawing: the stage, then per button (CDDS_ITEMPREPAINT) its rectangle,
// command, data and state. Answering CDRF_SKIPDEFAULT for a button leaves its
// drawing to the procedure; CDRF_NOTIFYITEMDRAW to the pre-paint asks for the
// buttons' notifications.
struct TbCustomDraw {
  NotifyHeader hdr;
  unsigned stage;
  Surface2D* surface;
  UiRect rect;
  int command;
  std::intptr_t data;
  unsigned state;
};
// The text of a button's tooltip: the procedure fills text; left empty, the
// button's caption serves.
struct TbTooltip {
  NotifyHeader hdr;
  int command;
  std::string text;
};

struct TbButton {
  int image = -1;  // index in the image list; -1 none
  int command = 0;
  std::uint8_t state = TBSTATE_ENABLED;
  std::uint8_t style = BTNS_BUTTON;
  std::intptr_t data = 0;
  std::string text;  // Windows-1251
};

class ToolbarCtl {
 public:
  // The pictures: draws picture `image` with its top-left corner at (x, y).
  using ImageDraw = void (*)(int image, Surface2D& surface, int x, int y, bool disabled, void* context);
  // The captions: their extent, and drawing one into a rectangle.
  using TextExtent = void (*)(const std::string& text, int* cx, int* cy, void* context);
  using TextDraw = void (*)(Surface2D& surface, const std::string& text, const UiRect& rect, bool disabled,
                            void* context);
  // Where the control's messages go: WM_COMMAND for a click, WM_NOTIFY for
  // the records above.
  using Sink = std::intptr_t (*)(unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context);

  static constexpr int kSeparatorWidth = 8;
  static constexpr int kArrowWidth = 14;

  explicit ToolbarCtl(int id = 0, unsigned style = 0) : id_(id), style_(style) {}

  int id() const { return id_; }
  unsigned style() const { return style_; }
  void set_style(unsigned style) { style_ = style; }
  unsigned ex_style() const { return ex_style_; }
  void set_ex_style(unsigned ex_style) { ex_style_ = ex_style; }

  void set_button_size(int width, int height);
  int button_width() const { return button_w_; }
  int button_height() const { return button_h_; }
  void set_bitmap_size(int width, int height);
  int bitmap_width() const { return bitmap_w_; }
  int bitmap_height() const { return bitmap_h_; }
  void set_max_text_rows(int rows) { text_rows_ = rows < 0 ? 0 : rows; }
  int max_text_rows() const { return text_rows_; }
  void set_image_list(ImageDraw draw, void* context) { image_draw_ = draw, image_context_ = context; }
  bool has_image_list() const { return image_draw_ != nullptr; }
  void set_text_callbacks(TextExtent extent, TextDraw draw, void* context);
  void set_sink(Sink sink, void* context) { sink_ = sink, sink_context_ = context; }

  // Buttons. Indices out of range are refused (false, -1, null).
  int add_button(const TbButton& button);  // its index
  bool insert_button(int index, const TbButton& button);
  bool delete_button(int index);
  int button_count() const { return static_cast<int>(buttons_.size()); }
  const TbButton* button(int index) const;
  int command_to_index(int command) const;  // -1 none
  bool set_state(int command, std::uint8_t state);
  int state(int command) const;  // -1 none
  bool set_button_style(int index, std::uint8_t style);
  bool set_text(int index, const std::string& text);
  bool set_image(int index, int image);

  // The width a button takes (0 hidden); its rectangle as laid out.
  int item_width(int index) const;
  UiRect item_rect(int index) const;
  // The rows as the buttons' wrap bits make them, and their bounding rectangle.
  int rows() const;
  UiRect bounds() const;
  // Wraps into `rows` rows (at least 1, at most one per button): the narrowest
  // row width that needs no more rows; the bounding rectangle in *out.
  void set_rows(int rows, bool larger, UiRect* out);
  // Wraps to a width (TBSTYLE_WRAPABLE): as many buttons a row as fit.
  void wrap_to_width(int width);

  // The button under a point: its index; -1 none. A separator is no button.
  int hit_test(int x, int y) const;
  // The point lies on a button's drop-down arrow.
  bool on_arrow(int index, int x, int y) const;

  // A left click: an enabled button's command (WM_COMMAND; a check button
  // flips its checked state first), or TBN_DROPDOWN on its arrow. The index
  // of the button used; -1 none.
  int click(int x, int y);
  // The tooltip of the button under a point (TTN_GETDISPINFO first); empty none.
  std::string tooltip(int x, int y);
  void set_hot(int index) { hot_ = index; }
  int hot() const { return hot_; }

  // Paints the control on a surface of its size, asking custom draw.
  void paint(Surface2D& surface, std::uint32_t face, std::uint32_t shadow, std::uint32_t highlight);

 private:
  std::intptr_t send(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
    return sink_ ? sink_(message, wparam, lparam, sink_context_) : 0;
  }
  bool shows_text() const { return text_rows_ > 0; }
  int text_width(const std::string& text) const;
  int common_width() const;  // the width of every button when captions go under the pictures
  // Lays the buttons out at row width `width` by their wrap bits (width < 0) or
  // greedily; the rows made.
  int wrap_greedy(int width, bool apply);
  void layout() const;

  int id_;
  unsigned style_, ex_style_ = 0;
  int button_w_ = 24, button_h_ = 22;
  int bitmap_w_ = 16, bitmap_h_ = 15;
  int text_rows_ = 1;
  ImageDraw image_draw_ = nullptr;
  void* image_context_ = nullptr;
  TextExtent text_extent_ = nullptr;
  TextDraw text_draw_ = nullptr;
  void* text_context_ = nullptr;
  Sink sink_ = nullptr;
  void* sink_context_ = nullptr;
  std::vector<TbButton> buttons_;
  int hot_ = -1;
  mutable std::vector<UiRect> rects_;
  mutable bool dirty_ = true;
};

}  // namespace plat
