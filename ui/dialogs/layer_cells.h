// What the layers dialog and the layer list share: their grid cells, the row
// marks' pictures and record helpers.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gridkit/gridctrl.h"
#include "platform/gridkit/piccell.h"
#include "scene/layers/layers.h"

// The owner notification of a click on a layer picture cell (row and column
// as the grid's other notifications carry them).
constexpr int LAYER_CELL_CLICKED = -2;

// A picture cell whose click its dialog hears about: under a view and from
// the answer script alike.
class LayerPicCell : public gridkit::CGridCellPic {
 public:
  static const gridkit::GridCellClass& Class();
  const gridkit::GridCellClass& GetRuntimeClass() const override { return Class(); }
  void OnClick(gridkit::GridPoint point) override;
};

// A text cell (with its image) whose click its dialog hears about.
class LayerTextCell : public gridkit::CGridCell {
 public:
  static const gridkit::GridCellClass& Class();
  const gridkit::GridCellClass& GetRuntimeClass() const override { return Class(); }
  void OnClick(gridkit::GridPoint point) override;
};

// The DEL check box: frozen for a layer in use (SetDisabled), and layer "0"
// cannot be marked.
class LayerDelCell : public gridkit::CGridCellCheck {
 public:
  static const gridkit::GridCellClass& Class();
  const gridkit::GridCellClass& GetRuntimeClass() const override { return Class(); }
  void SetLayerZero(bool on) { zero_ = on; }
  bool IsLayerZero() const { return zero_; }

 protected:
  bool CanToggle() const override;

 private:
  bool zero_ = false;
};

// The row marks of bitmap 4002: image 0 an ordinary layer, 1 the current one
// (null when the picture is missing).
std::shared_ptr<const gridkit::GridImageList> layer_marks_image_list();

// The 16-bit line type of a record (its low byte and the byte behind it).
inline int layer_line_type_of(const LAYER_RECORD& r) { return int(r.line_type) | int(r.reserved) << 8; }
inline void layer_set_line_type(LAYER_RECORD* r, int line_type) {
  r->line_type = static_cast<std::uint8_t>(line_type & 0xFF);
  r->reserved = static_cast<std::uint8_t>((line_type >> 8) & 0xFF);
}
// The 64 bytes files hold are the same.
bool layer_records_equal(const LAYER_RECORD& a, const LAYER_RECORD& b);
