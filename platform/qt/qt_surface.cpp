/*
 * Keeps a widget's drawing as an image of its own: the calls that fill, write text and draw lines
 * or pictures paint into that image and then ask the widget to repaint. An event filter on the
 * widget copies the image out on Paint and remakes it on Resize, so what was drawn outlasts both.
 * Without a widget the same calls work on a picture in memory. The selected font and escapement
 * are state that later text calls read, so they are set before text is measured or drawn.
 */
#include "platform/qt/qt_surface.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "platform/qt/qt_text.h"

namespace plat::qtui {
namespace {

// Red sits in the low byte and blue in the third: 0x0000FF is pure red, 0xFF0000 pure blue. Bits
// above the third byte are ignored.
QColor qcolor(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
// The right and bottom of a UiRect lie just outside it, while QRect's corner points lie inside,
// hence the -1: {0, 0, 10, 5} becomes 10 wide and 5 high.
QRect qrect(const UiRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

}  // namespace

// A size below 1 is raised to 1, since a QImage of no size would be null and could not be painted
// on.
QtSurface::QtSurface(QWidget* widget, int width, int height)
    : widget_(widget), image_(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
  image_.fill(Qt::white);
  if (widget) {
    font_ = own_font_ = widget->font();
    widget->installEventFilter(this);
  }
}

void QtSurface::set_clip(const UiRect* rect) {
  clipped_ = rect != nullptr;
  if (rect) clip_ = qrect(*rect);
}

void QtSurface::fill_rect(const UiRect& rect, std::uint32_t color) {
  QPainter p(&image_);
  if (clipped_) p.setClipRect(clip_);
  p.fillRect(qrect(rect), qcolor(color));
  p.end();
  changed();
}

void QtSurface::draw_picture(const QImage& picture, int x, int y) {
  QPainter p(&image_);
  if (clipped_) p.setClipRect(clip_);
  p.drawImage(x, y, picture);
  p.end();
  changed();
}

void QtSurface::draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) {
  if (!pixels || w <= 0 || h <= 0) return;
  QImage picture(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] & 0xFFFFFF;
      // A negative `transparent` names no colour. The top byte was masked off above, so stray bits
      // there do not spoil the comparison.
      const int alpha = transparent >= 0 && c == static_cast<std::uint32_t>(transparent) ? 0 : 255;
      row[x] = qRgba(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, alpha);
    }
  }
  QPainter p(&image_);
  if (clipped_) p.setClipRect(clip_);
  p.drawImage(qrect(dst), picture);
  p.end();
  changed();
}

bool QtSurface::read_pixels(std::vector<std::uint32_t>& out) const {
  out.resize(static_cast<std::size_t>(image_.width()) * static_cast<std::size_t>(image_.height()));
  for (int y = 0; y < image_.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
    for (int x = 0; x < image_.width(); ++x)
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width()) + static_cast<std::size_t>(x)] =
          static_cast<std::uint32_t>(qRed(row[x]) | qGreen(row[x]) << 8 | qBlue(row[x]) << 16);
  }
  return true;
}

