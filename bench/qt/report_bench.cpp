// The text report through the report library's export: a 2,000-line report
// laid out and printed to PDF (ORDEL_PRINT_PDF), against the anchor, Qt itself
// drawing the same lines with QPainter on a QPdfWriter with the same font,
// page, margins and band rectangles, in the same run; goal within 1.5 times.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_main.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "repvex/repvex.h"

namespace {

// Times one pass of producing a 2,000-line report as PDF in two ways, through a function fetched
// from the loaded report library and through direct QPainter calls. A shared fixture, built on
// first use outside the timed loops, holds the same lines as one CP1251 text for the library and
// as a QString list for Qt. After its loop each benchmark checks file size and page count, so a
// run that printed too little is not taken for a fast one.
constexpr int kLines = 2000;

std::string line_utf8(int i) {
  return std::to_string(i) + (i % 2 ? " Шкаф-купе «Север», панель ДСП 16 мм, кромка 2 мм" : " Cabinet door, hinge set, 1 250,00");
}

struct Setup {
  Setup() {
    // QApplication keeps references to argc and argv, so these must live as long as the
    // application; hence static. The application is complete before Setup is, so it is destroyed
    // after it.
    static int argc = 3;
    static char a0[] = "report_bench", a1[] = "-platform", a2[] = "offscreen";
    static char* argv[] = {a0, a1, a2, nullptr};
    static QApplication app(argc, argv);
    plat::set_program_folder(REPVEX_BENCH_PROGRAM_DIR);
    lib = plat::DynLib::load("Repvex.DLL");
    if (!lib) bench_differ("libRepvex.so does not load: " + lib.error());
    create = lib.function<RepCreateReportsFn>("_CreateReports");
    folder = std::filesystem::temp_directory_path() / ("report_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string utf8;
    for (int i = 1; i <= kLines; ++i) {
      utf8 += line_utf8(i) + "\r\n";
      lines.push_back(QString::fromStdString(line_utf8(i)));
    }
    text = plat::utf8_to_cp1251(utf8);
  }
  ~Setup() { std::filesystem::remove_all(folder); }
  plat::DynLib lib;
  RepCreateReportsFn create = nullptr;
  std::filesystem::path folder;
  std::string text;
  QStringList lines;
};

// Pages of a PDF Qt wrote: its page objects ("/Type /Page", not "/Pages").
int pdf_pages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int pages = 0;
  for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

// Rounds up: 2060 / 61 gives 33, that is 32 full pages with 1,952 lines and a last one with 48.
constexpr int kPages = (kLines + 60) / 61;  // 61 bands a page

Setup& setup() {
  static Setup s;
  return s;
}

void BM_RepvexTextReportToPdf(benchmark::State& state) {
  Setup& s = setup();
  const std::string pdf = (s.folder / "library.pdf").string();
  // Static because the benchmark function is entered again for each repetition; the count goes on
  // and no path is used twice.
  static long pass = 0;
  for (auto _ : state) {
    // A new path each pass: every job goes to the path itself.
    setenv("ORDEL_PRINT_PDF", (pdf + std::to_string(++pass)).c_str(), 1);
    benchmark::DoNotOptimize(s.create(nullptr, "TxtRep", "", s.text.c_str()));
  }
  // The file numbered 1 comes from the very first pass, so it exists whenever this check is
  // reached.
  bench_require(std::filesystem::file_size(pdf + "1") > 10000 && pdf_pages(pdf + "1") == kPages,
                "the library's PDF has another page count");
}

void BM_QtPainterOnPdfWriter(benchmark::State& state) {
  Setup& s = setup();
  const QString pdf = QString::fromStdString((s.folder / "qt.pdf").string());
  for (auto _ : state) {
    QPdfWriter writer(pdf);
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Declared after the writer, so it is destroyed first and ends painting while the writer still
    // exists. Finishing the file thus falls inside the timed pass.
    QPainter painter(&writer);
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(9);
    painter.setFont(font);
    const double mm = writer.resolution() / 25.4;
    for (int i = 0; i < s.lines.size(); ++i) {
      const int row = i % 61;
      if (i && row == 0) writer.newPage();
      // With zero margins the coordinates start at the paper's corner. The last row, 60, spans 280
      // to 284.5 mm, within A4's 297.
      const QRectF band(10 * mm, (10 + row * 4.5) * mm, 190 * mm, 4.5 * mm);
      painter.setClipRect(band);
      painter.drawText(band, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, s.lines[i]);
    }
  }
  bench_require(std::filesystem::file_size(pdf.toStdString()) > 10000 && pdf_pages(pdf.toStdString()) == kPages,
                "Qt's PDF has another page count");
}

// Repetitions(5) adds "/repeats:5" to the registered name, and the ratio below has to spell it the
// same way.
BENCHMARK(BM_RepvexTextReportToPdf)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_QtPainterOnPdfWriter)->Unit(benchmark::kMillisecond)->Repetitions(5);

const bool kRatios[] = {
    bench_ratio({"text report to PDF through the library / QPainter on QPdfWriter", "BM_RepvexTextReportToPdf/repeats:5",
                 "BM_QtPainterOnPdfWriter/repeats:5", {}, 1.5, true}),
};

}  // namespace
