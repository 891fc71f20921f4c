// The virtual file library kept in one compound file (structured storage):
// each folder a storage, each item a stream. The file is read whole when the
// library opens and held exclusively (an open-file-description lock) until it
// closes, so a second open of a file in use fails. Every change writes the
// whole file anew into a temporary file beside it, flushed and renamed over
// it, the lock moving with it; a failed rewrite leaves the file and the
// library as they were and answers 0. Writes to the current item are kept
// until the item is closed (another item opened, the library closed).
//
// Names are at most 31 characters and hold none of / \ : !. Every operation
// answers 0 when the library is not open or the path names nothing; nothing
// is shown. Paths are taken from the library root, whatever an earlier
// operation addressed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/filelib/libvrt.h"

class CCompoundLibVrt : public CFileLibVRT {
 public:
  CCompoundLibVrt();
  ~CCompoundLibVrt() override;

  // A new file at the path (0 when one exists), then open on it.
  int Create(const char* path, const char* title, const char* masks, char separator) override;
  // 0 when the file is in use, is no compound file, or holds a storage or a
  // name that cannot be read as it is.
  int Open(const char* path, const char* title, const char* masks, char separator) override;
  // 0 also when the current item's pending bytes could not be written.
  int Close() override;
  // 0 when the element exists already (letter case ignored) or its folder does not.
  int AddFolder(const char* path, int append) override;
  int AddFile(const char* path, int append) override;
  int OpenItem(const char* path) override;
  // Writes the item's pending bytes; 0 when that failed.
  int CloseItem() override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;  // 1
  std::int32_t GetLength() override;
  // origin 0 begin, 1 current, 2 end; the new position, -1 (not moved) before the start.
  std::int64_t Seek(std::int32_t offset, int origin) override;
  // An item, or a folder whose storage holds nothing (shown or not).
  int Delete(const char* path, int flag) override;

  int RenameFile(const char* path, const char* new_name);
  int RenameFolder(const char* path, const char* new_name);
  // Deletes what the folder shows, then (unless keep_folder) the folder;
  // stops at the first element that cannot be deleted and answers 0.
  int DeleteFolder(const char* path, int keep_folder);

  struct Element;

 private:
  struct CurrentItem;
  int load(int fd, const char* path, const char* title, const char* masks, char separator);
  void list(const Element& storage);
  void release();
  bool rewrite();
  Element* element_of(const VRT_NODE* node);
  int commit_item();
  int add_element(const char* path, int append, bool storage);
  int rename_element(VRT_NODE* node, const char* new_name);

  std::unique_ptr<Element> root_;
  std::unique_ptr<CurrentItem> item_;
  int fd_ = -1;
  std::string native_path_;
};

// 1 when the item of the compound file can be opened and read; 0 when the
// file is missing, is no compound file (or is in use) or has no such item.
int compound_item_probe(const char* file_path, const char* item_path);
