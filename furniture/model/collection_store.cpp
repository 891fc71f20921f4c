/*
 * Keeps a tree of named folders and items in step with the rows of a database table. The engine
 * runs statements with bound values for one Who and holds two recordsets: the full list, read
 * again after rows are added, deleted or renamed, and a lookup whose found row is copied to
 * current_. The library builds nodes from the list on Open, with the row's Id as the node's tag,
 * and later changes rows first and nodes after, so a refused statement leaves the tree as it was.
 * Reading or writing a row needs a successful find before it; the next find, delete or rename ends
 * that find.
 */
#include "furniture/model/collection_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/binding/dbbind.h"
#include "core/objects/dbhelp.h"
#include "core/text/helpers.h"
#include "core/text/typedval.h"
#include "dabrix/ado_enums.h"
#include "furniture/options/options_db.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"

namespace {

// One less than the 256 bytes of CC_ROW::path, for the NUL. new_node and RenamePrefix test against
// it first, because cc_row_make would cut a longer path without a word.
constexpr std::size_t kPathMax = 255;

// Shifting bytes out makes the record little-endian on any machine: 0x12345678 is stored as 78 56
// 34 12. The unsigned copy keeps the shifts well defined for negative values such as -1.
void cc_put_i32(std::uint8_t* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t cc_get_i32(const std::uint8_t* at) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(at[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// A table name a statement can hold as it stands: letters, digits and '_'.
bool cc_plain_identifier(const char* name) {
  // A table name cannot be a bound value, so it goes into the statement's text; this check limits
  // what may get there. Null, empty and names over 64 characters are refused.
  if (!name || !*name || std::strlen(name) > 64) return false;
  for (const char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // A digit is accepted anywhere but first: "T1" passes, "1T" does not.
    if (!letter && !(p != name && c >= '0' && c <= '9')) return false;
  }
  return true;
}

plat::Owned<CADORecordset> cc_new_recordset(bool quiet) {
  plat::Owned<CADORecordset> rs(dbb.NewADO_Recordset());
  if (!rs) return rs;
  // A client-side cursor holds all the rows, which gives read_list a real record count and lets
  // ReadAt jump to a row by position.
  rs->SetCursorLocation(ado::adUseClient);
  if (quiet) rs->SetShowErrors(0);
  return rs;
}

}  // namespace

// The layout is 4 + 256 + 4 = 264 bytes, CC_ROW_SIZE; the buffer must hold them all. The path's
// last byte is forced to NUL, so a reader always finds an end.
void cc_row_to_bytes(const CC_ROW& row, void* bytes) {
  auto* out = static_cast<std::uint8_t*>(bytes);
  cc_put_i32(out, row.id);
  std::memcpy(out + 4, row.path, 256);
  out[4 + 255] = 0;
  cc_put_i32(out + 260, row.who);
}

void cc_row_from_bytes(const void* bytes, CC_ROW& row) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  row.id = cc_get_i32(in);
  std::memcpy(row.path, in + 4, 256);
  row.path[255] = '\0';
  row.who = cc_get_i32(in + 260);
}

CC_ROW cc_row_make(std::int32_t id, const std::string& path, std::int32_t who) {
  CC_ROW row;
  row.id = id;
  text_copy_limited(row.path, path.c_str(), kPathMax, 0);
  row.who = who;
  return row;
}

// --- The engine ---

CCutCollectionEngine::~CCutCollectionEngine() { Close(); }

// Puts the table name in place of the first "%s". The text must contain one: without it, find
// gives npos and replace throws.
std::string CCutCollectionEngine::statement(const char* text) const {
  std::string s = text;
  return s.replace(s.find("%s"), 2, table_);
}

// Any failure after the first checks goes through Close, so the engine is either fully open or
// closed, never half set up.
int CCutCollectionEngine::Open(const char* table, std::int32_t who) {
  Close();
  CADODataBase* db = furn_options_db();
  // The library's two factory entries are tested as pointers before anything calls them.
  if (!dbb_library_loaded() || !dbb.NewADO_Recordset || !dbb.NewADO_Command || !db || !db->IsOpen() ||
      !cc_plain_identifier(table))
    return 0;
  table_ = db_name(table);
  if (table_.empty()) return 0;
  who_ = who;
  try {
    list_ = cc_new_recordset(false);
    find_ = cc_new_recordset(true);
  } catch (const plat::ComError&) {
    Close();
    return 0;
  }
  // Set before read_list, which runs on it. From here on a non-null connection_ is also what the
  // other methods take as "open"; the engine does not own it.
  connection_ = db;
  if (!list_ || !find_ || !read_list()) {
    Close();
    return 0;
  }
  return 1;
}

int CCutCollectionEngine::Close() {
  list_.reset();
  find_.reset();
  connection_ = nullptr;
  count_ = 0;
  found_ = 0;
  return 1;
}

// Runs the list statement again and takes the new count. The count drops to 0 first, so that after
// a failure ReadAt refuses every index instead of using positions of the old list.
int CCutCollectionEngine::read_list() {
  list_->Close();
  count_ = 0;
  const std::string list = statement("SELECT * FROM %s WHERE Who = ? ORDER BY Id");
  if (!db_open_rows(list_.get(), connection_, list.c_str(), {who_})) return 0;
  count_ = list_->GetRecordCount();
  return 1;
}

int CCutCollectionEngine::read_row(CADORecordset* rs, CC_ROW& row) {
  row = CC_ROW{};
  std::int32_t id = 0, who = 0;
  if (!rs_get_int_or_zero(rs, "Id", &id)) return 0;
  const std::string path = rs_field_text(rs, "Path");
  rs_get_int_or_zero(rs, "Who", &who);
  row = cc_row_make(id, path, who);
  return 1;
}

// The list is read again even when the insert failed. A row whose Who differs from who_ is added
// but does not show in this engine's list.
int CCutCollectionEngine::AppendRecord(const void* record) {
  if (!connection_ || !record) return 0;
  CC_ROW row;
  cc_row_from_bytes(record, row);
  const std::string insert = statement("INSERT INTO %s (Id, Path, Who) VALUES (?, ?, ?)");
  const int added = db_execute(connection_, insert.c_str(), {row.id, row.path, row.who});
  return read_list() ? added : 0;
}

// The lookups run often (a tree's worth of reads): their statements stay
// prepared as the connection's commands.
int CCutCollectionEngine::find_row(const char* select, const std::vector<DB_VALUE>& values) {
  find_->Close();
  // The prepared commands belong to the module's current connection; if that is no longer the one
  // this engine was opened on, nothing is looked up.
  CADOCommand* command = connection_ == furn_options_db() ? furn_options_command(select, values) : nullptr;
  if (!command || !find_->Execute(command) || find_->IsEOF() || !read_row(find_.get(), current_)) return 0;
  found_ = 1;
  return 1;
}

// Numbers below 1 are refused, which includes the tag -1 of the collection node: it has no row.
int CCutCollectionEngine::FindById(std::int32_t id) {
  EndFind();
  if (!connection_ || id < 1) return 0;
  const std::string select = statement("SELECT * FROM %s WHERE Who = ? AND Id = ?");
  return find_row(select.c_str(), {who_, id});
}

int CCutCollectionEngine::FindByPath(const char* path) {
  EndFind();
  if (!connection_ || !path) return 0;
  const std::string select = statement("SELECT * FROM %s WHERE Who = ? AND Path = ?");
  return find_row(select.c_str(), {who_, path});
}

std::int32_t CCutCollectionEngine::ReadCurrent(void* buffer, std::int32_t length) {
  if (!connection_ || !found_ || !buffer || length < CC_ROW_SIZE) return 0;
  cc_row_to_bytes(current_, buffer);
  return CC_ROW_SIZE;
}

int CCutCollectionEngine::WriteCurrent(const void* record, std::int32_t length) {
  if (!connection_ || !found_ || !record || length < CC_ROW_SIZE) return 0;
  CC_ROW row;
  cc_row_from_bytes(record, row);
  // The first three values are the new ones, the last three the row's old keys. All three old keys
  // pick the row, since the record may change any of them; current_ then takes the new values so
  // that a second write still matches.
  const std::string update = statement("UPDATE %s SET Id = ?, Path = ?, Who = ? WHERE Who = ? AND Id = ? AND Path = ?");
  if (!db_execute(connection_, update.c_str(),
                  {row.id, row.path, row.who, current_.who, current_.id, current_.path}))
    return 0;
  current_ = row;  // the found row reads as written
  return 1;
}

int CCutCollectionEngine::EndFind() {
  if (found_ && find_) find_->Close();
  found_ = 0;
  return 1;
}

int CCutCollectionEngine::DeleteByPath(const char* path) {
  EndFind();
  if (!connection_ || !path) return 0;
  const std::string removal = statement("DELETE FROM %s WHERE Who = ? AND Path = ?");
  const int removed = db_execute(connection_, removal.c_str(), {who_, path});
  return read_list() && removed ? 1 : 0;
}

int CCutCollectionEngine::DeleteByPrefix(const char* prefix) {
  EndFind();
  // An empty prefix is refused because Left(Path, 0) equals it on every row, and the whole
  // collection would go.
  if (!connection_ || !prefix || !*prefix) return 0;
  // Comparing the leading characters, rather than using LIKE, keeps wildcard characters in a name
  // literal. With "A|" the rows "A|" and "A|B" go, while "AB|" stays.
  const std::string removal = statement("DELETE FROM %s WHERE Who = ? AND Left(Path, Len(?)) = ?");
  const int removed = db_execute(connection_, removal.c_str(), {who_, prefix, prefix});
  return read_list() && removed ? 1 : 0;
}

int CCutCollectionEngine::RenamePrefix(const char* old_path, const char* new_path) {
  EndFind();
  if (!connection_ || !old_path || !new_path || !*old_path) return 0;
  const std::string from = old_path, to = new_path, below = from + "|";
  // The rows to change, read first: all of them are checked before any changes.
  std::vector<CC_ROW> rows;
  for (std::int32_t i = 0; i < count_; ++i) {
    CC_ROW row;
    std::uint8_t bytes[CC_ROW_SIZE];
    if (!ReadAt(i, bytes)) return 0;
    cc_row_from_bytes(bytes, row);
    const std::string p = row.path;
    // With "A|B" renamed to "A|C", the rows "A|B|" and "A|B|x" become "A|C|" and "A|C|x"; "A|Bx"
    // matches neither test.
    if (p == from || p.compare(0, below.size(), below) == 0) {
      // A match is at least as long as from, so the subtraction cannot wrap. A 10-character path
      // with 3 characters replaced by 5 comes to 12.
      if (p.size() - from.size() + to.size() > kPathMax) return 0;
      rows.push_back(row);
    }
  }
  const std::string update = statement("UPDATE %s SET Path = ? WHERE Who = ? AND Id = ? AND Path = ?");
  int changed = 1;
  for (const CC_ROW& row : rows) {
    const std::string renamed = to + std::string(row.path).substr(from.size());
    if (!db_execute(connection_, update.c_str(), {renamed.c_str(), who_, row.id, row.path})) changed = 0;
  }
  return read_list() && changed ? 1 : 0;
}

int CCutCollectionEngine::ReadAt(std::int32_t index, void* buffer) {
  if (!buffer) return 0;
  // Cleared before the checks, so a refused index also leaves zeros. ADO counts positions from 1,
  // hence index + 1, and any other position reported back is a failure.
  std::memset(buffer, 0, CC_ROW_SIZE);
  if (!connection_ || index < 0 || index >= count_ || list_->SetAbsolutePosition(index + 1) != index + 1) return 0;
  CC_ROW row;
  if (!read_row(list_.get(), row)) return 0;
  cc_row_to_bytes(row, buffer);
  return 1;
}

int CCutCollectionEngine::ReadAll(std::vector<CC_ROW>& out) {
  out.clear();
  if (!connection_) return 0;
  out.reserve(std::size_t(count_));
  // ReadAt moves the same cursor, so the pass has to start by going back to the first row.
  if (count_ > 0 && !list_->MoveFirst()) return 0;
  // The fields are found once: by name on every row they cost more than the rows.
  CADORecordset* rs = list_.get();
  const int id_at = rs_field_index(rs, "Id", nullptr), path_at = rs_field_index(rs, "Path", nullptr),
            who_at = rs_field_index(rs, "Who", nullptr);
  if (id_at < 0) return 1;
  // A missing column, an unreadable value and a null all count as 0.
  auto number = [rs](int at) {
    long v = 0;
    return at >= 0 && rs->GetFieldValue(at, v) && !rs->IsFieldNull(at) ? std::int32_t(v) : std::int32_t{0};
  };
  std::string path;
  for (std::int32_t i = 0; i < count_ && !rs->IsEOF(); ++i, rs->MoveNext()) {
    long id = 0;
    // A row whose Id cannot be read is left out, so out may hold fewer rows than count_; a null Id
    // is kept as 0.
    if (!rs->GetFieldValue(id_at, id)) continue;
    if (rs->IsFieldNull(id_at)) id = 0;
    path.clear();
    if (path_at >= 0 && !rs->IsFieldNull(path_at)) variant_to_text(path, rs->GetFieldAsStr(path_at));
    out.push_back(cc_row_make(std::int32_t(id), path, number(who_at)));
  }
  return 1;
}

int CCutCollectionEngine::IsFolderAt(std::int32_t index) {
  std::uint8_t bytes[CC_ROW_SIZE];
  if (!ReadAt(index, bytes)) return 0;
  CC_ROW row;
  cc_row_from_bytes(bytes, row);
  const std::size_t n = std::strlen(row.path);
  return n > 0 && row.path[n - 1] == '|' ? 1 : 0;
}

// --- The library ---

int CCutCollectionLibVrt::Create(const char*, const char*, const char*, char) { return 0; }

int CCutCollectionLibVrt::Open(const char* table, const char* display_name, const char* who_text, char sep) {
  separator = sep;
  if (engine_) {
    engine_.reset();
    ClearTree();
  }
  open = 0;
  SetMasks(who_text);  // the base keeps the who texts in its list
  // Text that does not start with a number gives 0; with no who text at all, the earlier who_
  // stays.
  if (!masks.empty()) who_ = static_cast<std::int32_t>(std::strtol(masks[0].c_str(), nullptr, 10));
  engine_ = std::make_unique<CCutCollectionEngine>();
  bool opened = false;
  try {
    opened = engine_->Open(table, who_) != 0;
  } catch (const plat::ComError&) {
    opened = false;
  }
  if (!opened) {
    engine_.reset();
    return 0;
  }
  // The engine has opened, so table has passed the identifier check and is neither null nor empty
  // here.
  title = display_name && *display_name ? display_name : table;
  CFileNodeVRT collection;
  collection.SetName(title.c_str());
  collection.SetTag(-1);
  ClearTree();
  AddFolderNode(GetRoot(), collection, 1);
  load_tree();
  open = 1;
  path = table;
  return 1;
}

void CCutCollectionLibVrt::load_tree() {
  struct Row {
    CC_ROW record;
    std::vector<std::string> parts;
    bool folder;
  };
  std::vector<Row> rows;
  std::vector<CC_ROW> read;
  engine_->ReadAll(read);
  rows.reserve(read.size());
  for (const CC_ROW& record : read) {
    Row r{};
    r.record = record;
    SplitPath(r.record.path, '|', r.parts);
    // Rows skipped here do not raise highest_id_ either.
    if (r.parts.empty()) continue;
    highest_id_ = std::max(highest_id_, r.record.id);
    const std::size_t len = std::strlen(r.record.path);
    r.folder = r.record.path[len - 1] == '|';
    rows.push_back(std::move(r));
  }
  // Folders before items, and a folder after the folders above it, so that
  // each row lands in the folder its own path names.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return (a.folder ? a.parts.size() : SIZE_MAX) < (b.folder ? b.parts.size() : SIZE_MAX);
  });
  // Rows of one folder come together: the folder found for the row before
  // serves while the components above the name are the same (the tree gains
  // no folder that could match first, as folders are added before items and
  // each after the ones before it).
  const std::vector<std::string>* above = nullptr;
  VRT_NODE* folder = nullptr;
  for (const Row& r : rows) {
    const std::size_t depth = r.parts.size() - 1;
    if (!above || above->size() != r.parts.size() || !std::equal(r.parts.begin(), r.parts.begin() + std::ptrdiff_t(depth), above->begin()))
      folder = FolderByComponents(r.parts, depth);
    // Remembered even when no folder was found, so later rows with the same folder path are
    // skipped without another search. The pointer stays valid because rows no longer changes.
    above = &r.parts;
    if (!folder) continue;
    CFileNodeVRT payload;
    payload.SetName(r.parts.back().c_str());
    payload.SetTag(r.record.id);
    if (AddNode(folder, payload, r.folder ? 1 : 0, 1) && !r.folder) ++file_count;
  }
}

