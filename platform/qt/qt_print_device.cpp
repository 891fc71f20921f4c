// Printers on Qt: a QPrinter in full-page mode (CUPS printers, or a PDF file
// when ORDEL_PRINT_PDF names one), its pages drawn through a QPainter. The
// program counts copies itself, so the printer always makes one.
#include "platform/qt/qt_backend.h"
#include "platform/ui/print_device.h"
#include "platform/ui/print_answers.h"
#include "platform/ui/ui_headless.h"

#if ORDEL_QT_PRINT
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/qt/qt_print.h"
#include "platform/qt/qt_text.h"
#endif

namespace plat::qtui {

#if ORDEL_QT_PRINT
namespace {

// Pixels of one unit of a page layout.
double unit_pixels(QPageLayout::Unit unit, int dpi) {
  // Point is left to the shared return below, 72 to the inch. At 600 dpi one point is 8.33 pixels
  // and one millimetre 23.62.
  switch (unit) {
    case QPageLayout::Millimeter: return dpi / 25.4;
    case QPageLayout::Inch: return dpi;
    case QPageLayout::Pica: return dpi / 6.0;
    case QPageLayout::Didot: return dpi * 0.376 / 25.4;
    case QPageLayout::Cicero: return dpi * 4.512 / 25.4;
    case QPageLayout::Point: break;
  }
  return dpi / 72.0;
}

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255.
QColor colour_of(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// A printed page: pixels from the printable corner.
class PrinterPage final : public Surface2D {
 public:
  PrinterPage(QPainter* painter, int width, int height) : painter_(painter), width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  // UiRect's right and bottom are exclusive while a QRect made of two points includes both, hence
  // the - 1: left 10, right 20 covers pixels 10 to 19. A null rect turns clipping off.
  void set_clip(const UiRect* rect) override {
    if (rect)
      painter_->setClipRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
      painter_->setClipping(false);
  }
  void fill_rect(const UiRect& rect, std::uint32_t color) override {
    painter_->fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)), colour_of(color));
  }
  void draw_image(const std::uint32_t* pixels, int w, int h, const UiRect& dst, long transparent) override {
    // The pixels are converted one by one because their red and blue bytes are swapped against
    // QRgb.
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
        // A negative transparent means no such colour. Matching pixels are printed white rather
        // than left out, so they cover what was drawn beneath.
        row[x] = transparent >= 0 && p == static_cast<std::uint32_t>(transparent) ? qRgb(255, 255, 255)
                                                                                  : colour_of(p).rgb();
      }
    }
    painter_->drawImage(QRect(QPoint(dst.left, dst.top), QPoint(dst.right - 1, dst.bottom - 1)), image);
  }
  void text_extent(const char* text, int length, int* cx, int* cy) override {
    const QFontMetrics m(painter_->font());
    *cx = m.horizontalAdvance(qstr(std::string_view(text, static_cast<std::size_t>(length))));
    *cy = m.height();
  }
  void draw_text(int x, int y, const char* text, int length, std::uint32_t color) override {
    painter_->setPen(colour_of(color));
    // Callers give the top of the text and Qt wants the baseline, so the font's ascent is added.
    painter_->drawText(QPoint(x, y + QFontMetrics(painter_->font()).ascent()),
                       qstr(std::string_view(text, static_cast<std::size_t>(length))));
  }
  void draw_line(int x0, int y0, int x1, int y1, std::uint32_t color, int width) override {
    QPen pen(colour_of(color));
    // A pen of width 0 is cosmetic in Qt, one device pixel whatever the transform; at least 1
    // keeps it an ordinary pen.
    pen.setWidth(std::max(width, 1));
    pen.setCapStyle(Qt::RoundCap);
    painter_->setPen(pen);
    painter_->drawLine(x0, y0, x1, y1);
  }

 private:
  QPainter* painter_;
  int width_, height_;
};

// One job on a printer, in the order begin_document, start_page and end_page for each page, then
// end_document or abort. The printer must outlive the painter drawing on it, which the order of
// the members also ensures.
class QtPrintDevice final : public PrintDevice {
 public:
  QtPrintDevice(std::unique_ptr<QPrinter> printer, QString pdf) : printer_(std::move(printer)), pdf_(std::move(pdf)) {}
  // A job dropped midway is still closed here, while the printer exists.
  ~QtPrintDevice() override {
    if (painter_.isActive()) painter_.end();
  }

