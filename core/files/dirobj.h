// The folder object: whole-file and whole-folder operations for the macro
// built-ins and the file code. Every operation answers 1 or 0; a failure leaves
// its text in Error(): the system's message and the path (or "from -> to"), or
// "CDirObj internal error" for a path that fails the checks.
//
// Paths are Windows-1251; both separators are accepted, drive letters dropped,
// relative paths are taken from the current folder and ".." is resolved
// lexically (the current folder never changes); a network path ("\\server")
// fails. Folders end with '/'. Masks ('*', '?') match without regard to case,
// and "*.*" matches every name. Folder walks never follow a symbolic link: a
// link is listed, removed and copied as a link.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"

class CDirObj {
 public:
  int RemoveFile(const char* path);
  int FileExist(const char* path);  // readable now, by others' share modes too
  int CreateFile(const char* path);
  int CopyFile(const char* source, const char* target_folder, const char* target_name);
  int RenameFile(const char* path, const char* new_name);
  int MoveFile(const char* source, const char* target);
  int FolderExist(const char* folder);
  int CreateFolder(const char* folder);
  int EmptyFolder(const char* folder, const char* mask = "*.*");
  // Mode 0: the folder's files, then the folder; 1: the whole tree, deepest first.
  int RemoveFolder(const char* folder, int mode = 0);
  int RenameFolder(const char* folder, const char* new_name);
  // Mode 0: the tree with its files; 1: the top level's files; 2: the folders only.
  // A target inside the source is refused.
  int CopyFolder(const char* source, const char* target, int mode = 0);
  int MoveFolder(const char* source, const char* target);
  // The matching files (no folders), sorted byte-wise; with full, folder + name.
  int ListFiles(const char* mask, const char* folder, std::vector<std::string>& out, bool full);
  // Every sub-folder at any depth, pre-order, each ending with '/'; relative:
  // the part after the start folder, without the final '/'.
  int ListFolders(const char* folder, std::vector<std::string>& out, bool relative);
  int FindFiles(const char* mask, const char* folder, std::vector<std::string>& out, bool relative, bool recurse);
  std::string FileNameOf(const char* path);
  std::string FolderOf(const char* path);

  const std::string& Error() const { return error_; }
  // When set, each failure is also shown in a box ("DirObj Error").
  plat::WindowHandle owner = nullptr;

 private:
  bool Normalize(const char* path, bool folder, std::string& out);
  int Fail(const std::string& text);
  int FailSystem(int err, const std::string& what);
  int FailInternal();
  bool ListInto(const std::string& folder, std::vector<std::string>& out);
  int CopyFlat(const std::string& source, const std::string& target);

  std::string error_;
};

// Whether a name matches a mask ('*', '?'; "*.*" every name), without regard
// to case (Windows-1251 letters included).
bool dir_mask_match(const char* mask, const char* name);

// Deletes the files matching mask in folder and below it; 1.
int file_delete_tree_mask(const char* folder, const char* mask);
