// The picture choice: folders in a tree, the JPEG pictures of the chosen one
// as thumbnails nine a page, and the chosen picture added to the open library
// under a name, as it is or as a tile mirrored both ways.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

namespace texvault {

class CPictureChoiceDlg {
 public:
  static constexpr int kPageSize = 9;

  // IDOK when a picture was added (none open: IDCANCEL at once).
  int DoModal(plat::WindowHandle owner);

 private:
  struct Thumb {
    std::string file;  // the file's name (UTF-8)
    int width = 0, height = 0;
  };
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  // The tree item of a folder's sub-folders, read once.
  void FillFolder(int item);
  // Opens the tree along a path (UTF-8) and selects its folder; false when it is missing.
  bool TunnelToPath(const std::string& path);
  void OnFolder(int item);
  void ShowPage();
  void ShowRange();
  void OnPaging(int id);
  void OnChosen();
  void OnOK();
  void enable_paging(bool first, bool previous, bool next, bool last);

  plat::TmplDialog* d_ = nullptr;
  std::vector<std::string> item_paths_;   // by tree item - 1 (UTF-8)
  std::vector<bool> item_filled_;
  std::string folder_;                    // UTF-8
  std::vector<std::string> files_;        // the folder's pictures, sorted
  int page_ = 0;
  std::vector<Thumb> thumbs_;
  int chosen_ = -1;
};

// Runs the dialog over the open library; IDOK when a picture was added.
int run_picture_choice(plat::WindowHandle owner);

}  // namespace texvault
