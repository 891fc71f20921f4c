/*
 * Keeps a tree of folders and items in step with the rows of one database table. The engine works
 * with three recordsets: list_ is read by index, item_ holds the open row, and header_ serves the
 * stored counter. Opening the library opens the engine first, builds the tree from the list, and
 * then settles the last Id between the rows and the header. Changes go to the table first and
 * reach the tree only when the table accepted them. An item has to be opened before it is read or
 * written, and it travels as one whole record.
 */
#include "core/filelib/strlib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/app_state.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/helpers.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/ado_enums.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"

namespace {

// Field 5 of this text is the format of a new folder's default name and field 6 that of an item's;
// new_node puts the Id into it.
constexpr int kDefaultNames = 13954;
constexpr std::size_t kTextMax = 255;

// A client-side ADO cursor holds the fetched rows in memory, which lets GetRecordCount give a real
// count and ReadRecordAt go to a row by its position.
plat::Owned<CADORecordset> new_recordset(bool quiet) {
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs) return rs;
  rs->SetCursorLocation(ado::adUseClient);
  if (quiet) rs->SetShowErrors(0);
  return rs;
}

// Cuts the field to 255 characters so that it fits the 256-byte arrays of STR_ITEM together with
// the NUL.
std::string text_field(CADORecordset* rs, const char* name) {
  std::string text;
  variant_to_text(text, rs->GetFieldAsStr(name));
  if (text.size() > kTextMax) text.resize(kTextMax);
  return text;
}

void copy_text(char* out, const std::string& text) { text_copy_limited(out, text.c_str(), kTextMax, 0); }

// One transaction over several statements: all of them or none.
template <class Body>
int in_transaction(CADODataBase* db, Body body) {
  // BeginTransaction answers 0 for failure but CommitTransaction answers 0 for success, hence the
  // opposite tests. A body that returns false skips the commit and goes straight to the rollback.
  if (db->BeginTransaction() == 0) return 0;
  if (body() && db->CommitTransaction() == 0) return 1;
  db->RollbackTransaction();
  return 0;
}

}  // namespace

// The parts go to fixed offsets, 4 + 256 + 256 = 516 bytes, so the format does not depend on the
// struct's layout in memory. The target needs room for STR_ITEM_SIZE bytes.
void str_item_to_bytes(const STR_ITEM& item, void* bytes) {
  auto* out = static_cast<std::uint8_t*>(bytes);
  std::memcpy(out, &item.id, 4);
  std::memcpy(out + 4, item.path, 256);
  std::memcpy(out + 260, item.name, 256);
}

void str_item_from_bytes(const void* bytes, STR_ITEM& item) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  std::memcpy(&item.id, in, 4);
  std::memcpy(item.path, in + 4, 256);
  std::memcpy(item.name, in + 260, 256);
  // The caller's bytes may fill an array without a NUL, so the last character is overwritten to
  // end both texts inside their arrays.
  item.path[255] = item.name[255] = '\0';
}

// --- The engine ---

CAnyStrEngine::~CAnyStrEngine() { Close(); }

// The statement with the table's name in place of its "%s".
std::string CAnyStrEngine::statement(const char* text) const {
  // Only the first "%s" is replaced, and the text must hold one: without it find gives npos and
  // replace throws std::out_of_range. The ? marks stay for the values bound when the statement
  // runs.
  std::string s = text;
  return s.replace(s.find("%s"), 2, table_);
}

