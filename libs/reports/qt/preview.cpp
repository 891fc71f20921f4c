/*
 * Shows a report page by page in a scrolling preview, reports to the parent window through
 * messages and serves the preview exports. The form owns the reports made for it; its control
 * renders the current page into an image, which the inner view paints while handing clicks back. A
 * change of report, page or zoom goes through render, which ends in relayout. Form and report
 * point at each other, so that link has to be undone before either goes. The parent may close the
 * form while it handles a message, which is what the `busy` count and the registry check in
 * clicked are for.
 */
#include "libs/reports/qt/preview.h"

#include <dlfcn.h>
#include <link.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "libs/reports/qt/common.h"
#include "libs/reports/qt/registry.h"
#include "libs/reports/qt/txtrep.h"
#include "platform/libraries/export.h"
#include "platform/ui/dlg_template.h"
#include "repvex/repvex.h"

namespace repvex {
namespace {

// A language library's look-up of named resources (kind 1: a cursor, a PNG).
using ResourceFn = int (*)(const char* name, int kind, const void** data, int* length);
constexpr int kCursorResource = 1;

double screen_dpi() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

// Whether `module` is the handle of a library loaded in this process. The
// handles of the loader are its link maps, so the list is walked and the
// address only compared.
bool loaded_module(void* module) {
  // A null name opens the main program, whose link map starts the chain; dlclose below gives back
  // this reference.
  void* self = dlopen(nullptr, RTLD_NOW);
  struct link_map* map = nullptr;
  bool found = false;
  if (self && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0)
    for (; map && !found; map = map->l_next) found = map == module;
  if (self) dlclose(self);
  return found;
}

// "ZoomCur" of a language library: a PNG whose text "HotSpot" ("x,y") is its
// hot spot (else the centre). False when the module has none.
bool zoom_cursor(void* module, QCursor& out) {
  // The check comes before dlsym, which would follow a pointer that is no loader handle.
  if (!module || !loaded_module(module)) return false;
  auto find = reinterpret_cast<ResourceFn>(dlsym(module, "LangResource"));
  const void* data = nullptr;
  int length = 0;
  if (!find || !find("ZoomCur", kCursorResource, &data, &length) || !data || length <= 0) return false;
  QImage image;
  if (!image.loadFromData(static_cast<const uchar*>(data), length, "PNG")) return false;
  int x = image.width() / 2, y = image.height() / 2;
  const QStringList spot = image.text(QStringLiteral("HotSpot")).split(QChar(','));
  if (spot.size() == 2) x = spot[0].toInt(), y = spot[1].toInt();
  out = QCursor(QPixmap::fromImage(image), x, y);
  return true;
}

}  // namespace

// The widget inside the scroll area: paints the page image and hands clicks on.
class PreviewControl::PageView final : public QWidget {
 public:
  explicit PageView(PreviewControl& control) : control_(control) { setAutoFillBackground(false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    if (!control_.image_.isNull()) painter.drawImage(control_.offset_, control_.image_);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Mapped from the view, which moves with the scroll bars, to the control's coordinates, the
    // ones page_rect uses.
    control_.clicked(mapTo(&control_, event->position().toPoint()), event->button());
  }

 private:
  PreviewControl& control_;
};

PreviewControl::PreviewControl(RPvForm& form) : QScrollArea(&form), form_(form), view_(new PageView(*this)) {
  // relayout sizes the view itself, so the scroll area must not stretch it.
  setWidgetResizable(false);
  setWidget(view_);
  setBackgroundRole(QPalette::Dark);
  relayout();
}

// The control keeps a bare pointer, so it has to be given null before the report is freed; page 0
// then makes render drop the image.
void PreviewControl::set_report(TxtRep* report) {
  report_ = report;
  page_ = report ? 1 : 0;
  render();
}

void PreviewControl::show_page(int page) {
  if (!report_) return;
  // With 5 pages, asking for 0 shows page 1 and asking for 9 shows page 5.
  page_ = std::clamp(page, 1, report_->page_count());
  render();
}

QSize PreviewControl::page_size(int zoom) const {
  // Dots per millimetre at this zoom: at 96 dpi and 100 percent about 3.78, so a length of 100 mm
  // comes to 377 dots after rounding down.
  const double dots = screen_dpi() / 25.4 * zoom / 100.0;
  return {static_cast<int>(std::floor(TxtRep::kPageWidthMm * dots)),
          static_cast<int>(std::floor(TxtRep::kPageHeightMm * dots))};
}

void PreviewControl::set_zoom(int percent) {
  zoom_ = std::max(1, percent);
  // Ends the fitted state: a resize no longer refits the page, and the next click fits it again.
  fitted_ = false;
  render();
}

int PreviewControl::zoom_to_fit() {
  const QSize room = maximumViewportSize() - QSize(2 * kMargin, 2 * kMargin);
  const QSize full = page_size(100);
  // The smaller ratio makes the page fit both ways: room for 400 x 600 and a page of 800 x 1000
  // give 50 and 60, so 50. Rounding down keeps the page inside the room, and the floor of 1 covers
  // a form that has no room yet.
  const double z = std::min(room.width() * 100.0 / full.width(), room.height() * 100.0 / full.height());
  zoom_ = std::max(1, static_cast<int>(std::floor(z)));
  fitted_ = true;
  render();
  return zoom_;
}

int PreviewControl::zoom_to_width() {
  // A page as wide as the window is taller than it: the vertical bar takes its room.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int room = maximumViewportSize().width() - 2 * kMargin - bar;
  zoom_ = std::max(1, static_cast<int>(std::floor(room * 100.0 / page_size(100).width())));
  // Only a whole-page fit is renewed when the window is resized; a fit to the width is not.
  fitted_ = false;
  render();
  return zoom_;
}

// In the control's coordinates, so the rectangle moves as the view is scrolled. Without a page its
// size is 0 x 0.
QRect PreviewControl::page_rect() const {
  return {viewport()->pos() + view_->pos() + offset_, image_.isNull() ? QSize(0, 0) : image_.size()};
}

void PreviewControl::render() {
  if (!report_ || page_ < 1) {
    image_ = QImage();
  } else {
    const QSize size = page_size(zoom_);
    const double dpi = screen_dpi() * zoom_ / 100.0;
    image_ = QImage(size, QImage::Format_RGB32);
    // QImage wants dots per metre: 96 dpi is 96 / 0.0254, rounded to 3780.
    image_.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image_.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image_.fill(Qt::white);
    QPainter painter(&image_);
    // The same dots per millimetre as in page_size, so the drawing and the image agree in scale.
    report_->paint_page(painter, page_, dpi / 25.4);
  }
  relayout();
  view_->update();
}

void PreviewControl::relayout() {
  const QSize page = image_.isNull() ? QSize(0, 0) : image_.size();
  const QSize need = page + QSize(2 * kMargin, 2 * kMargin);
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  QSize room = maximumViewportSize();
  // Each bar that shows takes its room from the other direction.
  for (int pass = 0; pass < 2; ++pass) {
    const QSize full = maximumViewportSize();
    // The second pass catches a bar that is needed only because the other took room. With 500 x
    // 500, bars of 15 and a need of 490 x 600, the first pass gives 485 x 500; then 490 > 485 adds
    // the other bar and gives 485 x 485.
    room = QSize(full.width() - (need.height() > room.height() ? bar : 0),
                 full.height() - (need.width() > room.width() ? bar : 0));
  }
  // A page smaller than the room is centred in it; a larger one makes the view grow and keeps
  // kMargin on each side.
  const QSize inner(std::max(need.width(), room.width()), std::max(need.height(), room.height()));
  offset_ = QPoint((inner.width() - page.width()) / 2, (inner.height() - page.height()) / 2);
  view_->resize(inner);
}

void PreviewControl::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // A fitted page stays fitted: the first fit may come before the form has
  // its size (hidden, or not yet in its window), and the parent hears the zoom.
  if (fitted_ && report_ && page_ >= 1 && event->size() != event->oldSize()) {
    // zoom_to_fit renders and lays out by itself, so the plain relayout below is skipped.
    form_.notify(2, zoom_to_fit());
    return;
  }
  relayout();
}

// A click on a page that is not fitted fits it; a click on a fitted page zooms in to the parent's
// answer and brings the clicked spot to the middle.
void PreviewControl::clicked(QPoint at, Qt::MouseButton button) {
  if (button != Qt::LeftButton || !report_) return;
  // While this is above zero, close_and_free puts the deletion off, since the code below still
  // uses the form after the parent has run its handler. The guard lowers it again on every way
  // out.
  ++form_.busy;
  struct Done {
    RPvForm& form;
    ~Done() { --form.busy; }
  } done{form_};
  if (!fitted_) {
    form_.notify(2, zoom_to_fit());
    return;
  }
  const QRect before = page_rect();
  if (before.width() == 0 || before.height() == 0) return;
  // The clicked spot as a share of the page: with the page's left edge at 10 and a width of 400, a
  // click at x 110 gives 0.25.
  const double fx = static_cast<double>(at.x() - before.left()) / before.width();
  const double fy = static_cast<double>(at.y() - before.top()) / before.height();
  // The parent may close the form while answering. Its token is then gone from the registry, and
  // the click ends there.
  const std::optional<std::intptr_t> reply = form_.notify(3, 0);
  // No number for an answer: the zoom and the scroll stay.
  if (!reply || !reg_find(form_.token(), Kind::Form)) return;
  // Answers below 100 count as 100; the parent then hears the zoom really set, which may differ
  // from its answer.
  const int zoom = static_cast<int>(std::max<std::intptr_t>(*reply, 100));
  set_zoom(zoom);
  form_.notify(4, zoom);
  const QRect after = page_rect();
  const int px = static_cast<int>(after.width() * fx + after.left());
  const int py = static_cast<int>(after.height() * fy + after.top());
  // The left edge cancels out: at share 0.25 of a page now 1600 wide the spot is 400 into it, and
  // in a control 600 wide the bar goes to 400 - 300 = 100.
  horizontalScrollBar()->setValue(std::max(0, px - width() / 2 - after.left()));
  verticalScrollBar()->setValue(std::max(0, py - height() / 2 - after.top()));
}

RPvForm::RPvForm(plat::WindowHandle parent, void* module)
    : QWidget(widget_of_handle(parent)), token_(reg_add(Kind::Form, this)), parent_(parent), module_(module) {
  // Without a parent widget the form is a window of its own: on a screen one
  // the user can move and close, offscreen a bare surface.
  if (!parentWidget()) setWindowFlags(app_on_screen() ? Qt::Window : Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QStringLiteral("RPvForm"));
  setObjectName(QStringLiteral("RPvForm"));
  resize(688, 453);
  control_ = new PreviewControl(*this);
  control_->setObjectName(QStringLiteral("QRPv"));
  QCursor cursor;
  own_cursor_ = zoom_cursor(module_, cursor);
  if (own_cursor_) control_->viewport()->setCursor(cursor);
  // Hidden explicitly, so showing the parent does not bring the form up; _FormShow does.
  hide();
}

// A parent widget can delete the form without close_and_free, so the unlinking is done here too.
// The control lets go before the reports are freed, because it points at one of them.
RPvForm::~RPvForm() {
  if (TxtRep* report = this->report(); report && report->preview == this) report->preview = nullptr;
  control_->set_report(nullptr);
  reports_.clear();
  reg_remove(token_);
}

void RPvForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  control_->setGeometry(rect());
}

