/*
 * Draws the colour combos and a push button with a drop-down menu by hand over Qt's stock widgets.
 * Both combos send their list rows, through one item delegate, and their closed field to the same
 * painting routine, so an entry looks alike in either place. The button keeps its pushed and
 * menu-open state in flags that the mouse handlers set and the paint handler reads. A menu choice
 * climbs from the button's owner to the nearest class-library window, which gets it as a command.
 */
#include "ui/qt/color_combos.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <vector>

#include "frame/panels/resources.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/guard.h"
#include "render/palette/palette.h"
#include "ui/dialogs/color_combo.h"
#include "ui/qt/dlg_bases.h"

namespace uiqt {

namespace {

using plat::qtui::qstr;

QColor colour_of(int index) {
  const std::uint32_t rgb = pal_rgb_of_index(index);
  return QColor(pal_red(rgb), pal_green(rgb), pal_blue(rgb));
}

// One colour item: the swatch, its outline, the label centred, and with the
// focus two triangles at the ends.
void paint_item(QPainter& painter, const QRect& r, const COLOR_ITEM_LOOK& look, bool focus) {
  painter.save();
  // The outline colour set here also draws the label, as the pen stays the same for both.
  painter.setPen(colour_of(look.outline));
  painter.setBrush(colour_of(look.fill));
  // A one-pixel pen draws past a rectangle's right and bottom edges, hence the shrink by one to
  // stay inside the item.
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, qstr(look.label));
  if (focus) {
    // Each triangle has its base on a side edge and its tip half the height inwards: in an item 16
    // high the tips lie 8 pixels from the sides.
    const int h = r.height();
    painter.setBrush(colour_of(look.outline));
    const QPoint left[3] = {r.topLeft(), QPoint(r.left() + h / 2, r.top() + h / 2), r.bottomLeft()};
    const QPoint right[3] = {r.topRight(), QPoint(r.right() - h / 2, r.top() + h / 2), r.bottomRight()};
    painter.drawPolygon(left, 3);
    painter.drawPolygon(right, 3);
  }
  painter.restore();
}

class ColourItems final : public QStyledItemDelegate {
 public:
  ColourItems(bool schemes, QObject* parent) : QStyledItemDelegate(parent), schemes_(schemes) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    plat::call_guarded("colour item", [&] {
      // A scheme is its row number, but a colour row need not be its palette index: with mask 5
      // the rows 240 and 241 stand for colours 240 and 242. The index therefore comes from the
      // item's data, where Fill put it.
      const int value = schemes_ ? index.row() : index.data(Qt::UserRole).toInt();
      paint_item(*painter, option.rect, schemes_ ? color_scheme_item_look(value) : color256_item_look(value),
                 option.state & QStyle::State_HasFocus);
    });
  }

 private:
  bool schemes_;
};

// Paints a closed combo: the style draws the frame and arrow, then the item painter fills the edit
// field. The style's own label is not drawn.
void paint_face(QComboBox& box, const COLOR_ITEM_LOOK& look) {
  QPainter painter(&box);
  QStyleOptionComboBox option;
  option.initFrom(&box);
  box.style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, &box);
  const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
  paint_item(painter, field, look, box.hasFocus());
}

// A bitmap that is not found or does not decode comes back as a null image, which SetBitmap tests
// for. The ARGB format gives every pixel an alpha value, so that the mask colour can be made
// clear.
QImage library_bitmap(unsigned id) {
  const void* data = nullptr;
  int length = 0;
  const std::string name = std::to_string(id);
  QImage image;
  if (res_find(res_language_module(), name.c_str(), LANG_RES_BITMAP, &data, &length))
    image.loadFromData(static_cast<const uchar*>(data), length, "PNG");
  return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

CComboBoxColor256::CComboBoxColor256(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new ColourItems(false, this));
}

void CComboBoxColor256::Fill(unsigned mask, unsigned char current) {
  std::vector<COLOR_ITEM> items;
  const int selected = color256_fill(mask, current, items);
  clear();
  for (const COLOR_ITEM& item : items) addItem(qstr(item.text), item.data);
  // Must come last: Qt makes the first item added to an empty combo current, and this replaces
  // that choice, or clears it when no item matches.
  setCurrentIndex(selected);
}

int CComboBoxColor256::GetSelectedColor() const {
  return currentIndex() < 0 ? COLOR_NONE_SELECTED : currentData().toInt();
}

