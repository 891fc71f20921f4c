// The "SEL_BY_NAME" dialog: the names of objects that macro variables refer
// to (macro/objnames.h) in a list of several chosen rows; OK marks the chosen
// items. The folder chooser of the browse command beside it. Texts are
// Windows-1251.
#pragma once

#include "core/containers/barr.h"

enum : int {
  SELNAME_LIST = 601,   // the names, several rows chosen at once
  SELNAME_COUNT = 101,  // the number of rows chosen (shown only)
  SELNAME_LABEL = 102,
};
constexpr int SELNAME_COUNT_LIMIT = 32;

// Runs the dialog over the array of OBJNAME_ITEM records with the caption: 3
// when confirmed (each item's selected byte says whether its row was chosen),
// 0 when cancelled (every byte stays 0), when the array is null or the
// template is missing.
int sel_by_name_run(BARR* array, const char* caption);

// The folder chooser: the application's remembered browse folder (the
// default folder when it is empty) and the text handed to it. Empty slot: 0.
struct BROWSE_SEAMS {
  // The folder chooser over a start folder and a text (at most 256 bytes,
  // written back); its result.
  int (*browse_dialog)(char* folder, char* text);
  // The library browser from the path (260 bytes, the chosen item written
  // back): 0 cancelled, 2 open the item as the scene, 3 insert it. Empty
  // until the library browser is built: browse says it is not available.
  int (*library_browse)(char* path);
};
extern BROWSE_SEAMS browse_seams;
// The application's remembered folder, 260 bytes.
extern char browse_folder[260];
int browse_run(char* text);
