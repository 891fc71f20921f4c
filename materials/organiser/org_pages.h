// The two pages of the material organiser's tab control. The pattern page
// shows the selected item: its id and the look a material is linked to (the
// look's path, texts, picture and preview sphere). The render page edits the
// selected material's look, texture placement and render header on the three
// material pages and asks the organiser to store the result, to rename the
// material after its look or to make a material from a look in a folder.
//
// Both pages are toolkit-free: the organiser runs them as tab pages of its
// template and answers their requests through CRivEdedaduzoHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/filelib/strlib.h"
#include "core/params/mapset.h"
#include "geom/model/o_ext.h"
#include "materials/dialogs/record_pages.h"
#include "platform/ui/dlg_template.h"
#include "ui/controls/com_controls.h"

// A folder's or material's record as the organiser's library keeps it: the
// id, the path ('|' after each folder name) and the name.
using ORG_ITEM = STR_ITEM;

// What the pages ask of the organiser.
class CRivEdedaduzoHost {
 public:
  virtual ~CRivEdedaduzoHost() = default;
  // The tree's selected item is the library's root (or nothing is selected).
  virtual bool SelectedIsRoot() = 0;
  virtual bool SelectedIsFolder() = 0;
  // 4 delete, 5 new folder, 6 new material, on the selected item.
  virtual int Command(int kind, int delete_flag, int parent_flag) = 0;
  // With the render page's record and the chosen look's name: 0 store, 1
  // make a material after the look in the selected folder, 2 rename the
  // selected material after the look (on a folder: make one), 3 the same
  // renaming only a material whose name begins with '<'.
  virtual int Render(int kind, const EXT_WORK& record, const char* look_name) = 0;
  // The selected item's label edited (asked anew) and taken as a tree edit is.
  virtual int EditSelectedLabel() = 0;
  // Enter (1) or Escape (0) on a page: the organiser's OK or Cancel.
  virtual void Close(int ok) = 0;
};

class CRivEdedaduzoMusterDlg {
 public:
  enum : int {
    kTemplate = 3022,
    ID_PATH = 471, ID_SHOWN = 472, ID_SIZE = 473, ID_FILE = 474, ID_ID = 475,
    ID_BUTTON = 302, ID_PICTURE = 1035, ID_SPHERE = 1038,
  };

  void SetHost(CRivEdedaduzoHost* host) { host_ = host; }
  // Keeps the look name and the record and shows them: the look found by
  // name among the loaded looks (an empty or unknown name: no look), then
  // the record's id.
  void Show(const char* look_name, const ORG_ITEM& item);
  // The selected item's label edited; 0 for the root (never renamed).
  int EditLabel();
  const std::string& look_name() const { return look_name_; }
  const ORG_ITEM& item() const { return item_; }
  plat::TmplDialog* window() const { return window_; }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void ShowKept(plat::Surface2D* surface, bool painting);

  CRivEdedaduzoHost* host_ = nullptr;
  plat::TmplDialog* window_ = nullptr;
  CNvxViewCtrl sphere_;
  std::string look_name_;
  ORG_ITEM item_{};
};

class CRivEdedaduzoRenderDlg {
 public:
  enum : int { kTemplate = 3023, ID_TAB = 731, ID_STORE = 201, ID_NEW = 202, ID_REVERT = 203 };

  CRivEdedaduzoRenderDlg();
  // mode: the organiser's mode bits; a choosing mode (1 or 2) hides the buttons.
  void SetHost(CRivEdedaduzoHost* host, int mode) { host_ = host, mode_ = mode; }
  // On each selection and tab change: the buttons for the selected item and,
  // for a material, the records made anew from its parameter set.
  void Update(const ORG_ITEM& item, const MAPSET& set);
  void FreeRecords();
  // The current record; null before the first one is made.
  const EXT_WORK* record() const { return pages_.records.empty() ? nullptr : pages_.records[0].get(); }
  // The look chosen on the look page (above 0), else 0.
  std::int32_t ChosenLook();
  // The current sub-page shown (the organiser brings the page to the front).
  void ShowCurrentPage();
  CMatRecordPages& pages() { return pages_; }
  plat::TmplDialog* window() const { return window_; }

  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);

 private:
  void Init(plat::TmplDialog& d);
  void MakeRecords(const MAPSET& set);
  void ShowRecord();
  void Changed();
  void Call(int kind);
  void Revert();
  void EnableButtons(bool chosen);

  CMatRecordPages pages_;
  std::unique_ptr<EXT_WORK> backup_;
  CRivEdedaduzoHost* host_ = nullptr;
  plat::TmplDialog* window_ = nullptr;
  int mode_ = 0;
  int folder_ = 0;
};
