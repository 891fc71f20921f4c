/*
 * Shows the pictures of an image list in a read-only grid, one row a group, and runs that form
 * modally. The table model knows only its size; what a cell shows is worked out in
 * IIForm::draw_cell, which the delegate calls as cells are painted. set_up has to succeed before
 * the form is shown, as it sizes the model and the window from the largest group. Counts, names
 * and pictures are read again at each paint, so the caller's arrays have to outlast the modal run.
 */
#include "libs/reports/qt/iiform.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "libs/reports/qt/common.h"
#include "platform/libraries/export.h"
#include "platform/qt/qt_text.h"
#include "repvex/repvex.h"

namespace repvex {
namespace iiform_detail {

// Cells without data: the form draws every one of them.
class CellModel final : public QAbstractTableModel {
 public:
  void set_size(int columns, int rows) {
    beginResetModel();
    columns_ = columns, rows_ = rows;
    endResetModel();
  }
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }

 private:
  int columns_ = 0, rows_ = 0;
};

class CellPainter final : public QStyledItemDelegate {
 public:
  explicit CellPainter(const IIForm& form) : form_(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->save();
    // An exception must not unwind through Qt's painting, and restore() below has to undo the clip
    // and pen of this cell.
    try {
      form_.draw_cell(*painter, option.rect, index.column(), index.row());
    } catch (...) {
      // Only this cell's drawing ends.
    }
    painter->restore();
  }

 private:
  const IIForm& form_;
};

}  // namespace iiform_detail

using namespace iiform_detail;

// The view does not take over its model or delegate, so both are members and go with it.
class IIGrid final : public QTableView {
 public:
  explicit IIGrid(const IIForm& form) : delegate_(form) {
    setModel(&model_);
    setItemDelegate(&delegate_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
      header->setMinimumSectionSize(1);
      header->setSectionResizeMode(QHeaderView::Fixed);
    }
    horizontalHeader()->setDefaultSectionSize(IIForm::kColumnWidth);
    verticalHeader()->setDefaultSectionSize(IIForm::kRowHeight);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
  }
  CellModel model_;

 private:
  CellPainter delegate_;
};

IIForm::IIForm(QWidget* parent, plat::UiImageList* images, const int* counts, char** names, int rows)
    : QDialog(parent), images_(images), counts_(counts), names_(names), rows_(rows), grid_(new IIGrid(*this)) {
  setWindowTitle(QStringLiteral("Internal Images Numeration"));
  setObjectName(QStringLiteral("IINForm"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);
  grid_->setObjectName(QStringLiteral("DG"));
}

QTableView& IIForm::grid() { return *grid_; }

bool IIForm::set_up() {
  int most = 0;
  for (int r = 0; counts_ && r < rows_; ++r) most = std::max(most, counts_[r]);
  // A null array, no rows and groups without pictures all end here.
  if (most == 0) return false;
  // Two more columns for the group's number and name, one more row for the picture numbers: groups
  // of 3 and 5 pictures give 7 columns and 3 rows.
  grid_->model_.set_size(most + 2, rows_ + 1);
  // Only possible after set_size: before it the model has no column 1.
  grid_->setColumnWidth(1, kNameWidth);
  // For those groups 20 * 6 + 90 = 210 wide and 19 * 3 + 5 = 62 high; past the caps the grid
  // scrolls.
  const int width = std::min((kColumnWidth + 2) * (most + 1) + 90, kMaxWidth);
  const int height = std::min((kRowHeight + 2) * (rows_ + 1) + 5, kMaxHeight);
  setFixedSize(width, height);
  return true;
}

// Picture cells and blank cells return early; only the heading cells, row 0 and columns 0 and 1,
// reach the text drawing at the end.
void IIForm::draw_cell(QPainter& painter, const QRect& rect, int c, int r) const {
  const bool fixed = c < 2 || r < 1;
  painter.fillRect(rect, palette().color(QPalette::Button));
  if (fixed) {
    // The raised look of the grid's fixed cells.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
  }
  QString text;
  if (c == 0) {
    text = r == 0 ? QStringLiteral("NN") : QString::number(r - 1);
  } else if (c == 1) {
    text = r == 0 ? QStringLiteral("Bmp Name or ID")
                  : plat::qtui::qstr(names_ && names_[r - 1] ? names_[r - 1] : "");
  } else if (r == 0) {
    text = QString::number(c - 2);
  } else if (counts_[r - 1] < c - 1) {
    // Column c stands for picture c - 2, so a group of 3 fills columns 2 to 4, and from column 5
    // on (3 < 4) the row is white.
    painter.fillRect(rect, Qt::white);
    return;
  } else {
    // The groups lie one after another in the list: with counts 3 and 5, column 4 of row 2 is
    // picture 2 + 3 = 5.
    int index = c - 2;
    for (int g = 0; g < r - 1; ++g) index += counts_[g];
    int w = 0, h = 0;
    if (!images_) return;
    images_->ImageSize(&w, &h);
    const std::uint32_t* pixels = images_->Pixels(index);
    if (!pixels || w <= 0 || h <= 0) return;
    // QImage wraps the pixels without copying them, so they have to stay valid until drawImage
    // returns.
    const QImage image(reinterpret_cast<const uchar*>(pixels), w, h, w * 4, QImage::Format_ARGB32);
    // The picture starts one pixel in; without the clip a large one would run into the
    // neighbouring cells.
    painter.setClipRect(rect);
    painter.drawImage(rect.topLeft() + QPoint(1, 1), image);
    return;
  }
  painter.setClipRect(rect);
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

}  // namespace repvex

using namespace repvex;

// A parent that is no widget of this process falls back to the window set by
// _SetApplicationHandler. How the user closed the form does not change the result.
ORDEL_EXPORT int _RunIIForm(void* parent, plat::UiImageList* images, int* counts, char** names, int rows) {
  return run_export("_RunIIForm", 0, [&] {
    QWidget* owner = widget_of_handle(parent);
    auto form = std::make_unique<IIForm>(owner ? owner : widget_of_handle(app_owner()), images, counts, names, rows);
    if (!form->set_up()) return 0;
    center_on_screen(*form);
    run_modal(*form);
    return 1;
  });
}
