// Printing the text report to PDF (ORDEL_PRINT_PDF): the pages, their size,
// the lines in order with Cyrillic intact, where the lines stand, as the
// poppler tools read the file; the preview's print gives the same text.
#include <gtest/gtest.h>

#include <QPrinterInfo>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "libs/reports/qt/tests/preview_fixture.h"
#include "platform/text/codepage.h"
#include "platform/ui/modal_hooks.h"
#include "repvex/repvex.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace {

// PDF coordinates count 72 points to the inch, so 10 mm is about 28.35 points.
constexpr double kMm = 72 / 25.4;  // points

std::string run(const std::string& name, const std::vector<std::string>& args) {
  const ordel_test::ProgramRun r = ordel_test::run_program(ordel_test::find_on_path(name), args);
  // A failed tool marks the test as failed but does not stop it, and its output is still returned.
  EXPECT_EQ(r.status, 0) << name << ": " << r.output;
  return r.output;
}

// The report's lines, UTF-8: Cyrillic and Latin.
std::vector<std::string> sample_lines(int n) {
  std::vector<std::string> lines;
  // The number makes each line unique, so a lost, repeated or swapped line shows in a comparison.
  // The sample keeps to characters that Windows-1251 has, since as_text converts it to that code
  // page.
  for (int i = 1; i <= n; ++i)
    lines.push_back((i % 2 ? "Строка отчёта " : "Line of the report ") + std::to_string(i) + " — «Ёлка» ok");
  return lines;
}

std::string as_text(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its CR LF too; the report does not count that as the start of another line.
  for (const std::string& l : lines) text += l + "\r\n";
  return plat::utf8_to_cp1251(text);
}

// The pages of pdftotext -layout, each a list of its lines without trailing blanks.
std::vector<std::vector<std::string>> pages_of(const std::string& pdf) {
  std::vector<std::vector<std::string>> pages(1);
  std::string line;
  for (char c : run("pdftotext", {"-layout", pdf, "-"})) {
    // pdftotext ends each page with a form feed, the last one too. Three pages therefore leave an
    // empty fourth entry, which the loop at the end drops.
    if (c == '\f') {
      pages.emplace_back();
    } else if (c == '\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      // Blank lines are left out, so the counts match the report's only because sample_lines makes
      // no blank ones.
      if (!line.empty()) pages.back().push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  while (!pages.empty() && pages.back().empty()) pages.pop_back();
  return pages;
}

// Directs the print jobs of each test to out.pdf in a temporary folder of its own. The parent
// window also starts the application and records message boxes, which tests without a form need as
// well.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ORDEL_REQUIRE_ORACLE(!ordel_test::find_on_path("pdfinfo").empty() && !ordel_test::find_on_path("pdftotext").empty()) << "poppler-utils are not installed";
    setenv("ORDEL_PRINT_PDF", (folder.str() + "out.pdf").c_str(), 1);
  }
  // The variable belongs to the whole process, so a later test would otherwise inherit a path into
  // this test's folder.
  void TearDown() override { unsetenv("ORDEL_PRINT_PDF"); }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path())) names.push_back(e.path().filename());
    // Directory order is unspecified. Sorted, "out-2.pdf" comes before "out.pdf", because '-' is
    // less than '.'.
    std::sort(names.begin(), names.end());
    return names;
  }

  repvex_test::ParentWindow parent;
  ordel_test::TempFolder folder{"repvex_print"};
};

