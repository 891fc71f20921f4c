/*
 * Finds where the numbered setting texts are stored, reads and cleans them, and turns those that
 * name files into paths of this system. RdtLocateSource() comes first: it yields the source and
 * mode that the readers expect and sets rdt_state.who, which their table queries use to pick the
 * text set. In table mode each query runs on a short-lived TextRows; in file mode each call reads
 * the file anew and takes texts by line number. The path functions match letter case against the
 * folders on disk.
 */
#include "furniture/catalogue/memory/setting_texts.h"

#include <dirent.h>
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "core/binding/dbbind.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "core/text/typedval.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "frame/databases.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

RDT_STATE rdt_state{};
CATMEM_ENV catmem_env{};

namespace {

constexpr const char* kTextsTable = "exRDT";
constexpr const char* kTextsFile = "ORDEL.RDT";
constexpr const char* kTextsSetSetting = "M.Init.nRDTSet";
constexpr int kTextsCursor = 2;

// A database set in catmem_env takes precedence over the main one; the result can be null, and
// callers test for that.
CADODataBase* texts_db() { return catmem_env.texts_database ? catmem_env.texts_database : app_main_database(); }

// A recordset on the texts' database for one statement; destroyed with the scope.
class TextRows {
 public:
  // A failure at any step leaves open_ false, so callers need only ask opened() or first() before
  // they use the arrow operator.
  explicit TextRows(const std::string& sql) {
    CADODataBase* db = texts_db();
    if (!db || !dbb.NewADO_Recordset) return;
    rs_ = dbb.NewADO_Recordset();
    if (!rs_) return;
    rs_->SetShowErrors(0);
    rs_->SetCursorLocation(kTextsCursor);
    open_ = rs_->Open(db, sql.c_str(), 1) != 0;
  }
  ~TextRows() {
    if (!rs_) return;
    rs_->Close();
    rs_->Destroy(1);
  }
  TextRows(const TextRows&) = delete;
  TextRows& operator=(const TextRows&) = delete;
  // Open, with rows, standing on the first.
  bool opened() const { return open_; }
  bool first() { return open_ && rs_->GetRecordCount() > 0 && rs_->MoveFirst(); }
  CADORecordset* operator->() { return rs_; }

