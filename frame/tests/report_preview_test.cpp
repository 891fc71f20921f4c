// The report preview without a screen: the window record and the library's
// form made offscreen, the page commands, printing to PDF from the window and
// directly (pages counted by pdfinfo), and a failing creation leaving nothing.
#include "frame/report_preview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/binding/libbind.h"
#include "frame/registration/ui_register.h"
#include "frame/tests/frame_test_env.h"
#include "frame/window/frame_host.h"
#include "platform/ui/window.h"
#include "platform/ui/window_headless.h"

namespace {

// The page count pdfinfo reads from a file; -1 when it cannot.
int pdf_pages(const std::string& path) {
  // popen succeeds even when the shell finds no pdfinfo; then no line arrives and pages keeps its
  // -1. The quotes let the path hold spaces, and the blank in the scan format matches any run of
  // blanks before the number.
  FILE* p = popen(("pdfinfo '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return -1;
  char line[256];
  int pages = -1;
  while (std::fgets(line, sizeof line, p))
    if (std::sscanf(line, "Pages: %d", &pages) == 1) break;
  // A match leaves the loop early, so the stream is closed here for both ways out.
  pclose(p);
  return pages;
}

class ReportPreviewTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    plat::wnd_set_layer(&windows_);
    ASSERT_EQ(ui_register_classes(), 1);
    report_preview_install();
    headless_frame_host().reset();
    // At 61 lines a page, 70 lines fill one page and leave 9 for a second, so the next-page
    // command has somewhere to go.
    for (int i = 1; i <= 70; ++i) text_ += "line " + std::to_string(i) + "\r\n";
  }
  void TearDown() override {
    // The variable belongs to the whole process; left set, it would hand this test's path to the
    // next one.
    unsetenv("ORDEL_PRINT_PDF");
    headless_frame_host().reset();
    // The layer points into this fixture, so it is taken back before windows_ is destroyed.
    plat::wnd_set_layer(nullptr);
    StoreTest::TearDown();
  }
  plat::HeadlessWindows windows_;
  ordel_test::TempFolder out_{"preview_pdf"};
  std::string text_;
};

TEST_F(ReportPreviewTest, APreviewOffscreenPagesAndPrintsToPdf) {
  ASSERT_EQ(report_preview_open("TxtRep", std::string(300, 'T').c_str(), text_.c_str()), 1);
  PREVIEW_RECORD* r = report_preview_active();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::string(r->title), std::string(257, 'T'));  // cut, never past the field
  EXPECT_EQ(r->page_count, 2);
  EXPECT_EQ(r->current_page, 1);
  EXPECT_EQ(report_preview_command(r->child, PREVIEW_NEXT_PAGE), 1);
  EXPECT_EQ(r->current_page, 2);
  const std::string pdf = out_.str() + "window.pdf";
  setenv("ORDEL_PRINT_PDF", pdf.c_str(), 1);
  report_preview_command(r->child, PREVIEW_PRINT);
  EXPECT_EQ(pdf_pages(pdf), 2);
  report_preview_command(r->child, PREVIEW_CLOSE);
  EXPECT_EQ(report_preview_active(), nullptr);
}

TEST_F(ReportPreviewTest, PrintingDirectlyNeedsNoWindow) {
  const std::string pdf = out_.str() + "direct.pdf";
  setenv("ORDEL_PRINT_PDF", pdf.c_str(), 1);
  std::string long_text;
  // Three times 70 lines make 210: three full pages take 183, and the last 27 need a fourth.
  for (int i = 0; i < 3; ++i) long_text += text_;
  EXPECT_EQ(report_print_direct("TxtRep", "Title", long_text.c_str()), 1);
  EXPECT_EQ(pdf_pages(pdf), 4);  // 210 lines, 61 a page
  EXPECT_TRUE(headless_frame_host().children().empty());
}

TEST_F(ReportPreviewTest, AKindTheLibraryDoesNotKnowOpensNoWindow) {
  EXPECT_EQ(report_preview_open("NoSuchReport", "t", text_.c_str()), 0);
  EXPECT_EQ(report_preview_active(), nullptr);
}

// A command id and the state word expected for it while the report has a single page.
struct OneCase {
  std::int32_t id;
  std::uint16_t state;
};

TEST_F(ReportPreviewTest, AOnePageReportLeavesThePageCommandsDisabled) {
  ASSERT_EQ(report_preview_open("TxtRep", "one", "a single line"), 1);
  for (const OneCase c : {OneCase{PREVIEW_FIRST_PAGE, 512}, OneCase{PREVIEW_PREVIOUS_PAGE, 512},
                          OneCase{PREVIEW_NEXT_PAGE, 512}, OneCase{PREVIEW_LAST_PAGE, 512},
                          OneCase{PREVIEW_ZOOM_IN, 0}, OneCase{PREVIEW_FIT_PAGE, 256}, OneCase{PREVIEW_FIT_WIDTH, 0}}) {
    // Starting from 0xFFFF, which no case expects, shows a call that reports success without
    // writing the state; a start of 0 would hide that for the two zero cases.
    std::uint16_t s = 0xFFFF;
    EXPECT_EQ(report_preview_command_state(0, c.id, &s), 1) << c.id;
    EXPECT_EQ(s, c.state) << c.id;
  }
  std::uint16_t s = 0;
  EXPECT_EQ(report_preview_command_state(0, 1600, &s), 0);  // not the preview's
  EXPECT_EQ(report_preview_command_state(1, 1562, &s), 1);
  EXPECT_EQ(s, 256);
  // WM_USER 4 with 125: zoom 125, no preset equals it, the index stays.
  PREVIEW_RECORD* r = report_preview_active();
  ASSERT_NE(r, nullptr);
  // Kept from before the zoom, so the check below compares with whatever the preview chose on
  // opening.
  const int preset = r->preset;
  plat::wnd_send(r->client, plat::WM_USER, 4, 125);
  EXPECT_EQ(r->zoom, 125);
  EXPECT_EQ(r->zoom_mode, 2);
  EXPECT_EQ(r->preset, preset);
  // Zooming in works from a value that is not a preset: 125 goes up to 150.
  report_preview_command(r->child, PREVIEW_ZOOM_IN);
  EXPECT_EQ(r->zoom, 150);
  report_preview_command(r->child, PREVIEW_CLOSE);
}

}  // namespace