void CComboBoxColor256::paintEvent(QPaintEvent*) {
  paint_face(*this, color256_item_look(currentIndex() < 0 ? -1 : currentData().toInt()));
}

CComboBoxColorScheme::CComboBoxColorScheme(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new ColourItems(true, this));
}

void CComboBoxColorScheme::paintEvent(QPaintEvent*) { paint_face(*this, color_scheme_item_look(currentIndex())); }

CMenuBtn::CMenuBtn() = default;
CMenuBtn::~CMenuBtn() = default;

bool CMenuBtn::Create(const QString& text, const QRect& rect, QWidget* parent, int id) {
  // The menu's commands look the owner up only when they are triggered, so items may be appended
  // before the button is created.
  m_pMenuOwner = parent;
  setParent(parent);
  setText(text);
  setGeometry(rect);
  setProperty("ctlId", id);
  // Qt hides a widget when its parent changes, so it has to be shown again after setParent.
  show();
  return true;
}

bool CMenuBtn::CreateFromDlgItem(int placeholder_id, QWidget* parent, int id) {
  QWidget* placeholder = parent ? find_control(parent, placeholder_id) : nullptr;
  if (!placeholder) return false;
  // The placeholder may sit inside a nested widget, so its corner is mapped to the coordinates of
  // the parent that the new button will have.
  const QRect rect(placeholder->mapTo(parent, QPoint(0, 0)), placeholder->size());
  QString text;
  if (auto* button = qobject_cast<QAbstractButton*>(placeholder)) text = button->text();
  else text = placeholder->property("text").toString();
  placeholder->hide();
  return Create(text, rect, parent, id);
}

bool CMenuBtn::AppendItem(unsigned id, const char* text_cp1251, unsigned flags) {
  // A separator ignores the id, the text and the other flags.
  if (flags & 0x800) {
    m_menu.addSeparator();
  } else {
    QAction* action = m_menu.addAction(qstr(text_cp1251));
    action->setData(id);
    action->setEnabled(!(flags & 0x1));
    if (flags & 0x8) action->setCheckable(true), action->setChecked(true);
    // The first class-library window on the way up gets the command and ends the search; without
    // one the choice has no effect.
    QObject::connect(action, &QAction::triggered, this, [this, id] {
      for (QWidget* w = m_pMenuOwner; w; w = w->parentWidget()) {
        if (auto* window = dynamic_cast<J7Window*>(w)) {
          plat::call_guarded("menu button", [&] { window->OnCommand(static_cast<int>(id)); });
          return;
        }
      }
    });
  }
  m_bHasItems = 1;
  return true;
}

int CMenuBtn::SetBitmap(unsigned bitmap_id, unsigned mask_colour) {
  QImage bitmap = library_bitmap(bitmap_id);
  if (bitmap.isNull()) {
    m_bHasBitmap = 0;
    return 0;
  }
  // The mask holds red in its low byte, while QRgb holds it in the third: 0x000000FF is pure red
  // here.
  const QRgb mask = qRgb(mask_colour & 0xFF, (mask_colour >> 8) & 0xFF, (mask_colour >> 16) & 0xFF);
  QImage disabled = bitmap;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) {
      const QRgb p = bitmap.pixel(x, y);
      if ((p & 0xFFFFFF) == (mask & 0xFFFFFF)) {
        bitmap.setPixel(x, y, 0);
        // The disabled picture gets opaque white where the normal one becomes clear.
        disabled.setPixel(x, y, qRgb(255, 255, 255));
      } else {
        // Maps grey 0..255 to 96..223, so black turns into a mid grey and white is dimmed.
        const int l = qGray(p) / 2 + 96;  // washed out
        disabled.setPixel(x, y, qRgb(l, l, l));
      }
    }
  m_bitmap = bitmap, m_bitmapDisabled = disabled;
  m_bHasBitmap = 1;
  update();
  return 1;
}

