/*
 * Walks a folder tree depth first and reports where a text occurs, either by line in plain files
 * or by module in module sets. Each entry first gives the caller a chance to stop; the stop is
 * kept in a shared flag and unwinds through every level of the recursion. Files are chosen by
 * extension, and that choice also decides which search they get. Hits go out through a callback as
 * they are found, and a separate comparison orders them for display.
 */
#include "tesmar/core/findwalk.h"

#include <filesystem>
#include <fstream>

#include "dabrix/CADORecordset.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/store_db.h"

namespace tesmar {
namespace {

constexpr int kSchemaColumns = 4;

std::string native_of(const std::string& path) { return plat::path_to_native(plat::cp1251_to_utf8(path)); }

// Replaces byte for byte, so the length and all positions stay the same and a line found in the
// lowered text is also right for the original.
std::string lower_1251(std::string text) {
  for (char& c : text) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return text;
}

// A set is searched only when its table VSCR has the three columns, all by
// their exact names.
bool searchable_set(const Database& db) {
  if (!db || ado().NewADO_RecordsetD == nullptr) return false;
  int found = 0;
  try {
    const plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db.get()));
    if (!rs || !rs->OpenSchema(kSchemaColumns, "")) return false;
    for (; !rs->IsEof(); rs->MoveNext()) {
      if (VariantText(rs->GetFieldAsStr("TABLE_NAME")) != "VSCR") continue;
      const std::string column = VariantText(rs->GetFieldAsStr("COLUMN_NAME"));
      // Each column sets its own bit, so the order of the schema rows does not matter and a
      // repeated name cannot stand in for a missing one: 1, 2 and 4 together give 7.
      if (column == "VSCRNum") found |= 1;
      else if (column == "VSCRName") found |= 2;
      else if (column == "VSCRScript") found |= 4;
    }
  } catch (const plat::ComError&) {
    return false;
  }
  return found == 7;
}

// The line (from 1) of a position in a text.
int line_at(const std::string& text, std::size_t pos) {
  int line = 1;
  for (std::size_t i = 0; i < pos; ++i)
    if (text[i] == '\n') ++line;
  return line;
}

}  // namespace

bool file_is_of_kind(const std::string& name, const std::string& kind, bool& as_set) {
  const std::size_t dot = name.rfind('.');
  // The extension keeps its dot. A name without a dot is compared whole, so "vbs" does not match
  // ".vbs".
  const std::string ext = dot == std::string::npos ? name : name.substr(dot);
  as_set = kind == ".mdb" && ext == kind;
  return as_set || plat::cp1251_equal_nocase(ext, kind);
}

std::vector<FolderEntry> FindWalk::list_with_filesystem(const std::string& folder) {
  std::vector<FolderEntry> out;
  std::error_code error;
  // Error codes replace exceptions here: a folder that cannot be opened gives an empty list, and a
  // failure midway keeps the entries read so far.
  for (std::filesystem::directory_iterator it(native_of(folder), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code kind_error;
    out.push_back({plat::utf8_to_cp1251(it->path().filename().string()), it->is_directory(kind_error)});
  }
  return out;
}

bool FindWalk::run(const FindRequest& request) {
  request_ = request;
  stopped_ = false;
  walk(request.root);
  return !stopped_;
}

bool FindWalk::walk(const std::string& folder) {
  std::string base = folder;
  for (char& c : base)
    if (c == '\\') c = '/';
  // "C:\Src" becomes "C:/Src/". Changing slashes keeps the length, which lets search_text_file cut
  // the root off by its size.
  if (base.empty() || base.back() != '/') base += '/';
  const auto entries = list_folder ? list_folder(base) : list_with_filesystem(base);
  for (const FolderEntry& e : entries) {
    if (pump && pump()) stopped_ = true;
    if (stopped_) {
      if (pause) pause(10);
      return false;
    }
    if (e.name == "." || e.name == "..") continue;
    const std::string full = base + e.name;
    if (e.folder) {
      // False comes back only after a stop, so each outer level returns at once without pumping
      // again.
      if (!walk(full)) return false;
      continue;
    }
    bool as_set = false;
    if (!file_is_of_kind(e.name, request_.kind, as_set)) continue;
    if (as_set) search_module_set(full);
    else search_text_file(full);
    if (pause) pause(10);
  }
  return true;
}

void FindWalk::hit(FindHit h) {
  if (on_hit) on_hit(h);
  if (pause) pause(10);
}

void FindWalk::search_text_file(const std::string& full_path) {
  std::ifstream in(native_of(full_path), std::ios::binary);
  if (!in) return;
  // The cut is by length alone: root "C:/Src" leaves "/a.vbs", while root "C:/Src/" leaves
  // "a.vbs".
  const std::string relative = full_path.size() > request_.root.size() ? full_path.substr(request_.root.size()) : "";
  if (on_file) on_file(relative);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Binary mode leaves the CR of a CR LF pair at the end of the line; one is removed before
    // matching.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (request_.ignore_case) line = lower_1251(line);
    // A hit at the line's first character counts too.
    if (line.find(request_.text) == std::string::npos) continue;
    hit({relative, number});
  }
}

void FindWalk::search_module_set(const std::string& full_path) {
  const Database db(full_path);
  if (!searchable_set(db)) return;
  const Query q(db, "SELECT VSCRName,VSCRScript FROM VSCR");
  if (!q) return;
  for (int r = 0; r < q.rows(); ++r) {
    // The first row is read without a step, so the query moves on only from the second. A failed
    // step ends this set and keeps its earlier hits.
    if (r > 0 && ado().VRS_Next(q.get()) != 1) break;
    std::string script = BlobField(q, "VSCRScript", true).value_or(std::string());
    if (request_.ignore_case) script = lower_1251(script);
    const std::size_t at = script.find(request_.text);
    if (at == std::string::npos) continue;
    const int line = line_at(script, at);
    hit({full_path, line});
    hit({"        " + TextField(q, 0), line});
  }
}

int compare_hits(const FindHit& a, const FindHit& b, int key) {
  const FindHit& x = key > 0 ? a : b;
  const FindHit& y = key > 0 ? b : a;
  const int column = (key > 0 ? key : -key) - 1;
  if (column == 1) return x.line < y.line ? -1 : x.line > y.line ? 1 : 0;
  const std::string lx = lower_1251(x.text), ly = lower_1251(y.text);
  return lx.compare(ly) < 0 ? -1 : lx.compare(ly) > 0 ? 1 : 0;
}

}  // namespace tesmar