  PrintMetrics metrics() const override {
    PrintMetrics m;
    const int dpi = printer_->resolution();
    m.dpi_x = m.dpi_y = dpi;
    const QPageLayout layout = printer_->pageLayout();
    const QRect paper = layout.fullRectPixels(dpi);
    const QMarginsF min = layout.minimumMargins();  // in the layout's units
    const double to_px = unit_pixels(layout.units(), dpi);
    m.physical_width = paper.width(), m.physical_height = paper.height();
    // A left minimum margin of 12 points at 600 dpi becomes 12 * 600 / 72 = 100 pixels; fractions
    // are cut off.
    m.offset_x = static_cast<int>(min.left() * to_px), m.offset_y = static_cast<int>(min.top() * to_px);
    m.printable_width = m.physical_width - m.offset_x - static_cast<int>(min.right() * to_px);
    m.printable_height = m.physical_height - m.offset_y - static_cast<int>(min.bottom() * to_px);
    m.accepts_bitmaps = true;
    return m;
  }
  std::string description() const override {
    return cp1251(pdf_.isEmpty() ? printer_->printerName() : pdf_);
  }
  bool begin_document(const std::string& name, const std::string& output) override {
    printer_->setDocName(qstr(name));
    // The output must be chosen before the painter begins, as a printer's format and file can't be
    // changed while it is painting. An empty output keeps what the printer was opened with.
    if (!output.empty()) {
      printer_->setOutputFormat(QPrinter::PdfFormat);
      printer_->setOutputFileName(qstr(output));
    }
    if (!painter_.begin(printer_.get())) return false;
    const PrintMetrics m = metrics();
    // Moves the origin in from the paper's edge, so PrinterPage's 0,0 is the printable corner and
    // its size the printable area.
    painter_.translate(m.offset_x, m.offset_y);
    page_ = std::make_unique<PrinterPage>(&painter_, m.printable_width, m.printable_height);
    return true;
  }
  bool start_page() override {
    if (aborted_ || !painter_.isActive()) return false;
    // painter_.begin already opened the first page, so newPage is called from the second one on;
    // calling it for the first would leave a blank sheet.
    if (pages_++ > 0 && !printer_->newPage()) return false;
    return true;
  }
  // Nothing is flushed here: the page is closed by the next newPage or by ending the painter.
  bool end_page() override { return !aborted_; }
  void end_document() override {
    page_.reset();
    if (painter_.isActive()) painter_.end();
  }
  void abort() override {
    aborted_ = true;
    printer_->abort();
    page_.reset();
    if (painter_.isActive()) painter_.end();
  }
  // Null before begin_document succeeds and after end_document or abort.
  Surface2D* page() override { return page_.get(); }

 private:
  std::unique_ptr<QPrinter> printer_;
  QString pdf_;
  QPainter painter_;
  std::unique_ptr<PrinterPage> page_;
  int pages_ = 0;
  bool aborted_ = false;
};

void apply_setup(QPrinter& printer, const PrintPageSetup& setup) {
  printer.setFullPage(true);
  printer.setCopyCount(1);
  const QPageSize size(setup.paper_size == PRINT_PAPER_A3 ? QPageSize::A3 : QPageSize::A4);
  const QPageLayout::Orientation o = setup.orientation == PRINT_LANDSCAPE ? QPageLayout::Landscape
                                                                           : QPageLayout::Portrait;
  // The zero margins give the program the whole sheet; metrics reports the part the printer can
  // reach.
  printer.setPageLayout(QPageLayout(size, o, QMarginsF(0, 0, 0, 0)));
  printer.setDuplex(setup.duplex == PRINT_DUPLEX_LONG    ? QPrinter::DuplexLongSide
                    : setup.duplex == PRINT_DUPLEX_SHORT ? QPrinter::DuplexShortSide
                                                         : QPrinter::DuplexNone);
}

