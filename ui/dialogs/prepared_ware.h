// The prepared ware picker (template 10030): the folders of the furniture
// module's prepared-ware list in combo 231, the scene files (".j7") of the
// chosen folder, or of a folder inside a ZIP library, as a strip of preview
// pictures titled with their file names (strip 777 over static 472), the
// selected ware's scene title in static 475, and its path returned on OK. It
// fills the entry table's CPreparedWareAddDlg; RunPreparedWarePicker runs it.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// One ware as the strip shows it.
struct J7_TITLE {
  std::string file_name;   // without folder: the strip's title, the result's last part
  std::string title;       // the scene's title, "?" when empty
  std::int64_t size = 0, read = 0;  // the file's size (or the entry's) and the bytes read
  std::string date;        // "%02d.%02d.%d  %02d:%02d:%02d"
};

// A path as the picker takes it: is_library when its small letters hold
// ".zip"; for a folder, the folder with one final separator; for a library,
// the library file and the inner path (the part after the first '|').
struct WARE_PATH {
  bool is_library = false;
  std::string folder, library_file, inner;
};
WARE_PATH prepared_ware_split(const std::string& path);
// The path OK returns for a ware of that file name.
std::string prepared_ware_result(const WARE_PATH& at, const std::string& file_name);
// The date text of a local time.
std::string prepared_ware_date(std::time_t when);

// A scene file's record (its name, title, size and date): 1, or 0 when it
// cannot be opened or holds no scene header.
int prepared_ware_read_file(const std::string& path, J7_TITLE* out);

// Fills dlg_entry_seams.CPreparedWareAddDlg.
void prepared_ware_install();
