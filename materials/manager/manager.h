// The material manager: one object that keeps every item (built-in
// materials, loaded libraries, pictures) in its tree and numbers their looks
// (materials/manager/looks.h). Tree indexes stay inside the subsystem; only
// look numbers leave it. Invalid indexes and looks reach the empty item, whose
// own index is 0, so callers always get an object to ask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/containers/itemtree.h"
#include "materials/manager/items.h"

constexpr int MATLIB_MAX_ANCESTORS = 20;

class MatLibManager {
 public:
  MatLibManager();
  ~MatLibManager();
  MatLibManager(const MatLibManager&) = delete;
  MatLibManager& operator=(const MatLibManager&) = delete;

  MT_ITEM* ItemAt(std::int32_t index);
  MT_ITEM* LookItem(std::int32_t look);
  int IsValidItem(std::int32_t index);
  // The dotted path from the top folder down; the length of the whole path
  // (out holds what fits of it).
  int GetItemPath(std::int32_t index, char* out, int size);
  // The item, its parent, ... up to the top folder; their count.
  int GetAncestors(std::int32_t index, std::int32_t* out, int size);
  // The direct child of folder with that name (no regard to case), else 0.
  std::int32_t FindChild(std::int32_t folder, const char* name);
  // The tree itself, for walking it (the tree views).
  ItemTree& Tree() { return tree_; }

  // A copy of the prototype under parent ("Tx" folders first, the rest last),
  // named and titled when given; its tree index, 0 on failure.
  std::int32_t AddItem(const MT_ITEM& prototype, std::int32_t parent, const char* name, const char* display_text);
  // A material or picture item whose look is registered under its path.
  std::int32_t AddLookItem(const MT_ITEM& prototype, std::int32_t parent, const char* name,
                           const char* display_text);

  // The kept folders, created on first need ("Tx" inside Rt, At).
  enum Kept { kIn, kRt, kRtTx, kAt, kAtTx, kLb, kKeptCount };
  std::int32_t KeptFolder(Kept which, bool create);
  // f when f or an ancestor is In (0: In itself, made when missing), else 0.
  std::int32_t InternalFolder(std::int32_t folder);
  std::int32_t AddInternalFolder(std::int32_t parent, const char* name, const char* display_text);
  // Colours in the order ambient RGB, diffuse RGB, specular RGB, shininess as
  // a fraction, ambient, diffuse and specular alpha, emission RGBA. The look.
  std::int32_t AddInternalMaterial(std::int32_t folder, const char* name, const char* display_text,
                                   const float values[17]);

  // The item to delete for a request on index (emptied folders go with their
  // last item), with *list_flag 1 when the stored file list changes; 0: none.
  std::int32_t DeletableRoot(std::int32_t index, int* list_flag);
  std::int32_t EditableLibrary(std::int32_t index);
  // The look of the first material in tree order under Lb (or inside the one
  // library folder named) whose library number is n; 0 when none.
  std::int32_t FindLibraryMaterial(std::int32_t n);
  std::int32_t FindMaterialInLibrary(std::int32_t n, const char* library_folder);
  void DeleteItem(std::int32_t index);
  int DeleteRequested(std::int32_t index);
  void Clear();

  // Name, dotted path and display text of an item (empty for index 0); each out may be null.
  void GetItemTexts(std::int32_t index, std::string* name, std::string* path, std::string* display_text);
  // The look's material part and then its texture picture's part (or the
  // look's own picture); with material_only the material's part alone.
  void GetLookInfo(std::int32_t look, LookInfo* info, int material_only);
  // Every picture forgets its renderer texture.
  void ReleaseTextures();

  // Loading. Each gives the new item's tree index, or 0 with *error a text id
  // and *error_text the path or name concerned (4287 library file missing or
  // unreadable, 4288 no picture index, 4289 damaged, 4294 already loaded, 5180
  // picture not read, 6280 no clipboard picture, 13007 no full path). Paths
  // are Windows-1251.
  // 1 when a direct child of folder is named name (*error 4294, the name into *copy).
  int FindChildByName(const char* name, std::int32_t folder, int* error, std::string* copy);
  std::int32_t FindLibraryFolder(const char* name);
  // The library folder (a child of Lb) the item lies in, else 0.
  std::int32_t LibraryFolderOf(std::int32_t index);
  // The item already loaded from that file: a library under Lb, a picture
  // under At.Tx (linked) or Rt.Tx. *error 13007 when the path cannot be made
  // full, else 4294.
  std::int32_t FindLoadedFile(int linked, const char* path, int* error, std::string* name);
  // A library (".iml") or else a picture linked to its file.
  std::int32_t LoadFile(const char* path, const char* display_text, int* error, std::string* error_text);
  std::int32_t ReadLibrary(const char* path, const char* display_text, int* error, std::string* error_text);
  // Under At.Tx (linked: pixels read again from the file when needed) or Rt.Tx.
  std::int32_t LoadPictureFile(int linked, const char* path, const char* display_text, int* error,
                               std::string* error_text);
  // A clipboard bitmap block under Rt.Tx.
  std::int32_t AddPictureFromDib(const void* block, std::size_t size, const char* name, const char* display_text,
                                 int* error, std::string* error_text);
  // name followed by the first number from 1 that no child of folder has.
  std::string MakeUniqueName(const char* name, std::int32_t folder);

  // The stored list of library files and linked pictures: read when work
  // starts (unless the furniture module's hook 44 takes it), written when it
  // ends if it changed (unless hook 45 takes it).
  void LoadFileList();
  void SaveFileList();

  int list_changed = 0;
  // Scene files keep the used library materials and pictures with their data
  // (looks table kind 3), so a scene opened where the library is missing still
  // shows them; off: by name only. Read from "MatSaveLibData" when work starts.
  int store_library_items = 0;
  // The folder of the last library file the user opened (Windows-1251); empty: the working folder.
  std::string last_folder;
  int files_loaded = 0;
  int duplicate_met = 0;
  std::int32_t selected = -1;

 private:
  std::int32_t AddLibraryFolder(const char* name, const char* path, const char* display_text);
  int TopFolderIs(std::int32_t index, Kept which);
  static void Removed(std::int32_t index, void* payload, void* self);

  ItemTree tree_;
  MT_ITEM empty_;
  std::int32_t kept_[kKeptCount] = {};
};

// The one manager; null before MatLibCreate and after MatLibDestroy.
MatLibManager* matlib_manager();
void MatLibCreate();
void MatLibDestroy();
// The look of library material n: in the library the product names (kind 15,
// its folder is "<name>_iml"), else in any loaded one; -n when n > 0 finds
// none; 0 without a manager.
std::int32_t MatLibResolveLookId(std::int32_t n);
std::int32_t MatLibAddBuiltinFolder(std::int32_t parent, const char* name, const char* display_text);
std::int32_t MatLibAddBuiltinMaterial(std::int32_t folder, const char* name, const char* display_text,
                                      const float values[17]);
// The built-in materials (through the frame) and then the stored file list.
void MatLibStartup();
void MatLibSaveFileList();
// MatLibManager::LoadFile, errors not reported.
std::int32_t MatLibLoadFile(const char* path, const char* display_text);
// The remembered folder of library files, else the working folder (with a final '/').
std::string MatLibLastFolderGet();
void MatLibLastFolderSet(const char* folder);
// 1 and the default library's full path (Windows-1251): the registry's
// DefTexvault when that file exists, else the first "*.iml" of the program
// folder (no regard to case); 0 when there is none.
int MatLibDefaultLibraryPath(std::string* out);