int CAnyStrEngine::Open(const char* table) {
  Close();
  if (!dbb_library_loaded() || !dbb.NewADO_Recordset || !dbb.NewADO_Command || !app_state.app_db_connection ||
      !app_state.app_db_connection->IsOpen())
    return 0;
  table_ = db_name(table ? table : "");
  if (table_.empty()) return 0;
  try {
    list_ = new_recordset(false);
    item_ = new_recordset(true);
    header_ = new_recordset(true);
  } catch (const plat::ComError&) {
    Close();
    return 0;
  }
  // refresh_count builds its query from table_ and runs it on connection_, so both have to be set
  // before the call below.
  connection_ = app_state.app_db_connection;
  if (!list_ || !item_ || !header_ || !refresh_count()) {
    Close();
    return 0;
  }
  // The row count stands in until a header is found. A header whose Path is "42" makes the counter
  // 42; a Path that does not begin with a number makes it 0.
  counter = count_;
  const std::string header = statement("SELECT * FROM %s WHERE Id = 0 AND Name = '1'");
  if (db_open_rows(header_.get(), connection_, header.c_str(), {}) && header_->GetRecordCount() > 0 &&
      header_->MoveFirst())
    counter = static_cast<std::int32_t>(std::strtol(text_field(header_.get(), "Path").c_str(), nullptr, 10));
  header_->Close();
  return 1;
}

// The connection belongs to the program, so only the pointer is dropped here. Open calls this
// first, so nothing of an earlier table is left when the new one is read.
int CAnyStrEngine::Close() {
  list_.reset();
  item_.reset();
  header_.reset();
  connection_ = nullptr;
  count_ = 0;
  item_open_ = 0;
  counter = STR_NO_COUNTER;
  return 1;
}

// Runs the list query again, so that indexes and count_ match the table after rows were added,
// deleted or renamed. count_ is zeroed first: when the query fails, ReadRecordAt refuses every
// index.
int CAnyStrEngine::refresh_count() {
  list_->Close();
  count_ = 0;
  const std::string list = statement("SELECT * FROM %s WHERE Id <> 0");
  if (!db_open_rows(list_.get(), connection_, list.c_str(), {})) return 0;
  count_ = list_->GetRecordCount();
  return 1;
}

// The header row is looked up first to choose between UPDATE and INSERT; a table without one gets
// it at the first write.
int CAnyStrEngine::WriteHeader() {
  if (!connection_) return 0;
  const std::string number = std::to_string(counter);
  const std::string header = statement("SELECT * FROM %s WHERE Id = 0 AND Name = '1'");
  if (!db_open_rows(header_.get(), connection_, header.c_str(), {})) return 0;
  const bool exists = header_->GetRecordCount() > 0;
  header_->Close();
  const std::string text = exists ? statement("UPDATE %s SET Path = ? WHERE Id = 0 AND Name = '1'")
                                  : statement("INSERT INTO %s (Id, Path, Name) VALUES (0, ?, '1')");
  return db_execute(connection_, text.c_str(), {number.c_str()});
}

int CAnyStrEngine::AddRecord(const STR_ITEM& record) {
  if (!connection_) return 0;
  const std::string insert = statement("INSERT INTO %s (Id, Path, Name) VALUES (?, ?, ?)");
  const int added = db_execute(connection_, insert.c_str(), {record.id, record.path, record.name});
  return refresh_count() ? added : 0;
}

int CAnyStrEngine::OpenItemById(std::int32_t id) {
  CloseItem();
  // Refusing 0 and below keeps the header row from being opened as an item.
  if (!connection_ || id <= 0) return 0;
  const std::string select = statement("SELECT * FROM %s WHERE Id = ?");
  if (!db_open_rows(item_.get(), connection_, select.c_str(), {id}) || item_->GetRecordCount() < 1 ||
      !item_->MoveFirst())
    return 0;
  item_open_ = 1;
  item_id_ = id;
  item_path_ = text_field(item_.get(), "Path");
  return 1;
}

int CAnyStrEngine::OpenItemByPath(const char* path) {
  CloseItem();
  if (!connection_ || !path) return 0;
  // The header's Path is a number such as "12", which could also be an item's path, so Id <> 0
  // keeps that row out of the search.
  const std::string select = statement("SELECT * FROM %s WHERE Id <> 0 AND Path = ?");
  if (!db_open_rows(item_.get(), connection_, select.c_str(), {path}) || item_->GetRecordCount() < 1 ||
      !item_->MoveFirst())
    return 0;
  // The search was by Path, so the Id comes from the row itself; WriteItem needs both to find the
  // row again.
  std::int32_t id = 0;
  item_->GetFieldValue("Id", id);
  item_open_ = 1;
  item_id_ = id;
  item_path_ = text_field(item_.get(), "Path");
  return 1;
}

