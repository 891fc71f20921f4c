// The virtual file library whose items are rows of a table in the program's
// database (the columns Id, Path and Name): each row names a folder (its Path
// ends with '|') or an item by its path and carries a display name. Row 0 is
// the header, whose Path holds the next Id. The table is reached through the
// program's open connection (app_db_connection); values are bound, never put
// into the statements' text.
//
// CAnyStrEngine runs the statements; CAnyStrLibVrt builds the tree and adds,
// renames and deletes nodes with their rows. The base's own adding and
// deleting by path are not supported here and answer 0. Failures answer 0 (or
// null) and show nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/filelib/libvrt.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/libraries/export.h"

// The unit of Read and Write: Id (i32, little-endian) at 0, Path at 4 and Name
// at 260, each at most 255 characters and a NUL.
constexpr std::int32_t STR_ITEM_SIZE = 516;
constexpr std::int32_t STR_NO_COUNTER = INT32_MIN;
struct STR_ITEM {
  std::int32_t id;
  char path[256];
  char name[256];
};
void str_item_to_bytes(const STR_ITEM& item, void* bytes);
void str_item_from_bytes(const void* bytes, STR_ITEM& item);

class CAnyStrEngine {
 public:
  CAnyStrEngine() = default;
  CAnyStrEngine(const CAnyStrEngine&) = delete;
  CAnyStrEngine& operator=(const CAnyStrEngine&) = delete;
  virtual ~CAnyStrEngine();

  // On the program's connection: the rows counted and the next-id counter read
  // from the header (the row count without one). 0 without a connection or
  // when the table cannot be read.
  int Open(const char* table);
  // Releases the recordsets and forgets the connection; 1.
  int Close();
  int AddRecord(const STR_ITEM& record);  // then the count is refreshed
  int OpenItemByPath(const char* path);
  // The row of that Id (above 0), wherever it stands in the table.
  int OpenItemById(std::int32_t id);
  // At least STR_ITEM_SIZE bytes: STR_ITEM_SIZE, or 0 with nothing written.
  std::int32_t ReadItem(void* buffer, std::int32_t size);
  int WriteItem(const void* buffer, std::int32_t size);
  int CloseItem();
  int DeleteByPath(const char* path);
  // The rows whose Path begins with the prefix, compared exactly.
  int DeleteByPrefix(const char* prefix);
  // Paths beginning with old_prefix (or, with whole, equal to it) begin with
  // new_prefix instead; all or none (a path past 255 characters refuses).
  int RenamePrefix(const char* old_prefix, const char* new_prefix, int whole);
  std::int32_t GetCount() const { return count_; }
  int ReadRecordAt(std::int32_t index, STR_ITEM* record);
  int IsFolderRecord(std::int32_t index);  // a Path ending with '|'; an empty one is none
  int WriteHeader();
  std::int32_t counter = STR_NO_COUNTER;

 private:
  int refresh_count();
  std::string statement(const char* text) const;
  // Rows of the list whose Path passes the test, as (Id, Path).
  template <class Test>
  bool rows_where(Test test, std::vector<std::pair<std::int32_t, std::string>>& out);

  CADODataBase* connection_ = nullptr;
  plat::Owned<CADORecordset> list_, header_, item_;
  std::int32_t count_ = 0;
  std::string table_;  // as the statements name it ("[table]")
  STR_ITEM record_{};
  int item_open_ = 0;
  std::int32_t item_id_ = 0;  // the open row's Id and Path, which WriteItem updates
  std::string item_path_;
};

class CAnyStrLibVrt : public CFileLibVRT {
 public:
  CAnyStrLibVrt() = default;
  ~CAnyStrLibVrt() override = default;

  int Create(const char* path, const char* title, const char* masks, char separator) override;  // 0
  // list_text: a comma-separated list whose second element, when there is
  // one, is the root prefix: only that folder, the folders above it and what
  // lies below it are shown (and the items of the folders shown).
  int Open(const char* table, const char* title, const char* list_text, char separator) override;
  int Close() override;  // the engine's
  int AddFolder(const char* path, int append) override;  // 0
  int AddFile(const char* path, int append) override;    // 0
  int OpenItem(const char* path) override;
  int CloseItem() override;
  std::int32_t Read(void* buffer, std::int32_t count) override;
  std::int32_t Write(const void* buffer, std::int32_t count) override;
  std::int32_t GetLength() override;  // STR_ITEM_SIZE while open
  std::int64_t Seek(std::int32_t offset, int origin) override;  // 0
  int Delete(const char* path, int flag) override;               // 0

  // A new row and its node in parent (a folder); an empty name is the default
  // of text 13954 with the new Id. Null when the name holds a '|', a sibling
  // has it, or the path would pass 255 characters.
  VRT_NODE* NewFolder(VRT_NODE* parent, const char* name, int append);
  VRT_NODE* NewItem(VRT_NODE* parent, const char* name, int append);
  int OpenItemById(std::int32_t id);
  // Deletes the node's row (a folder's with every row below it); the node
  // leaves the tree with remove_node, else only what is below it. 0, with the
  // tree as it was, when the table could not be changed.
  int DeleteNode(VRT_NODE* node, int remove_node);
  void* ReadWholeById(std::int32_t id, std::int32_t* size);  // VMalloc; the caller releases it
  void* ReadWholeByPath(const char* path, std::int32_t* size);
  // The rows of the node (and below a folder) follow its new name; 0, with
  // nothing renamed, when the name is taken or the table could not be changed.
  int RenameNode(VRT_NODE* node, const char* new_name);
  int GetNodeName(const VRT_NODE* node, std::string& out) const;
  std::int32_t GetNextId() const { return next_id_; }

 private:
  VRT_NODE* new_node(VRT_NODE* parent, const char* name, int append, bool folder);
  void read_rows();
  void* read_whole(std::int32_t* size);
  // The node's path as the table writes it ('|' between names).
  std::string table_path(const VRT_NODE* node) const;

  std::unique_ptr<CAnyStrEngine> engine_;
  std::int32_t next_id_ = STR_NO_COUNTER;
  std::string root_prefix_;
  int has_root_prefix_ = 0;
};
