#include "libs/fieldpad/qt/widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "platform/text/codepage.h"

namespace fieldpad {
namespace {

QString qtext(const std::string& cp1251) { return QString::fromStdString(plat::cp1251_to_utf8(cp1251)); }

QString value_text(const plat::Variant& v) {
  const auto t = v.to_utf8();
  return t ? QString::fromStdString(t.value) : QString();
}

plat::Variant from_qtext(const QString& text) { return plat::Variant::from_utf8(text.toStdString()); }

// Dates: days since 30.12.1899.
const QDate kDayZero(1899, 12, 30);

}  // namespace

Widget::Widget(Model& model, QWidget* parent) : QTableWidget(parent), model_(model) {
  setObjectName(QStringLiteral("Fieldpad"));
  setColumnCount(2);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  model_.changed = [this] { schedule(); };
  connect(this, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    const auto& rows = model_.rows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || !rows[static_cast<std::size_t>(row)].is_category) return;
    busy_ = true;
    model_.user_toggle(row);
    busy_ = false;
    schedule();
  });
  rebuild();
}

Widget::~Widget() { model_.changed = nullptr; }

void Widget::schedule() {
  if (!busy_) return rebuild();
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    rebuild();
  });
}

void Widget::column_widths() {
  const int width = viewport()->width();
  setColumnWidth(0, width * model_.first_column_width() / 100);
  setColumnWidth(1, width - columnWidth(0));
}

void Widget::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  column_widths();
}

void Widget::edited(int index, const plat::Variant& value) {
  busy_ = true;
  model_.user_edit(index, value);
  busy_ = false;
}

