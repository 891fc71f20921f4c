// The report preview form: a borderless widget inside the caller's window
// whose preview control shows the attached report's pages, painted by the
// report's own page renderer, at an integer zoom, and tells the parent
// window about pages and zooms through WM_USER messages.
#pragma once

#include <QImage>
#include <QScrollArea>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ui.h"

namespace repvex {

class RPvForm;
class TxtRep;

// The preview control: a scroll area over one page image, centred with a
// margin, the page at zoom z being z % of its size on the screen.
class PreviewControl final : public QScrollArea {
 public:
  static constexpr int kMargin = 8;

  explicit PreviewControl(RPvForm& form);
  void set_report(TxtRep* report);
  int zoom() const { return zoom_; }
  bool fitted() const { return fitted_; }
  int page() const { return page_; }
  void show_page(int page);
  void set_zoom(int percent);  // an explicit zoom: no longer fitted
  int zoom_to_fit();
  int zoom_to_width();
  // The page image's rectangle in the control's coordinates (L, T, W, H).
  QRect page_rect() const;
  // The page's size in pixels at a zoom.
  QSize page_size(int zoom) const;
  const QImage& page_image() const { return image_; }
  // A mouse button released at a point of the control.
  void clicked(QPoint at, Qt::MouseButton button);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  class PageView;
  void relayout();
  void render();

  RPvForm& form_;
  PageView* view_;
  TxtRep* report_ = nullptr;
  int zoom_ = 100;
  bool fitted_ = false;
  int page_ = 0;
  QImage image_;
  QPoint offset_;  // of the page in the view
};

class RPvForm final : public QWidget {
 public:
  RPvForm(plat::WindowHandle parent, void* module);
  ~RPvForm() override;
  void* token() const { return token_; }
  PreviewControl& control() { return *control_; }
  int page_count() const { return page_count_; }
  // The attached report, while it lives.
  TxtRep* report() const;
  TxtRep* adopt(std::unique_ptr<TxtRep> report);
  // Runs an action code (the arguments as _RPvFormAction has them).
  void action(int code, void* arg);
  // WM_USER to the parent window with wparam `code`: the reply.
  std::optional<std::intptr_t> notify(int code, std::intptr_t value);
  bool has_own_cursor() const { return own_cursor_; }

  // Inside a handler of the form's events: a close (114) there frees the form
  // once the handler is done.
  int busy = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void attach(void* report_token);
  void close_and_free();

  void* token_;
  plat::WindowHandle parent_;
  void* module_;
  void* report_token_ = nullptr;
  int page_count_ = 0;
  bool own_cursor_ = false;
  PreviewControl* control_;
  std::vector<std::unique_ptr<TxtRep>> reports_;
};

}  // namespace repvex
