/*
 * Supplies the widgets and picture helpers that the workbench's panes share. A fade cover dims and
 * disables a window for as long as the object lives, and a combo box keeps its history in numbered
 * registry values. The drag edit moves or copies selected text by mouse, with the dragging side
 * and the drop handler working through shared members. Two list boxes store a number per row that
 * their delegates paint as a color or a picture. The remaining functions turn embedded resources
 * into images, image lists and forms.
 */
#include "tesmar/qt/controls.h"

#include <QApplication>
#include <QBuffer>
#include <QUiLoader>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/qt/qt_text.h"
#include "platform/settings/registry.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/embedded_res.h"
#include "tesmar/qt/profile.h"

namespace tesmar::qt {

using plat::qtui::cp1251;
using plat::qtui::qstr;

// --- fade ---------------------------------------------------------------

FadeRamp fade_ramp(QColor a, QColor b) {
  FadeRamp ramp{};
  for (int d = 0; d < 256; ++d) {
    // Brightness 0 maps close to b and 255 close to a. Dividing by 256 loses a little: a channel
    // of 255 at d = 255 gives 65025 / 256 = 254.
    const auto mix = [d](int ca, int cb) { return (ca * d + cb * (255 - d)) / 256; };
    ramp[static_cast<std::size_t>(d)] = qRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
  }
  return ramp;
}

QImage fade_frame(const QImage& capture, const FadeRamp& ramp, int percent) {
  // RGB32 makes the cast of a scan line to QRgb valid. The work is done on out, so capture stays
  // unchanged and can serve for several percentages.
  QImage out = capture.convertToFormat(QImage::Format_RGB32);
  // The share of the ramp's tone on a scale of 255: 30 percent gives 76, 90 percent gives 229.
  const int a = percent * 255 / 100;
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = row[x];
      // The weights add up to 255, so white comes out as 254 and the index stays inside the 256
      // entries of the ramp.
      const int l = (54 * qRed(p) + 182 * qGreen(p) + 19 * qBlue(p)) / 256;
      const QRgb r = ramp[static_cast<std::size_t>(std::min(l, 255))];
      const auto mix = [a](int old, int tone) { return (old * (255 - a) + tone * a) / 256; };
      row[x] = qRgb(mix(qRed(p), qRed(r)), mix(qGreen(p), qGreen(r)), mix(qBlue(p), qBlue(r)));
    }
  }
  return out;
}

FadeCover::FadeCover(QWidget* covered, QColor a, QColor b) : covered_(covered) {
  // Without a visible window no overlay is made, and the destructor then leaves the window's
  // enabled state and focus alone.
  if (!covered_ || !covered_->isVisible()) return;
  // A picture of the window itself: a capture of the screen fails offscreen.
  const QImage capture = covered_->grab().toImage();
  const FadeRamp ramp = fade_ramp(a, b);
  QImage shown;
  for (int percent : {0, 30, 60, 90}) shown = fade_frame(capture, ramp, percent);
  // The label is a child laid over the whole window outside any layout, so the window's own
  // widgets do not move.
  auto* label = new QLabel(covered_);
  label->setObjectName(QStringLiteral("FadeCover"));
  label->setPixmap(QPixmap::fromImage(shown));
  label->setGeometry(covered_->rect());
  label->show();
  label->raise();
  overlay_ = label;
  covered_->setEnabled(false);
}

FadeCover::~FadeCover() {
  // The window is used again from here on, so it has to outlive the cover.
  if (!overlay_) return;
  delete overlay_;
  covered_->setEnabled(true);
  covered_->setFocus();
}

// --- history combo -------------------------------------------------------

namespace {

std::string trimmed(const std::string& text, const char* blanks) {
  // Text made of blanks alone gives an empty string. For "  a b " with a space as blank, from is 2
  // and the last kept character is at 4, so 3 characters remain: "a b".
  const std::size_t from = text.find_first_not_of(blanks);
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(blanks) - from + 1);
}

}  // namespace

