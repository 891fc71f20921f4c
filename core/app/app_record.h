// The two process-wide records that every subsystem of the program reaches:
// the application record and the user-interface record. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/app/font_record.h"
#include "platform/ui/ui.h"

constexpr int APP_PATH_SIZE = 260;  // a folder field: at most 259 characters and a NUL

struct APP_RECORD {
  char config_path[APP_PATH_SIZE];
  char scene_folder[APP_PATH_SIZE];
  char folder_5[APP_PATH_SIZE];
  char export_folder[APP_PATH_SIZE];
  char macro_folder[APP_PATH_SIZE];
  char folder_spare[APP_PATH_SIZE];
  char title_line[APP_PATH_SIZE];  // the program's identification line: name, version, build date
  char build_line[APP_PATH_SIZE];
  std::int32_t insert_guard;
  char temp_folder_a[APP_PATH_SIZE];
  char insert_folder[APP_PATH_SIZE];
  std::uint8_t thick_line_limit;
  char constants_folder[APP_PATH_SIZE];
  char print_folder[APP_PATH_SIZE];
  char print_file[APP_PATH_SIZE];
  std::int32_t merge_load;
  void* macro_library;
  char macro_library_name[APP_PATH_SIZE];
  char proto_folder[APP_PATH_SIZE];
  char start_folder[APP_PATH_SIZE];

  // The per-user data folder (journal and other writable per-user files); ends with '/'.
  char user_folder[APP_PATH_SIZE];
  // The current scene file's name; empty for a new scene.
  char scene_file[APP_PATH_SIZE];

  // Fields of other subsystems, with their start values.
  float sheet_width_mm;   // 297
  float sheet_height_mm;  // 210
  std::uint8_t export_mode_a;  // 4
  std::uint8_t export_mode_b;  // 0
  std::uint8_t byte_6;         // 6
  float float_0;
  char proto_library_path[APP_PATH_SIZE];
  std::int32_t pick_size;
  float option_float_a;
  float option_float_b;
  std::int32_t option_word;  // 1
  std::int32_t colorx_cell;  // the colour-index chooser's cell size in pixels (0: the least the screen allows)
};

constexpr int UI_PENDING_SIZE = 257;

// One style of the command window's lines (0 error, 1 prompt, 2 message, 3
// input): colours 0x00BBGGRR, two words the window does not use, flags.
struct CMD_STYLE {
  std::uint32_t text_color;
  std::uint32_t back_color;
  std::int32_t word_a, word_b;
  std::uint8_t transparent;  // the text drawn over what is there
  std::uint8_t beep;         // a line of this style beeps
};

struct UI_RECORD {
  std::int32_t export_limit_x;
  std::int32_t export_limit_y;
  std::int32_t export_opt_a;
  std::int32_t export_opt_b;
  void* saved_cursor;            // the cursor saved while the wait cursor shows; null = none
  std::int32_t fpe_message_armed;
  char msg_caption[128];         // caption of msg_box_printf
  std::uint32_t custom_colors[16];  // the colour dialog's custom colours
  void* wait_cursor;
  void* main_window;
  char frame_class[20];          // the frame window's class: product kind 5
  char pending_command[UI_PENDING_SIZE];
  std::uint8_t pending_flag;
  std::int32_t last_menu_id;
  char deferred_text[UI_PENDING_SIZE];
  std::int32_t deferred_value;
  std::uint8_t deferred_kind;

  // The prompt's option state: an empty-input row first, the option keyword
  // ids and the context menu's (each list ending 32767), the rows shown.
  std::int32_t first_row;
  const std::int32_t* option_ids;
  const std::int32_t* last_row;
  std::int32_t row_count;
  std::int32_t list_shown;
  // The prompt the command-line reader printed last, and a request that the
  // main frame be activated, which the reader serves while it waits.
  char prompt_text[UI_PENDING_SIZE];
  std::uint8_t activate_frame;
  void (*fpe_handler)(int signal);
  const void* app_icon;           // the program's icon; null none
  char logo_picture_path[12];     // a picture file shown in place of the logo; empty none
  FONT_RECORD cmd_font;           // the command window's font and settings
  std::int32_t cmd_font_size;     // a size step, 2..10
  plat::FontHandle cmd_font_handle;
  std::uint32_t cmd_brush;        // the command window's background colour
  std::int32_t display_caps[30];  // the screen's capabilities (app_read_display_caps)
  std::int32_t indicator_saved_colours[2];
  plat::LogFont status_font;      // the status bar's and panels' font
  plat::FontHandle status_font_handle;
  CMD_STYLE cmd_styles[4];        // the command window's line styles
};

// Null until start-up allocates them (app_init_subsystems / app_alloc_buffers).
extern APP_RECORD* app_record;
extern UI_RECORD* ui_record;

// Allocates both records zero-filled with their start values; the folders come
// from the current directory, the user folder from the platform's per-user state
// folder, the frame class from the product information (the module answers first).
void app_records_alloc();
// Releases both records (the end of the run).
void app_records_free();

// The user folder (ends with '/'), Windows-1251: the record's when it exists,
// else the platform's per-user folder of the program. Never empty. For showing
// and for Windows-1251 interfaces: it names the folder exactly only when the
// folder fits (app_path_fits).
const char* app_user_folder();
// The same folder as the file system names it (UTF-8): what files the program
// writes for itself are opened with, whatever characters or length it has.
const char* app_user_folder_native();

// Whether a path (UTF-8) fits the program's Windows-1251 texts and folder fields
// exactly: every character in the code page, at most 259 characters.
bool app_path_fits(std::string_view utf8);
// The folders the application record took from the system (the user folder,
// the start folder) that do not fit, as the file system names them, each once.
std::vector<std::string> app_unfit_folders();