std::int32_t CAnyStrEngine::ReadItem(void* buffer, std::int32_t size) {
  if (size < STR_ITEM_SIZE || !item_open_ || !connection_) return 0;
  // The whole buffer is cleared, so whatever the caller provides beyond the 516 bytes of the
  // record reads as zeros.
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  record_ = STR_ITEM{};
  if (!item_->GetFieldValue("Id", record_.id)) return 0;
  copy_text(record_.path, text_field(item_.get(), "Path"));
  copy_text(record_.name, text_field(item_.get(), "Name"));
  str_item_to_bytes(record_, buffer);
  return STR_ITEM_SIZE;
}

int CAnyStrEngine::WriteItem(const void* buffer, std::int32_t size) {
  if (size < STR_ITEM_SIZE || !item_open_ || !connection_) return 0;
  str_item_from_bytes(buffer, record_);
  // record_ already holds the new values, so the row is found by the Id and Path remembered at
  // opening. Moving item 5 from "A|x" to "A|y" puts 5 and "A|x" into the condition.
  const std::string update = statement("UPDATE %s SET Id = ?, Path = ?, Name = ? WHERE Id = ? AND Path = ?");
  if (!db_execute(connection_, update.c_str(),
                  {record_.id, record_.path, record_.name, item_id_, item_path_.c_str()}))
    return 0;
  // The item reads as written from now on.
  return OpenItemById(record_.id);
}

int CAnyStrEngine::CloseItem() {
  if (item_open_ && item_) item_->Close();
  item_open_ = 0;
  return 1;
}

template <class Test>
bool CAnyStrEngine::rows_where(Test test, std::vector<std::pair<std::int32_t, std::string>>& out) {
  out.clear();
  // The list is read afresh and the matches are copied out before the caller changes anything. One
  // unreadable row fails the whole call, so no caller goes on with half of its matches.
  if (!refresh_count()) return false;
  for (std::int32_t i = 0; i < count_; ++i) {
    STR_ITEM r;
    if (!ReadRecordAt(i, &r)) return false;
    if (test(std::string(r.path))) out.emplace_back(r.id, r.path);
  }
  return true;
}

int CAnyStrEngine::DeleteByPath(const char* path) {
  CloseItem();
  if (!connection_ || !path) return 0;
  const std::string removal = statement("DELETE FROM %s WHERE Id <> 0 AND Path = ?");
  const int removed = db_execute(connection_, removal.c_str(), {path});
  return refresh_count() && removed ? 1 : 0;
}

int CAnyStrEngine::DeleteByPrefix(const char* prefix) {
  CloseItem();
  // An empty prefix would match every row and so empty the library; it is refused.
  if (!connection_ || !prefix || !*prefix) return 0;
  const std::string p = prefix;
  std::vector<std::pair<std::int32_t, std::string>> rows;
  // A path shorter than the prefix does not match, as compare then sees fewer characters. Testing
  // here and not in SQL keeps the database's rules on letter case and wildcards out of it.
  if (!rows_where([&](const std::string& path) { return path.compare(0, p.size(), p) == 0; }, rows)) return 0;
  const std::string removal = statement("DELETE FROM %s WHERE Id = ? AND Path = ?");
  const int removed = in_transaction(connection_, [&] {
    for (const auto& [id, path] : rows)
      if (!db_execute(connection_, removal.c_str(), {id, path.c_str()})) return false;
    return true;
  });
  return refresh_count() && removed ? 1 : 0;
}