// The reverse of apply_setup, with the same narrowing: a user who picks A5 in the dialog gets A4
// back in the request.
PrintPageSetup setup_of(const QPrinter& printer) {
  PrintPageSetup s;
  s.paper_size = printer.pageLayout().pageSize().id() == QPageSize::A3 ? PRINT_PAPER_A3 : PRINT_PAPER_A4;
  s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? PRINT_LANDSCAPE : PRINT_PORTRAIT;
  s.duplex = printer.duplex() == QPrinter::DuplexLongSide    ? PRINT_DUPLEX_LONG
             : printer.duplex() == QPrinter::DuplexShortSide ? PRINT_DUPLEX_SHORT
                                                             : PRINT_SIMPLEX;
  return s;
}

// The job's printer: the PDF file of an unattended run, else the default printer; null without one.
std::unique_ptr<QPrinter> make_printer(QString* pdf) {
  *pdf = pdf_print_target();
  // pdf_print_target has counted a job by now, so with the variable set each call takes a file
  // number, even if the device is never printed to.
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!pdf->isEmpty()) {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(*pdf);
    return printer;
  }
  const QPrinterInfo info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  printer->setPrinterName(info.printerName());
  return printer;
}

// A Help button in a dialog's own button box (a nested one when it has none
// of its own), once; the button only asks for help and ends nothing.
void add_help_button(QWidget* dialog, const std::function<void()>& help) {
  // Direct children come first so that the dialog's own box wins over one inside an embedded
  // widget.
  QList<QDialogButtonBox*> boxes = dialog->findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly);
  if (boxes.isEmpty()) boxes = dialog->findChildren<QDialogButtonBox*>();
  if (boxes.isEmpty() || boxes.front()->property("ordelHelp").toBool()) return;
  QDialogButtonBox* box = boxes.front();
  // The mark stays on the box, so a dialog shown again gets no second button.
  box->setProperty("ordelHelp", true);
  QPushButton* button = box->addButton(QDialogButtonBox::Help);
  // The callback is copied into the connection, so the caller's own may go first.
  QObject::connect(button, &QPushButton::clicked, box, [help] { help(); });
}

// While the print dialog runs, the printer set-up it opens (a dialog of its
// own below it) gets the set-up's Help button when it is shown.
class SetupHelpFilter final : public QObject {
 public:
  SetupHelpFilter(QDialog* print, std::function<void()> help) : print_(print), help_(std::move(help)) {
    // Without a callback the filter is never installed, and the destructor mirrors that test.
    if (help_) QCoreApplication::instance()->installEventFilter(this);
  }
  ~SetupHelpFilter() override {
    if (help_) QCoreApplication::instance()->removeEventFilter(this);
  }
  SetupHelpFilter(const SetupHelpFilter&) = delete;
  SetupHelpFilter& operator=(const SetupHelpFilter&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* shown = qobject_cast<QDialog*>(watched);
    // The file chooser of printing to a file and message boxes are not the set-up.
    if (!shown || shown == print_ || shown->inherits("QFileDialog") || shown->inherits("QMessageBox")) return false;
    // The set-up may be a child of a widget inside the print dialog, so the whole parent chain is
    // walked; dialogs of other windows don't reach print_ and are left alone.
    for (QWidget* w = shown->parentWidget(); w; w = w->parentWidget())
      if (w == print_) {
        add_help_button(shown, help_);
        break;
      }
    return false;
  }

 private:
  QDialog* print_;
  std::function<void()> help_;
};

}  // namespace

std::unique_ptr<PrintDevice> QtBackend::open_default_printer(const PrintPageSetup& setup) {
  QString pdf;
  std::unique_ptr<QPrinter> printer = make_printer(&pdf);
  if (!printer) return nullptr;
  apply_setup(*printer, setup);
  return std::make_unique<QtPrintDevice>(std::move(printer), pdf);
}

