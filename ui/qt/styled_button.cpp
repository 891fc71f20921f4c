/*
 * Draws a push button entirely by itself, with picture, text, focus mark and border, and adds
 * toggling and a right-click notice. SetImage fills the normal and gray pictures; the mouse
 * handlers keep the hover, checked and right-button flags; paintEvent reads all of these together
 * with the public style members. Code that changes such a member directly must call update() for
 * the change to show, as SetBorder and SetChecked do. Clicks themselves are still handled by
 * QPushButton, to which the handlers pass their events.
 */
#include "ui/qt/styled_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <string>

#include "frame/panels/resources.h"
#include "platform/ui/guard.h"
#include "ui/dialogs/styled_button.h"
#include "ui/qt/dlg_bases.h"

namespace uiqt {

namespace {

// A picture of the language library by number; null when it has none.
QImage library_picture(int id, int type, int cx, int cy) {
  const void* data = nullptr;
  int length = 0;
  const std::string name = std::to_string(id);
  if (!res_find(res_language_module(), name.c_str(), type == CButtonStyled::IMAGE_ICON ? LANG_RES_ICON : LANG_RES_BITMAP,
                &data, &length))
    return {};
  QImage image;
  // Icons and bitmaps alike are read as PNG data; the kind only chooses the resource type to
  // search.
  if (!image.loadFromData(static_cast<const uchar*>(data), length, "PNG")) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Scaling needs both sizes positive and ignores the proportions: a 32 by 16 picture asked for at
  // 16 by 16 is squeezed in width.
  if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy))
    image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return image;
}

QImage gray_of(const QImage& image) {
  // The 32-bit format lets a row be handled as one word per pixel. QImage shares its data until
  // written, and the non-const scanLine detaches the copy, so the source picture keeps its
  // colours.
  QImage gray = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < gray.height(); ++y)
    styled_gray_pixels(reinterpret_cast<std::uint32_t*>(gray.scanLine(y)), gray.width());
  return gray;
}

}  // namespace

CButtonStyled::CButtonStyled(QWidget* parent) : QPushButton(parent) { setAttribute(Qt::WA_Hover); }

CButtonStyled::~CButtonStyled() = default;

bool CButtonStyled::SetImage(int image_id, int gray_id, bool make_gray, int type, int cx, int cy) {
  // The old pictures go first and the new ones are stored only when both have been obtained, so a
  // failure leaves no picture rather than a mixed pair.
  m_hImage = QImage();
  m_hImageGray = QImage();
  m_cxImage = m_cyImage = 0;
  update();
  if (image_id == 0) return true;
  m_nImageKind = type == IMAGE_ICON ? IMAGE_ICON : IMAGE_BITMAP;
  QImage image = library_picture(image_id, m_nImageKind, cx, cy);
  if (image.isNull()) return false;
  QImage gray;
  if (make_gray) {
    // A gray_id of 0 means the gray picture is computed from the normal one; without make_gray the
    // gray_id is ignored.
    gray = gray_id ? library_picture(gray_id, m_nImageKind, cx, cy) : gray_of(image);
    if (gray.isNull()) return false;
  }
  m_hImage = image;
  m_hImageGray = gray;
  m_cxImage = image.width(), m_cyImage = image.height();
  return true;
}

bool CButtonStyled::SetStyleState(int icon_index, int size_kind, int border) {
  // The border is kept even when the picture cannot be loaded; the update() inside SetImage
  // repaints it.
  m_nBorder = border;
  const int size = styled_icon_size(size_kind);
  return SetImage(STYLED_ICON_BASE + icon_index, 0, true, IMAGE_ICON, size, size);
}

