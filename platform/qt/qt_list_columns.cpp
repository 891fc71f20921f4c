/*
 * Shows a table on a plain QListWidget by laying a QHeaderView over a top margin and painting each
 * row's texts at the header's sections. The header is both the store of the columns and the mark
 * that a list is set up: the first call to set columns builds header, delegate and placer, and
 * later calls change titles, widths and editing. Texts live in the items, the first as the label
 * and the rest as a string list under one role. An edit runs through the delegate, which asks the
 * begins callback and reports through ends, leaving the label to the callback.
 */
#include "platform/qt/qt_list_columns.h"

#include <QAbstractItemDelegate>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "platform/qt/qt_text.h"

namespace plat::qtui {

namespace {

// Holds the texts of columns 1 and up as a QStringList, so column n is entry n - 1.
constexpr int kCellsRole = Qt::UserRole + 77;
constexpr int kHeaderHeight = 22;

// The header of a list: the child QHeaderView it was given, or null.
QHeaderView* list_header(QListWidget* list) { return list->findChild<QHeaderView*>("listColumnsHeader"); }

// The margin over the rows that the header takes (a protected member of
// the scroll area, reached through a pointer to it).
struct ListMargins : QListWidget {
  static void set_top(QListWidget* list, int top) {
    // Naming the member through ListMargins passes the protected check, while the pointer's type
    // stays that of the base class, so it can be called on a list that is no ListMargins.
    void (QAbstractScrollArea::*margins)(int, int, int, int) = &ListMargins::setViewportMargins;
    (list->*margins)(0, top, 0, 0);
  }
};

// Keeps the header over the rows as the list changes size.
class HeaderPlacer final : public QObject {
 public:
  // Owned by the header, so it goes when the header does.
  HeaderPlacer(QListWidget* list, QHeaderView* header) : QObject(header), list_(list), header_(header) {
    list->installEventFilter(this);
    place();
  }
  void place() {
    const QRect frame = list_->contentsRect();
    header_->setGeometry(frame.left(), frame.top(), frame.width(), kHeaderHeight);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) place();
    return false;
  }

 private:
  QListWidget* list_;
  QHeaderView* header_;
};

class ColumnsDelegate final : public QStyledItemDelegate {
 public:
  ColumnsDelegate(QListWidget* list, QHeaderView* header) : QStyledItemDelegate(list), list_(list), header_(header) {
    // Leaving the editor by Escape closes it with RevertModelCache and no setModelData; that is
    // reported as a null text. editing_ is cleared first, so a new edit begun from ends keeps its
    // row.
    connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint hint) {
      const int row = editing_;
      editing_ = -1;
      if (row >= 0 && !committed_ && hint == QAbstractItemDelegate::RevertModelCache && edit_.ends)
        edit_.ends(row, nullptr);
    });
  }
  // Copies the callbacks, so the caller's struct may go afterwards; null leaves them empty, and
  // createEditor then refuses.
  void set_edit(const ListColumnsEdit* edit) { edit_ = edit ? *edit : ListColumnsEdit{}; }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QListWidgetItem* item = list_->item(index.row());
    if (!item) return;
    p->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    if (selected) p->fillRect(option.rect, pal.highlight());
    const QStringList cells = item->data(kCellsRole).toStringList();
    for (int col = 0; col < header_->count(); ++col) {
      // The viewport position already has the header's scroll offset taken off, so cells follow
      // sideways scrolling.
      const int x = header_->sectionViewportPosition(col), w = header_->sectionSize(col);
      const QRect cell(x, option.rect.top(), w, option.rect.height());
      const QString text = col == 0 ? item->text() : col - 1 < cells.size() ? cells[col - 1] : QString();
      p->setPen(selected ? pal.highlightedText().color() : pal.text().color());
      p->drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
      p->setPen(pal.mid().color());
      p->drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
    p->setPen(pal.mid().color());
    p->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
    p->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row must be as wide as the columns together, or the list would have no sideways scroll
    // range to reach the last ones.
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setWidth(header_->length());
    return s;
  }
  // The row's check box is no part of a list of columns.
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
    return false;
  }
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    if (!edit_.begins || !edit_.begins(index.row())) return nullptr;
    editing_ = index.row();
    committed_ = false;
    auto* line = new QLineEdit(parent);
    if (const int limit = edit_.limit ? edit_.limit() : 0; limit > 0) line->setMaxLength(limit);
    return line;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(index.data(Qt::DisplayRole).toString());
  }
  // The text goes to the procedure, which sets the label when it takes it.
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || editing_ != index.row()) return;
    committed_ = true;
    // The text pointer is valid during the call and no longer.
    if (edit_.ends) edit_.ends(index.row(), cp1251(line->text()).c_str());
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override {
    // Just the label column is covered, since the other texts have no editor.
    editor->setGeometry(QRect(header_->sectionViewportPosition(0), option.rect.top(), header_->sectionSize(0),
                              option.rect.height()));
  }

 private:
  QListWidget* list_;
  QHeaderView* header_;
  ListColumnsEdit edit_;
  // -1 when no edit is open; mutable because Qt's editor hooks are const.
  mutable int editing_ = -1;
  mutable bool committed_ = false;
};

}  // namespace

