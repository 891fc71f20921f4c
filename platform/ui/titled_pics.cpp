/*
 * Lays out, hit-tests and draws a scrolled grid of titled pictures. A change of the pictures, the
 * loader, the cell size or the measures ends in layout(), which raises the revision and, once
 * Resize has given a client size, derives the column count and the cell size. Hit testing and
 * drawing both work from those numbers and the scroll position, so a click lands on the cell that
 * is seen there. Pictures and titles sit in two parallel vectors that must be changed together.
 */
#include "platform/ui/titled_pics.h"

#include <algorithm>

namespace plat {

namespace {

// The title's band starts this far below the cell's top.
constexpr int kTitleTop = 90;

// Right and bottom are exclusive, so the last row and column drawn are bottom - 1 and right - 1,
// inside the cell.
void frame(Surface2D& s, const UiRect& r, std::uint32_t color) {
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, color);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, color);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, color);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, color);
}

// A dotted rectangle, every other pixel, as a focus is shown.
void focus_frame(Surface2D& s, const UiRect& r) {
  for (int x = r.left; x < r.right; x += 2) {
    s.fill_rect({x, r.top, x + 1, r.top + 1}, 0);
    s.fill_rect({x, r.bottom - 1, x + 1, r.bottom}, 0);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    s.fill_rect({r.left, y, r.left + 1, y + 1}, 0);
    s.fill_rect({r.right - 1, y, r.right, y + 1}, 0);
  }
}

}  // namespace

void CTitledPicsWnd::SetCellSize(int width, int height) {
  fixed_w_ = width;
  fixed_h_ = height;
  layout();
}

int CTitledPicsWnd::AddPicture(StripPicture picture, std::string title) {
  pictures_.push_back({true, 0, std::move(picture)});
  titles_.push_back(std::move(title));
  layout();
  return count() - 1;
}

int CTitledPicsWnd::AddPicture(int resource_id, std::string title) {
  pictures_.push_back({false, resource_id, {}});
  titles_.push_back(std::move(title));
  layout();
  return count() - 1;
}

void CTitledPicsWnd::set_resource_loader(ResourceLoader loader) {
  loader_ = std::move(loader);
  layout();
}

// The reference returned points into the entry or into scratch, so scratch must outlive its use,
// and the next call with the same scratch overwrites it.
const StripPicture& CTitledPicsWnd::picture_of(const Entry& e, StripPicture& scratch) const {
  if (e.owned) return e.picture;
  scratch = StripPicture{};
  // A loader's picture whose pixels do not match its size is taken as none.
  if (!loader_ || !loader_(e.resource_id, scratch) || scratch.width <= 0 || scratch.height <= 0 ||
      scratch.pixels.size() != static_cast<std::size_t>(scratch.width) * static_cast<std::size_t>(scratch.height))
    scratch = StripPicture{};
  return scratch;
}

void CTitledPicsWnd::RemoveAt(int index, int count) {
  if (index < 0 || count <= 0 || index >= this->count()) return;
  // A count past the end is cut: with 5 pictures, index 3 and count 10 remove 3 and 4. Removing 1
  // and 2 moves a selection of 4 to 2.
  const int end = std::min(this->count(), index + count);
  pictures_.erase(pictures_.begin() + index, pictures_.begin() + end);
  titles_.erase(titles_.begin() + index, titles_.begin() + end);
  // The selection keeps its picture, or none when it went.
  if (selected_ >= end) selected_ -= end - index;
  else if (selected_ >= index) selected_ = -1;
  layout();
}

void CTitledPicsWnd::RemoveAll() {
  pictures_.clear();
  titles_.clear();
  selected_ = -1;
  layout();
}

void CTitledPicsWnd::Select(int index) {
  if (index < -1 || index >= count()) return;
  const bool changed = index != selected_;
  // Set before the parent is told, so that a handler asking selected() gets the new index.
  selected_ = index;
  if (changed && notify_) notify_(TPN_SELCHANGE);
}

void CTitledPicsWnd::set_metrics(int letter_height, int scrollbar_width) {
  letter_h_ = std::max(0, letter_height);
  scrollbar_w_ = std::max(0, scrollbar_width);
  layout();
}

void CTitledPicsWnd::Resize(int client_width, int client_height) {
  client_w_ = std::max(0, client_width);
  client_h_ = std::max(0, client_height);
  laid_out_ = true;
  layout();
}