// Looked up by token each time, so a report freed meanwhile gives null instead of a dangling
// pointer.
TxtRep* RPvForm::report() const { return reg_get<TxtRep>(report_token_, Kind::Report); }

TxtRep* RPvForm::adopt(std::unique_ptr<TxtRep> report) {
  // The container holds owning pointers, so the address returned stays good when it grows.
  reports_.push_back(std::move(report));
  return reports_.back().get();
}

std::optional<std::intptr_t> RPvForm::notify(int code, std::intptr_t value) {
  return plat::ui().send_window_message(parent_, plat::WM_USER, static_cast<std::uintptr_t>(code), value);
}

void RPvForm::attach(void* report_token) {
  TxtRep* report = reg_get<TxtRep>(report_token, Kind::Report);
  if (!report) return;
  // The old report is released only if it still belongs to this form; another form may have
  // attached it since.
  if (TxtRep* old = this->report(); old && old->preview == this) old->preview = nullptr;
  report_token_ = report_token;
  report->preview = this;
  // Lets the report make the form drop its bare pointer without knowing about the control.
  report->release_preview = [](RPvForm* form) { form->control().set_report(nullptr); };
  control_->set_report(report);
  // Pages become available one by one; the parent hears once all are there.
  page_count_ = 0;
  for (int page = 1; page <= report->page_count(); ++page) page_count_ = page;
  notify(1, page_count_);
}