int CAnyStrEngine::RenamePrefix(const char* old_prefix, const char* new_prefix, int whole) {
  // An open item remembers its Path for WriteItem, and the rename could make that Path stale, so
  // the item is closed first.
  CloseItem();
  if (!connection_ || !old_prefix || !new_prefix || !*old_prefix) return 0;
  const std::string from = old_prefix, to = new_prefix;
  std::vector<std::pair<std::int32_t, std::string>> rows;
  if (!rows_where(
          [&](const std::string& path) { return whole ? path == from : path.compare(0, from.size(), from) == 0; },
          rows))
    return 0;
  const std::string update = statement("UPDATE %s SET Path = ? WHERE Id = ? AND Path = ?");
  const int renamed = in_transaction(connection_, [&] {
    for (const auto& [id, path] : rows) {
      // The part after the old prefix is kept: with "A|B|" renamed to "A|C|", the path "A|B|x"
      // becomes "A|C|" + "x". One result past 255 characters returns false, and the rows already
      // updated are rolled back.
      const std::string renamed_path = to + path.substr(from.size());
      if (renamed_path.size() > kTextMax ||
          !db_execute(connection_, update.c_str(), {renamed_path.c_str(), id, path.c_str()}))
        return false;
    }
    return true;
  });
  return refresh_count() && renamed ? 1 : 0;
}

int CAnyStrEngine::ReadRecordAt(std::int32_t index, STR_ITEM* record) {
  *record = STR_ITEM{};
  // Indexes count from 0 and the recordset's positions from 1, so index 0 asks for position 1. The
  // position reached is compared with the one asked for, since otherwise another row's fields
  // could be returned.
  if (index < 0 || index >= count_ || list_->SetAbsolutePosition(index + 1) != index + 1) return 0;
  list_->GetFieldValue("Id", record->id);
  copy_text(record->path, text_field(list_.get(), "Path"));
  copy_text(record->name, text_field(list_.get(), "Name"));
  return 1;
}

int CAnyStrEngine::IsFolderRecord(std::int32_t index) {
  STR_ITEM r;
  if (!ReadRecordAt(index, &r)) return 0;
  const std::size_t n = std::strlen(r.path);
  return n > 0 && r.path[n - 1] == '|' ? 1 : 0;
}

// --- The library ---

int CAnyStrLibVrt::Create(const char*, const char*, const char*, char) { return 0; }

int CAnyStrLibVrt::Open(const char* table, const char* title_text, const char* list_text, char sep) {
  separator = sep;
  if (engine_) {
    engine_.reset();
    ClearTree();
  }
  // open stays 0 until the tree is built, so after a failed Open the methods that test it refuse
  // to work.
  open = 0;
  engine_ = std::make_unique<CAnyStrEngine>();
  bool opened = false;
  try {
    opened = engine_->Open(table) != 0;
  } catch (const plat::ComError&) {
    opened = false;
  }
  if (!opened) {
    engine_.reset();
    return 0;
  }
  title = title_text && *title_text ? title_text : table;
  SetMasks(list_text);
  // With the list "*.*,A|B" the prefix becomes "A|B|". The closing '|' keeps a neighbour such as
  // "A|BC|" from passing as part of that folder.
  has_root_prefix_ = masks.size() >= 2 ? 1 : 0;
  root_prefix_ = has_root_prefix_ ? masks[1] : std::string();
  if (has_root_prefix_ && root_prefix_.back() != '|') root_prefix_ += '|';
  StartTree(title.c_str());
  read_rows();
  open = 1;
  path = table;
  // Both numbers mean the last Id given out, and the larger one wins. A header of 7 with a highest
  // row Id of 9 is raised to 9 and stored; a header of 12 makes next_id_ 12, so the next new row
  // gets 13.
  if (engine_->counter < std::max(next_id_, 0)) {
    engine_->counter = next_id_;
    engine_->WriteHeader();
  } else {
    next_id_ = engine_->counter;
  }
  return 1;
}

