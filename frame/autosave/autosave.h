// Auto-save: while the program runs the scene is written at a fixed interval
// into a scene file of its own, and a small settings file remembers which
// scene it was, where and when it was saved and how many objects it held. A
// start after a run that did not end properly offers to recover the scene
// from there; a run that ends normally deletes both files.
//
// Both files live in the user's state folder ($XDG_STATE_HOME/Vorn/Ordel/),
// readable by the user only, and are written whole or not at all. A settings
// file that is missing, short, of another signature or whose checksum fails
// is ignored. The furniture module may take any operation over through the
// auto-save hook. Main thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr int AUTOSAVE_PATH_SIZE = 260;
constexpr int AUTOSAVE_BLOCK_SIZE = 552;
constexpr int AUTOSAVE_SIGNATURE_SIZE = 10;
constexpr int AUTOSAVE_FILE_SIZE = AUTOSAVE_SIGNATURE_SIZE + 4 + AUTOSAVE_BLOCK_SIZE;
constexpr std::int32_t AUTOSAVE_COMMAND = 2029;

enum : std::int32_t { AUTOSAVE_RUNNING = 0, AUTOSAVE_STOPPED = 1, AUTOSAVE_STARTED = 2, AUTOSAVE_SAVING = 3 };

// The settings block; its bytes (little-endian, in this order) are what the
// settings file keeps.
struct AUTOSAVE_BLOCK {
  char scene_path[AUTOSAVE_PATH_SIZE];  // the scene saved last (empty: one without a file)
  char file_path[AUTOSAVE_PATH_SIZE];   // the auto-save scene file
  std::int32_t object_count;            // 0: nothing to recover
  std::int32_t save_count;              // auto-saves in this run
  std::int32_t start_time, end_time;    // system time of the last auto-save
  std::int32_t success;                 // 1 while one runs and after a good one
  std::int32_t reserved1;
  std::int32_t state;                   // AUTOSAVE_RUNNING ...
  std::int32_t reserved2;
};

// This run's block (the recovery hook is handed it too).
AUTOSAVE_BLOCK* autosave_current_block();
// The timer's id (0: no timer runs); whether an auto-save was queued and has not run yet.
int autosave_timer_value();
int autosave_queued();
// Back to the state at start: an empty block, no timer, none queued, nothing recovered.
void autosave_state_reset();

// The block's bytes and back.
void autosave_encode(const AUTOSAVE_BLOCK& block, std::uint8_t out[AUTOSAVE_BLOCK_SIZE]);
void autosave_decode(const std::uint8_t in[AUTOSAVE_BLOCK_SIZE], AUTOSAVE_BLOCK* block);
// Adler-32 with both running sums starting at 0.
std::uint32_t autosave_checksum(const std::uint8_t* data, int length);
// The settings file's key of the byte scrambler (AUTOSAVE_SIGNATURE_SIZE characters).
const char* autosave_key();
// The settings file: the core's name with ".as3" in the state folder (UTF-8).
std::string autosave_settings_path();

// 1 when the settings file was read whole and its signature and checksum match.
int autosave_read_settings(AUTOSAVE_BLOCK* block);
// 1 when the settings file was written.
int autosave_write_settings(AUTOSAVE_BLOCK* block);

// Once the frame is up: the recovery offer, a new auto-save file, the timer. 1.
int autosave_start();
// Stops and restarts the timer with the current settings. 1.
int autosave_restart();
int autosave_stop();
// Deletes the auto-save file and the settings file. 1.
int autosave_end();
// One auto-save (the routine of the command "autosave"). 1.
int autosave_run();
// The timer: queues the command "autosave" unless one is queued already.
void autosave_timer_proc(void* context);