int CCutCollectionLibVrt::Close() { return engine_ ? engine_->Close() : 0; }
int CCutCollectionLibVrt::AddFolder(const char*, int) { return 0; }
int CCutCollectionLibVrt::AddFile(const char*, int) { return 0; }
std::int64_t CCutCollectionLibVrt::Seek(std::int32_t, int) { return 0; }
int CCutCollectionLibVrt::Delete(const char*, int) { return 0; }

// Node paths use the separator given to Open, rows use '|'. The exchange is only unambiguous
// because new_node and RenameNode refuse names holding either character.
std::string CCutCollectionLibVrt::RowPath(const VRT_NODE* node) const {
  std::string p;
  GetNodePath(node, p);
  for (char& c : p)
    if (c == separator) c = '|';
  return p;
}

int CCutCollectionLibVrt::OpenItem(const char* item_path) {
  if (!open || !engine_) return 0;
  const VRT_NODE* node = FindNode(item_path);
  if (node && engine_->FindByPath(RowPath(node).c_str())) return 1;
  // Matters when no node was found: FindByPath has not run then, and a row found earlier would
  // still answer Read.
  engine_->EndFind();
  return 0;
}

int CCutCollectionLibVrt::OpenItemById(std::int32_t id) {
  if (!open || !engine_) return 0;
  if (engine_->FindById(id)) return 1;
  engine_->EndFind();
  return 0;
}

