// The cut and incut collections: named folders and items kept as rows of a
// table in the module's database (furn_options_db()), one row per folder or
// item with the columns Id, Path and Who. A folder's path ends with '|'; the
// collections kept in one table are told apart by Who. What an item holds is
// stored apart (collection_records.h), keyed by the row's Who and Id.
//
// CCutCollectionEngine runs the statements for one collection; names and paths
// reach them as bound values, and the table's name must be a plain identifier.
// CCutCollectionLibVrt shows the collection as a tree of nodes (core/filelib's
// virtual library) and adds, renames and removes nodes with their rows.
//
// Failures answer 0 (null for nodes and blocks); the engine reports nothing
// itself beyond what the database library shows for a failing list or delete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/filelib/libvrt.h"
#include "core/objects/dbhelp.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/libraries/export.h"

// A row as bytes: Id (i32, little-endian) at 0, Path at 4 (at most 255
// characters and a NUL), Who (i32) at 260.
constexpr std::int32_t CC_ROW_SIZE = 264;
struct CC_ROW {
  std::int32_t id = 0;
  char path[256] = {};
  std::int32_t who = 0;
};
void cc_row_to_bytes(const CC_ROW& row, void* bytes);
void cc_row_from_bytes(const void* bytes, CC_ROW& row);
// The row with these values (the path cut to 255 characters).
CC_ROW cc_row_make(std::int32_t id, const std::string& path, std::int32_t who);

class CCutCollectionEngine {
 public:
  CCutCollectionEngine() = default;
  CCutCollectionEngine(const CCutCollectionEngine&) = delete;
  CCutCollectionEngine& operator=(const CCutCollectionEngine&) = delete;
  ~CCutCollectionEngine();

  // The collection's rows listed on the module's connection; 0 without the
  // database library or the connection, for a table name that is no plain
  // identifier, or when the table cannot be read.
  int Open(const char* table, std::int32_t who);
  int Close();  // 1
  // A new row from the 264-byte record, under the record's own Who; the
  // insert's result, 0 when closed.
  int AppendRecord(const void* record);
  // The row of exactly that path, or of that number (any number above 0),
  // becomes the found row; 1, or 0 with nothing found.
  int FindByPath(const char* path);
  int FindById(std::int32_t id);
  // The found row into at least 264 bytes: 264, or 0.
  std::int32_t ReadCurrent(void* buffer, std::int32_t length);
  // Id, Path and Who of the found row from the record; 1, or 0.
  int WriteCurrent(const void* record, std::int32_t length);
  int EndFind();  // 1
  // The rows of that path, or of every path that begins with the prefix;
  // 1 when the delete ran and the list was read again.
  int DeleteByPath(const char* path);
  int DeleteByPrefix(const char* prefix);
  std::int32_t GetCount() const { return count_; }
  // Row index (0-based, in the list's order) into 264 bytes: 1, or 0 with
  // the bytes zeroed.
  int ReadAt(std::int32_t index, void* buffer);
  int IsFolderAt(std::int32_t index);  // a path ending with '|'
  // Every row of the list in its order, read in one pass; 0 when closed.
  int ReadAll(std::vector<CC_ROW>& out);
  // The node's own row (path old, or old + "|") and the rows below it (old +
  // "|" and more) take the new text in place of old; a sibling whose name only
  // begins with the same letters keeps its path. 0, with nothing changed, when
  // a path would pass 255 characters or the table cannot be changed.
  int RenamePrefix(const char* old_path, const char* new_path);

 private:
  int read_list();
  std::string statement(const char* text) const;
  int read_row(CADORecordset* rs, CC_ROW& row);
  int find_row(const char* select, const std::vector<DB_VALUE>& values);

  CADODataBase* connection_ = nullptr;
  plat::Owned<CADORecordset> list_, find_;
  std::int32_t who_ = 0;
  std::string table_;  // bracketed
  std::int32_t count_ = 0;
  int found_ = 0;
  CC_ROW current_{};  // the found row's keys as read
};

class CCutCollectionLibVrt : public CFileLibVRT {
 public:
  CCutCollectionLibVrt() = default;
  ~CCutCollectionLibVrt() override = default;

  int Create(const char* path, const char* title, const char* masks, char separator) override;  // 0
  // who_text: numbers separated by ','; the first is the collection's Who.
  // The tree: the collection node (named display_name, else the table) with
  // the folders and items below it. 0, with an empty tree, when the engine
  // cannot be opened.
  int Open(const char* table, const char* display_name, const char* who_text, char separator) override;
  int Close() override;
  int AddFolder(const char* path, int append) override;  // 0
  int AddFile(const char* path, int append) override;    // 0
  int OpenItem(const char* path) override;               // by the node's path
  int CloseItem() override;
  std::int32_t Read(void* buffer, std::int32_t count) override;         // the found row
  std::int32_t Write(const void* buffer, std::int32_t count) override;  // the found row
  std::int32_t GetLength() override;  // CC_ROW_SIZE while open
  std::int64_t Seek(std::int32_t offset, int origin) override;  // 0
  int Delete(const char* path, int flag) override;              // 0; see RemoveNode

  // A new folder or item with its row under parent (a folder node). An empty
  // name gives "Папка %d" or "Подрезка %d" with the next number. Null when
  // the name holds the separator or '|', or the row's path would pass 255
  // characters, or the row cannot be added.
  VRT_NODE* NewFolder(VRT_NODE* parent, const char* name, int append);
  VRT_NODE* NewItem(VRT_NODE* parent, const char* name, int append);
  int OpenItemById(std::int32_t id);
  using CFileLibVRT::RemoveNode;
  // The node's rows deleted (a folder's own and every row below it); the node
  // leaves the tree with remove_node 1, else only what is below it. 0 for the
  // collection node, or when the rows could not be deleted (tree unchanged).
  int RemoveNode(VRT_NODE* node, int remove_node);
  void* ReadItemById(std::int32_t id, std::int32_t* size);  // VMalloc'ed; the caller frees it
  void* ReadItemByPath(const char* path, std::int32_t* size);
  // The node and its rows take the new name; 0 with nothing changed for an
  // empty name, one holding the separator, or a failing table.
  int RenameNode(VRT_NODE* node, const char* new_name);
  int GetNodeName(const VRT_NODE* node, std::string& out) const;

  // The node's path as the rows hold it ('|' after each folder).
  std::string RowPath(const VRT_NODE* node) const;
  std::int32_t GetWho() const { return who_; }
  std::int32_t GetHighestId() const { return highest_id_; }

 private:
  VRT_NODE* new_node(VRT_NODE* parent, const char* name, int append, bool folder);
  void load_tree();
  void* read_found(std::int32_t* size);

  std::int32_t who_ = 0;
  std::unique_ptr<CCutCollectionEngine> engine_;
  std::int32_t highest_id_ = 0;  // only grows, so numbers stay unique
};
