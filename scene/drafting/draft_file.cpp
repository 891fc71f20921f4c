// The draft information file (".dti": lists 2..5 between runs), loading shape
// fonts by name with their folder search, and the drafting set-up at start.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/drafting/draft_file.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_scene_file.h"
#include "scene/drafting/draft_texts.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"

namespace {

constexpr char kFileName[] = "j7_draft_info";
constexpr std::size_t kNameSize = 13;
constexpr std::uint8_t kVersion = 1;
// More than four lists of definitions could ever hold.
constexpr std::uint64_t kFileLimit = 64u * 1024u * 1024u;

std::string native(const char* path) { return plat::cp1251_to_utf8(path ? path : ""); }

int fail(int* error, int code) {
  if (error) *error = code;
  return 0;
}

// Steps 4 of the read: defaults for the empty lists, then the indexes.
int add_defaults(int* error) {
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list)
    if (drafting_state.draft_info->lists[list].count == 0 &&
        !draft_default_block(list, drafting_state.draft_info->work))
      return fail(error, DRAFT_ERR_DATA);
  return draft_build_indexes() ? 1 : fail(error, DRAFT_ERR_DATA);
}

bool readable(const std::string& utf8_path) { return plat::file_exists(utf8_path); }

// A bare file name in one folder, exactly or without regard to case.
std::string find_in(const std::string& folder, const std::string& name) {
  if (folder.empty()) return {};
  const auto found = plat::find_file_nocase(plat::path_with_trailing_separator(folder), name);
  return found ? *found : std::string();
}

}  // namespace

namespace {

// A file whose read failed in this run: no write replaces it, so the user's
// definitions stay there to be recovered.
std::string damaged_file;

// Lists 2..5 empty and the record's own name, as before any read.
void clear_lists() {
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list)
    while (drafting_state.draft_info->lists[list].first)
      draft_list_remove(list, drafting_state.draft_info->lists[list].first);
  std::memcpy(drafting_state.draft_info->name, kFileName, sizeof kFileName);
}

int read_lists(const std::string& bytes, int* error) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  if (size < kNameSize + 1) return fail(error, DRAFT_ERR_IO);
  // Only the count of the name's bytes is checked; they replace the record's name.
  std::memcpy(drafting_state.draft_info->name, p, kNameSize);
  drafting_state.draft_info->name[kNameSize] = '\0';
  at = kNameSize;
  if (p[at++] != kVersion) return fail(error, DRAFT_ERR_IO);
  for (;;) {
    if (at >= size) return fail(error, DRAFT_ERR_IO);
    const int list = p[at++];
    if (list == 0) break;
    if (list < DRAFT_LIST_ARROWS || list >= DRAFT_LIST_COUNT) return fail(error, DRAFT_ERR_IO);
    for (;;) {
      if (size - at < 2) return fail(error, DRAFT_ERR_IO);
      const std::size_t n = p[at] | (p[at + 1] << 8);
      at += 2;
      if (n == 0) break;
      if (n > DRAFT_WORK_SIZE || size - at < n) return fail(error, DRAFT_ERR_IO);
      if (!draft_set_block(list, p + at, static_cast<std::int32_t>(n))) return fail(error, DRAFT_ERR_DATA);
      at += n;
    }
  }
  return 1;
}

}  // namespace

int draft_info_read(int* error) {
  if (error) *error = DRAFT_OK;
  if (!drafting_state.draft_info) return fail(error, DRAFT_ERR_DATA);
  // A read replaces the lists: a second set-up must not append the file again.
  clear_lists();
  const std::string path = native(drafting_state.draft_info->file_path);
  const auto bytes = plat::read_file(path, kFileLimit);
  if (bytes && !read_lists(*bytes, error)) {
    damaged_file = path;
    clear_lists();
    add_defaults(nullptr);
    return 0;
  }
  if (damaged_file == path) damaged_file.clear();
  return add_defaults(error);
}

int draft_info_write(int* error) {
  if (error) *error = DRAFT_OK;
  if (!drafting_state.draft_info || !draft_build_indexes()) return fail(error, DRAFT_ERR_DATA);
  if (!damaged_file.empty() && damaged_file == native(drafting_state.draft_info->file_path)) {
    msg_show(TXT_DRAFT_FILE_NOT_WRITTEN, drafting_state.draft_info->file_path, 0);
    return fail(error, DRAFT_ERR_IO);
  }
  std::string out(drafting_state.draft_info->name, kNameSize);
  out.push_back(static_cast<char>(kVersion));
  for (int list = DRAFT_LIST_ARROWS; list < DRAFT_LIST_COUNT; ++list) {
    out.push_back(static_cast<char>(list));
    for (std::int32_t b = drafting_state.draft_info->lists[list].first; b;) {
      std::int32_t n = 0;
      // A value longer than the work buffer could not be read back either.
      std::uint8_t* value = draft_block_copy(b, &n);
      if (n > DRAFT_WORK_SIZE || (n > 0 && !value)) {
        std::free(value);
        return fail(error, DRAFT_ERR_DATA);
      }
      if (n > 0) {
        out.push_back(static_cast<char>(n & 0xFF));
        out.push_back(static_cast<char>(n >> 8));
        out.append(reinterpret_cast<const char*>(value), static_cast<std::size_t>(n));
      }
      std::free(value);
      const BLIST_LINKS* links = blist_links(&drafting_state.draft_info->blocks, b);
      b = links ? links->next : 0;
    }
    out.append(2, '\0');
  }
  out.push_back('\0');
  // Through a temporary file renamed over the old one, which a failure keeps.
  if (!plat::write_file_atomic(native(drafting_state.draft_info->file_path), out)) {
    const bool cannot_create = errno == ENOENT || errno == EACCES || errno == EROFS || errno == ENOTDIR ||
                               errno == EPERM;
    msg_show(TXT_DRAFT_FILE_NOT_WRITTEN, drafting_state.draft_info->file_path, 0);
    return fail(error, cannot_create ? DRAFT_ERR_OPEN : DRAFT_ERR_IO);
  }
  return 1;
}

