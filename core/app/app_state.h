// The process-wide flags and values of the application that the core's units
// and the layers above them read and write.
#pragma once

#include <cstdint>

// The macro interpreter's keyword table entry; the core fills the lengths.
struct MAC_KEYWORD {
  const char* text;
  std::int16_t length;
};
struct HTAB_TYPE;
class CADODataBase;

// The detail of the interpreter's error beside mac_error_code: the offending
// name (at most 12 characters), empty when none.
constexpr int MAC_ERROR_DETAIL_SIZE = 13;
// The user menu file's name: at most 12 characters are used.
constexpr int UMENU_NAME_SIZE = 18;

// The view colours read with the fonts: two palette colours and two integers each.
struct VIEW_COLOR {
  std::uint32_t color_a, color_b;
  std::int32_t value_a, value_b;
};

struct APP_STATE {
  std::int32_t scene_changed;  // the scene-changed flag of the views
  // The macro interpreter's state as the message service sees it.
  std::int32_t mac_running_unpaused;  // a macro runs and is not paused or stepped
  std::int32_t mac_run_flag;          // set while a macro runs its commands: only errors reach the message line
  std::int32_t diag_mode;             // developer diagnostics: some routines show details when set
  std::int32_t scene_error_code;      // a failed scene header check may leave a text id here
  // The macro interpreter's error code, set by the evaluation slots of
  // app_seams, and its detail.
  int mac_error_code;
  char mac_error_detail[MAC_ERROR_DETAIL_SIZE];
  // The macro interpreter's keyword table (entries up to a null text).
  MAC_KEYWORD* mac_keyword_table;
  // The object kernel's record types (filled by the subsystems that define
  // them): the type descriptors, their count, and the largest record's size.
  const HTAB_TYPE* kernel_types;
  std::int32_t kernel_type_count;
  std::int32_t kernel_max_record_size;
  std::int32_t app_loading;  // set while a file is being loaded
  // The application's option: dBase files are written with the DOS code page's
  // language byte (0x65).
  std::int32_t dbf_dos_code_page;
  // Whether the views process idle time (1 at start; the views switch it; a
  // modal section turns it off and back on only when it was on at the outermost entry).
  std::int32_t views_idle_processing;
  // The tick at which the running command started (the progress display shows the time since).
  std::uint32_t break_command_start;
  // The user menu file's name in the user folder ("j7wumenu.ini" unless the settings say otherwise).
  char umenu_file_name[UMENU_NAME_SIZE];
  std::int32_t app_report_missing_tables;  // 1 at start
  // The application's floating-point-error flag; the notice clears it.
  std::int32_t app_fpu_error_flag;
  VIEW_COLOR app_view_colors[4];
  std::int32_t app_color_settings[4];  // settings 191..194
  // The program's open database connection: set by the frame when it opens
  // its database, null while none is open.
  CADODataBase* app_db_connection;
};
extern APP_STATE app_state;
// Back to the state at start.
void app_state_reset();

inline int scene_is_changed() { return app_state.scene_changed; }
inline int mac_is_running_unpaused() { return app_state.mac_running_unpaused; }