TEST_F(PrintTest, ADirectPrintWritesTheLinesOnA4Pages) {
  const std::vector<std::string> lines = sample_lines(130);
  // Without an owning form the report is printed at once and no handle comes back. Null is thus
  // the answer to a successful print too, and only the file proves it.
  EXPECT_EQ(_CreateReports(nullptr, "txtrep", "title", as_text(lines).c_str()), nullptr);
  ASSERT_EQ(files(), (std::vector<std::string>{"out.pdf"}));
  const std::string pdf = folder.str() + "out.pdf";

  const std::string info = run("pdfinfo", {pdf});
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info;
  std::smatch size;
  ASSERT_TRUE(std::regex_search(info, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
  // A4 is 210 x 297 mm, which is 595.3 x 841.9 points.
  EXPECT_NEAR(std::stod(size[1]), 595, 1);
  EXPECT_NEAR(std::stod(size[2]), 842, 1);

  // 61 lines a full page, in order, Cyrillic intact.
  const auto pages = pages_of(pdf);
  ASSERT_EQ(pages.size(), 3u);
  // 130 lines fill two pages of 61 and leave 8 for the third.
  EXPECT_EQ(pages[0].size(), 61u);
  EXPECT_EQ(pages[1].size(), 61u);
  std::vector<std::string> read;
  for (const auto& page : pages) read.insert(read.end(), page.begin(), page.end());
  EXPECT_EQ(read, lines);

  // Where the lines of page 1 stand: the first word of each line.
  const std::string bbox = run("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
  const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">)re");
  std::vector<double> tops;
  double left = 0;
  for (auto it = std::sregex_iterator(bbox.begin(), bbox.end(), word); it != std::sregex_iterator(); ++it) {
    const double top = std::stod((*it)[2]);
    // Words of one line share their top, while the next line stands about 12.76 points lower. A
    // tolerance of 1 point therefore keeps just the first word of each line.
    if (!tops.empty() && std::fabs(top - tops.back()) < 1) continue;  // the same line
    if (tops.empty()) left = std::stod((*it)[1]);
    tops.push_back(top);
    const double height = std::stod((*it)[3]) - top;
    EXPECT_GT(height, 9 * 1.0);  // a 9 pt font's glyph box: its size and a little more
    EXPECT_LT(height, 9 * 1.3);
  }
  ASSERT_EQ(tops.size(), 61u);
  EXPECT_NEAR(tops[0], 10 * kMm, 0.5 * kMm);
  EXPECT_NEAR(left, 10 * kMm, 0.5 * kMm);
  // Neighbours are compared, not distances from the top, so the step of 4.5 mm can be held to 0.05
  // points.
  for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], 4.5 * kMm, 0.05) << i;

  // Another kind prints nothing.
  EXPECT_EQ(_CreateReports(nullptr, "Labels", "", as_text(lines).c_str()), nullptr);
  EXPECT_EQ(files().size(), 1u);
}

TEST_F(PrintTest, ThePreviewPrintsWhatItShows) {
  const std::vector<std::string> lines = sample_lines(70);
  void* form = _CreateRPvForm(parent.handle(), nullptr);
  void* report = _CreateReports(form, "TxtRep", "", as_text(lines).c_str());
  // The form is never shown: an attached report is enough for printing.
  _RPvFormAction(form, REP_ATTACH, report);
  _RPvFormAction(form, REP_PRINT, nullptr);
  _RPvFormAction(form, REP_PRINT, nullptr);
  // Later jobs are numbered.
  ASSERT_EQ(files(), (std::vector<std::string>{"out-2.pdf", "out.pdf"}));
  // 70 lines make one page of 61 and one of 9, so the order across a page break is checked as
  // well.
  const auto pages = pages_of(folder.str() + "out.pdf");
  ASSERT_EQ(pages.size(), 2u);
  std::vector<std::string> read = pages[0];
  read.insert(read.end(), pages[1].begin(), pages[1].end());
  EXPECT_EQ(read, lines);
  EXPECT_EQ(pages_of(folder.str() + "out-2.pdf"), pages);
  // Printer setup: a modal section that plays the answer script's dialog
  // steps, then is cancelled; it writes nothing.
  static int sections = 0;
  // The first hook counts the modal sections entered. The counter is static so that a lambda
  // without captures can reach it.
  plat::set_modal_hooks([](int) { return ++sections; }, [] { return 0; });
  const std::string grab = folder.str() + "setup.png";
  parent.boxes.ui().load_answer_script("dialog\ngrab " + grab + "\n");
  _RPvFormAction(form, REP_PRINTER_SETUP, nullptr);
  // The hooks are global, so they are taken out before the checks.
  plat::set_modal_hooks(nullptr, nullptr);
  EXPECT_EQ(sections, 1);
  EXPECT_TRUE(std::filesystem::exists(grab));
  // With the picture gone, the final count of two files covers just the two print jobs.
  std::filesystem::remove(grab);
  _RPvFormAction(form, REP_DELETE, nullptr);
  EXPECT_EQ(files().size(), 2u);
}

TEST_F(PrintTest, WithoutPrinterOrFileABoxSaysSo) {
  // Undoes what SetUp set, leaving a default printer as the one possible target. On a machine that
  // has one, the test is skipped before it could print on paper.
  unsetenv("ORDEL_PRINT_PDF");
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  EXPECT_EQ(_CreateReports(nullptr, "TxtRep", "", as_text(sample_lines(3)).c_str()), nullptr);
  ASSERT_EQ(parent.boxes.count(), 1u);
  EXPECT_EQ(plat::cp1251_to_utf8(parent.boxes.last_text()), "Принтер не установлен: печатать не на чем.");
  EXPECT_TRUE(files().empty());
}

}  // namespace