 private:
  CADORecordset* rs_ = nullptr;
  bool open_ = false;
};

// Set 0 also takes rows without a set: 3 gives "Who = 3", 0 gives "Who = 0 OR Who is null".
// Callers must put the result in parentheses, because AND binds tighter than OR and the null rows
// would otherwise match whatever their Id.
std::string set_condition() {
  return rdt_state.who != 0 ? plat::c_format("Who = %d", rdt_state.who)
                            : plat::c_format("Who = %d OR Who is null", rdt_state.who);
}

std::string field_text(CADORecordset* rs, const char* name) {
  std::string out;
  variant_to_text(out, rs->GetFieldAsStr(name));
  if (out.size() > 255) out.resize(255);
  return out;
}

// The file's lines: each ends at CR (a LF after it is part of the end).
std::optional<std::vector<std::string>> file_lines(const std::string& path) {
  const std::optional<std::string> data = plat::read_file(path, 16u << 20);
  if (!data) return std::nullopt;
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < data->size(); ++i) {
    const char c = (*data)[i];
    // A LF on its own ends a line too, while one after a CR is skipped: "a\r\nb\nc" gives a, b and
    // c. Empty lines are kept, since a text's number is its line's position.
    if (c == '\r' || (c == '\n' && (i == 0 || (*data)[i - 1] != '\r'))) {
      lines.push_back(line);
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  for (std::string& l : lines)
    if (l.size() > 255) l.resize(255);
  return lines;
}

// A file or folder of that name in the folder, without regard to ASCII case.
std::optional<std::string> entry_nocase(const std::string& folder, const std::string& name) {
  if (const auto file = plat::find_file_nocase(folder, name)) return file;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* e = readdir(dir)) {
    // The name is appended directly, so folder must already end in a separator. Only folders count
    // here; files were looked for above.
    if (strcasecmp(e->d_name, name.c_str()) != 0 || !plat::folder_exists(folder + e->d_name)) continue;
    found = folder + e->d_name;
    break;
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string catmem_column(int list_text, int position) {
  const char* name = txt_res_field(list_text, position);
  return name ? name : "";
}

// Cuts the text to fit and terminates it; field_size must be at least 1. Bytes after the
// terminator keep their old content.
void catmem_copy(char* field, std::size_t field_size, const std::string& text) {
  const std::size_t n = std::min(field_size - 1, text.size());
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// The loaded text serves as the printf format, so the arguments must match its placeholders in
// number and type. Lines over 1023 bytes are cut.
void catmem_report(int text_id, ...) {
  char line[1024];
  std::va_list args;
  va_start(args, text_id);
  std::vsnprintf(line, sizeof line, txt_load(text_id), args);
  va_end(args);
  msg_show(TXT_ID_BARE, line, 0);
}

std::string catmem_data_folder() { return plat::path_with_trailing_separator(plat::program_folder()); }

int RdtLocateSource(std::string* source, int* mode) {
  rdt_state.who = 0;
  if (!catmem_env.texts_from_file && texts_db()) {
    bool exists = false;
    {
      TextRows rows(plat::c_format("SELECT * FROM %s WHERE Id = 1 AND Who = -1", kTextsTable));
      // An opened statement proves that the table is there, even without a matching row; the set
      // then stays 0.
      exists = rows.opened();
      if (rows.first()) rdt_state.who = std::atoi(field_text(rows.operator->(), "TextStr").c_str());
    }
    if (exists) {
      *source = kTextsTable;
      *mode = RDT_TABLE;
      const std::int32_t asked = opt_get_int(kTextsSetSetting, -1);
      // A set asked for in the setting is used once and then kept in the table: with 3, who
      // becomes 3, the setting goes back to -1 and the row's TextStr becomes "3", which the next
      // lookup reads.
      if (asked >= 0) {
        rdt_state.who = asked;
        opt_set_int(kTextsSetSetting, -1);
        TextRows rows(plat::c_format("SELECT * FROM %s WHERE Id = 1 AND Who = -1", kTextsTable));
        if (rows.first()) {
          rows->Edit();
          rows->SetFieldValue("TextStr", plat::c_format("%d", asked).c_str());
          rows->Update();
        }
      }
      return 1;
    }
  }
  const std::string folder = catmem_data_folder();
  const std::optional<std::string> found = plat::find_file_nocase(folder, kTextsFile);
  *source = found ? *found : folder + kTextsFile;
  *mode = RDT_FILE;
  // The path is filled in even when the file is not there, so callers must go by the result.
  return found && plat::file_exists(*found) ? 1 : 0;
}

// An empty text also gives 0, so the result does not tell it from a missing one.
int RdtReadText(std::string* text, int id, const std::string& source, int mode) {
  text->clear();
  if (mode == RDT_TABLE) {
    TextRows rows(plat::c_format("SELECT * FROM %s WHERE Id = %d AND (%s)", source.c_str(), id, set_condition().c_str()));
    if (!rows.first()) return 0;
    *text = field_text(rows.operator->(), "TextStr");
    return static_cast<int>(text->size());
  }
  const auto lines = file_lines(source);
  if (!lines || id < 1 || static_cast<std::size_t>(id) > lines->size()) return 0;
  *text = (*lines)[static_cast<std::size_t>(id - 1)];
  return static_cast<int>(text->size());
}

int RdtReadTextRange(int first, std::vector<_ONE_RDT>* out, const std::string& source, int last, int mode) {
  out->clear();
  if (mode == RDT_TABLE) {
    TextRows rows(plat::c_format("SELECT * FROM %s WHERE Id >= %d AND Id <= %d AND (%s) ORDER BY Id ASC",
                                 source.c_str(), first, last, set_condition().c_str()));
    if (!rows.first()) return 0;
    const int count = rows->GetRecordCount();
    for (int k = 0; k < count; ++k) {
      _ONE_RDT t{};
      long id = 0;
      // Rows already read stay in *out although the result is 0, so callers should not judge by
      // the vector's size.
      if (!rows->GetFieldValue("Id", id)) return 0;
      t.id = static_cast<std::int32_t>(id);
      catmem_copy(t.text, sizeof t.text, field_text(rows.operator->(), "TextStr"));
      out->push_back(t);
      if (k + 1 < count && !rows->MoveNext()) break;
    }
    return static_cast<int>(out->size());
  }
  const auto lines = file_lines(source);
  if (!lines) return 0;
  // Ids without a line still get an entry: 198 to 201 from a file of 199 lines gives four, the
  // last two empty. A table gives just the rows it has.
  for (int id = first; id <= last; ++id) {
    _ONE_RDT t{};
    t.id = id;
    if (id >= 1 && static_cast<std::size_t>(id) <= lines->size())
      catmem_copy(t.text, sizeof t.text, (*lines)[static_cast<std::size_t>(id - 1)]);
    out->push_back(t);
  }
  return static_cast<int>(out->size());
}

// Backslashes are taken in pairs from the left, so three become two. The quotes go last: "C:\\a"
// with its quotes becomes C:\a, and a single quote character stays as it is.
std::string RdtCleanText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') ++i;
  }
  if (out.size() > 1 && out.front() == '"' && out.back() == '"') out = out.substr(1, out.size() - 2);
  return out;
}

std::string RdtReadClean(int id, const std::string& source, int mode) {
  std::string text;
  RdtReadText(&text, id, source, mode);
  return RdtCleanText(text);
}

std::string catmem_native_path(const std::string& text) {
  if (text.empty()) return "";
  // The text is converted to UTF-8 first, because the parts are compared with names on disk.
  return catmem_resolve_path(plat::path_to_native(plat::cp1251_to_utf8(text)));
}

std::string catmem_resolve_path(std::string native) {
  if (native.empty()) return "";
  const bool folder_only = native.back() == '/';
  if (native.front() != '/') native = plat::path_with_trailing_separator(plat::program_folder()) + native;
  // Each part as it is, else a part of another letter case.
  std::string out = "/";
  std::size_t at = 1;
  while (at < native.size()) {
    std::size_t end = native.find('/', at);
    if (end == std::string::npos) end = native.size();
    const std::string part = native.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    std::string next = out + part;
    // The exact name wins over one in another case. A part found neither way is kept as written,
    // so the path of something not yet created still comes out whole. With only /data on disk,
    // /Data/x.txt becomes /data/x.txt.
    if (!plat::file_exists(next) && !plat::folder_exists(next))
      if (const auto found = entry_nocase(out, part)) next = *found;
    out = next + (at <= native.size() ? "/" : "");
  }
  if (folder_only && out.back() != '/') out += '/';
  // A path ending in "/." leaves a separator behind, as the dot is skipped after it was added; it
  // is taken off here, but the root keeps its own.
  if (!folder_only && out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}
