// A printer that keeps what it is asked to do: document steps, lines and
// pictures of each page. It can refuse pictures (the line path then prints)
// and pages (a printer that gave up).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/print_device.h"

namespace print_test {

struct Line {
  int x0, y0, x1, y1;
  std::uint32_t colour;
  int width;
};
struct Picture {
  int w, h;
  plat::UiRect dst;
};

class RecordingPage final : public plat::Surface2D {
 public:
  int width() const override { return 5000; }
  int height() const override { return 5000; }
  void set_clip(const plat::UiRect* rect) override { clips.push_back(rect ? *rect : plat::UiRect{-1, -1, -1, -1}); }
  void fill_rect(const plat::UiRect&, std::uint32_t) override {}
  void draw_image(const std::uint32_t*, int w, int h, const plat::UiRect& dst, long) override {
    pictures.push_back({w, h, dst});
  }
  void text_extent(const char*, int length, int* cx, int* cy) override { *cx = 8 * length, *cy = 16; }
  void draw_line(int x0, int y0, int x1, int y1, std::uint32_t colour, int width) override {
    lines.push_back({x0, y0, x1, y1, colour, width});
  }
  std::vector<Line> lines;
  std::vector<Picture> pictures;
  std::vector<plat::UiRect> clips;
};

class RecordingDevice final : public plat::PrintDevice {
 public:
  explicit RecordingDevice(std::vector<std::string>* log) : log_(log) {}
  ~RecordingDevice() override {
    if (keep) *keep = pages;
  }
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;
  plat::PrintMetrics metrics() const override { return metrics_; }
  std::string description() const override { return "recorder"; }
  bool begin_document(const std::string& name, const std::string& output) override {
    log_->push_back("begin " + name + (output.empty() ? "" : " > " + output));
    return !refuse_document;
  }
  bool start_page() override {
    if (aborted_) {
      log_->push_back("refused");
      return false;
    }
    pages.emplace_back();
    log_->push_back("page");
    if (on_page) on_page();
    return true;
  }
  bool end_page() override {
    log_->push_back("end page");
    return true;
  }
  void end_document() override { log_->push_back("end"); }
  void abort() override {
    aborted_ = true;
    log_->push_back("abort");
  }
  plat::Surface2D* page() override { return pages.empty() ? nullptr : &pages.back(); }

  plat::PrintMetrics metrics_ = a4();
  bool refuse_document = false;
  std::function<void()> on_page;
  std::vector<RecordingPage> pages;
  std::vector<RecordingPage>* keep = nullptr;  // gets the pages when the job lets the device go

  // A4 portrait at 254 dpi (a pixel is 0.1 mm), 4 mm unprintable all round.
  static plat::PrintMetrics a4() {
    plat::PrintMetrics m;
    m.dpi_x = m.dpi_y = 254;
    m.physical_width = 2100, m.physical_height = 2970;
    m.offset_x = m.offset_y = 40;
    m.printable_width = 2020, m.printable_height = 2890;
    m.accepts_bitmaps = true;
    return m;
  }

 private:
  std::vector<std::string>* log_;
  bool aborted_ = false;
};

}  // namespace print_test
