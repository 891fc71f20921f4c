// Opening the user folder at start-up: the drawing template with its drawing
// information file, then the configuration file (the command line's, else the
// template's name with ".cfg"), with the outcome queued as a pending message.
// The drawing templates and their information belong to the drafting part;
// its calls are seams that may stay empty (then no template is loaded and
// nothing is said about it).
#pragma once

#include <cstdint>

#include "core/app/app_record.h"

struct DRAW_TEMPLATE {
  char folder[APP_PATH_SIZE];
  char path[APP_PATH_SIZE];       // the template file tried
  std::int32_t current;           // the loaded template's number; 0 none
  std::int32_t second_current;
  char info_path[APP_PATH_SIZE];  // the drawing information file (".dti")
};

struct USER_FOLDER_SEAMS {
  // The configuration the command line names; empty or null: none.
  const char* (*command_line_config)();
  // Loads a drawing template file: its number, 0 on failure (*status 2: a
  // failure not to be reported). These three belong to the drawing templates
  // (the template record, its information file and its display), which fill
  // them when they are built.
  std::int32_t (*draft_load_file)(const char* path, int* status);
  void (*draft_info_read)(const char* path);
  void (*template_display_refresh)();
  // What opening the folder resets and rebuilds around the configuration:
  // the pending drawing list, the views' temporary records, the macro
  // interpreter's input state, the four view slots (the frame's start-up
  // fills it from the settings blocks), the views' saved states from the
  // configuration's stored layout, the application's auxiliary window. Each
  // owner fills its own when it is built.
  void (*pending_drawings_clear)();
  void (*view_temp_records_free)();
  void (*input_state_setup)();
  void (*view_slots_from_settings)();
  int (*views_restore)();      // 0: the views cannot be restored
  int (*aux_window_ensure)();  // 0: the auxiliary window cannot be made
};
extern USER_FOLDER_SEAMS user_folder_seams;

// The template name the program opens its user folder with.
inline constexpr const char* USER_TEMPLATE_NAME = "Ordel";

int template_folder_set(const char* template_name, const char* folder);
// 1, or 0 when the template cannot be set or the views or the auxiliary
// window cannot be restored. A missing default configuration is not reported.
int user_folder_open(const char* folder, const char* template_name);