HistoryCombo::HistoryCombo(QWidget* parent) : QComboBox(parent) { setEditable(true); }

std::string HistoryCombo::key() const { return std::string(kProfileKey) + "\\" + section_; }

std::string HistoryCombo::current_name() const {
  // The name of the value that holds the current text: the given key, else the bare prefix, else
  // "Last". A bare prefix stays apart from the entries, which have a number after it.
  if (!current_key_.empty()) return current_key_;
  return prefix_.empty() ? "Last" : prefix_;
}

// Has to come before SaveHistory and ClearHistory, which use the names stored here. Returns the
// saved current text, or an empty string if there is none or save_restore is off. An empty section
// leaves the combo as it was.
std::string HistoryCombo::LoadHistory(const std::string& section, const std::string& prefix, bool save_restore,
                                      const std::string& current_key) {
  if (section.empty()) return {};
  section_ = section;
  prefix_ = prefix;
  current_key_ = current_key;
  save_restore_ = save_restore;
  clear();
  for (int i = 0;; ++i) {
    const auto value = plat::registry().read_string(plat::RegRoot::current_user, key(), prefix_ + std::to_string(i));
    // Entries are numbered from 0 without gaps; the first missing or empty one ends the list.
    if (!value || value->empty()) break;
    addItem(qstr(*value));
  }
  std::string current;
  if (save_restore_) {
    current = plat::registry().read_string(plat::RegRoot::current_user, key(), current_name()).value_or("");
    if (!current.empty()) {
      // The match ignores case. A listed entry is selected in its own spelling, while the returned
      // text keeps the stored spelling.
      const int found = findText(qstr(current), Qt::MatchFixedString);
      if (found >= 0)
        setCurrentIndex(found);
      else if (isEditable())
        setEditText(qstr(current));
    }
  }
  return current;
}

void HistoryCombo::AddToHistory(const std::string& text) {
  // Without a section and a prefix there is no stored history; the text goes in untrimmed and
  // duplicates are kept.
  if (section_.empty() || prefix_.empty()) {
    insertItem(0, qstr(text));
    setCurrentIndex(0);
    return;
  }
  const QString item = qstr(trimmed(text, " "));
  insertItem(0, item);
  // Starts at 1 to pass over the entry just inserted. Adding "abc" to "x", "ABC" leaves "abc",
  // "x": the newest spelling wins and moves to the top.
  for (int i = 1; i < count(); ++i)
    if (itemText(i).compare(item, Qt::CaseInsensitive) == 0) {
      removeItem(i);
      break;
    }
  setCurrentIndex(0);
}

void HistoryCombo::SaveHistory(bool add_current) {
  if (section_.empty()) return;
  // Read before AddToHistory replaces the combo's text with the trimmed one; the current value is
  // stored below as it was typed.
  const std::string edit = cp1251(currentText());
  if (add_current) {
    const std::string text = trimmed(edit, " \t\r\n");
    if (!text.empty()) AddToHistory(text);
  }
  // Values 0 to max_items are written, one more than max_items. ClearHistory deletes the same
  // range.
  const int n = std::min(count(), max_items + 1);
  for (int i = 0; i < n; ++i)
    plat::registry().write_string(plat::RegRoot::current_user, key(), prefix_ + std::to_string(i), cp1251(itemText(i)));
  // Entries of a longer history would come back at the next load.
  for (int i = n;; ++i)
    if (plat::registry().delete_value(plat::RegRoot::current_user, key(), prefix_ + std::to_string(i)) !=
        plat::RegStatus::ok)
      break;
  if (save_restore_) plat::registry().write_string(plat::RegRoot::current_user, key(), current_name(), edit);
}

void HistoryCombo::ClearHistory(bool delete_stored) {
  clear();
  // The list on screen is emptied in either case; the registry only on request and once a section
  // is known.
  if (!delete_stored || section_.empty()) return;
  for (int i = 0; i <= max_items; ++i)
    plat::registry().delete_value(plat::RegRoot::current_user, key(), prefix_ + std::to_string(i));
  plat::registry().delete_value(plat::RegRoot::current_user, key(), current_name());
}

