// Previews of the files that are no pictures themselves: scenes (their
// header's picture and information), reports (their title), texts and macros
// (their first lines), model databases, fonts and prototype libraries
// (through the subsystems that know them).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/files/bfs.h"
#include "core/files/fileio.h"
#include "core/msg/txt.h"
#include "core/records/report.h"
#include "core/text/resfield.h"
#include "render/pictures/pictures.h"
#include "render/preview/preview.h"
#include "scene/file/scene_info.h"

// Shows what a file holds without loading it as a document. The _preview functions fill a picture
// window and text windows, while the _draw functions paint into a surface and rectangle the caller
// supplies. Scene headers, report titles and texts are read here and the helpers below lay them
// out; databases, fonts and prototype libraries are handed to the function pointers in
// pictures_seams, which may be null and are tested at each call. Texts pass through read_lines,
// preview_font and draw_lines, in that order, for both kinds of output.
PICTURES_SEAMS pictures_seams;

namespace {

// kSceneLabels is read by field, 0 to 3, through label(), kTextSize and kNoDatabasePicture at
// field 0; kSceneUnreadable and kReportInvalid are loaded as whole texts.
constexpr int kSceneLabels = 4012, kSceneUnreadable = 4230, kReportInvalid = 12576, kTextSize = 13972,
              kNoDatabasePicture = 13997;
constexpr int kMacroKind = 3;
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0x000000;

void set_text(plat::WindowHandle window, const std::string& text) {
  if (window) plat::ui().window_set_text(window, text.c_str());
}

// The usable area is the surface less inset on each side. With inset 2 a 100 by 60 surface gives
// (2, 2, 98, 58); one 4 wide gives left 2 and right 2 and is refused. The area is not set when the
// window is null or has no surface, so use it only on true.
bool area_of(plat::WindowHandle window, int inset, plat::Surface2D** surface, plat::UiRect* area) {
  *surface = window ? plat::ui().window_surface(window) : nullptr;
  if (!*surface) return false;
  *area = {inset, inset, (*surface)->width() - inset, (*surface)->height() - inset};
  return area->right > area->left && area->bottom > area->top;
}

std::string cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// One field of the record as the file dialogs show it; "" when absent.
std::string field(const SCENE_INFO* info, int kind) {
  char out[260];
  scene_info_text(info, kind, out, sizeof out, 1, 1);
  return out;
}

std::string label(int n) {
  const char* f = txt_res_field(kSceneLabels, n);
  return std::string(f ? f : "") + ": ";
}

// The file's lines (CR LF or LF), and its size in bytes; false when unreadable.
bool read_lines(const char* path, std::vector<std::string>& lines, std::int32_t* size) {
  void* block = nullptr;
  std::int32_t n = 0;
  // On failure neither lines nor size is touched.
  if (!path || file_read_whole(path, &block, &n) < 0) return false;
  const char* b = static_cast<const char*>(block);
  std::string line;
  for (std::int32_t i = 0; i < n; ++i) {
    if (b[i] == '\n') {
      // A CR goes only when it stands right before the LF; elsewhere it stays part of the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += b[i];
    }
  }
  // A last line without LF still counts, and a final LF adds no empty line: both "a LF b" and "a
  // LF b LF" give two lines.
  if (!line.empty()) lines.push_back(line);
  VFree(block);
  *size = n;
  return true;
}

// The preview fonts: macros in a fixed-pitch face, other texts in a plain
// one; a fitted preview shows them at 0.75 (macros) or 0.5 of their size.
plat::LogFont preview_font(int kind, bool fitted) {
  const bool macro = kind == kMacroKind;
  plat::LogFont font = plat::logfont_of(macro ? "Liberation Mono" : "Liberation Sans", macro ? -13 : -16);
  font.width = macro ? 8 : 0;
  if (fitted) {
    const double scale = macro ? 0.75 : 0.5;
    // The cast cuts toward zero: a height of -13 times 0.75 is -9.75 and becomes -9, a width of 8
    // becomes 6. Width 0 stays 0.
    font.height = static_cast<std::int32_t>(font.height * scale);
    font.width = static_cast<std::int32_t>(font.width * scale);
  }
  return font;
}

// As many lines as fit, a line as high as "9" less the font's descent.
void draw_lines(const std::vector<std::string>& lines, plat::Surface2D* surface, const plat::UiRect& rect,
                const plat::LogFont& font) {
  surface->fill_rect(rect, kWhite);
  surface->select_font(font);
  int cx = 0, cy = 0, ascent = 0, descent = 0;
  surface->text_extent("9", 1, &cx, &cy);
  surface->font_metrics(&ascent, &descent);
  // At least 1, because the next line divides by it.
  const int step = std::max(1, cy - descent);
  // One row more than fits whole, so that a partly visible last row is drawn too and the clip cuts
  // it: 100 high with a step of 15 gives 6 + 1 rows.
  const int fit = (rect.bottom - rect.top) / step + 1;
  surface->set_clip(&rect);
  for (int i = 0; i < fit && i < static_cast<int>(lines.size()); ++i) {
    std::string shown;  // tabs as blanks up to the next stop of 8
    for (char c : lines[static_cast<std::size_t>(i)]) {
      // After 3 characters a tab adds 5 blanks, after 8 it adds 8, so a tab always adds at least
      // one.
      if (c == '\t') shown.append(8 - shown.size() % 8, ' ');
      else shown += c;
    }
    surface->draw_text(rect.left + 2, rect.top + i * step, shown.c_str(), static_cast<int>(shown.size()), kBlack);
  }
  // The surface belongs to the caller or the window, so the clip and the font must not stay
  // behind.
  surface->set_clip(nullptr);
  surface->select_default_font();
}

}  // namespace

