/*
 * Builds the render status report line by line in a string of limited size, and adds a folder
 * chooser, the saving and loading of a window placement, and access to a part of an object. The
 * report lines all pass through report_append, which enforces the limit. The placement lives in
 * tree_info_rect, which is written to and read from the named settings.
 */
#include "ui/dialogs/render_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/strtools.h"
#include "frame/bars/status_bar.h"
#include "ui/files/pathdlg.h"

namespace {

constexpr int kFirstLabel = 6291, kLastLabel = 6306;
constexpr int kLabelFirst0 = 6303, kLabelFirst1 = 6292, kLabelSecond0 = 6304, kLabelSecond1 = 6305;
constexpr int kLabelTime = 6291, kLabelSize = 6306, kLabelPixels = 6296, kLabelRest = 6297;
constexpr int kCaption = 9001, kPrompt = 9002;
constexpr int kPathMax = 259;
constexpr int kTreeInfoOffset = 1704;
// In the order left, top, right, bottom; saving and loading both pair names with sides by this
// index.
constexpr const char* kRectNames[4] = {"TreeObjInfo.Left", "TreeObjInfo.Top", "TreeObjInfo.Right",
                                       "TreeObjInfo.Bottom"};

std::string grouped(std::int64_t value) {
  std::string text = std::to_string(value);
  text_group_digits(text, ' ');
  return text;
}

}  // namespace

TREE_INFO_RECT tree_info_rect{};
void* tree_info_object = nullptr;

bool report_append(std::string& report, const std::string& text) {
  // One character below the capacity is the most allowed: 990 characters take 9 more, giving 999,
  // but a text of 10 is dropped whole.
  if (report.size() + text.size() >= static_cast<std::size_t>(REPORT_CAPACITY)) return false;
  report += text;
  return true;
}

bool report_line_text(std::string& report, int width, const char* label, const char* text) {
  std::string line = label ? label : "";
  // A label longer than the width is not cut; its value then follows directly.
  if (static_cast<int>(line.size()) < width) line.append(static_cast<std::size_t>(width) - line.size(), ' ');
  line += text ? text : "";
  line += "\r\n";
  return report_append(report, line);
}

bool report_line_int(std::string& report, int width, std::int64_t value, const char* label) {
  return report_line_text(report, width, label, grouped(value).c_str());
}

std::string BuildObjectStatusText(const RENDER_STATUS_RECORD& r) {
  std::string report;
  int width = 0;
  for (int id = kFirstLabel; id <= kLastLabel; ++id) width = std::max(width, static_cast<int>(std::strlen(txt_load(id))));
  // One more than the longest label, so that at least one blank stands before each value.
  ++width;
  report_line_int(report, width, r.first[0], txt_load(kLabelFirst0));
  report_line_int(report, width, r.first[1], txt_load(kLabelFirst1));
  report_append(report, "\r\n");
  report_line_int(report, width, r.second[0], txt_load(kLabelSecond0));
  report_line_int(report, width, r.second[1], txt_load(kLabelSecond1));
  report_append(report, "\r\n");
  if (r.time_ms == 0) return report;
  char duration[64];
  duration_format(r.time_ms, duration, sizeof duration);
  report_line_text(report, width, txt_load(kLabelTime), duration);
  const std::string size = std::to_string(r.size[0]) + " x " + std::to_string(r.size[1]);
  report_line_text(report, width, txt_load(kLabelSize), size.c_str());
  report_append(report, "\r\n");
  // Widened before multiplying, because 50000 x 50000 is 2500000000 and does not fit in 32 bits.
  report_line_int(report, width, static_cast<std::int64_t>(r.size[0]) * r.size[1], txt_load(kLabelPixels));
  // The six labels are consecutive texts, 6297 to 6302, so their order must match that of rest.
  for (int i = 0; i < 6; ++i) report_line_int(report, width, r.rest[i], txt_load(kLabelRest + i));
  return report;
}

int path_choose_folder(char* path) {
  char chosen[PATH_BUFFER_SIZE];
  std::snprintf(chosen, sizeof chosen, "%s", path);
  const int r = path_dialog_run(txt_load(kCaption), txt_load(kPrompt), chosen);
  // The chooser works on a local copy, so path changes only on acceptance. It must have room for
  // 260 bytes, the last for the NUL.
  if (r == 1) std::snprintf(path, static_cast<std::size_t>(kPathMax) + 1, "%s", chosen);
  return r;
}

void SaveTreeObjInfoRect() {
  const std::int32_t sides[4] = {tree_info_rect.left, tree_info_rect.top, tree_info_rect.right, tree_info_rect.bottom};
  for (int i = 0; i < 4; ++i) opt_set_int(kRectNames[i], sides[i]);
}

void LoadTreeObjInfoRect() {
  tree_info_rect = {opt_get_int(kRectNames[0], 0), opt_get_int(kRectNames[1], 0), opt_get_int(kRectNames[2], 0),
                    opt_get_int(kRectNames[3], 0)};
}

void* tree_info_record() {
  // Nothing in the program sets the object: without one there is no record.
  return tree_info_object ? static_cast<char*>(tree_info_object) + kTreeInfoOffset : nullptr;
}