QWidget* Widget::make_editor(int index, const Row& row) {
  QWidget* editor = nullptr;
  switch (row.editor) {
    case Editor::list: {
      auto* combo = new QComboBox;
      for (const std::string& c : row.choices) combo->addItem(qtext(c));
      combo->setCurrentIndex(row.chosen);
      connect(combo, &QComboBox::activated, this, [this, index](int i) { edited(index, plat::Variant::from_i4(i)); });
      editor = combo;
      break;
    }
    case Editor::date: {
      auto* date = new QDateEdit(kDayZero.addDays(static_cast<qint64>(row.value.real())));
      date->setCalendarPopup(true);
      connect(date, &QDateEdit::editingFinished, this, [this, index, date] {
        edited(index, plat::Variant::from_date(static_cast<double>(kDayZero.daysTo(date->date()))));
      });
      editor = date;
      break;
    }
    case Editor::check: {
      auto* check = new QCheckBox;
      check->setChecked(row.value.integer() != 0);
      connect(check, &QCheckBox::clicked, this, [this, index](bool on) { edited(index, plat::Variant::from_bool(on)); });
      editor = check;
      break;
    }
    case Editor::colour: {
      auto* swatch = new QPushButton;
      const auto rgb = row.value.to_int32();
      const long c = rgb ? rgb.value : 0;
      // The value is a Windows colour: red in the low byte.
      swatch->setStyleSheet(QStringLiteral("background-color: rgb(%1,%2,%3)").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
      editor = swatch;
      connect(swatch, &QPushButton::clicked, this, [this, index] {
        busy_ = true;
        model_.user_button(index);
        busy_ = false;
      });
      break;
    }
    case Editor::multiline: {
      auto* text = new QPlainTextEdit(value_text(row.value));
      text->setTabChangesFocus(true);
      connect(text, &QPlainTextEdit::textChanged, this, [this, index, text] { edited(index, from_qtext(text->toPlainText())); });
      editor = text;
      break;
    }
    case Editor::button: {
      auto* press = new QPushButton(value_text(row.value));
      connect(press, &QPushButton::clicked, this, [this, index] {
        busy_ = true;
        model_.user_button(index);
        busy_ = false;
      });
      editor = press;
      break;
    }
    case Editor::picture: case Editor::plain: {
      // A picture row shows its path (or "nothing selected"); its button picks a file.
      auto* label = new QLabel(qtext(row.editor == Editor::picture && !row.picture_path.empty() ? row.picture_path
                                                                                           : row.display_text()));
      editor = label;
      break;
    }
    case Editor::edit: {
      auto* line = new QLineEdit(qtext(row.display_text()));
      connect(line, &QLineEdit::textEdited, this, [this, index](const QString& t) { edited(index, from_qtext(t)); });
      editor = line;
      break;
    }
  }
  editor->setObjectName(QStringLiteral("value%1").arg(index));
  if (row.editor == Editor::picture && row.picture.height > 0) {
    // The picture at its size, or shrunk to the row keeping its proportions.
    QImage image(row.picture.width, row.picture.height, QImage::Format_RGB32);
    for (int y = 0; y < row.picture.height; ++y)
      for (int x = 0; x < row.picture.width; ++x) {
        const std::uint32_t c = row.picture.pixels[static_cast<std::size_t>(y) * row.picture.width + x];
        image.setPixel(x, y, qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
      }
    QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.height() > row.height() - 4) pixmap = pixmap.scaledToHeight(row.height() - 4, Qt::SmoothTransformation);
    static_cast<QLabel*>(editor)->setPixmap(pixmap);
    static_cast<QLabel*>(editor)->setAlignment(Qt::AlignCenter);
  }
  if (!row.has_button() || row.editor == Editor::colour) return editor;
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(editor, 1);
  auto* dots = new QToolButton;
  dots->setText(QStringLiteral("..."));
  // The button's picture by its type: a folder to open, a link, a letter.
  const QStyle::StandardPixmap icons[] = {QStyle::SP_DirOpenIcon, QStyle::SP_DriveNetIcon, QStyle::SP_FileIcon};
  const int icon = row.button == ButtonOpen ? 0 : row.button == ButtonLink ? 1 : row.button == ButtonMail ? 2 : -1;
  if (icon >= 0) dots->setIcon(style()->standardIcon(icons[icon]));
  dots->setObjectName(QStringLiteral("button%1").arg(index));
  connect(dots, &QToolButton::clicked, this, [this, index] {
    busy_ = true;
    model_.user_button(index);
    busy_ = false;
  });
  layout->addWidget(dots);
  return box;
}

void Widget::rebuild() {
  clearSpans();
  clearContents();
  const std::vector<Row>& rows = model_.rows();
  setRowCount(static_cast<int>(rows.size()));
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Row& row = rows[static_cast<std::size_t>(i)];
    auto* caption = new QTableWidgetItem(qtext(row.caption));
    caption->setToolTip(qtext(row.description));
    if (row.is_category) {
      QFont bold = font();
      bold.setBold(true);
      caption->setFont(bold);
      // The chevron tells whether the category is open; a double click toggles it.
      caption->setText(qtext(row.caption) + (row.visible ? QStringLiteral("  \u25B4") : QStringLiteral("  \u25BE")));
      setItem(i, 0, caption);
      setSpan(i, 0, 1, 2);
      setRowHidden(i, false);
      continue;
    }
    // A collapsed category's rows are hidden.
    setRowHidden(i, !row.visible);
    if (!row.enabled) caption->setFlags(caption->flags() & ~Qt::ItemIsEnabled);
    setItem(i, 0, caption);
    QWidget* editor = make_editor(i, row);
    // A disabled row keeps its button: the host may still answer it.
    if (!row.enabled) {
      QWidget* value = editor->objectName().isEmpty() ? editor->findChild<QWidget*>(QStringLiteral("value%1").arg(i)) : editor;
      if (value) value->setEnabled(false);
    }
    setCellWidget(i, 1, editor);
    if (row.editor == Editor::multiline) setRowHeight(i, 3 * fontMetrics().height());
    if (row.editor == Editor::picture && row.picture.height > 0) setRowHeight(i, row.height());
  }
  column_widths();
}

QWidget* Widget::editor(int row) const { return findChild<QWidget*>(QStringLiteral("value%1").arg(row)); }
QWidget* Widget::button(int row) const { return findChild<QWidget*>(QStringLiteral("button%1").arg(row)); }

}  // namespace fieldpad
