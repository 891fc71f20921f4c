/*
 * Splits a report's text into lines once, on construction, and derives the page count, the drawn
 * pages and the saved text from that list. Printing and PDF saving both go through paint_page,
 * which lays out in millimetres and scales by the printer's resolution, so their pages break
 * alike. A report is in the registry from construction to destruction. Printing reuses the
 * QPrinter kept by the report, while saving to PDF sets up one of its own.
 */
#include "libs/reports/qt/txtrep.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

#include "libs/reports/qt/common.h"
#include "libs/reports/qt/registry.h"
#include "platform/qt/qt_print.h"
#include "platform/qt/qt_text.h"
#include "platform/text/codepage.h"

namespace repvex {
namespace {

QFont report_font() {
  QFont font(QStringLiteral("Courier New"));
  // Where Courier New is missing, the hint asks Qt for a typewriter face, to keep text columns
  // aligned.
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(TxtRep::kFontPoints);
  return font;
}

}  // namespace

TxtRep::TxtRep(RPvForm* owner, const char* text) : token_(reg_add(Kind::Report, this)), owner_(owner) {
  QString all = plat::qtui::qstr(text);
  // CR LF must go first: replacing lone CRs before it would turn each CR LF into two breaks and
  // add an empty line.
  all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  if (!all.isEmpty()) {
    lines_ = all.split(QChar('\n'));
    // A break that ends the text ends its last line; it starts no new one.
    if (all.endsWith(QChar('\n'))) lines_.removeLast();
  }
}

TxtRep::~TxtRep() {
  // A form still previewing the report lets go of its pages.
  if (preview && release_preview) release_preview(preview);
  reg_remove(token_);
}

int TxtRep::lines_per_page() {
  // Whole bands only: 277 mm of 4.5 mm bands.
  return static_cast<int>((kPageHeightMm - 2 * kMarginMm) / kBandHeightMm);
}

int TxtRep::page_count() const {
  const int per = lines_per_page();
  // Rounds up: 130 lines give (130 + 60) / 61 = 3. No lines give 0, raised to 1 so that an empty
  // report still has a page.
  return std::max(1, (static_cast<int>(lines_.size()) + per - 1) / per);
}

void TxtRep::paint_page(QPainter& painter, int page, double dots_per_mm) const {
  const int per = lines_per_page();
  // Pages count from 1, so page 2 starts at index 61.
  const int first = (page - 1) * per;
  painter.save();
  painter.setFont(report_font());
  painter.setPen(Qt::black);
  for (int i = 0; i < per && first + i < lines_.size(); ++i) {
    const QRectF band(kMarginMm * dots_per_mm, (kMarginMm + i * kBandHeightMm) * dots_per_mm,
                      kBandWidthMm * dots_per_mm, kBandHeightMm * dots_per_mm);
    // Word wrap puts the rest of a long line on further rows; the clip cuts off what falls below
    // the band, so it cannot overprint the next line.
    painter.setClipRect(band);
    painter.drawText(band, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines_[first + i]);
  }
  painter.restore();
}

QPrinter& TxtRep::printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

bool print_report(TxtRep& report) {
  const QString pdf = plat::qtui::pdf_print_target();
  QPrinter& printer = report.printer();
  // A PDF target takes precedence over an installed printer; the box appears only when there is
  // neither.
  if (!pdf.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    plat::ui().message_box(app_owner(), plat::utf8_to_cp1251("Принтер не установлен: печатать не на чем.").c_str(),
                           plat::utf8_to_cp1251("Печать").c_str(), plat::MB_OK | plat::MB_ICONWARNING);
    return false;
  } else {
    printer.setOutputFormat(QPrinter::NativeFormat);
  }
  // The report's design: A4 portrait, painted from the paper's corner.
  printer.setFullPage(true);
  // The margins are zero because paint_page adds kMarginMm itself.
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
  QPainter painter;
  if (!painter.begin(&printer)) {
    journal("print: the printer cannot start");
    return false;
  }
  const double dots_per_mm = printer.resolution() / 25.4;
  for (int page = 1; page <= report.page_count(); ++page) {
    // Starting the painter already opens the first page; a new page before it would leave a blank
    // sheet.
    if (page > 1) printer.newPage();
    report.paint_page(painter, page, dots_per_mm);
  }
  painter.end();
  return true;
}

bool save_report(TxtRep& report, const QString& path) {
  if (path.isEmpty()) return false;
  if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double dots_per_mm = printer.resolution() / 25.4;
    for (int page = 1; page <= report.page_count(); ++page) {
      if (page > 1) printer.newPage();
      report.paint_page(painter, page, dots_per_mm);
    }
    return painter.end();
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // Lines are written from the split list, so each ends in CR LF whatever break the source text
  // had.
  for (const QString& line : report.lines()) {
    const std::string bytes = plat::utf8_to_cp1251(line.toStdString()) + "\r\n";
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return false;
  }
  return true;
}

}  // namespace repvex
