// The object picker of a file library (template 11500): the library as a
// tree, the selected file's size, and its preview: the metafile of the same
// name with the extension ".wmf" (kind 1) or the file itself as a picture
// (kind 2). OK takes a file only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/filelib/libvrt.h"
#include "platform/ui/dlg_template.h"

enum : int { OBJ_PREVIEW_WMF = 1, OBJ_PREVIEW_PICTURE = 2 };

class CObjectFromZipDlg {
 public:
  std::string object_name;  // in: the name to preselect; out: the chosen file's full name
  int preview_kind = OBJ_PREVIEW_WMF;
  CFileLibVRT* library = nullptr;  // not owned

  // Runs the dialog modally: 1 OK, 0 cancelled, -1 without its template.
  int DoModal();

  // What the dialog showed last: the selected node's path, the size text and
  // whether the preview area holds a picture.
  std::string shown_path, shown_size;
  bool shown_preview = false;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInitDialog();
  void SelectName();
  void SelectionChanged();
  void PaintPreview();
  void OnOK();
  int ItemOf(VRT_NODE* node) const;
  VRT_NODE* NodeOf(int item) const;

  plat::TmplDialog* d_ = nullptr;
  char separator_ = '|';
  std::vector<VRT_NODE*> nodes_;      // by item - 1
  std::vector<std::uint8_t> preview_;  // the bytes the preview area shows
  int preview_shown_ = 0;              // what they are: 0 none, else the preview kind
};

// The picker over the library with the name preselected: 1 with name the
// chosen file's full name, else 0 with name unchanged.
int SelectObjectFromZipLibrary(CFileLibVRT* library, std::string& name, int preview_kind);

// The library's file read whole; false when it cannot be opened or read.
bool vrt_read_whole(CFileLibVRT& library, const std::string& path, std::vector<std::uint8_t>& out);