std::unique_ptr<PrintDevice> QtBackend::choose_printer(WindowHandle owner, PrintDialogRequest& request,
                                                       bool* cancelled) {
  // Set at once so that a null result tells two cases apart: true means the dialog was cancelled,
  // false that no printer could be had.
  if (cancelled) *cancelled = false;
  QString pdf;
  std::unique_ptr<QPrinter> printer = make_printer(&pdf);
  // An unattended run prints to its file without asking.
  const bool ask = pdf.isEmpty() && !scripted_;
  // Without a printer the dialog still offers printing to a file.
  if (!printer && ask) printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!printer) return nullptr;
  apply_setup(*printer, request.setup);
  if (ask) {
    // The dialog starts from the program's copies and collation; the count goes back to 1 once the
    // answer is read.
    printer->setCopyCount(std::max(request.copies, 1));
    printer->setCollateCopies(request.collate);
    QPrintDialog dialog(printer.get(), static_cast<QWidget*>(owner));
    QPrintDialog::PrintDialogOptions options = QPrintDialog::PrintToFile | QPrintDialog::PrintCollateCopies;
    // Page ranges are offered when the page count is known, starting as the full range 1 to
    // max_page.
    if (request.max_page > 0) {
      options |= QPrintDialog::PrintPageRange;
      printer->setFromTo(1, request.max_page);
      dialog.setMinMax(1, request.max_page);
    }
    dialog.setOptions(options);
    // The program's own options: a tab with the button that opens them.
    if (request.options) {
      auto* tab = new QWidget;
      tab->setWindowTitle(qstr(request.options_caption));
      auto* layout = new QVBoxLayout(tab);
      auto* button = new QPushButton(qstr(request.options_caption), tab);
      layout->addWidget(button);
      layout->addStretch(1);
      // request is caught by reference, which holds because exec runs within this call.
      QObject::connect(button, &QPushButton::clicked, tab, [&request] { request.options(); });
      dialog.setOptionTabs({tab});
    }
    if (request.help) add_help_button(&dialog, request.help);
    // Declared after the dialog, so the filter is removed before the dialog is destroyed.
    const SetupHelpFilter setup_help(&dialog, request.setup_help);
    if (dialog.exec() != QDialog::Accepted) {
      if (cancelled) *cancelled = true;
      return nullptr;
    }
    request.copies = printer->copyCount();
    request.collate = printer->collateCopies();
    request.from_page = printer->fromPage();
    request.to_page = printer->toPage();
    // Printing to a file: the program asks for the file before the document starts.
    request.to_file = printer->outputFormat() == QPrinter::PdfFormat;
    request.file_name = request.to_file ? cp1251(printer->outputFileName()) : std::string();
    request.setup = setup_of(*printer);
    printer->setCopyCount(1);
    // A file needs no working printer, so the check applies to paper jobs.
    if (!request.to_file && !printer->isValid()) return nullptr;
  } else if (scripted_) {
    // The answer script plays the dialog: the options button, then what was chosen.
    PrintAnswer answer;
    // With no answer left the request stays as the program filled it and printing goes on.
    if (print_answer_take(answer)) {
      headless_ui().journal(answer.cancel ? std::string("print dialog -> cancel")
                                          : "print dialog -> copies " + std::to_string(answer.copies) +
                                                (answer.file.empty() ? std::string() : ", file " + answer.file));
      if (answer.cancel) {
        if (cancelled) *cancelled = true;
        return nullptr;
      }
      // Options run before the chosen values are stored, so the script's copies and pages win over
      // any the callback sets.
      if (answer.options && request.options) request.options();
      request.copies = answer.copies;
      request.collate = answer.collate;
      request.from_page = answer.from_page, request.to_page = answer.to_page;
      request.to_file = !answer.file.empty();
      request.file_name = answer.file;
    }
  }
  return std::make_unique<QtPrintDevice>(std::move(printer), pdf);
}

std::string QtBackend::default_printer_name() {
  return cp1251(QPrinterInfo::defaultPrinterName());
}

#else

std::unique_ptr<PrintDevice> QtBackend::open_default_printer(const PrintPageSetup&) { return nullptr; }
std::unique_ptr<PrintDevice> QtBackend::choose_printer(WindowHandle, PrintDialogRequest&, bool* cancelled) {
  // Not a cancel: the caller sees null as a missing printer, as in the printing build.
  if (cancelled) *cancelled = false;
  return nullptr;
}
std::string QtBackend::default_printer_name() { return {}; }

#endif

}  // namespace plat::qtui