void QtSurface::use_fixed_pitch_font() {
  QFont font(QStringLiteral("Liberation Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  font_ = font;
  escapement_ = 0;
}

void QtSurface::select_font(const LogFont& lf) {
  const std::size_t n = strnlen(lf.face_name, sizeof lf.face_name);
  // strnlen, because a face name that fills the array has no terminating zero. An empty name falls
  // back to the surface's own font.
  QFont font = n ? QFont(qstr(std::string_view(lf.face_name, n))) : own_font_;
  // Negative: the characters' height (the em); positive: the cell's, of
  // which the characters take the most part.
  const long long height = lf.height < 0 ? -static_cast<long long>(lf.height) : lf.height;
  // A height of -13 gives 13 pixels and one of 20 gives 20 * 4 / 5 = 16. Zero takes the own font's
  // size, in points when it was not set in pixels.
  if (lf.height < 0) font.setPixelSize(static_cast<int>(std::clamp<long long>(height, 1, 4096)));
  else if (lf.height > 0) font.setPixelSize(static_cast<int>(std::clamp<long long>(height * 4 / 5, 1, 4096)));
  else if (own_font_.pixelSize() > 0) font.setPixelSize(own_font_.pixelSize());
  else font.setPointSizeF(own_font_.pointSizeF());
  font.setWeight(static_cast<QFont::Weight>(std::clamp(lf.weight > 0 ? lf.weight : 400, 1, 1000)));
  font.setItalic(lf.italic != 0);
  font.setUnderline(lf.underline != 0);
  font.setStrikeOut(lf.strike_out != 0);
  if (lf.width > 0) {
    // The stretch is a percentage of the font's natural average width: 10 asked for where 8 is
    // natural gives 125.
    const int natural = QFontMetrics(font).averageCharWidth();
    if (natural > 0) font.setStretch(std::clamp(static_cast<int>(100LL * std::min(lf.width, 40000) / natural), 1, 4000));
  }
  font_ = font;
  // Whole turns are dropped, so 3600 becomes 0 and draw_text() takes its upright branch.
  escapement_ = lf.escapement % 3600;
}

void QtSurface::select_default_font() {
  font_ = own_font_;
  escapement_ = 0;
}

void QtSurface::font_metrics(int* ascent, int* descent) {
  const QFontMetrics metrics(font_);
  if (ascent) *ascent = metrics.ascent();
  if (descent) *descent = metrics.descent();
}

void QtSurface::text_extent(const char* text, int length, int* cx, int* cy) {
  const QFontMetrics metrics(font_);
  // A negative length: up to the terminating zero, as draw_text takes it.
  if (text && length < 0) length = static_cast<int>(std::strlen(text));
  const QString t = qstr(std::string_view(text ? text : "", text ? static_cast<std::size_t>(std::max(length, 0)) : 0));
  if (cx) *cx = metrics.horizontalAdvance(t);
  if (cy) *cy = metrics.height();
}

void QtSurface::draw_text(int x, int y, const char* text, int length, std::uint32_t color) {
  if (!text) return;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  QString t = qstr(std::string_view(text, static_cast<std::size_t>(length)));
  t.replace('\t', QStringLiteral("        "));
  QPainter p(&image_);
  if (clipped_) p.setClipRect(clip_);
  p.setFont(font_);
  p.setPen(qcolor(color));
  if (escapement_) {
    // Turned about the start point, counter-clockwise on the screen.
    p.translate(x, y);
    // QPainter turns clockwise for positive degrees, so the sign is reversed: an escapement of 900
    // rotates by -90.
    p.rotate(-escapement_ / 10.0);
    p.drawText(QPoint(0, QFontMetrics(font_).ascent()), t);
  } else {
    // The caller's y is the top of the text, drawText() wants the baseline.
    p.drawText(QPoint(x, y + QFontMetrics(font_).ascent()), t);
  }
  p.end();
  changed();
}

void QtSurface::draw_lines(const UiLine* lines, int count) {
  QPainter p(&image_);
  for (int i = 0; i < count; ++i) {
    const UiLine& l = lines[i];
    p.setPen(qcolor(l.color));
    // A line ends before its end point; a one-pixel line is that pixel.
    if (l.x1 == l.x2 && l.y1 == l.y2) continue;
    // dx and dy are the direction as -1, 0 or 1: a line from (0, 0) to (10, 0) is drawn up to (9,
    // 0).
    const int dx = (l.x2 > l.x1) - (l.x2 < l.x1), dy = (l.y2 > l.y1) - (l.y2 < l.y1);
    p.drawLine(l.x1, l.y1, l.x2 - dx, l.y2 - dy);
  }
  p.end();
  changed();
}

void QtSurface::changed() {
  if (widget_) widget_->update();
}

bool QtSurface::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_) return false;
  // The old picture is kept at the top left and new ground is white. An empty size is passed over,
  // so a widget squeezed to nothing keeps its picture.
  if (event->type() == QEvent::Resize && widget_->size() != image_.size() && !widget_->size().isEmpty()) {
    QImage larger(widget_->size(), QImage::Format_RGB32);
    larger.fill(Qt::white);
    QPainter(&larger).drawImage(0, 0, image_);
    image_ = std::move(larger);
  } else if (event->type() == QEvent::Paint) {
    // Returning true keeps the widget's own painting from covering the picture.
    QPainter(widget_).drawImage(0, 0, image_);
    return true;
  }
  return false;
}

QIcon icon_of_drawing(void (*draw)(int image, Surface2D& surface, int x, int y, bool disabled, void* context),
                      void* context, int image, int width, int height) {
  if (!draw || image < 0) return {};
  // Drawn over white and over black: a pixel that differs is one the drawing leaves out.
  QtSurface light(nullptr, width, height), dark(nullptr, width, height);
  dark.fill_rect({0, 0, width, height}, 0);
  draw(image, light, 0, 0, false, context);
  draw(image, dark, 0, 0, false, context);
  // The copy needs a format with alpha, which the surface's RGB32 lacks. A red pixel is red over
  // both grounds and stays; an untouched one is white in one picture and black in the other and
  // becomes 0, fully transparent.
  QImage icon = light.image().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x)
      if (light.image().pixel(x, y) != dark.image().pixel(x, y)) icon.setPixel(x, y, 0);
  return QIcon(QPixmap::fromImage(icon));
}

}  // namespace plat::qtui