void CButtonStyled::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int W = width(), H = height();
  const QString label = text();
  const QFontMetrics metrics = fontMetrics();
  // A missing text or picture enters the layout with size 0.
  const int tw = label.isEmpty() ? 0 : metrics.horizontalAdvance(label), th = label.isEmpty() ? 0 : metrics.height();
  const bool has_image = !m_hImage.isNull();
  const int iw = has_image ? m_cxImage : 0, ih = has_image ? m_cyImage : 0;
  STYLED_BUTTON_LAYOUT l = styled_button_layout(W, H, tw, th, iw, ih, m_nLayout);
  // A toggled button looks pressed while it is checked, and any button while it is held down; its
  // contents then move one pixel right and down.
  const bool pressed = m_bChecked || isDown(), disabled = !isEnabled();
  const int shift = pressed ? 1 : 0;

  if (m_bToggle && pressed && !m_bHover) {
    painter.fillRect(rect(), QBrush(palette().color(QPalette::Light), Qt::Dense4Pattern));
  } else {
    painter.fillRect(rect(), palette().color(QPalette::Button));
  }
  if (!label.isEmpty()) {
    QColor colour = palette().color(QPalette::ButtonText);
    if (m_bHotText && m_bHover && !disabled) colour = QColor(0, 0, 255);
    // drawText takes the baseline while the layout gives the top of the text, so the ascent is
    // added: top 5, ascent 12 and a pressed button give 18.
    const QPoint at(l.text_x + shift, l.text_y + shift + metrics.ascent());
    if (disabled) {  // embossed
      painter.setPen(palette().color(QPalette::Light));
      painter.drawText(at + QPoint(1, 1), label);
      colour = palette().color(QPalette::Dark);
    }
    painter.setPen(colour);
    painter.drawText(at, label);
  }
  if (has_image) {
    const bool gray = styled_button_gray_shown(disabled, m_bHover, !m_hImageGray.isNull(), m_bToggle && pressed);
    // Disabled without a gray image: one made for the moment.
    painter.drawImage(QPoint(l.image_x + shift, l.image_y + shift),
                      gray ? m_hImageGray : disabled ? gray_of(m_hImage) : m_hImage);
  }
  if (m_bFocusRect && hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(3, 3, -3, -3);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
  if (styled_button_border_shown(m_nBorder, m_bFlat, pressed, m_bHover)) {
    const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    // Light from the upper left makes the button look raised; swapping the two colours makes it
    // look sunken.
    const QColor top_left = pressed ? dark : light, bottom_right = pressed ? light : dark;
    const QRect r = rect().adjusted(0, 0, -1, -1);
    painter.setPen(top_left);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottom_right);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (m_nBorder != 1) {  // a soft edge: a second, inner line
      const QRect in = r.adjusted(1, 1, -1, -1);
      painter.setPen(pressed ? dark.lighter(130) : palette().color(QPalette::Midlight));
      painter.drawRect(in);
    }
  }
}

void CButtonStyled::enterEvent(QEnterEvent* event) {
  m_bHover = true;
  update();
  QPushButton::enterEvent(event);
}

void CButtonStyled::leaveEvent(QEvent* event) {
  m_bHover = false;
  update();
  QPushButton::leaveEvent(event);
}

void CButtonStyled::mousePressEvent(QMouseEvent* event) {
  // The state flips on the press, before the base class emits its signals, and stays flipped if
  // the mouse is released outside. When a checked button is pressed again, isDown() keeps it drawn
  // as pressed until the release.
  if (event->button() == Qt::LeftButton && m_bToggle) m_bChecked = !m_bChecked;
  if (event->button() == Qt::RightButton) m_bRButton = true;
  QPushButton::mousePressEvent(event);
}

void CButtonStyled::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // A right release counts only if the press came to this button too.
    if (m_bRButton) {
      m_bRButton = false;
      // Looks upward for the nearest J7Window and notifies that one alone. The search ends at the
      // first top-level window, which is itself still tested, so an owner window behind it is not
      // told.
      for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* window = dynamic_cast<J7Window*>(w)) {
          const QVariant id = property("ctlId");
          plat::call_guarded("styled button", [&] {
            // A button without a ctlId reports itself as control 0.
            window->OnControlNotify(id.isValid() ? id.toInt() : 0, STYLED_BN_RCLICK, this);
          });
          break;
        }
        if (w->isWindow()) break;
      }
    }
  }
  QPushButton::mouseReleaseEvent(event);
}

}  // namespace uiqt
