/*
 * Creates, fills and releases the two process-wide records and answers questions about the folders
 * they hold. The user and start folders exist twice: cut to fit a Windows-1251 field of the
 * record, and whole in UTF-8 in a file-local string, so a folder the field cannot hold can still
 * be opened by its native name. Allocation fills both forms together and release clears both
 * strings. The accessors test for the record first and give a fallback or a neutral value without
 * it.
 */
#include "core/app/app_record.h"
#include "core/app/line_limit.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/product.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

APP_RECORD* app_record = nullptr;
UI_RECORD* ui_record = nullptr;

namespace {

// A text into a fixed field, cut to fit.
void copy_field(char* field, std::size_t size, std::string_view text) {
  // One byte stays free for the NUL: 300 characters into a field of 260 leave 259. A size of 0
  // would wrap, so the field must have at least one byte.
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The folders the record took, as the file system names them.
std::string g_user_folder;
std::string g_start_folder;

std::string user_folder_native() { return plat::user_state_folder("Ordel"); }

std::string current_folder_native() {
  char buf[4096];
  // When getcwd fails, for instance because the path exceeds the buffer, the folder becomes "./".
  // The slash is added when missing, so the root stays "/".
  std::string folder = getcwd(buf, sizeof buf) ? buf : ".";
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

void app_records_alloc() {
  // Each record is tested by itself, so a repeated call keeps an existing record and its present
  // values.
  if (!app_record) {
    app_record = static_cast<APP_RECORD*>(VMalloc(sizeof(APP_RECORD)));
    APP_RECORD& a = *app_record;
    g_start_folder = current_folder_native();
    const std::string start = plat::utf8_to_cp1251(g_start_folder);
    for (char* f : {a.start_folder, a.config_path, a.scene_folder, a.folder_5, a.export_folder, a.macro_folder,
                    a.folder_spare, a.temp_folder_a, a.insert_folder, a.constants_folder, a.print_folder,
                    a.print_file, a.proto_folder})
      copy_field(f, APP_PATH_SIZE, start);
    g_user_folder = user_folder_native();
    copy_field(a.user_folder, APP_PATH_SIZE, plat::utf8_to_cp1251(g_user_folder));
    a.sheet_width_mm = 297.0f;
    a.sheet_height_mm = 210.0f;
    a.thick_line_limit = 9;
    a.colour_cell_size = 16;
    a.byte_6 = 6;
    a.export_mode_a = 4;
    a.export_mode_b = 0;
    a.option_word = 1;
  }
  if (!ui_record) {
    ui_record = static_cast<UI_RECORD*>(VMalloc(sizeof(UI_RECORD)));
    ui_record->export_limit_x = 32000;
    ui_record->export_limit_y = 32000;
    ui_record->fpe_message_armed = 1;
    // The product text gets a buffer of its own because the field holds 20 bytes; copy_field then
    // cuts it to 19 characters.
    char frame_class[260];
    app_product_info(5, frame_class);
    copy_field(ui_record->frame_class, sizeof ui_record->frame_class, frame_class);
    // Errors red, prompts dark blue, messages and the input black, all on the
    // window's background.
    constexpr std::uint32_t kText[4] = {0x000000C0, 0x00800000, 0x00000000, 0x00000000};
    for (int i = 0; i < 4; ++i) ui_record->cmd_styles[i] = {kText[i], 0x00FFFFFF, 0, 0, 1, 0};
  }
}

void app_records_free() {
  mem_free_null(&ui_record);
  mem_free_null(&app_record);
  g_user_folder.clear();
  g_start_folder.clear();
}

const char* app_user_folder() {
  if (app_record && app_record->user_folder[0]) return app_record->user_folder;
  // Static, so the returned pointer outlives the call; the next call that takes this branch
  // overwrites the text.
  static std::string fallback;
  fallback = plat::utf8_to_cp1251(user_folder_native());
  return fallback.c_str();
}

const char* app_user_folder_native() {
  if (app_record && !g_user_folder.empty()) return g_user_folder.c_str();
  static std::string fallback;
  fallback = user_folder_native();
  return fallback.c_str();
}

bool app_path_fits(std::string_view utf8) {
  // No character of a path is NUL: it stands for those the code page lacks.
  const std::string text = plat::utf8_to_cp1251(utf8, '\0');
  // Length counts code page bytes, not UTF-8 ones: 259 Cyrillic letters take 518 bytes in UTF-8
  // but still fit. The conversion back catches a character that was replaced by a similar one.
  return text.size() < APP_PATH_SIZE && text.find('\0') == std::string::npos && plat::cp1251_to_utf8(text) == utf8;
}

std::vector<std::string> app_unfit_folders() {
  std::vector<std::string> unfit;
  if (!app_record) return unfit;
  for (const std::string* folder : {&g_user_folder, &g_start_folder})
    if (!app_path_fits(*folder) && (unfit.empty() || unfit.back() != *folder)) unfit.push_back(*folder);
  return unfit;
}

std::uint8_t app_thin_line_threshold() { return app_record ? app_record->thick_line_limit : 0; }

void app_set_thin_line_threshold(std::uint8_t value) {
  if (app_record) app_record->thick_line_limit = value;
}
