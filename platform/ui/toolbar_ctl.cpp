/*
 * Holds a toolbar's buttons, lays them out in rows, and turns clicks, tooltips and painting into
 * WM_COMMAND and WM_NOTIFY messages passed to send(). Setters that can change a width or a row set
 * dirty_, and layout() rebuilds the cached rectangles when they are next needed. Row breaks live
 * in the buttons themselves as TBSTATE_WRAP: wrap_greedy() sets them and layout() obeys them. Code
 * that reads rects_ directly must call layout() first.
 */
#include "platform/ui/toolbar_ctl.h"

#include <algorithm>

namespace plat {

namespace {
constexpr int kTextPad = 6;    // a caption's margin inside its button
constexpr int kCharWidth = 8;  // captions without a measure: the headless raster's cell
}  // namespace

void ToolbarCtl::set_button_size(int width, int height) {
  button_w_ = std::max(0, width), button_h_ = std::max(0, height);
  dirty_ = true;
}

void ToolbarCtl::set_bitmap_size(int width, int height) {
  bitmap_w_ = std::max(0, width), bitmap_h_ = std::max(0, height);
  dirty_ = true;
}

void ToolbarCtl::set_text_callbacks(TextExtent extent, TextDraw draw, void* context) {
  text_extent_ = extent, text_draw_ = draw, text_context_ = context;
  dirty_ = true;
}

int ToolbarCtl::add_button(const TbButton& button) {
  buttons_.push_back(button);
  dirty_ = true;
  return button_count() - 1;
}

// An index equal to the count is allowed and appends.
bool ToolbarCtl::insert_button(int index, const TbButton& button) {
  if (index < 0 || index > button_count()) return false;
  buttons_.insert(buttons_.begin() + index, button);
  dirty_ = true;
  return true;
}

bool ToolbarCtl::delete_button(int index) {
  if (!button(index)) return false;
  buttons_.erase(buttons_.begin() + index);
  if (hot_ == index) hot_ = -1;
  dirty_ = true;
  return true;
}

// Null for an index out of range, which the other methods use as their range check. The pointer
// leads into buttons_, so adding or deleting a button can invalidate it.
const TbButton* ToolbarCtl::button(int index) const {
  return index >= 0 && index < button_count() ? &buttons_[static_cast<std::size_t>(index)] : nullptr;
}

// Separators are skipped, so their command value can't be mistaken for a button's. With duplicate
// commands the first button wins.
int ToolbarCtl::command_to_index(int command) const {
  for (int i = 0; i < button_count(); ++i)
    if (!(buttons_[std::size_t(i)].style & BTNS_SEP) && buttons_[std::size_t(i)].command == command) return i;
  return -1;
}

bool ToolbarCtl::set_state(int command, std::uint8_t state) {
  const int i = command_to_index(command);
  if (i < 0) return false;
  // The XOR leaves the bits that change. Only hiding and wrapping move rectangles, so checking or
  // pressing a button keeps the layout.
  if ((buttons_[std::size_t(i)].state ^ state) & (TBSTATE_HIDDEN | TBSTATE_WRAP)) dirty_ = true;
  buttons_[std::size_t(i)].state = state;
  return true;
}

int ToolbarCtl::state(int command) const {
  const int i = command_to_index(command);
  // -1 tells an unknown command from a button whose state is 0.
  return i < 0 ? -1 : buttons_[std::size_t(i)].state;
}

bool ToolbarCtl::set_button_style(int index, std::uint8_t style) {
  if (!button(index)) return false;
  buttons_[std::size_t(index)].style = style;
  dirty_ = true;
  return true;
}

bool ToolbarCtl::set_text(int index, const std::string& text) {
  if (!button(index)) return false;
  buttons_[std::size_t(index)].text = text;
  dirty_ = true;
  return true;
}

bool ToolbarCtl::set_image(int index, int image) {
  if (!button(index)) return false;
  // No dirty_ here, because widths depend on the bitmap size and not on which image is shown.
  buttons_[std::size_t(index)].image = image;
  return true;
}

int ToolbarCtl::text_width(const std::string& text) const {
  if (text.empty()) return 0;
  int cx = 0, cy = 0;
  if (text_extent_) text_extent_(text, &cx, &cy, text_context_);
  else cx = kCharWidth * static_cast<int>(text.size());
  return cx;
}

// The shared width when captions stand under the images: the widest caption plus one kTextPad, but
// at least button_w_. Without a measuring callback a longest caption of 7 characters gives 7 * 8 +
// 6 = 62. Hidden buttons count too, so showing or hiding one does not resize the rest.
int ToolbarCtl::common_width() const {
  int w = button_w_;
  for (const TbButton& b : buttons_)
    if (!(b.style & BTNS_SEP)) w = std::max(w, text_width(b.text) + kTextPad);
  return w;
}

int ToolbarCtl::item_width(int index) const {
  const TbButton* b = button(index);
  // Zero is the mark of a hidden item, which layout() and wrap_greedy() test for. It comes before
  // the separator case, so hidden separators take no room either.
  if (!b || (b->state & TBSTATE_HIDDEN)) return 0;
  if (b->style & BTNS_SEP) return kSeparatorWidth;
  int w = button_w_;
  // In list style each button is as wide as its own caption needs: with a 16 pixel bitmap and a 32
  // pixel caption, 16 + 4 + 32 + 12 = 64, if button_w_ is not larger.
  if (shows_text() && (style_ & TBSTYLE_LIST)) {
    if (!b->text.empty())
      w = std::max(w, (has_image_list() ? bitmap_w_ + 4 : 0) + text_width(b->text) + 2 * kTextPad);
  } else if (shows_text()) {
    w = common_width();
  }
  if ((b->style & BTNS_DROPDOWN) && (ex_style_ & TBSTYLE_EX_DRAWDDARROWS)) w += kArrowWidth;
  return w;
}

void ToolbarCtl::layout() const {
  if (!dirty_) return;
  rects_.assign(buttons_.size(), UiRect{0, 0, 0, 0});
  int x = 0, y = 0;
  for (int i = 0; i < button_count(); ++i) {
    const int w = item_width(i);
    if (w == 0) {
      // A hidden button gets an empty rectangle at the current position, and its wrap bit is not
      // looked at.
      rects_[std::size_t(i)] = {x, y, x, y};
      continue;
    }
    rects_[std::size_t(i)] = {x, y, x + w, y + button_h_};
    x += w;
    // The break comes after the button that carries the bit. With three buttons of 24 by 22 and
    // the bit on the second, the third starts at 0,22.
    if (buttons_[std::size_t(i)].state & TBSTATE_WRAP) x = 0, y += button_h_;
  }
  dirty_ = false;
}

UiRect ToolbarCtl::item_rect(int index) const {
  if (!button(index)) return {0, 0, 0, 0};
  layout();
  return rects_[std::size_t(index)];
}

UiRect ToolbarCtl::bounds() const {
  layout();
  UiRect r{0, 0, 0, 0};
  for (int i = 0; i < button_count(); ++i) {
    const UiRect& b = rects_[std::size_t(i)];
    if (b.right == b.left) continue;
    r.right = std::max(r.right, b.right);
    r.bottom = std::max(r.bottom, b.bottom);
  }
  return r;
}

int ToolbarCtl::rows() const {
  const UiRect r = bounds();
  // Rounds up to whole rows; a zero button height gives 0 instead of a division by zero.
  return button_h_ > 0 ? (r.bottom + button_h_ - 1) / button_h_ : 0;
}

// Fills each row until the next visible button would pass width, and returns the number of rows.
// Without apply it only counts, which lets set_rows() try widths. Three buttons of 24 in a width
// of 50 give 2 rows, with the wrap bit on the second. A button wider than width still gets a row
// to itself.
int ToolbarCtl::wrap_greedy(int width, bool apply) {
  int rows = 0, x = 0, last = -1;
  for (int i = 0; i < button_count(); ++i) {
    // Old breaks are cleared as the loop goes. The bit set below always falls on an earlier
    // button, so a later pass of the loop does not clear it.
    if (apply) buttons_[std::size_t(i)].state &= static_cast<std::uint8_t>(~TBSTATE_WRAP);
    const int w = item_width(i);
    if (w == 0) continue;
    if (rows == 0) {
      rows = 1;
    } else if (x + w > width) {
      // last is valid here, since rows is above 0 only after a visible button was placed.
      if (apply) buttons_[std::size_t(last)].state |= TBSTATE_WRAP;
      x = 0;
      ++rows;
    }
    x += w;
    last = i;
  }
  if (apply) dirty_ = true;
  return rows;
}

void ToolbarCtl::set_rows(int rows, bool larger, UiRect* out) {
  (void)larger;  // the narrowest width never needs more rows than asked
  int widest = 0, total = 0;
  for (int i = 0; i < button_count(); ++i) widest = std::max(widest, item_width(i)), total += item_width(i);
  rows = std::max(rows, 1);
  // Fewer rows as the width grows: the narrowest width that needs at most `rows`.
  int lo = widest, hi = std::max(widest, total);
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (wrap_greedy(mid, false) <= rows) hi = mid;
    else lo = mid + 1;
  }
  wrap_greedy(lo, true);
  if (out) *out = bounds();
}

