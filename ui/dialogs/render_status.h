// Small services of the dialogs: the text of the render status report, the
// folder chooser that edits a path in place, the saved placement of the
// objects-information window and the record the screen automation object
// hands on.
#pragma once

#include <cstdint>
#include <string>

// What the rendering status dialog counts. The meaning of the counters is the
// dialog's; the report only places them.
struct RENDER_STATUS_RECORD {
  std::int32_t first[2];    // shown first
  std::int32_t second[2];   // after an empty line
  std::int32_t time_ms;     // 0: nothing was rendered, the report ends there
  std::int32_t size[2];     // the picture's width and height
  std::int32_t rest[6];     // shown after the pixel count
};

constexpr int REPORT_CAPACITY = 1000;

// The report: one "label  value" line a value, CR LF ended, the labels padded
// to the longest of texts 6291..6306 plus one blank, numbers grouped in
// threes by blanks. At most 999 characters: a line that would pass them is
// left out whole.
std::string BuildObjectStatusText(const RENDER_STATUS_RECORD& record);

// Appends a text when the report stays below its capacity; false when dropped.
bool report_append(std::string& report, const std::string& text);
// "label", blanks to the width, the value, CR LF.
bool report_line_int(std::string& report, int width, std::int64_t value, const char* label);
bool report_line_text(std::string& report, int width, const char* label, const char* text);

// The folder chooser (caption text 9001, prompt 9002) started at path (260
// bytes); an accepted folder is written back, cut to 259 characters, and 1
// returned; otherwise path is left as it was and the result is -1.
int path_choose_folder(char* path);

// The placement of the objects-information window, kept in the named
// settings "TreeObjInfo.Left", ".Top", ".Right" and ".Bottom" (0 when none).
struct TREE_INFO_RECT {
  std::int32_t left, top, right, bottom;
};
extern TREE_INFO_RECT tree_info_rect;
void SaveTreeObjInfoRect();
void LoadTreeObjInfoRect();

// The part the screen automation object passes on for its property 55: the
// bytes from offset 1704 of the object set here, or null while none is set.
extern void* tree_info_object;
void* tree_info_record();