void CAnyStrLibVrt::read_rows() {
  struct Row {
    STR_ITEM record;
    std::vector<std::string> parts;
    bool folder;
  };
  std::vector<Row> rows;
  const std::int32_t n = engine_->GetCount();
  for (std::int32_t i = 0; i < n; ++i) {
    Row r{};
    if (!engine_->ReadRecordAt(i, &r.record)) continue;
    SplitPath(r.record.path, '|', r.parts);
    if (r.parts.empty()) continue;  // an empty Path is neither folder nor item
    r.folder = engine_->IsFolderRecord(i) != 0;
    rows.push_back(std::move(r));
  }
  // Folders go in parents first, whatever order the table gives them in.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // Items get the key 0 and folders their depth, so a folder never comes before one that lies
    // above it.
    return (a.folder ? a.parts.size() : 0) < (b.folder ? b.parts.size() : 0);
  });
  for (const Row& r : rows) {
    const std::string p = r.record.path;
    // Only the length both texts share is compared, which lets through folders above the root as
    // well as those below it. For the root "A|B|", "A|" matches on 2 characters and "A|B|C|" on 4,
    // while "A|C|" differs and is skipped.
    const std::size_t shared = std::min(p.size(), root_prefix_.size());
    if (has_root_prefix_ && root_prefix_.compare(0, shared, p, 0, shared) != 0) continue;
    next_id_ = std::max(next_id_, r.record.id);
    if (!r.folder) continue;
    CFileNodeVRT payload;
    payload.SetName(r.parts.back().c_str());
    payload.SetTag(r.record.id);
    AddByComponents(r.parts, payload, 1);
  }
  for (const Row& r : rows) {
    if (r.folder) continue;
    CFileNodeVRT payload;
    payload.SetName(r.parts.back().c_str());
    payload.SetTag(r.record.id);
    AddByComponents(r.parts, payload, 0);
  }
}

int CAnyStrLibVrt::Close() { return engine_ ? engine_->Close() : 0; }
int CAnyStrLibVrt::AddFolder(const char*, int) { return 0; }
int CAnyStrLibVrt::AddFile(const char*, int) { return 0; }
std::int64_t CAnyStrLibVrt::Seek(std::int32_t, int) { return 0; }
int CAnyStrLibVrt::Delete(const char*, int) { return 0; }

// Callers append a child's name directly to the result, so a folder's path has to end with the
// separator.
std::string CAnyStrLibVrt::table_path(const VRT_NODE* node) const {
  std::string p;
  GetNodePath(node, p);
  for (char& c : p)
    if (c == separator) c = '|';
  return p;
}

int CAnyStrLibVrt::OpenItem(const char* item_path) {
  if (!open || !engine_) return 0;
  const VRT_NODE* node = FindNode(item_path);
  // The query uses the path built from the node found, not the caller's text, so it is spelled as
  // the tree has it.
  if (node && engine_->OpenItemByPath(table_path(node).c_str())) return 1;
  engine_->CloseItem();
  return 0;
}

int CAnyStrLibVrt::CloseItem() { return open && engine_ ? engine_->CloseItem() : 0; }

std::int32_t CAnyStrLibVrt::Read(void* buffer, std::int32_t count) {
  return engine_ ? engine_->ReadItem(buffer, count) : 0;
}

std::int32_t CAnyStrLibVrt::Write(const void* buffer, std::int32_t count) {
  return engine_ ? engine_->WriteItem(buffer, count) : 0;
}

// Every item has the same size, so the answer does not depend on an item being open.
std::int32_t CAnyStrLibVrt::GetLength() { return open && engine_ ? STR_ITEM_SIZE : 0; }

VRT_NODE* CAnyStrLibVrt::new_node(VRT_NODE* parent, const char* given, int append, bool folder) {
  if (!open || !engine_ || !parent || IsFile(parent)) return nullptr;
  const std::int32_t id = next_id_ + 1;
  std::string name = given ? given : "";
  if (name.empty()) {
    const std::string format = txt_res_field(kDefaultNames, folder ? 5 : 6);
    name = plat::c_format(format.c_str(), id);
  }
  // A '|' in the name would add a level to the stored path, and so would the separator, which
  // table_path turns into '|'. Default names go through the same test.
  if (name.empty() || name.find('|') != std::string::npos || name.find(separator) != std::string::npos) return nullptr;
  for (VRT_NODE* c = GetFirstChild(parent); c; c = GetNextSibling(c))
    if (CompareNames(c->data.name.c_str(), name.c_str()) == 0) return nullptr;
  // Under "A|B|" the name "x" gives "A|B|x|" for a folder and "A|B|x" for an item.
  const std::string row_path = table_path(parent) + name + (folder ? "|" : "");
  if (row_path.size() > kTextMax || name.size() > kTextMax) return nullptr;
  STR_ITEM record{};
  record.id = id;
  copy_text(record.path, row_path);
  copy_text(record.name, name);
  // The row comes before the node, so a refused insert leaves the tree and next_id_ as they were.
  if (!engine_->AddRecord(record)) return nullptr;
  CFileNodeVRT payload;
  payload.SetName(name.c_str());
  payload.SetTag(id);
  VRT_NODE* node = AddNode(parent, payload, folder ? 1 : 0, append);
  next_id_ = id;
  engine_->counter = id;
  engine_->WriteHeader();
  return node;
}