void RPvForm::close_and_free() {
  if (TxtRep* report = this->report(); report && report->preview == this) report->preview = nullptr;
  control_->set_report(nullptr);
  // The destructor may run later from the event loop and must find no report to unlink.
  report_token_ = nullptr;
  hide();
  // The handle is dead at once; the widget goes now, or after the handler
  // that asked for it when one of the form's own events is running.
  reg_remove(token_);
  reports_.clear();
  if (busy > 0) deleteLater();
  else delete this;
}

void RPvForm::action(int code, void* arg) {
  auto* out = static_cast<int*>(arg);
  // `arg` is read both ways up front, but only one reading fits a code: the number itself for page
  // and zoom, an address for the codes that answer.
  const int value = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
  switch (code) {
    // Returns at once, as the form may already be deleted.
    case REP_DELETE: close_and_free(); return;
    case REP_GO_TO_PAGE: control_->show_page(value); break;
    case REP_SET_ZOOM: control_->set_zoom(value); break;
    case REP_ZOOM_FIT: {
      const int zoom = control_->zoom_to_fit();
      if (out) *out = zoom;
      break;
    }
    case REP_ZOOM_WIDTH: {
      const int zoom = control_->zoom_to_width();
      if (out) *out = zoom;
      break;
    }
    case REP_PRINT:
      if (TxtRep* report = this->report()) print_report(*report);
      break;
    case REP_PRINTER_SETUP:
      if (TxtRep* report = this->report()) {
        QPageSetupDialog dialog(&report->printer(), this);
        run_modal(dialog);
      }
      break;
    case REP_ATTACH: attach(arg); break;
    case REP_PAGE_COUNT:
      if (out) *out = page_count_;
      break;
    case REP_CURRENT_PAGE:
      if (out) *out = control_->page();
      break;
    case REP_SAVE:
      if (TxtRep* report = this->report(); report && arg) save_report(*report, plat::qtui::qstr(static_cast<const char*>(arg)));
      break;
    default: break;
  }
}

}  // namespace repvex

