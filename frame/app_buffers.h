// The interface's shared text buffers, made at start-up and released at the
// end.
#pragma once

struct APP_BUFFERS {
  char texts[3][513];
  char spare[261];
  char help_file_1[261];
  char help_file_2[261];
  char time_text[261];
  char status_text[512];  // the last start-up step's text, menu help, journal lines
  char coordinates[512];
  char ui_text[1024];
  char start_folder[260];
  char ui_large_a[8704];
  char ui_large_b[10440];
};
// The shared buffers; null until they are made.
APP_BUFFERS* app_buffers_value();
// The status text buffer; a buffer of its own before the shared ones exist.
char* app_status_text();

// The shared buffers with the application and interface records (once), and
// their release.
void app_alloc_buffers();
void app_free_buffers();
