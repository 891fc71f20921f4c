// The image numbering form: the pictures of an image list in a grid, one row
// a group with its number and name, the group's pictures side by side under
// their numbers within the group.
#pragma once

#include <QDialog>
#include <QTableView>

#include "platform/ui/image_list.h"

namespace repvex {

class IIGrid;

class IIForm final : public QDialog {
 public:
  static constexpr int kColumnWidth = 18, kRowHeight = 17, kNameWidth = 85;
  static constexpr int kMaxWidth = 620, kMaxHeight = 470;

  // Keeps the arguments; the caller keeps them alive while the form is.
  IIForm(QWidget* parent, plat::UiImageList* images, const int* counts, char** names, int rows);
  // Sets the grid up and sizes the form; false when there is nothing to show
  // (no group has a picture).
  bool set_up();
  QTableView& grid();
  // The cell as the form draws it (column c, row r, the cell's rectangle).
  void draw_cell(QPainter& painter, const QRect& rect, int c, int r) const;

 private:
  plat::UiImageList* images_;
  const int* counts_;
  char** names_;
  int rows_;
  IIGrid* grid_;
};

}  // namespace repvex
