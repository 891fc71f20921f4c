/*
 * Supplies the grid cells, row mark pictures and record comparison used by the layer dialogs. A
 * click on a picture or text cell runs the base class first and then goes to the grid's parent as
 * LAYER_CELL_CLICKED.
 */
#include "ui/dialogs/layer_cells.h"

#include <cstring>
#include <string>

#include "platform/image/image_read.h"
#include "platform/ui/dlg_template.h"

const gridkit::GridCellClass& LayerPicCell::Class() {
  static const gridkit::GridCellClass cls{"LayerPicCell", []() -> gridkit::CGridCellBase* { return new LayerPicCell; }};
  return cls;
}

namespace {

// A cell gets only the point, so row and column are looked up from it. Nothing is sent without a
// grid, or when the cell found there is not the clicked one.
void layer_cell_notify(gridkit::CGridCellBase& self, gridkit::GridPoint point) {
  gridkit::CGridCtrl* grid = self.GetGrid();
  if (!grid) return;
  const gridkit::CCellID cell = grid->GetCellFromPt(point);
  if (grid->GetCell(cell.row, cell.col) == &self) grid->SendMessageToParent(cell.row, cell.col, LAYER_CELL_CLICKED);
}

}  // namespace

void LayerPicCell::OnClick(gridkit::GridPoint point) {
  CGridCellPic::OnClick(point);
  layer_cell_notify(*this, point);
}

const gridkit::GridCellClass& LayerTextCell::Class() {
  static const gridkit::GridCellClass cls{"LayerTextCell", []() -> gridkit::CGridCellBase* { return new LayerTextCell; }};
  return cls;
}

void LayerTextCell::OnClick(gridkit::GridPoint point) {
  CGridCell::OnClick(point);
  layer_cell_notify(*this, point);
}

const gridkit::GridCellClass& LayerDelCell::Class() {
  static const gridkit::GridCellClass cls{"LayerDelCell", []() -> gridkit::CGridCellBase* { return new LayerDelCell; }};
  return cls;
}

// Only setting the mark is barred for layer "0"; a mark already set can still be removed.
bool LayerDelCell::CanToggle() const { return CGridCellCheck::CanToggle() && !(zero_ && !checked_); }

std::shared_ptr<const gridkit::GridImageList> layer_marks_image_list() {
  std::string png;
  plat::DecodedImage strip;
  if (!plat::tmpl_find_picture("#4002", 2, png) ||
      !plat::image_decode(plat::IMAGE_PNG, png.data(), png.size(), strip) || strip.height <= 0)
    return nullptr;
  auto list = std::make_shared<gridkit::GridImageList>();
  list->width = list->height = 16;
  // Cuts the strip into squares of 16 pixels; a narrower rest is dropped, so a width of 40 gives
  // two images.
  for (int left = 0; left + 16 <= strip.width; left += 16) {
    // Starts white, which fills the lower rows when the strip is less than 16 high.
    std::vector<std::uint32_t> image(16 * 16, 0x00FFFFFF);
    for (int y = 0; y < 16 && y < strip.height; ++y)
      for (int x = 0; x < 16; ++x)
        image[static_cast<std::size_t>(y) * 16 + x] = strip.pixels[static_cast<std::size_t>(y) * strip.width + left + x];
    list->images.push_back(std::move(image));
  }
  return list;
}

// Compares the encoded forms, so struct padding cannot make equal records differ.
bool layer_records_equal(const LAYER_RECORD& a, const LAYER_RECORD& b) {
  std::uint8_t x[LAYER_RECORD_SIZE], y[LAYER_RECORD_SIZE];
  layer_record_encode(&a, x);
  layer_record_encode(&b, y);
  return std::memcmp(x, y, sizeof x) == 0;
}