void CTitledPicsWnd::layout() {
  ++revision_;
  if (!laid_out_) return;
  // A -1 in either dimension makes both automatic; the other fixed value is then not used.
  if (fixed_w_ == -1 || fixed_h_ == -1) {
    int widest = 0, tallest = 0;
    StripPicture scratch;
    for (const Entry& e : pictures_) {
      const StripPicture& p = picture_of(e, scratch);
      widest = std::max(widest, p.width);
      tallest = std::max(tallest, p.height);
    }
    const int usable = std::max(0, client_w_ - scrollbar_w_);
    // With a client width of 316, a bar of 16 and a widest picture of 90, usable is 300, which
    // gives 3 columns of 100.
    columns_ = widest > 0 ? std::max(1, usable / widest) : 1;
    cell_w_ = std::max(1, usable / columns_);
    cell_h_ = std::max(1, tallest + 2 * letter_h_);
  } else {
    // At least 1, because HitTest and the column count divide by the cell size.
    cell_w_ = std::max(1, fixed_w_);
    cell_h_ = std::max(1, fixed_h_);
    columns_ = std::max(1, client_w_ / cell_w_);
  }
}

void CTitledPicsWnd::total_size(int* width, int* height) const {
  if (!laid_out_) {
    *width = *height = 100;
    return;
  }
  // Rounds up: 7 pictures in 3 columns take (7 + 2) / 3 = 3 rows.
  const int rows = (count() + columns_ - 1) / columns_;
  *width = columns_ * cell_w_;
  *height = rows * cell_h_;
}

UiRect CTitledPicsWnd::cell_rect(int index) const {
  const int left = (index % columns_) * cell_w_ - scroll_x_;
  const int top = (index / columns_) * cell_h_ - scroll_y_;
  return {left, top, left + cell_w_, top + cell_h_};
}

bool CTitledPicsWnd::CellCentre(int index, int* x, int* y) const {
  if (index < 0 || index >= count()) return false;
  const UiRect r = cell_rect(index);
  *x = (r.left + r.right) / 2;
  *y = (r.top + r.bottom) / 2;
  return true;
}

int CTitledPicsWnd::HitTest(int x, int y) const {
  const int ax = x + scroll_x_, ay = y + scroll_y_;
  // Tested before dividing, as integer division rounds towards zero and -5 / 100 would hit column
  // 0.
  if (ax < 0 || ay < 0) return -1;
  const int column = ax / cell_w_;
  // Without this a point right of the last column would count as a cell of the next row.
  if (column >= columns_) return -1;
  // Widened so that a far row times the columns cannot overflow an int.
  const long long index = static_cast<long long>(ay / cell_h_) * columns_ + column;
  return index < count() ? static_cast<int>(index) : -1;
}

void CTitledPicsWnd::Click(int x, int y, int code) {
  const int index = HitTest(x, y);
  if (index < 0) return;
  const bool changed = index != selected_;
  selected_ = index;
  focused_ = true;
  if (notify_) {
    notify_(code);
    if (changed) notify_(TPN_SELCHANGE);
  }
}

void CTitledPicsWnd::Draw(Surface2D& surface, const UiRect* clip, bool screen) const {
  const UiRect box = clip ? *clip : UiRect{0, 0, surface.width(), surface.height()};
  surface.set_clip(&box);
  UiBackend& backend = ui();
  surface.fill_rect(box, screen ? 0x00FFFFFF : backend.system_color(COLOR_WINDOW));
  const std::uint32_t band = backend.system_color(COLOR_INFOBK);
  const std::uint32_t face = backend.system_color(COLOR_BTNFACE);
  for (int i = 0; i < count(); ++i) {
    const UiRect cell = cell_rect(i);
    // Cells outside the box are passed over before picture_of, so their resources are not loaded.
    if (cell.right <= box.left || cell.left >= box.right || cell.bottom <= box.top || cell.top >= box.bottom) continue;
    StripPicture scratch;
    const StripPicture& p = picture_of(pictures_[static_cast<std::size_t>(i)], scratch);
    int x = cell.left + margin_, y = cell.top + margin_;
    if (!display_option_) {
      x = cell.left + (cell_w_ - p.width) / 2;
      y = cell.top + (cell_h_ - 2 * letter_h_ - p.height) / 2;
    }
    if (!p.pixels.empty()) surface.draw_image(p.pixels.data(), p.width, p.height, {x + 1, y + 1, x + 1 + p.width, y + 1 + p.height}, -1);
    // A cell lower than the band's usual start keeps its last two lines for the title.
    const int band_top = cell.top + std::min(kTitleTop, std::max(0, cell_h_ - 2 * letter_h_));
    // With letters 16 high, a cell of 92 starts its band at min(90, 60) = 60, a cell of 150 at 90.
    const UiRect title{cell.left, band_top, cell.right, cell.bottom};
    if (title.bottom > title.top) {
      surface.fill_rect(title, band);
      const std::string& t = titles_[static_cast<std::size_t>(i)];
      surface.draw_text_centred(title, t.c_str(), static_cast<int>(t.size()), 0);
    }
    // Drawn after the picture and the band, which would otherwise cover it.
    frame(surface, cell, face);
    if (i == selected_ && focused_ && !scrolling_) focus_frame(surface, {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1});
  }
  surface.set_clip(nullptr);
}

}  // namespace plat