void qt_list_set_columns(QListWidget* list, const std::vector<TmplColumn>& columns, const ListColumnsEdit* edit) {
  QHeaderView* header = list_header(list);
  if (!header) {
    header = new QHeaderView(Qt::Horizontal, list);
    header->setObjectName("listColumnsHeader");
    header->setModel(new QStandardItemModel(header));
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    // setItemDelegate takes no ownership; the list owns the delegate as its QObject parent.
    list->setItemDelegate(new ColumnsDelegate(list, header));
    ListMargins::set_top(list, kHeaderHeight);
    list->setUniformItemSizes(true);
    new HeaderPlacer(list, header);
    // The rows scroll sideways under the header.
    QObject::connect(header, &QHeaderView::sectionResized, list->viewport(), [list] { list->viewport()->update(); });
    QObject::connect(list->horizontalScrollBar(), &QScrollBar::valueChanged, header, &QHeaderView::setOffset);
    header->show();
  }
  auto* model = static_cast<QStandardItemModel*>(header->model());
  // Fewer columns than before drop the last sections; the items keep their extra texts, which
  // paint no longer reaches.
  model->setColumnCount(int(columns.size()));
  for (int i = 0; i < int(columns.size()); ++i) {
    model->setHorizontalHeaderItem(i, new QStandardItem(qstr(columns[std::size_t(i)].title)));
    header->resizeSection(i, columns[std::size_t(i)].width);
  }
  auto* delegate = static_cast<ColumnsDelegate*>(list->itemDelegate());
  delegate->set_edit(edit);
  list->setEditTriggers(edit ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                             : QAbstractItemView::NoEditTriggers);
  list->viewport()->update();
}

std::vector<TmplColumn> qt_list_columns(QListWidget* list) {
  std::vector<TmplColumn> out;
  QHeaderView* header = list_header(list);
  if (!header) return out;
  auto* model = static_cast<QStandardItemModel*>(header->model());
  for (int i = 0; i < model->columnCount(); ++i) {
    const QStandardItem* title = model->horizontalHeaderItem(i);
    // The width is the section's present one, so a column dragged by the user reads back as
    // dragged.
    out.push_back({title ? cp1251(title->text()) : std::string(), header->sectionSize(i)});
  }
  return out;
}

void qt_list_set_cell(QListWidget* list, int row, int column, const std::string& text) {
  QListWidgetItem* item = list->item(row);
  if (!item || column < 0) return;
  if (column == 0) {
    item->setText(qstr(text));
    return;
  }
  // Setting column 3 of a row with no cells yet grows the list to three entries and fills the
  // last, leaving columns 1 and 2 empty.
  QStringList cells = item->data(kCellsRole).toStringList();
  while (cells.size() < column) cells.append(QString());
  cells[column - 1] = qstr(text);
  item->setData(kCellsRole, cells);
}

std::string qt_list_cell(QListWidget* list, int row, int column) {
  // A column not set yet reads as empty, as does a row out of range.
  const QListWidgetItem* item = list->item(row);
  if (!item || column < 0) return {};
  if (column == 0) return cp1251(item->text());
  const QStringList cells = item->data(kCellsRole).toStringList();
  return column - 1 < cells.size() ? cp1251(cells[column - 1]) : std::string();
}

}  // namespace plat::qtui
