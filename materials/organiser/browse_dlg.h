// The scene file browser: a tree of folders, the scene files of the chosen
// folder as a strip of their preview pictures, and the chosen file's title,
// size, date and path. Two buttons choose the file (the caller tells them
// apart by the result code); a third deletes it.
//
// Folders and paths are Windows-1251 with '/' between folders, as the
// program's texts are; the file system sees them in UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/titled_pics.h"

// One scene file of the folder shown.
struct J7_TITLE {
  plat::StripPicture preview;  // handed to the strip when the folder is shown
  std::string file_name;       // without the folder
  std::string title;           // the scene's own title
  std::uint32_t size = 0;      // bytes
  std::string date;            // last change, local: "dd.mm.yyyy  hh:mm"
};

class CBrowseDlg {
 public:
  enum : int {
    kTemplate = 3000,
    kHelpTopic = 12425,
    ID_TITLE = 101,
    ID_SIZE = 102,
    ID_PATH = 103,
    ID_DATE = 104,
    ID_POSITION = 105,
    ID_TREE = 701,
    ID_PLACE = 1008,
    ID_STRIP = 1234,
    ID_OPEN = 201,
    ID_OPEN_OTHER = 202,
    ID_DELETE = 203,
    ID_HELP = 80,
  };
  // The result codes: cancelled, or the button that chose the file.
  enum : int { kCancelled = 0, kByOpen = 2, kByOther = 3 };

  // The folder (in and out) and the chosen path (out) are changed only when
  // a file was chosen; the result code (kCancelled also when the template is missing).
  int Run();

  std::string folder;
  std::string path;
  int result = kCancelled;

  // A file's record: size and date from the file system, title and preview
  // from the scene's header; false when the file cannot be read as a scene.
  static bool ReadTitle(const std::string& path, J7_TITLE& record);

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void OnCommand(int id, unsigned code);
  // The folders below a tree item, read the first time it is opened.
  void FillFolder(int item);
  // Opens the tree down to the folder (as far as it exists) and selects it.
  void TunnelToPath(const std::string& folder_cp1251);
  void OnFolder(int item);
  // Reads the folder's scene files into the list and the strip; false when there are none.
  bool FillFromFolder(const std::string& folder_cp1251);
  void ShowInfo(int index);
  void EnableButtons(int count);
  bool MakeChosenPath();
  void Delete();
  // The folder of the tree's selected item (Windows-1251); empty when none.
  std::string SelectedFolder();
  plat::CTitledPicsWnd* strip();

  plat::TmplDialog* d_ = nullptr;
  std::vector<std::string> item_paths_;  // by tree item - 1 (UTF-8)
  std::vector<bool> item_filled_;
  std::vector<J7_TITLE> records_;
};

// Fills the organiser's browser hook.
void browse_dialog_install();
