// The text report: A4 portrait, 10 mm margins, one band of 4.5 x 190 mm per
// line, the line in "Courier New" 9 pt (fontconfig gives Liberation Mono).
// A line too long for the band wraps inside it and is cut at the band's
// height, so one line is one band and a page holds 61. One renderer paints a
// page on any device: the preview's images and the printer.
#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;
class QPrinter;

namespace repvex {

class RPvForm;

class TxtRep {
 public:
  static constexpr double kPageWidthMm = 210, kPageHeightMm = 297, kMarginMm = 10;
  static constexpr double kBandHeightMm = 4.5, kBandWidthMm = 190;
  static constexpr double kFontPoints = 9;

  // text: Windows-1251, split into lines at CR LF, LF or CR.
  TxtRep(RPvForm* owner, const char* text);
  ~TxtRep();
  TxtRep(const TxtRep&) = delete;
  TxtRep& operator=(const TxtRep&) = delete;

  void* token() const { return token_; }
  RPvForm* owner() const { return owner_; }
  // The form that previews the report (code 166), null when none, and how
  // that form lets go of the report's pages when the report goes (set with it).
  RPvForm* preview = nullptr;
  void (*release_preview)(RPvForm* form) = nullptr;

  static int lines_per_page();
  int page_count() const;  // at least 1: an empty report prints one empty page
  const QStringList& lines() const { return lines_; }
  // Paints page `page` (1-based) on a device of `dots_per_mm`, whose origin is
  // the paper's top-left corner; the font's size follows the device's DPI.
  void paint_page(QPainter& painter, int page, double dots_per_mm) const;

  // The printer setup (code 165) and what printing keeps of it.
  QPrinter& printer();

 private:
  void* token_;
  RPvForm* owner_;
  QStringList lines_;
  std::unique_ptr<QPrinter> printer_;
};

// Prints every page: to PDF when ORDEL_PRINT_PDF names a file (the first job
// to it, later ones numbered "-2", "-3" before the extension), else on the
// default printer; with neither, a box says no printer is installed. False
// when nothing was printed.
bool print_report(TxtRep& report);

// Saves the report: a path ending in ".pdf" (any case) gets the pages as PDF,
// any other the text, Windows-1251 lines ended by CR LF. False when the file
// cannot be written.
bool save_report(TxtRep& report, const QString& path);

}  // namespace repvex