std::int32_t draft_load_file(const char* path, int* error) {
  if (error) *error = DRAFT_OK;
  if (!drafting_state.draft_info || !path) return fail(error, DRAFT_ERR_NOT_FOUND);
  const std::string name(plat::path_file_name(path));
  const std::string folder = plat::path_folder(path);
  // Loaded already, from whatever folder: the same block.
  for (std::int32_t b = drafting_state.draft_info->lists[DRAFT_LIST_FONTS].first; b;) {
    std::int32_t n = 0;
    std::uint8_t* font = draft_block_copy(b, &n);
    if (!font || n < SHAPE_HEAD_SIZE) {
      std::free(font);
      msg_show(draft_font_error_text(DRAFT_ERR_OPEN), path, 0);
      return fail(error, DRAFT_ERR_OPEN);
    }
    std::free(font);
    if (text_cmp_nocase(draft_font_file_name(b).c_str(), name.c_str()) == 0) return b;
    const BLIST_LINKS* links = blist_links(&drafting_state.draft_info->blocks, b);
    b = links ? links->next : 0;
  }
  std::string found;
  if (!folder.empty()) {
    if (readable(native(path))) found = native(path);
  } else {
    const std::string utf8_name = native(name.c_str());
    for (const std::string& dir : {std::string("./"), plat::path_folder(native(drafting_state.draft_info->font_path)),
                                   native(drafting_state.draft_info->font_folder)}) {
      found = find_in(dir, utf8_name);
      if (!found.empty()) break;
    }
  }
  if (found.empty()) {
    msg_show(draft_font_error_text(DRAFT_ERR_NOT_FOUND), path, 0);
    return fail(error, DRAFT_ERR_NOT_FOUND);
  }
  std::size_t size = 0;
  int code = DRAFT_OK;
  const std::string file = plat::utf8_to_cp1251(found);
  std::uint8_t* font = draft_load_text_block(file.c_str(), &size, nullptr, 0, &code);
  if (!font) return fail(error, code);
  const std::int32_t block = draft_set_block(DRAFT_LIST_FONTS, font, static_cast<std::int32_t>(size));
  std::free(font);
  if (!block) {
    msg_show(draft_font_error_text(DRAFT_ERR_NOT_STORED), path, 0);
    return fail(error, DRAFT_ERR_NOT_STORED);
  }
  // The head keeps 14 characters of the name: the whole one goes beside it.
  draft_font_name_note(block, std::string(plat::path_file_name(file.c_str())));
  return block;
}

std::string draft_font_file_name(std::int32_t block) {
  if (const std::string* whole = draft_font_name(block)) return *whole;
  std::int32_t n = 0;
  std::uint8_t* font = block ? draft_block_copy(block, &n) : nullptr;
  std::string name;
  if (font && n >= SHAPE_HEAD_SIZE) {
    const SHAPE_FONT_HEAD head = shape_font_head(font);
    name.assign(head.file_name, strnlen(head.file_name, sizeof head.file_name));
  }
  std::free(font);
  return name;
}

int draft_set_folders(const char* folder) {
  if (!drafting_state.draft_info && !draft_info_create()) return 0;
  const std::string base = plat::path_with_trailing_separator(folder ? folder : "");
  std::snprintf(drafting_state.draft_info->font_folder, DRAFT_PATH_SIZE, "%s", base.c_str());
  std::snprintf(drafting_state.draft_info->font_path, DRAFT_PATH_SIZE, "%s%s", base.c_str(), DRAFT_FONT_FILE);
  std::snprintf(drafting_state.draft_info->file_path, DRAFT_PATH_SIZE, "%s%s", base.c_str(), DRAFT_INFO_FILE);
  // A font or a definition file that fails is reported; drafting goes on without.
  int error = 0;
  const std::int32_t font = draft_load_file(drafting_state.draft_info->font_path, &error);
  drafting_state.draft_info->dim_font = font;
  drafting_state.draft_info->text_font = font;
  if (!draft_info_read(&error)) msg_show(TXT_DRAFT_FILE_BAD, drafting_state.draft_info->file_path, 0);
  draft_settings_defaults();
  return 1;
}

void draft_contour_record_init(DRAFT_CONTOUR_REC* r) {
  std::memset(r, 0, sizeof *r);
  barr_init(&r->pieces, DRAFT_CONTOUR_PIECE_SIZE);
  barr_init(&r->points, DRAFT_CONTOUR_POINT_SIZE);
  r->list = {0, 0, 0};
  r->counter_a = 1;
  r->counter_b = 1;
}

void draft_subsystem_init() {
  draft_info_create();
  draft_scene_file_install();
}

void draft_subsystem_free() {
  draft_scene_file_remove();
  draft_info_free();
}