int CCutCollectionLibVrt::CloseItem() { return engine_ ? engine_->EndFind() : 0; }

std::int32_t CCutCollectionLibVrt::Read(void* buffer, std::int32_t count) {
  return engine_ ? engine_->ReadCurrent(buffer, count) : 0;
}

std::int32_t CCutCollectionLibVrt::Write(const void* buffer, std::int32_t count) {
  return engine_ ? engine_->WriteCurrent(buffer, count) : 0;
}

std::int32_t CCutCollectionLibVrt::GetLength() { return open && engine_ ? CC_ROW_SIZE : 0; }

// The row is added before the node. With highest_id_ 7, an unnamed folder under "A|" gets number
// 8, the name "Папка 8" and the path "A|Папка 8|".
VRT_NODE* CCutCollectionLibVrt::new_node(VRT_NODE* parent, const char* given, int append, bool folder) {
  if (!open || !engine_ || !parent || IsFile(parent)) return nullptr;
  const std::int32_t id = highest_id_ + 1;
  std::string name = given ? given : "";
  if (name.empty()) name = plat::c_format(folder ? "Папка %d" : "Подрезка %d", id);
  if (name.find('|') != std::string::npos || name.find(separator) != std::string::npos) return nullptr;
  const std::string row_path = RowPath(parent) + name + (folder ? "|" : "");
  if (row_path.size() > kPathMax) return nullptr;
  std::uint8_t bytes[CC_ROW_SIZE];
  cc_row_to_bytes(cc_row_make(id, row_path, who_), bytes);
  if (!engine_->AppendRecord(bytes)) return nullptr;
  CFileNodeVRT payload;
  payload.SetName(name.c_str());
  payload.SetTag(id);
  VRT_NODE* node = AddNode(parent, payload, folder ? 1 : 0, append);
  if (node && !folder) ++file_count;
  // Taken even when AddNode gave no node, because the row already holds this number. After a
  // failed insert the number is still free and is tried again.
  highest_id_ = id;
  return node;
}