void ToolbarCtl::wrap_to_width(int width) { wrap_greedy(width, true); }

// Right and bottom edges are exclusive, so a point on the border of two neighbours belongs to one
// of them only. Separators and hidden buttons are never hit.
int ToolbarCtl::hit_test(int x, int y) const {
  layout();
  for (int i = 0; i < button_count(); ++i) {
    const UiRect& r = rects_[std::size_t(i)];
    if ((buttons_[std::size_t(i)].style & BTNS_SEP) || r.right == r.left) continue;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
  }
  return -1;
}

bool ToolbarCtl::on_arrow(int index, int x, int y) const {
  const TbButton* b = button(index);
  if (!b || !(b->style & BTNS_DROPDOWN) || !(ex_style_ & TBSTYLE_EX_DRAWDDARROWS)) return false;
  const UiRect r = item_rect(index);
  // The arrow is the last kArrowWidth pixels of the rectangle, the part that item_width() added.
  return x >= r.right - kArrowWidth && x < r.right && y >= r.top && y < r.bottom;
}

int ToolbarCtl::click(int x, int y) {
  const int i = hit_test(x, y);
  if (i < 0) return -1;
  TbButton& b = buttons_[std::size_t(i)];
  // A disabled button answers like a miss, with no message sent.
  if (!(b.state & TBSTATE_ENABLED)) return -1;
  // A drop-down button without arrows drops down as a whole.
  if ((b.style & BTNS_DROPDOWN) && (on_arrow(i, x, y) || !(ex_style_ & TBSTYLE_EX_DRAWDDARROWS))) {
    // The notification lives on the stack, so the receiver may use the pointer only during the
    // send.
    TbNotify n{{id_, TBN_DROPDOWN}, b.command, item_rect(i)};
    send(WM_NOTIFY, static_cast<std::uintptr_t>(id_), reinterpret_cast<std::intptr_t>(&n));
    return i;
  }
  // Toggled before the command goes out, so a handler that asks state() sees the new value. b
  // refers into buttons_ and is not used after the send, during which a handler could change the
  // list.
  if (b.style & BTNS_CHECK) b.state ^= TBSTATE_CHECKED;
  send(WM_COMMAND, make_wparam(static_cast<unsigned>(b.command), BN_CLICKED), 0);
  return i;
}

