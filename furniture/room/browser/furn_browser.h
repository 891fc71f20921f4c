// The furniture browser: furniture files (".j7" scenes of one piece each)
// of the library folder, by the object group tree of the defaults record,
// shown as tiles of their header pictures. A modal dialog ("BROWSE_FUR")
// that also hands out a multiple selection one file per call, and a panel
// ("BR_UNMODAL") whose double click runs a module command. Toolkit-free:
// both run on the template host. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"

// What the browser fills for its caller, in this order (the answer of the
// furniture pick): the paths, joined by ';' (VMalloc, owned), their count,
// the current item with its offset and length, 0, the result code, the state
// of the option box 432, two more numbers (the last one 0).
struct BROWSER_SELECTION {
  char* text;
  std::int32_t count, current, offset, length, zero, code, option, extra, last;
};
// Frees the text and clears every field.
void BrowserSelectionRelease(BROWSER_SELECTION* sel);

// Control ids of both templates.
enum : int {
  BR_TREE = 1089, BR_TILES = 1084, BR_NAMES = 1087, BR_TITLE = 1081,
  BR_CHOOSE = 1085, BR_ADD = 201, BR_MULTIPLE = 431, BR_OPTION = 432, BR_COUNT = 471, BR_HELP = 80,
  BR_FILE = 1086, BR_B1088 = 1088, BR_B1091 = 1091, BR_B1092 = 1092, BR_B1093 = 1093, BR_B1094 = 1094,
};
constexpr int BR_TILE_WIDTH = 105;
constexpr int BR_TILE_EXTRA = 89;  // a tile is the text height and this high

// What the browser asks of others; empty slots as their lines say.
struct BROWSER_SEAMS {
  // The text input of button 1094 (at most size - 1 characters); 1 given.
  // Empty: nothing given (0).
  int (*text_input)(char* text, int size) = nullptr;
  // The module command of a double click in the panel (28065). Empty: nothing.
  void (*run_command)(int command) = nullptr;
  // Whether the module's current panel is the browser's. Empty: it is not.
  int (*panel_is_current)() = nullptr;
  // The module flag that makes button 1088 give code 5. Empty: clear (4).
  int (*flag_1088)() = nullptr;
};
extern BROWSER_SEAMS browser_seams;

// The process-wide states the dialog keeps between runs: multiple selection
// on, the option box, the last selected group, the last furniture path.
extern std::int16_t browser_multiple;
extern std::int32_t browser_option;
extern int browser_last_group;
extern std::string browser_last_path;

// The request's parts the dialog shows (the furniture pick's numbers 1 and 4
// and its text 3): the option box and buttons 1092, 1093 with the first, its
// label's suffix, button 1094 with the fourth.
struct BROWSER_REQUEST {
  int first_flag = 0, fourth_flag = 0;
  std::string suffix;
};
extern BROWSER_REQUEST browser_request;

// 1 when a file (the next file of a selection in progress, or another
// choice) was handed out: path (260 bytes) and the selection; 0 when
// cancelled or the selection is used up (it is then released).
int ShowFurnitureBrowser(const char* title, char* path, BROWSER_SELECTION* sel);

// The name filter: only files whose names (case ignored) are listed here
// show. Loaded from the column "NAME" of a dBase table: 1 read, or for an
// empty or missing path; 0 on a database error (reported).
int LoadBrowserNameFilter(const char* table_path);
void ClearBrowserNameFilter();
const std::vector<std::string>& BrowserNameFilter();

// The ".j7" files of a folder (names without folder, sorted), through the
// name filter when it is not empty.
std::vector<std::string> BrowserListFiles(const std::string& folder);

// The panel: 1 when it is the module's current panel and it exists.
int IsFurnitureBrowserPanelActive();
// The panel's callback: type 0 makes the panel in the parent (its dialog,
// null when the template is missing), 1 its name, 2 its title.
std::intptr_t BrowserPanelCallback(int type, plat::WindowHandle parent);
// The state of the commands 28071 and 28072: bit 1 enabled, bit 2 checked.
int BrowserCommandState(int command);
// The panel's chosen file (empty none), and the panel's release.
std::string BrowserPanelChosen();
void BrowserPanelDestroy();

// The dialogs' procedure (for tests that drive the template directly).
std::intptr_t browser_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                           void* context);

// Fills the catalogue's browser slot (the furniture pick, title 29115).
void furn_browser_install();
void furn_browser_uninstall();