// Fields 4 and 5 share one line, joined by a comma when both exist, and that line is left out when
// both are empty. The last line ends without CR LF.
std::string scene_file_info_text(const SCENE_INFO* info) {
  std::string text = cut(field(info, 0), 200) + "\r\n";
  text += label(0) + cut(field(info, 6), 100) + "\r\n";
  const std::string owner = field(info, 4), organisation = field(info, 5);
  if (!owner.empty()) text += label(1) + owner;
  if (!organisation.empty()) text += (owner.empty() ? "" : ", ") + label(2) + organisation;
  if (!owner.empty() || !organisation.empty()) text += "\r\n";
  text += label(3) + cut(field(info, 7), 100);
  const std::string stamp = field(info, 2);
  if (!stamp.empty()) text += " (" + stamp + ")";
  return text;
}

// A null path or an unreadable file changes only the info window; the title and the picture keep
// what they showed.
int scene_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle title, int,
                       const char* path, int, int) {
  SCENE_INFO* record = path ? scene_file_read_info(path) : nullptr;
  if (!record) {
    set_text(info, txt_load(kSceneUnreadable));
    return 0;
  }
  set_text(title, scene_info_title(record));
  set_text(info, scene_file_info_text(record));
  plat::Surface2D* surface;
  plat::UiRect area;
  // Without a usable picture area the texts are still set and the answer is still 1.
  if (area_of(preview, 2, &surface, &area)) preview_draw(record, surface, area);
  vfree_if_set(record);
  return 1;
}

// Unlike scene_file_preview this reports a failure only by its answer.
int scene_file_draw(int, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double) {
  if (!surface || !rect) return 0;
  SCENE_INFO* record = path ? scene_file_read_info(path) : nullptr;
  if (!record) return 0;
  preview_draw(record, surface, *rect);
  vfree_if_set(record);
  return 1;
}

int title_file_preview(plat::WindowHandle, plat::WindowHandle, plat::WindowHandle title, int, const char* path, int,
                       int) {
  // A path without a size, or a file that does not open, leaves the title alone; the invalid text
  // appears only when the header check fails.
  if (!path || file_size_of_name(path) < 0) return 0;
  BFS stream{};
  if (!bfs_open(&stream, path, 1)) return 0;
  std::uint16_t version = 0;
  char text[REP_TITLE_MAX + 1] = {};
  const int valid = rep_file_check_header(&stream, &version, text);
  bfs_close(&stream);
  set_text(title, valid ? text : txt_load(kReportInvalid));
  return valid ? 1 : 0;
}

int text_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double) {
  std::vector<std::string> lines;
  std::int32_t size = 0;
  if (!surface || !rect || !read_lines(path, lines, &size)) return 0;
  draw_lines(lines, surface, *rect, preview_font(kind, false));
  return 1;
}

int text_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle, int kind,
                      const char* path, int fit, int) {
  std::vector<std::string> lines;
  std::int32_t size = 0;
  plat::Surface2D* surface;
  plat::UiRect area;
  if (!read_lines(path, lines, &size)) return 0;
  char text[300];
  const char* format = txt_res_field(kTextSize, 0);
  // The format from the resource must take two ints, the line count and then the byte count.
  std::snprintf(text, sizeof text, format ? format : "%d %d", static_cast<int>(lines.size()), static_cast<int>(size));
  set_text(info, text);
  if (area_of(preview, 2, &surface, &area)) draw_lines(lines, surface, area, preview_font(kind, fit != 0));
  return 1;
}

int mdb_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle, int, const char* path,
                     int, int) {
  // A nonzero answer from the seam means it has done everything. Otherwise the area is blanked,
  // the info text set and 0 returned.
  if (pictures_seams.database_preview && pictures_seams.database_preview(preview, path)) return 1;
  plat::Surface2D* surface;
  plat::UiRect area;
  if (area_of(preview, 2, &surface, &area)) surface->fill_rect(area, kWhite);
  const char* none = txt_res_field(kNoDatabasePicture, 0);
  set_text(info, none ? none : "");
  return 0;
}

int mdb_file_draw(int, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double) {
  if (!surface || !rect) return 0;
  if (pictures_seams.database_draw && pictures_seams.database_draw(path, surface, rect)) return 1;
  // The rectangle is painted even though the answer is 0, so old content does not show through.
  surface->fill_rect(*rect, kWhite);
  return 0;
}

int font_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                      const char* path, int fit, int reserved) {
  return pictures_seams.font_preview ? pictures_seams.font_preview(preview, info, text, kind, path, fit, reserved) : 0;
}

int ptl_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                     const char* path, int fit, int reserved) {
  return pictures_seams.proto_library_preview
             ? pictures_seams.proto_library_preview(preview, info, text, kind, path, fit, reserved)
             : 0;
}

int ptl_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg) {
  return pictures_seams.proto_library_draw ? pictures_seams.proto_library_draw(kind, path, surface, rect, arg) : 0;
}