using namespace repvex;

// A parent widget deletes the form with itself; otherwise it lives until REP_DELETE.
ORDEL_EXPORT void* _CreateRPvForm(void* parent, void* module) {
  return run_export("_CreateRPvForm", static_cast<void*>(nullptr),
                    [&] { return (new RPvForm(parent, module))->token(); });
}

ORDEL_EXPORT int _RPvFormAction(void* form, int code, void* arg) {
  return run_export("_RPvFormAction", 0, [&] {
    if (RPvForm* f = reg_get<RPvForm>(form, Kind::Form)) f->action(code, arg);
    return 0;
  });
}

// Without an owner the text is printed at once and no handle comes back. With a preview form as
// owner the report is kept by that form and its handle returned, but nothing is shown until
// REP_ATTACH passes that handle in.
ORDEL_EXPORT void* _CreateReports(void* owner, const char* kind, const char* title, const char* text) {
  (void)title;
  return run_export("_CreateReports", static_cast<void*>(nullptr), [&]() -> void* {
    if (!kind || QString::fromLatin1(kind).compare(QLatin1String("TxtRep"), Qt::CaseInsensitive) != 0) return nullptr;
    if (!owner) {
      // Lives only for this call: print_report has to be done with it when it returns.
      TxtRep report(nullptr, text);
      print_report(report);
      return nullptr;
    }
    RPvForm* form = reg_get<RPvForm>(owner, Kind::Form);
    if (!form) return nullptr;
    return form->adopt(std::make_unique<TxtRep>(form, text))->token();
  });
}