VRT_NODE* CCutCollectionLibVrt::NewFolder(VRT_NODE* parent, const char* name, int append) {
  return new_node(parent, name, append, true);
}

VRT_NODE* CCutCollectionLibVrt::NewItem(VRT_NODE* parent, const char* name, int append) {
  return new_node(parent, name, append, false);
}

int CCutCollectionLibVrt::RemoveNode(VRT_NODE* node, int remove_node) {
  if (!open || !engine_ || !node || node == GetLibraryRoot()) return 0;
  const std::string row_path = RowPath(node);
  // An item needs the exact match: as a prefix, "A" would also take "AB". A folder's path ends
  // with '|', so its prefix covers just itself and what lies below.
  const int deleted =
      IsFile(node) ? engine_->DeleteByPath(row_path.c_str()) : engine_->DeleteByPrefix(row_path.c_str());
  if (!deleted) return 0;
  if (remove_node)
    CFileLibVRT::RemoveNode(node);
  else
    RemoveChildren(node);
  return 1;
}

// Expects a row found by the caller and ends that find on every way out. A short read frees the
// block, and size is 0 whenever null is returned.
void* CCutCollectionLibVrt::read_found(std::int32_t* size) {
  *size = GetLength();
  void* block = *size > 0 ? VMalloc(*size) : nullptr;
  if (block && Read(block, *size) != *size) {
    VFree(block);
    block = nullptr;
  }
  if (!block) *size = 0;
  CloseItem();
  return block;
}

