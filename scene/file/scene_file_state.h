// The process-wide state of the scene file code that its readers, writers
// and loaders share, and the callers that ask how a load went.
// Main thread only.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct SCENE_INFO;

struct SCENE_FILE_STATE {
  // The current scene's record; made by the scene state's set-up, freed with it.
  SCENE_INFO* scene_info_current = nullptr;
  // Set: a plain load marks the new objects modified, notes them in the undo
  // step, draws them when asked and shows the load report (the block insertion
  // clears it while it reads a file for a definition).
  int scene_load_report = 1;
  // Set by every read into the scene: 1 when the file could not be read (12654 shown).
  int scene_load_failed = 0;
  // The nesting depth of external loads (0 at the top level).
  int scene_load_depth = 0;
  // The object whose members are being read (null at the top).
  ENT_HEADER* scene_read_parent = nullptr;
  // 1 while an old body is read: members are old records too.
  int scene_reading_old = 0;
  // The default-substitution report word: bits 1 colour, 2 layer, 4 line type,
  // 8 width. Cleared before the object records of a body are written.
  std::uint32_t scene_default_report = 0;
  // 1 while a body is being written.
  int scene_writing_body = 0;
  // 1 while the selection is being saved: unused block definitions and the
  // construction reference table then stay out.
  int scene_saving_selection = 0;
};
extern SCENE_FILE_STATE scene_file_state;
