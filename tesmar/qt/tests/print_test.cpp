// Printing the editors' text: to PDF under ORDEL_PRINT_PDF, as the poppler
// tools read it back; later jobs numbered; no printer and no file: one box.
#include <gtest/gtest.h>

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinterInfo>
#include <Qsci/qsciprinter.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/settings/registry.h"
#include "platform/text/codepage.h"
#include "tesmar/qt/app.h"
#include "tesmar/qt/editor.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace {

using tesmar::qt::TesmarApp;

std::string run(const std::string& name, const std::vector<std::string>& args) {
  const ordel_test::ProgramRun r = ordel_test::run_program(ordel_test::find_on_path(name), args);
  EXPECT_EQ(r.status, 0) << name << ": " << r.output;
  return r.output;
}

class Printing : public tesmar_test::QtFixture {
 protected:
  void SetUp() override {
    plat::set_registry_file(folder_.str() + "registry.reg");
    setenv("ORDEL_PRINT_PDF", (folder_.str() + "out.pdf").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("ORDEL_PRINT_PDF");
    plat::set_registry_file("");
  }

  // A VBScript file of `n` lines, odd ones Cyrillic (CR LF; literals are Windows-1251).
  std::string script(int n) const {
    std::string text;
    for (int i = 1; i <= n; ++i) text += (i % 2 ? "' Строка сценария " : "Dim line") + std::to_string(i) + "\r\n";
    const std::string path = folder_.str() + "a.vbs";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  ordel_test::TempFolder folder_{"tesmar_print"};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(Printing, TheEditorsTextGoesToNumberedPdfJobs) {
  ORDEL_REQUIRE_ORACLE(!ordel_test::find_on_path("pdfinfo").empty() && !ordel_test::find_on_path("pdftotext").empty()) << "poppler-utils are not installed";
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  // Nothing open: nothing to print.
  EXPECT_FALSE(app.frame()->run_command(tesmar::qt::kCmdPrint));
  ASSERT_TRUE(app.frame()->open_file(script(200)));
  ASSERT_TRUE(app.frame()->run_command(tesmar::qt::kCmdPrint));
  ASSERT_TRUE(app.frame()->run_command(tesmar::qt::kCmdPrint));
  const std::string first = folder_.str() + "out.pdf", second = folder_.str() + "out-2.pdf";
  ASSERT_TRUE(std::filesystem::exists(first));
  ASSERT_TRUE(std::filesystem::exists(second));

  const std::string info = run("pdfinfo", {first});
  const std::size_t at = info.find("Pages:");
  ASSERT_NE(at, std::string::npos) << info;
  EXPECT_GT(std::stoi(info.substr(at + 6)), 1) << info;  // 200 lines fill more than a page
  const std::string text = run("pdftotext", {first, "-"});
  for (const char* line : {"' Строка сценария 1", "Dim line2", "' Строка сценария 199", "Dim line200"})
    EXPECT_NE(text.find(plat::cp1251_to_utf8(line)), std::string::npos) << plat::cp1251_to_utf8(line);
  // The text of the view, not an edited copy: the second job reads the same.
  EXPECT_EQ(run("pdftotext", {second, "-"}), text);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(Printing, PageSetupIsKeptAndWithoutPrinterOrFileABoxSaysSo) {
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  ASSERT_TRUE(app.frame()->open_file(script(3)));
  // The setup dialog runs as a scripted modal section and comes back.
  app.frame()->printer().setPageOrientation(QPageLayout::Landscape);
  EXPECT_TRUE(app.frame()->run_command(tesmar::qt::kCmdPrintSetup));
  EXPECT_EQ(app.frame()->printer().pageLayout().orientation(), QPageLayout::Landscape);

  unsetenv("ORDEL_PRINT_PDF");
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  EXPECT_FALSE(app.frame()->print_active());
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_NE(boxes_.last_text().find("Принтер не установлен"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_.str() + "out.pdf"));
}

TEST_F(Printing, DirectPrintAsksNothingAndThePreviewShowsThePages) {
  ORDEL_REQUIRE_ORACLE(!ordel_test::find_on_path("pdftotext").empty()) << "poppler-utils are not installed";
  TesmarApp app;
  ASSERT_TRUE(app.init_instance({}));
  EXPECT_FALSE(app.frame()->run_command(tesmar::qt::kCmdPrintDirect));
  EXPECT_FALSE(app.frame()->run_command(tesmar::qt::kCmdPrintPreview));
  ASSERT_TRUE(app.frame()->open_file(script(120)));
  ASSERT_TRUE(app.frame()->run_command(tesmar::qt::kCmdPrintDirect));
  const std::string text = run("pdftotext", {folder_.str() + "out.pdf", "-"});
  EXPECT_NE(text.find(plat::cp1251_to_utf8("' Строка сценария 119")), std::string::npos) << text;

  // The preview lays out the same pages and prints nothing by itself.
  using Step = plat::HeadlessUi::DialogStep;
  const std::string grab = folder_.str() + "preview.png";
  Step take_picture, close;
  take_picture.kind = Step::Grab, take_picture.text = grab;
  close.kind = Step::Esc;
  boxes_.ui().push_dialog_steps({take_picture, close});
  EXPECT_TRUE(app.frame()->run_command(tesmar::qt::kCmdPrintPreview));
  const QImage picture(QString::fromStdString(grab));
  ASSERT_FALSE(picture.isNull());
  // A page is white with dark text on it; the window around it is neither.
  int white = 0, dark = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      if (c.lightness() == 255) ++white;
      else if (c.lightness() < 96) ++dark;
    }
  EXPECT_GT(white, picture.width() * picture.height() / 10);
  EXPECT_GT(dark, 50);
  EXPECT_FALSE(std::filesystem::exists(folder_.str() + "out-2.pdf"));
  EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