// --- drag edit -------------------------------------------------------------

bool drag_move(std::string& text, int& start, int& end, int drop) {
  // A drop inside the selection or at either edge would change nothing.
  if (drop >= start && drop <= end) return false;
  const std::string moved = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  text.erase(static_cast<std::size_t>(start), moved.size());
  // Behind the selection the target shifts left by the removed length. Moving "bc" (1 to 3) in
  // "abcdef" to 5 leaves "adef", inserts at 3 and gives "adebcf"; start and end become 3 and 5.
  const int at = drop < start ? drop : drop - static_cast<int>(moved.size());
  text.insert(static_cast<std::size_t>(at), moved);
  start = at;
  end = at + static_cast<int>(moved.size());
  return true;
}

namespace {

const char* const kCp1251Text = "text/plain;charset=windows-1251";

std::string dropped_text(const QMimeData* data) {
  // The windows-1251 bytes are preferred, as they need no conversion from Unicode.
  if (data->hasFormat(QString::fromLatin1(kCp1251Text)))
    return data->data(QString::fromLatin1(kCp1251Text)).toStdString();
  return cp1251(data->text());
}

}  // namespace

int DragEdit::Register(int options) {
  // Only the first call counts: it returns 1, and later ones return 0 and ignore their options.
  if (registered_) return 0;
  registered_ = true;
  options_ = options;
  setAcceptDrops((options & kDropIn) != 0);
  // A scroll area receives its drops through the viewport, so that has to accept them as well.
  viewport()->setAcceptDrops((options & kDropIn) != 0);
  return 1;
}

void DragEdit::mousePressEvent(QMouseEvent* event) {
  const QTextCursor under = cursorForPosition(event->position().toPoint());
  const QTextCursor sel = textCursor();
  // A left press on the selection is held back from the base class, which would drop the selection
  // before a drag could begin. The end position is exclusive.
  pressed_on_selection_ = (options_ & kDragOut) && event->button() == Qt::LeftButton && sel.hasSelection() &&
                          under.position() >= sel.selectionStart() && under.position() < sel.selectionEnd();
  if (!pressed_on_selection_) {
    QPlainTextEdit::mousePressEvent(event);
    return;
  }
  press_ = event->position().toPoint();
}

void DragEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_on_selection_) {
    QPlainTextEdit::mouseMoveEvent(event);
    return;
  }
  // The drag begins once the mouse leaves a 10 by 10 square around the press.
  const QPoint d = event->position().toPoint() - press_;
  if (std::abs(d.x()) <= 5 && std::abs(d.y()) <= 5) return;
  // Reset before the drag, whose own loop takes the mouse release; later moves then go to the base
  // class again.
  pressed_on_selection_ = false;
  // Taken before the drag because dragMoveEvent moves the edit's caret when the mouse passes over
  // this edit.
  QTextCursor sel = textCursor();
  // Lines joined with CR LF, as the program's texts are.
  QString text = sel.selectedText();
  // Qt marks line breaks in selected text with the paragraph separator, not with a newline.
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
  auto* data = new QMimeData;
  data->setText(text);
  data->setData(QString::fromLatin1(kCp1251Text), QByteArray::fromStdString(cp1251(text)));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // exec blocks until the drop. If that lands in this edit, dropEvent sees source_ and puts the
  // position into drop_at_; -1 means it landed elsewhere or nowhere.
  source_ = true;
  drop_at_ = -1;
  const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
  source_ = false;
  if (drop_at_ >= 0) {
    // A move within this edit.
    std::string all = cp1251(toPlainText());
    // These are document positions, used by drag_move as byte offsets; that needs one byte in all
    // for each position.
    int start = sel.selectionStart(), end = sel.selectionEnd();
    if (drag_move(all, start, end, drop_at_)) {
      setPlainText(qstr(all));
      // setPlainText drops the selection and the undo history, so the moved text is selected anew.
      QTextCursor moved(document());
      moved.setPosition(start);
      moved.setPosition(end, QTextCursor::KeepAnchor);
      setTextCursor(moved);
    }
  } else if (done == Qt::MoveAction && drag->target() != viewport()) {
    // Another target has taken the text as a move. After a copy or a cancelled drag the text
    // stays.
    sel.removeSelectedText();
  }
  drop_at_ = -1;
}

void DragEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (pressed_on_selection_) {
    // A drag that never began is a click: the caret goes under the mouse.
    pressed_on_selection_ = false;
    setTextCursor(cursorForPosition(event->position().toPoint()));
    return;
  }
  QPlainTextEdit::mouseReleaseEvent(event);
}

void DragEdit::dragEnterEvent(QDragEnterEvent* event) {
  if (!(options_ & kDropIn) || !event->mimeData()->hasText()) {
    event->ignore();
    return;
  }
  setFocus();
  // Ctrl asks for a copy, otherwise the drop is a move. dragMoveEvent decides again, so the key
  // may change during the drag.
  event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

void DragEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!(options_ & kDropIn)) {
    event->ignore();
    return;
  }
  setTextCursor(cursorForPosition(event->position().toPoint()));
  ensureCursorVisible();
  event->setDropAction(event->modifiers() & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
  event->accept();
}

void DragEdit::dropEvent(QDropEvent* event) {
  const int at = cursorForPosition(event->position().toPoint()).position();
  if (source_) {
    // Our own selection: the dragging side carries the move out.
    drop_at_ = at;
    // With IgnoreAction no move is reported for a drop target to have taken; mouseMoveEvent goes
    // by drop_at_ instead.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    return;
  }
  drop_text(at, event->mimeData());
  event->acceptProposedAction();
}

void DragEdit::drop_text(int position, const QMimeData* data) {
  const QString text = qstr(dropped_text(data));
  QTextCursor c(document());
  c.setPosition(position);
  c.insertText(text);
  c.setPosition(position);
  c.setPosition(position + static_cast<int>(text.size()), QTextCursor::KeepAnchor);
  setTextCursor(c);
  ensureCursorVisible();
}

// --- list boxes ------------------------------------------------------------

namespace {

// A color for ColorListBox and a picture index for IconListBox; each delegate reads it in its own
// way.
constexpr int kValueRole = Qt::UserRole + 1;

// Paints a row's text in the row's own color. A selected row swaps the roles: 0x0000FF, red text
// when unselected, becomes a red bar with text in the inverse color (0, 255, 255). A value of 0
// means no color of its own and uses the palette.
class ColorDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), QApplication::style()->pixelMetric(QStyle::PM_IndicatorHeight));
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRgb value = static_cast<QRgb>(index.data(kValueRole).toUInt());
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const bool enabled = option.state & QStyle::State_Enabled;
    // The value is a COLORREF: 0x00BBGGRR.
    const QColor own(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    QColor fill = pal.color(QPalette::Base);
    QColor text = enabled ? own : QColor(Qt::gray);
    if (value == 0) {
      fill = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
      text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    } else if (selected) {
      fill = own;
      text = QColor(255 - own.red(), 255 - own.green(), 255 - own.blue());
    }
    p->fillRect(option.rect, fill);
    p->setPen(text);
    p->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(text, 1, Qt::DotLine));
      // drawRect's outline reaches one pixel past the given width and height, hence the -1.
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }
};

