// The 2D surface of a widget: a picture the program draws into, shown by the
// widget when it paints.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <vector>

#include "platform/ui/ui.h"

class QWidget;

namespace plat::qtui {

class QtSurface final : public QObject, public Surface2D {
 public:
  // Draws on `widget` (null: a picture in memory of the given size).
  QtSurface(QWidget* widget, int width, int height);

  int width() const override { return image_.width(); }
  int height() const override { return image_.height(); }
  void set_clip(const UiRect* rect) override;
  void fill_rect(const UiRect& rect, std::uint32_t color) override;
  void draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) override;
  void text_extent(const char* text, int length, int* cx, int* cy) override;
  void draw_text(int x, int y, const char* text, int length, std::uint32_t color) override;
  void set_font(const QFont& font) { font_ = font, own_font_ = font, escapement_ = 0; }
  void use_fixed_pitch_font() override;
  // Heights and widths are the picture's pixels.
  void select_font(const LogFont& font) override;
  void select_default_font() override;
  void font_metrics(int* ascent, int* descent) override;
  bool read_pixels(std::vector<std::uint32_t>& out) const override;
  void draw_lines(const UiLine* lines, int count);
  // A picture at (x, y), inside the clip.
  void draw_picture(const QImage& picture, int x, int y);

  const QImage& image() const { return image_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed();

  QPointer<QWidget> widget_;
  QImage image_;
  QFont font_, own_font_;
  int escapement_ = 0;  // tenths of a degree
  bool clipped_ = false;
  QRect clip_;
};

// An icon of a picture drawn by `draw` (the form of a toolbar's image list)
// into width x height pixels: a pixel the drawing leaves out is transparent.
QIcon icon_of_drawing(void (*draw)(int image, Surface2D& surface, int x, int y, bool disabled, void* context),
                      void* context, int image, int width, int height);

}  // namespace plat::qtui