void CMenuBtn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const bool disabled = !isEnabled(), pushed = m_bPushed && !m_bMenuOpen, def = isDefault();
  const int p = m_bPushed ? 1 : 0;
  painter.fillRect(rect(), pal.color(QPalette::Button));
  QRect r = rect();
  if (def) r.adjust(1, 1, -1, -1);
  QRect focus = r.adjusted(2, 2, -2, -2);
  if (!m_bMenuOpen) focus.translate(p, p);
  // The focus frame, and the text centred within it, leave out the arrow's part of the face.
  focus.setRight(focus.right() - MENUBTN_ARROW_WIDTH);
  if (!pushed) {
    QStyleOptionButton face;
    face.initFrom(this);
    face.rect = r;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
  }
  if ((def || pushed) && !disabled) {
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (pushed) painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  if (!m_bMenuOpen && (hasFocus() || m_bPushed)) {
    QStyleOptionFocusRect f;
    f.initFrom(this);
    f.rect = focus;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, &painter, this);
  }
  int bitmap_width = 0;
  if (m_bHasBitmap) {
    painter.drawImage(QPoint(p + 6, p + 3), disabled ? m_bitmapDisabled : m_bitmap);
    bitmap_width = m_bitmap.width();
  }
  const QRect text_rect = focus.adjusted(bitmap_width + 2, 0, 0, 0);
  if (disabled) {
    painter.setPen(pal.color(QPalette::Base));
    painter.drawText(text_rect.translated(1, 1), Qt::AlignCenter | Qt::TextSingleLine, text());
    painter.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
  } else {
    painter.setPen(pal.color(QPalette::WindowText));
  }
  painter.drawText(text_rect, Qt::AlignCenter | Qt::TextSingleLine, text());
  // The separator, and the arrow in the 16 pixels right of it.
  const QRect inner = r.adjusted(2, 2, -2, -2);
  // In a button 100 wide that is not the default one, the inner rectangle ends at 97 and the
  // separator falls on 82.
  const int sep = inner.right() + 1 - MENUBTN_ARROW_WIDTH;
  painter.setPen(pal.color(QPalette::Dark));
  painter.drawLine(sep, inner.top(), sep, inner.bottom());
  painter.setPen(pal.color(QPalette::Light));
  painter.drawLine(sep + 1, inner.top(), sep + 1, inner.bottom());
  const int ax = sep + 1 + MENUBTN_ARROW_WIDTH / 2 + p, ay = r.top() + r.height() / 2 + p;
  painter.setPen(disabled ? pal.color(QPalette::Disabled, QPalette::WindowText) : pal.color(QPalette::WindowText));
  painter.drawPoint(ax, ay);
  // Rows of 3, 5 and 7 pixels above the single point make a triangle that points down.
  for (int i = 0; i < 3; ++i) painter.drawLine(ax - i - 1, ay - i - 1, ax + i + 1, ay - i - 1);
  if (m_bMenuOpen && !disabled) {
    QStyleOptionFrame sunken;
    sunken.rect = QRect(sep, r.top(), MENUBTN_ARROW_WIDTH + 1, r.height()).adjusted(-1, -1, 1, 1);
    sunken.state = QStyle::State_Sunken;
    sunken.lineWidth = 1;
    style()->drawPrimitive(QStyle::PE_Frame, &sunken, &painter, this);
  }
}

void CMenuBtn::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QPushButton::mousePressEvent(event);
  if (m_bMenuOpen) {
    m_bMenuOpen = 0;
    update();
    return;
  }
  // A press on the arrow never reaches QPushButton, so it opens the menu without a click of the
  // button itself. The repaint shows the sunken arrow before exec blocks until the menu closes.
  if (menubtn_in_arrow(static_cast<int>(event->position().x()), width(), m_bHasItems)) {
    m_bMenuOpen = 1;
    repaint();
    m_menu.exec(mapToGlobal(rect().bottomLeft()));
    m_bMenuOpen = 0;
    update();
    return;
  }
  m_bPushed = 1;
  update();
  QPushButton::mousePressEvent(event);
}

void CMenuBtn::mouseMoveEvent(QMouseEvent* event) {
  // Leaving the button drops the pushed look, and only a new press sets it again.
  if (m_bPushed && !rect().contains(event->position().toPoint())) {
    m_bPushed = 0;
    update();
  }
  QPushButton::mouseMoveEvent(event);
}

void CMenuBtn::mouseReleaseEvent(QMouseEvent* event) {
  // The flag is cleared before the base class runs, since its release handler may emit clicked().
  if (m_bPushed) {
    m_bPushed = 0;
    update();
  }
  QPushButton::mouseReleaseEvent(event);
}

}  // namespace uiqt
