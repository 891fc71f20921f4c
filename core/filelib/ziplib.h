// The virtual file library kept in one ZIP archive, through the archive object
// of the compression library (WorkZip, made by the bound New_WorkZip). An
// item's entry name is its library path with '\' for the separator; a
// folder's entry name ends with '\'. The tree shows the archive's folder
// entries and the items in them that pass the masks; an item whose folder has
// no entry of its own is not shown.
//
// Every operation answers 0 (null) when the library is not open, when there
// is no archive object or when the path names nothing; the tree changes only
// after the archive did. Failures of the archive object are caught: Read and
// Write then answer -1 and keep the object's cause number for
// GetArchiveError. After Close the archive is closed and every operation
// answers 0 until the next Open. Nothing is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/filelib/libvrt.h"

class WorkZip;
struct WorkZipEntryInfo;

class CZipFileLibVrt : public CFileLibVRT {
 public:
  CZipFileLibVrt() = default;
  ~CZipFileLibVrt() override;

  // A new archive at the path (replacing a file there), then opened.
  int Create(const char* path, const char* title, const char* masks, char separator) override;
  int Open(const char* path, const char* title, const char* masks, char separator) override;
  // The archive written and closed; the tree stays. The archive object's answer.
  int Close() override;
  int AddFolder(const char* path, int append) override;
  // An empty item, left current so that Write gives it its bytes.
  int AddFile(const char* path, int append) override;
  // An item (not a folder) made the current one.
  int OpenItem(const char* path) override;
  int CloseItem() override;
  // Bytes read; -1 (the buffer zeroed) when the archive object failed.
  std::int32_t Read(void* buffer, std::int32_t count) override;
  // The current item's bytes replaced: 1, 0, or -1 when the object failed.
  // They reach the archive when the item is closed.
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int32_t GetLength() override;
  std::int64_t Seek(std::int32_t offset, int origin) override;  // not supported: 0
  // An item, or a folder with every entry below it in the archive.
  int Delete(const char* path, int flag) override;

  // The whole item in a new VMalloc block (its size in *size), which the
  // caller releases; null (size 0) for a missing or empty item or a failed read.
  void* ReadWhole(const char* path, std::int32_t* size, WorkZipEntryInfo* info);
  int SetArchivePassword(const char* text);
  // The entry of that archive name ('\' between folders, letter case ignored)
  // made the current item, shown in the tree or not; CloseItem ends it. 1 or 0.
  int OpenEntry(const char* entry_name);
  // The names of the archive's file entries that pass the masks, in archive order.
  void ListEntries(std::vector<std::string>& out);
  std::int32_t GetArchiveError() const { return last_error_; }

 private:
  bool usable() const { return open && archive_; }
  void drop_archive();
  void read_entries();
  int add_entry(const char* path, int append, bool folder);
  // The library path of a new element named name in parent.
  std::string child_path(const VRT_NODE* parent, const std::string& name) const;

  WorkZip* archive_ = nullptr;
  std::int32_t last_error_ = 0;
};

// Whether item_path names an item of the ZIP archive archive_path (its '|'
// between folders); 0 when the archive is missing or is no archive.
int zip_item_exists(const char* archive_path, const char* item_path);