VRT_NODE* CAnyStrLibVrt::NewFolder(VRT_NODE* parent, const char* name, int append) {
  return new_node(parent, name, append, true);
}

VRT_NODE* CAnyStrLibVrt::NewItem(VRT_NODE* parent, const char* name, int append) {
  return new_node(parent, name, append, false);
}

int CAnyStrLibVrt::OpenItemById(std::int32_t id) {
  if (!open || !engine_) return 0;
  if (engine_->OpenItemById(id)) return 1;
  engine_->CloseItem();
  return 0;
}

int CAnyStrLibVrt::DeleteNode(VRT_NODE* node, int remove_node) {
  if (!open || !engine_ || !node || node == GetLibraryRoot()) return 0;
  const std::string row_path = table_path(node);
  // A folder's path ends with '|', so deleting "A|" takes "A|x" along but not "AB|" or "AB|x".
  const int deleted = IsFile(node) ? engine_->DeleteByPath(row_path.c_str()) : engine_->DeleteByPrefix(row_path.c_str());
  if (!deleted) return 0;
  if (remove_node)
    RemoveNode(node);
  else
    RemoveChildren(node);
  return 1;
}

// Expects an item just opened by the caller. Anything but a full record releases the block and
// gives null with size 0, and the item is closed either way.
void* CAnyStrLibVrt::read_whole(std::int32_t* size) {
  *size = GetLength();
  if (*size <= 0) {
    *size = 0;
    return nullptr;
  }
  void* block = VMalloc(*size);
  if (Read(block, *size) != *size) {
    VFree(block);
    block = nullptr;
    *size = 0;
  }
  CloseItem();
  return block;
}

void* CAnyStrLibVrt::ReadWholeById(std::int32_t id, std::int32_t* size) {
  *size = 0;
  return OpenItemById(id) ? read_whole(size) : nullptr;
}

void* CAnyStrLibVrt::ReadWholeByPath(const char* item_path, std::int32_t* size) {
  *size = 0;
  return OpenItem(item_path) ? read_whole(size) : nullptr;
}

int CAnyStrLibVrt::RenameNode(VRT_NODE* node, const char* new_name) {
  if (!node || !open || !engine_ || node == GetLibraryRoot()) return 0;
  const std::string name = new_name ? new_name : "";
  if (name.empty() || name.find('|') != std::string::npos || name.find(separator) != std::string::npos) return 0;
  VRT_NODE* parent = GetParent(node);
  // The node itself is left out of the comparison, so a new name that CompareNames treats as equal
  // to its present one is allowed.
  for (VRT_NODE* c = GetFirstChild(parent); c; c = GetNextSibling(c))
    if (c != node && CompareNames(c->data.name.c_str(), name.c_str()) == 0) return 0;
  // A folder's key ends with '|', so that a sibling whose name begins with
  // the same letters is not taken along; an item's names its row alone.
  const bool folder = !IsFile(node);
  const std::string base = table_path(parent);
  const std::string old_key = base + node->data.name + (folder ? "|" : "");
  const std::string new_key = base + name + (folder ? "|" : "");
  if (!engine_->RenamePrefix(old_key.c_str(), new_key.c_str(), folder ? 0 : 1)) return 0;
  // Only this node's name changes in the tree, and only after the table has taken the new paths.
  node->data.SetName(name.c_str());
  return 1;
}

int CAnyStrLibVrt::GetNodeName(const VRT_NODE* node, std::string& out) const {
  out = node ? node->data.name : std::string();
  return node ? 1 : 0;
}
