// The render status report, the placement of the objects-information window
// and the automation object's record.
#include "ui/dialogs/render_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "frame/tests/frame_test_env.h"

namespace {

class RenderStatusTest : public frame_test::StoreTest {};

// Cuts at each CR LF, so an empty line gives an empty string: "a", CR LF, CR LF gives "a" and "".
// The check at the end fails if text is left after the last CR LF.
std::vector<std::string> report_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = report.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(report.substr(at, end - at));
  EXPECT_EQ(at, report.size()) << "every line ends with CR LF";
  return lines;
}

// The value part of a report line: what follows the padded label.
std::string report_value(const std::string& line, int id) {
  // The label must open the line. The blanks after it are padding, and a line with nothing else
  // gives an empty value.
  const std::string label = txt_load(id);
  EXPECT_EQ(line.compare(0, label.size(), label), 0) << line;
  const std::size_t value = line.find_first_not_of(' ', label.size());
  return value == std::string::npos ? "" : line.substr(value);
}

TEST_F(RenderStatusTest, WithoutARenderingTimeTheReportHasSixLines) {
  RENDER_STATUS_RECORD r{};
  // The time stays 0, which leaves out the rendering part. Digits are grouped in threes by blanks:
  // 1234567 shows as "1 234 567", while 999 needs none.
  r.first[0] = 1234567;
  r.first[1] = 12;
  r.second[0] = 1000;
  r.second[1] = 999;
  const std::vector<std::string> lines = report_lines(BuildObjectStatusText(r));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(report_value(lines[0], 6303), "1 234 567");
  EXPECT_EQ(report_value(lines[1], 6292), "12");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(report_value(lines[3], 6304), "1 000");
  EXPECT_EQ(report_value(lines[4], 6305), "999");
  EXPECT_EQ(lines[5], "");
  // The values start in one column, one past the longest label.
  EXPECT_EQ(lines[0].find('1'), lines[1].find('1'));
}

TEST_F(RenderStatusTest, ARenderedPictureAddsItsTimeSizeAndCounters) {
  RENDER_STATUS_RECORD r{};
  // A time other than 0 adds ten lines to the six. One gives the size and another the product,
  // 1600 * 1200 = 1 920 000. The last counter, rest[5], is 10 + 5 and closes the report.
  r.time_ms = 1500;
  r.size[0] = 1600;
  r.size[1] = 1200;
  for (int i = 0; i < 6; ++i) r.rest[i] = 10 + i;
  const std::vector<std::string> lines = report_lines(BuildObjectStatusText(r));
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_EQ(report_value(lines[7], 6306), "1600 x 1200");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(report_value(lines[9], 6296), "1 920 000");
  EXPECT_EQ(report_value(lines[15], 6302), "15");
}

TEST_F(RenderStatusTest, ALineThatWouldPassTheCapacityIsLeftOutWhole) {
  // The label is padded to 4 and CR LF adds 2. "cdef" makes 4 + 4 + 2 = 10 and would reach 1000,
  // so it is refused and the report stays as it was; "cde" makes 9 and ends at 999.
  std::string report(990, 'x');
  EXPECT_FALSE(report_line_text(report, 4, "ab", "cdef"));  // 990 + 10 reaches 1000
  EXPECT_EQ(report.size(), 990u);
  EXPECT_TRUE(report_line_text(report, 4, "ab", "cde"));
  EXPECT_EQ(report.substr(990), "ab  cde\r\n");
}

TEST_F(RenderStatusTest, ThePlacementComesBackAndIsZeroWhenNeverSaved) {
  opt_clear();
  // Not zero before loading, so the zeros must come from the load.
  tree_info_rect = {5, 6, 7, 8};
  LoadTreeObjInfoRect();
  EXPECT_EQ(std::vector<int>({tree_info_rect.left, tree_info_rect.top, tree_info_rect.right, tree_info_rect.bottom}),
            std::vector<int>({0, 0, 0, 0}));
  tree_info_rect = {10, 20, 300, 400};
  SaveTreeObjInfoRect();
  // Cleared between saving and loading, so the values can come back only from the settings.
  tree_info_rect = {};
  LoadTreeObjInfoRect();
  EXPECT_EQ(std::vector<int>({tree_info_rect.left, tree_info_rect.top, tree_info_rect.right, tree_info_rect.bottom}),
            std::vector<int>({10, 20, 300, 400}));
  opt_clear();
}

TEST_F(RenderStatusTest, TheAutomationRecordIsNullUntilAnObjectIsSet) {
  EXPECT_EQ(tree_info_record(), nullptr);
  // The record starts 1704 bytes into the object. The buffer is larger than that so the address
  // lies inside it; just the pointer is compared and nothing is read.
  std::vector<char> object(2048);
  tree_info_object = object.data();
  EXPECT_EQ(tree_info_record(), object.data() + 1704);
  // Reset while the buffer still exists, as the global would otherwise point to freed memory after
  // the test.
  tree_info_object = nullptr;
}

}  // namespace