std::string ToolbarCtl::tooltip(int x, int y) {
  const int i = hit_test(x, y);
  if (i < 0 || !(style_ & TBSTYLE_TOOLTIPS)) return {};
  TbTooltip t{{id_, TTN_GETDISPINFO}, buttons_[std::size_t(i)].command, {}};
  send(WM_NOTIFY, static_cast<std::uintptr_t>(id_), reinterpret_cast<std::intptr_t>(&t));
  // The receiver fills t.text; if it leaves it empty, the button's caption serves as the tip.
  return t.text.empty() ? buttons_[std::size_t(i)].text : t.text;
}

void ToolbarCtl::paint(Surface2D& s, std::uint32_t face, std::uint32_t shadow, std::uint32_t highlight) {
  layout();
  s.set_clip(nullptr);
  s.fill_rect({0, 0, s.width(), s.height()}, face);
  TbCustomDraw cd{{id_, NM_CUSTOMDRAW}, CDDS_PREPAINT, &s, {0, 0, s.width(), s.height()}, 0, 0, 0};
  // The answer to this first notification decides whether the buttons are announced one by one
  // below.
  const bool per_item = send(WM_NOTIFY, static_cast<std::uintptr_t>(id_), reinterpret_cast<std::intptr_t>(&cd)) &
                        CDRF_NOTIFYITEMDRAW;
  const bool flat = style_ & TBSTYLE_FLAT;
  auto frame = [&](const UiRect& r, std::uint32_t top_left, std::uint32_t bottom_right) {
    s.fill_rect({r.left, r.top, r.right, r.top + 1}, top_left);
    s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, top_left);
    s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, bottom_right);
  };
  for (int i = 0; i < button_count(); ++i) {
    const TbButton& b = buttons_[std::size_t(i)];
    const UiRect r = rects_[std::size_t(i)];
    if (r.right == r.left) continue;
    if (b.style & BTNS_SEP) {
      // An etched line two pixels wide: between 48 and 56 the shadow falls on column 51 and the
      // highlight on 52.
      const int cx = (r.left + r.right) / 2;
      s.fill_rect({cx - 1, r.top + 2, cx, r.bottom - 2}, shadow);
      s.fill_rect({cx, r.top + 2, cx + 1, r.bottom - 2}, highlight);
      continue;
    }
    const bool enabled = b.state & TBSTATE_ENABLED;
    const bool down = b.state & (TBSTATE_PRESSED | TBSTATE_CHECKED);
    unsigned state = (enabled ? 0u : unsigned(CDIS_DISABLED)) | ((b.state & TBSTATE_CHECKED) ? unsigned(CDIS_CHECKED) : 0u) |
                     ((b.state & TBSTATE_PRESSED) ? unsigned(CDIS_SELECTED) : 0u) | (hot_ == i ? unsigned(CDIS_HOT) : 0u);
    if (per_item) {
      TbCustomDraw item{{id_, NM_CUSTOMDRAW}, CDDS_ITEMPREPAINT, &s, r, b.command, b.data, state};
      // The clip keeps what the receiver draws inside this button, and is lifted before the
      // default drawing. CDRF_SKIPDEFAULT means the receiver has drawn the whole button, arrow
      // included.
      s.set_clip(&r);
      const std::intptr_t answer =
          send(WM_NOTIFY, static_cast<std::uintptr_t>(id_), reinterpret_cast<std::intptr_t>(&item));
      s.set_clip(nullptr);
      if (answer & CDRF_SKIPDEFAULT) continue;
    }
    const bool arrow = (b.style & BTNS_DROPDOWN) && (ex_style_ & TBSTYLE_EX_DRAWDDARROWS);
    // The arrow part is cut off first, so image, caption and frame are placed within the rest.
    const UiRect body{r.left, r.top, arrow ? r.right - kArrowWidth : r.right, r.bottom};
    // Swapping the two colours makes the frame look sunken. A flat toolbar frames a raised button
    // only while it is hot and enabled.
    if (down) frame(body, shadow, highlight);
    else if (!flat || (hot_ == i && enabled)) frame(body, highlight, shadow);
    const int shift = down ? 1 : 0;
    const bool list = style_ & TBSTYLE_LIST;
    const bool text = shows_text() && !b.text.empty();
    if (image_draw_ && b.image >= 0) {
      // In list style the image stands 4 pixels from the left; otherwise it is centred, so a 16
      // pixel bitmap in a 24 pixel body starts 4 in. A caption below moves it up to 3 pixels from
      // the top, and the text rectangle starts where the bitmap ends.
      const int x = list ? body.left + 4 : body.left + (body.right - body.left - bitmap_w_) / 2;
      const int y = text && !list ? body.top + 3 : body.top + (body.bottom - body.top - bitmap_h_) / 2;
      image_draw_(b.image, s, x + shift, y + shift, !enabled, image_context_);
    }
    if (text && text_draw_) {
      const UiRect tr = list ? UiRect{body.left + (image_draw_ ? bitmap_w_ + 8 : 4), body.top, body.right - 2, body.bottom}
                             : UiRect{body.left + 2, body.top + 3 + bitmap_h_, body.right - 2, body.bottom - 2};
      text_draw_(s, b.text, {tr.left + shift, tr.top + shift, tr.right + shift, tr.bottom + shift}, !enabled,
                 text_context_);
    }
    if (arrow) {
      const UiRect a{body.right, r.top, r.right, r.bottom};
      if (down || !flat || hot_ == i) frame(a, highlight, shadow);
      const int ax = (a.left + a.right) / 2, ay = (a.top + a.bottom) / 2 - 1;
      // Rows of 5, 3 and 1 pixels make a triangle pointing down.
      for (int k = 0; k < 3; ++k) s.fill_rect({ax - 3 + k, ay + k, ax + 2 - k, ay + k + 1}, enabled ? 0 : shadow);
    }
  }
  // The same structure goes out again once all buttons are drawn, whatever the first answer was.
  cd.stage = CDDS_POSTPAINT;
  send(WM_NOTIFY, static_cast<std::uintptr_t>(id_), reinterpret_cast<std::intptr_t>(&cd));
}

}  // namespace plat