void* CCutCollectionLibVrt::ReadItemById(std::int32_t id, std::int32_t* size) {
  *size = 0;
  return OpenItemById(id) ? read_found(size) : nullptr;
}

void* CCutCollectionLibVrt::ReadItemByPath(const char* item_path, std::int32_t* size) {
  *size = 0;
  return OpenItem(item_path) ? read_found(size) : nullptr;
}

int CCutCollectionLibVrt::RenameNode(VRT_NODE* node, const char* new_name) {
  if (!open || !engine_ || !node || node == GetLibraryRoot()) return 0;
  const std::string name = new_name ? new_name : "";
  if (name.empty() || name.find('|') != std::string::npos || name.find(separator) != std::string::npos) return 0;
  const std::string base = RowPath(GetParent(node));
  // Both paths go without a closing '|', even for a folder, because RenamePrefix matches the bare
  // path and the one followed by '|' itself.
  const std::string old_path = base + node->data.name, new_path = base + name;
  if (!engine_->RenamePrefix(old_path.c_str(), new_path.c_str())) return 0;
  node->data.SetName(name.c_str());
  return 1;
}

int CCutCollectionLibVrt::GetNodeName(const VRT_NODE* node, std::string& out) const {
  out = node ? node->data.name : std::string();
  return node ? 1 : 0;
}
