// The collection apply dialogs: the folders of a collection in a tree, the
// items of the chosen folder as pictures in a strip, and the picked item's
// record handed back on OK. They only read the collection.
//
// Both run on the template hosts (headless and Qt) through plat::TmplDialog:
// templates 6043 (cuttings) and 6046 (incuts); the strip is made at run time
// over static 471 and tells its picks as notifications 1 and 2 of its id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/model/collection_records.h"
#include "furniture/model/collection_store.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/titled_pics.h"
#include "ui/dialogs/dlg_place.h"

// A tree control's items as the dialog added them, with their parents (the
// template tree tells no parents).
class CTreeItems {
 public:
  // The tree emptied and its picture list made anew from "Tree16c24".
  void Reset(plat::TmplDialog& d, int tree_id);
  // picture: LIBRARY_TREE_FOLDER or _ITEM (ui/dialogs/library_tree_pics.h),
  // shown when the list is there.
  int Add(plat::TmplDialog& d, int tree_id, int parent, const char* text, std::intptr_t data, int picture);
  std::vector<int> Children(int item) const;
  int Parent(int item) const;

 private:
  std::vector<int> parents_;  // by item - 1
  bool pictures_ = false;
};

// The item and every one below it expanded (action 2) or collapsed (1), depth first; 1.
int ExpandTreeBranch(plat::TmplDialog& dialog, int tree_id, const CTreeItems& items, int item, int action);

// What the resizable collection dialogs keep: their controls' anchors, and
// their place and size under a section name ("Collection.Cutting",
// "Collection.CuttingRun", "Collection.Incut", "Collection.IncutRun").
class CCollectionPlace {
 public:
  // At the dialog's start: anchors taken, the kept place put back.
  void Start(plat::TmplDialog& d, const char* key, const std::vector<DLG_ANCHOR>& anchors);
  // The minimum size, a new size and the end (the place kept); true when handled.
  bool Message(plat::TmplDialog& d, unsigned message, std::intptr_t lparam);

 private:
  DlgAnchors anchors_;
  const char* key_ = nullptr;
};

// The ground of a strip cell's picture: a white 104 x 88 surface with the
// language library's bitmap 8503 drawn on it when there is one.
plat::RasterSurface StripCellGround();
// A strip cell's picture (104 x 88): the picture library's item of that name
// drawn over the ground.
plat::StripPicture CollectionCellPicture(const std::string& picture);

// What the two apply dialogs share; Item is _CC_ITEM or _IC_ITEM.
template <class Item>
class CCollectionRunDlg {
 public:
  virtual ~CCollectionRunDlg() = default;

  CCutCollectionLibVrt* Library = nullptr;  // opened by the entry point
  std::string FolderPath;  // the remembered folder ('|' after each folder), given and returned
  std::vector<Item> Items;  // the strip's items in order

  // IDOK or IDCANCEL; -1 when the template is missing.
  int DoModal();

 protected:
  CCollectionRunDlg(const char* templ, int strip_id, bool strip_tab_stop, int menu_text)
      : templ_(templ), strip_id_(strip_id), strip_tab_stop_(strip_tab_stop), menu_text_(menu_text) {}
  // The record of an item row.
  virtual void LoadRecord(const CC_ROW& row, Item& out) = 0;
  virtual const std::string& Title(const Item& item) const = 0;
  virtual const std::string& Picture(const Item& item) const = 0;
  virtual std::string InfoLine(const Item& item) const = 0;
  // The picked item becomes the result.
  virtual void Accept(const Item& item) = 0;

  plat::TmplDialog* d_ = nullptr;

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void OnInit();
  void BuildTree();
  void FillStrip();
  void OnPicked();
  void OnAccept();
  static std::intptr_t tree_hook(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                                 void* context);
  void OnContextMenu();
  void OnMenu(int command);

  const char* place_key() const { return strip_id_ == 777 ? "Collection.CuttingRun" : "Collection.IncutRun"; }

  const char* templ_;
  int strip_id_;
  bool strip_tab_stop_;
  int menu_text_;
  bool ready_ = false;
  CTreeItems tree_;
  CCollectionPlace place_;
};

class CCutCollectionRunDlg : public CCollectionRunDlg<_CC_ITEM> {
 public:
  CCutCollectionRunDlg() : CCollectionRunDlg("#6043", 777, true, 29354) {}
  int Type = 0;         // panel type 0..2
  CUT_RECORD Result;    // the caller's cutting, the picked one after OK

 protected:
  void LoadRecord(const CC_ROW& row, _CC_ITEM& out) override;
  const std::string& Title(const _CC_ITEM& item) const override { return item.Rec.Title; }
  const std::string& Picture(const _CC_ITEM& item) const override { return item.Rec.Picture; }
  std::string InfoLine(const _CC_ITEM& item) const override;
  void Accept(const _CC_ITEM& item) override;
};

class CIncutCollectionRunDlg : public CCollectionRunDlg<_IC_ITEM> {
 public:
  CIncutCollectionRunDlg() : CCollectionRunDlg("#6046", 778, false, 29364) {}
  INCUT_RECORD Result;

 protected:
  void LoadRecord(const CC_ROW& row, _IC_ITEM& out) override;
  const std::string& Title(const _IC_ITEM& item) const override { return item.Rec.Title; }
  const std::string& Picture(const _IC_ITEM& item) const override { return item.Rec.Picture; }
  std::string InfoLine(const _IC_ITEM& item) const override;
  void Accept(const _IC_ITEM& item) override;
};