// Paints a 16 by 16 cell of the owner's strip and the text to its right. The owner is also the
// delegate's parent, so the pointer is good as long as the delegate lives.
class IconDelegate final : public QStyledItemDelegate {
 public:
  IconDelegate(IconListBox* owner) : QStyledItemDelegate(owner), owner_(owner) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), 16);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QPalette& pal = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    const int image = index.data(kValueRole).toInt();
    const QImage& strip = owner_->images();
    // An index outside the strip, a negative one included, draws no picture. The text still starts
    // 16 pixels in, so the rows stay aligned.
    if (!strip.isNull() && image >= 0 && (image + 1) * 16 <= strip.width())
      p->drawImage(QPoint(option.rect.left(), option.rect.top()), strip.copy(image * 16, 0, 16, 16));
    QColor text = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
    if (!(option.state & QStyle::State_Enabled)) text = Qt::gray;
    p->setPen(text);
    p->drawText(option.rect.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
      p->setPen(QPen(text, 1, Qt::DotLine));
      p->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
  }

 private:
  IconListBox* owner_;
};

}  // namespace

ColorListBox::ColorListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new ColorDelegate(this));
  setUniformItemSizes(true);
}

int ColorListBox::add_item(const QString& text, QRgb color) {
  auto* item = new QListWidgetItem(text, this);
  // The delegate reads red from the lowest byte, although the type is QRgb: a color made with
  // qRgb(255, 0, 0) would show as blue.
  item->setData(kValueRole, static_cast<uint>(color));
  return row(item);
}

IconListBox::IconListBox(QWidget* parent) : QListWidget(parent) {
  setItemDelegate(new IconDelegate(this));
  setUniformItemSizes(true);
}

int IconListBox::add_item(const QString& text, int image) {
  auto* item = new QListWidgetItem(text, this);
  item->setData(kValueRole, image);
  return row(item);
}

QImage resource_picture(const char* name, QRgb mask, bool icon) {
  std::string_view png;
  QImage image;
  // A resource that is missing or does not decode gives a null image. The icon flag only selects
  // the resource type to search.
  if (!plat::program_resources().find(icon ? 14 : plat::EMBED_BITMAP, name, png) ||
      !image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"))
    return {};
  // The format needs an alpha channel: pixels of the mask color are set to 0, fully transparent.
  // The comparison leaves alpha out.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (mask & 0xFFFFFF)) image.setPixel(x, y, 0);
  return image;
}

std::shared_ptr<const gridkit::GridImageList> resource_image_list(const char* name, int width, int height, QRgb mask) {
  auto list = std::make_shared<gridkit::GridImageList>();
  list->width = width, list->height = height;
  // Kept with red in the lowest byte, the same order as the pixels below, so the two can be
  // compared: a mask of 0xFF8000 becomes 0x0080FF. Unlike in resource_picture, the masked pixels
  // stay in the pictures.
  list->transparent = static_cast<long>(qBlue(mask) << 16 | qGreen(mask) << 8 | qRed(mask));
  std::string_view png;
  QImage image;
  if (plat::program_resources().picture(name, png))
    image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
  image = image.convertToFormat(QImage::Format_RGB32);
  // Only whole pictures are taken: a strip 50 pixels wide cut at 16 gives 3, and the last 2
  // columns are dropped. A missing resource has width 0 and gives an empty list, not null. The
  // width must be positive, or the loop would not end.
  for (int i = 0; (i + 1) * width <= image.width() && image.height() >= height; ++i) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const QRgb c = image.pixel(i * width + x, y);
        pixels.push_back(static_cast<std::uint32_t>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16));
      }
    list->images.push_back(std::move(pixels));
  }
  return list;
}

// --- child property sheet --------------------------------------------------

QWidget* load_template_form(const char* name, QWidget* parent) {
  std::string xml;
  // An unknown template gives null, and so does a form the loader cannot read; callers have to
  // test for it.
  if (!plat::tmpl_find(name, xml)) return nullptr;
  QByteArray bytes(xml.data(), static_cast<qsizetype>(xml.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QUiLoader loader;
  return loader.load(&buffer, parent);
}

ChildSheet::ChildSheet(QWidget* parent) : QTabWidget(parent) {
  setDocumentMode(true);
  // Makes the sheet a plain child inside its parent instead of a window of its own.
  setWindowFlags(Qt::Widget);
}

}  // namespace tesmar::qt
