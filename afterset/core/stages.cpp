/*
 * Rewrites the product databases for the root folder given in the set-up file. Stages 1, 2, 3, 5
 * and 6 pass a lambda to in_transaction, which lends it a recordset and commits or rolls back on
 * the text it returns; an empty text means success in the helpers that write through a recordset.
 * Stage 4 changes table links through a catalog and guards itself with a copy of the file instead.
 * The caller must not hold the base database open during stage 4, since the file may be replaced.
 */
#include "afterset/core/stages.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXTable.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/text/sqltext.h"
#include "platform/types/comerror.h"
#include "platform/ui/embedded_res.h"

namespace afterset {

namespace {

plat::Variant text_value(const std::string& cp1251) { return plat::Variant::from_utf8(plat::cp1251_to_utf8(cp1251)); }

std::string text_of(const plat::Variant& v) {
  const auto text = v.to_text();
  return text ? plat::utf16_to_cp1251(text.value) : std::string();
}

// A recordset of the stage's own, quiet, released at the end of its scope.
class Recordset {
 public:
  // Null when the factory is absent or gives nothing: test the object as a bool before using ->,
  // which does not check.
  explicit Recordset(const Dabrix& d) : rs_(d.NewADO_Recordset ? d.NewADO_Recordset() : nullptr) {
    if (rs_) rs_->SetShowErrors(0);
  }
  ~Recordset() {
    if (rs_) rs_->Destroy(1);
  }
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;
  explicit operator bool() const { return rs_ != nullptr; }
  CADORecordset* operator->() const { return rs_; }
  // What went wrong, as the library tells it.
  std::string Failure(const std::string& what) const {
    const std::string report = text_of(rs_->GetLastErrorString());
    return report.empty() ? what : what + ": " + report;
  }

 private:
  CADORecordset* rs_;
};

// The work of a stage inside one transaction of its database: `work` gives an
// empty text when done, else what failed, and the transaction is rolled back.
StageOutcome in_transaction(StageContext& c, CADODataBase* db, const std::function<std::string(Recordset&)>& work) {
  // A null database skips the stage without touching anything. The lambdas need no undoing of
  // their own: returning the failure's text at once is enough.
  if (db == nullptr) return {StageOutcome::Skipped, "нет базы данных"};
  // The two calls report differently: begin succeeds above 0, while commit below succeeds at
  // exactly 0.
  if (db->BeginTransaction() <= 0)
    return {StageOutcome::RolledBack, "транзакция не начата: " + text_of(db->GetLastErrorString())};
  std::string failure;
  {
    // The inner scope releases the recordset before the transaction is committed or rolled back.
    Recordset rs(c.dabrix);
    failure = rs ? work(rs) : "нет объекта записей";
  }
  if (failure.empty()) {
    if (db->CommitTransaction() == 0) return {};
    failure = "транзакция не завершена: " + text_of(db->GetLastErrorString());
  }
  db->RollbackTransaction();
  return {StageOutcome::RolledBack, failure};
}

// Runs a statement that returns no rows through the recordset.
std::string run(Recordset& rs, CADODataBase* db, const std::string& sql) {
  if (!rs->Open(db, sql.c_str(), 1)) return rs.Failure(sql);
  rs->Close();
  return {};
}

std::string open(Recordset& rs, CADODataBase* db, const std::string& sql) {
  return rs->Open(db, sql.c_str(), 1) ? std::string() : rs.Failure(sql);
}

// Empties a table and opens it for new rows.
std::string refill(Recordset& rs, CADODataBase* db, const char* table) {
  // The delete is undone with the rest of the transaction, so a failure further on brings the old
  // rows back.
  std::string failure = run(rs, db, plat::c_format("DELETE * FROM %s", table));
  if (failure.empty()) failure = open(rs, db, plat::c_format("SELECT * FROM %s", table));
  return failure;
}

// Sets fields of the row being written; the first failure's text.
std::string set(Recordset& rs, const char* field, const plat::Variant& value) {
  return rs->SetFieldValue(field, value) ? std::string() : rs.Failure(std::string("поле ") + field);
}

std::string save(Recordset& rs, const char* table) {
  return rs->Update() ? std::string() : rs.Failure(std::string("запись в ") + table);
}

std::string add_row(Recordset& rs, const char* table,
                    std::initializer_list<std::pair<const char*, plat::Variant>> fields) {
  if (!rs->AddNew()) return rs.Failure(std::string("новая строка ") + table);
  for (const auto& [name, value] : fields)
    if (std::string f = set(rs, name, value); !f.empty()) return f;
  return save(rs, table);
}

// The path keys of stages 5 and 6, in the order they are written.
constexpr const char* kBaseKeys[] = {"EXEPath",  "GuidesPath",  "CustPath",    "ModelsPath", "CustPrjPath",
                                     "ProtoPath", "TObjPath",   "TObjMacPath", "ImlPath",    "CuttingPath",
                                     "CutDataPath", "FReportPath", "EditorPath"};
constexpr const char* kWfrontKeys[] = {"EXEPath",  "GuidesPath", "CustPath",    "ModelsPath", "CustPrjPath",
                                       "ProtoPath", "TObjPath",  "TObjMacPath", "EditorPath"};

// Stages 5 and 6: the root rows and each key's row of STPath.
StageOutcome update_paths(StageContext& c, CADODataBase* db, const char* section, const char* data_folder,
                          const char* const* keys, int key_count, bool with_who) {
  return in_transaction(c, db, [&](Recordset& rs) -> std::string {
    const int who = with_who ? c.setup.ReadInt("exRDT", "Who") : 0;
    // Positions 1 and 2 are the two root tables and key i is i + 3, so the 13 keys of stage 5 end
    // at 15 and the 9 of stage 6 at 11.
    c.progress.Range(0, key_count + 2);
    c.progress.Position(1);
    const plat::Variant folder = text_value(c.paths.Under(data_folder));
    std::string failure = refill(rs, db, "STRoot");
    if (failure.empty())
      failure = with_who ? add_row(rs, "STRoot",
                                   {{"RootPath", folder},
                                    {"F2000", plat::Variant::from_bool(false)},
                                    {"ExtInfo", plat::Variant::from_bool(true)},
                                    {"Who", plat::Variant::from_i4(who)}})
                         : add_row(rs, "STRoot",
                                   {{"RootPath", folder},
                                    {"F2000", plat::Variant::from_bool(false)},
                                    {"ExtInfo", plat::Variant::from_bool(true)}});
    if (!failure.empty()) return failure;
    c.progress.Position(2);
    failure = refill(rs, db, "STRoots");
    if (failure.empty()) failure = add_row(rs, "STRoots", {{"Path", folder}});
    if (!failure.empty()) return failure;
    for (int i = 0; i < key_count; ++i) {
      c.progress.Position(i + 3);
      std::string value = c.setup.ReadString(section, keys[i]);
      ReplacePathMacros(value, c.paths);
      if (!rs->Open(db, ("SELECT * FROM STPath WHERE Name = " + plat::jet_literal(keys[i])).c_str(), 1) ||
          rs->IsEof() || !rs->MoveFirst())
        continue;  // a key without its row
      rs->Edit();
      // A key missing from the set-up file clears its row to null; it does not keep the old path.
      failure = set(rs, "Path", value.empty() ? plat::Variant::null() : text_value(value));
      if (failure.empty() && with_who) failure = set(rs, "Who", plat::Variant::from_i4(who));
      if (failure.empty()) failure = save(rs, "STPath");
      if (!failure.empty()) return failure;
    }
    return {};
  });
}

// Where one of the guide databases' names starts in a link ('\' or '/', any
// letter case): the position of its leading separator, or npos.
std::size_t find_guide(std::string_view link, std::string_view pattern) {
  if (link.size() < pattern.size()) return std::string_view::npos;
  // The bound keeps link[at + i] in range. The pattern "\Data" matches "C:/old/data/x.mdb" at 6,
  // the slash before "data".
  for (std::size_t at = 0; at + pattern.size() <= link.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; i < pattern.size() && same; ++i) {
      const char a = link[at + i], b = pattern[i];
      same = b == '\\' ? (a == '\\' || a == '/')
                       : std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    }
    if (same) return at;
  }
  return std::string_view::npos;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Steps over `index` separators and returns the text up to the next one. With ';' as separator,
// "a;b;c" gives "b" for index 1 and "c" for index 7, while a negative index counts as 0.
std::string LoadStringPiece(int id, int index, char separator) {
  std::string text = plat::program_resources().text(id);
  // Pieces that start past this cut are lost to the search, which then gives the last one left.
  if (text.size() > 1023) text.resize(1023);
  index = std::clamp(index, 0, 250);
  std::size_t start = 0;
  for (int i = 0; i < index; ++i) {
    const std::size_t next = text.find(separator, start);
    if (next == std::string::npos) break;  // past the last separator: the last piece
    start = next + 1;
  }
  const std::size_t end = text.find(separator, start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Ids 1 to 16 have a piece each, at id - 1, and two higher ranges share one piece each. So 3 gives
// piece 2, 150 gives piece 16, 1500 gives piece 17, and an id between the ranges, such as 50,
// gives an empty text.
std::string SettingDescription(int id) {
  if (id >= 1 && id <= 16) return LoadStringPiece(IDS_DESCRIPTIONS, id - 1);
  if (id >= 100 && id <= 199) return LoadStringPiece(IDS_DESCRIPTIONS, 16);
  if (id >= 1001 && id <= 1999) return LoadStringPiece(IDS_DESCRIPTIONS, 17);
  return {};
}

std::string BaseDatabasePath(const PathList& paths) { return paths.Under("Base\\J7BaseV6.mdb"); }
std::string WfrontDatabasePath(const PathList& paths) { return paths.Under("Data\\Wfront\\J7BaseWfront.mdb"); }
std::string JetConnection(const Dabrix& dabrix, const std::string& path) {
  return dabrix_jet_connection(dabrix.VDB_QuoteValue, path);
}

// Replaces the table's rows with the values IML1 to IMLn, n being TotalIML. A missing or zero
// TotalIML leaves the table empty, and a gap in the numbering is passed over: with n = 3 and no
// IML2, two rows are written.
StageOutcome UpdateRenderingMaterials(StageContext& c, CADODataBase* main) {
  return in_transaction(c, main, [&](Recordset& rs) -> std::string {
    std::string failure = run(rs, main, "DELETE * FROM RenderingMat");
    if (!failure.empty()) return failure;
    const int n = c.setup.ReadInt("Rendering", "TotalIML");
    if (std::string f = open(rs, main, "SELECT * FROM RenderingMat"); !f.empty()) return f;
    for (int i = 1; i <= n; ++i) {
      const std::string value = c.setup.ReadString("Rendering", plat::c_format("IML%d", i).c_str());
      if (value.empty()) continue;
      if (std::string f = add_row(rs, "RenderingMat", {{"Name", text_value(c.paths[PathList::kBin] + value)}});
          !f.empty())
        return f;
    }
    return {};
  });
}

StageOutcome UpdateSettingsRows(StageContext& c, CADODataBase* main) {
  return in_transaction(c, main, [&](Recordset& rs) -> std::string {
    const int who = c.setup.ReadInt("exRDT", "Who");
    const int current = c.setup.ReadInt("exRDT", "Current");
    if (std::string f = run(rs, main, "DELETE * FROM exRDT"); !f.empty()) return f;
    const int n = c.setup.ReadInt("exRDT", "TotalLines");
    if (std::string f = open(rs, main, "SELECT * FROM exRDT"); !f.empty()) return f;
    // The row for Current is written first, with Id 1 and with Who -1 whatever the file's Who is.
    std::string failure = add_row(rs, "exRDT",
                                  {{"Id", plat::Variant::from_i4(1)},
                                   {"TextStr", text_value(std::to_string(current))},
                                   {"Comment", text_value(LoadStringPiece(IDS_CURRENT_SET, 0))},
                                   {"Who", plat::Variant::from_i4(-1)}});
    // Runs from the last line to the first: TotalLines 3 adds Line3, Line2 and Line1 after the row
    // for Current. A failure ends the loop and is returned.
    for (int v = n; v >= 1 && failure.empty(); --v) {
      const int id = c.setup.ReadInt("exRDT", plat::c_format("Id%d", v).c_str());
      std::string text = c.setup.ReadString("exRDT", plat::c_format("Line%d", v).c_str());
      ReplacePathMacros(text, c.paths);
      failure = add_row(rs, "exRDT",
                        {{"Id", plat::Variant::from_i4(id)},
                         {"TextStr", text_value(text)},
                         {"Comment", text_value(SettingDescription(id))},
                         {"Who", plat::Variant::from_i4(who)}});
    }
    return failure;
  });
}

// Writes Line0 to Line4 into Protolib of the rows with Type 0 to 4, editing for each type the one
// row the recordset stands on after it opens.
StageOutcome UpdateWallDefaults(StageContext& c, CADODataBase* main) {
  return in_transaction(c, main, [&](Recordset& rs) -> std::string {
    for (int t = 0; t <= 4; ++t) {
      if (std::string f = open(rs, main, plat::c_format("SELECT * FROM WDefs WHERE Type = %d", t)); !f.empty())
        return f;
      if (rs->IsEof()) continue;  // a type without its row stays without
      std::string value = c.setup.ReadString("WDefs", plat::c_format("Line%d", t).c_str());
      ReplacePathMacros(value, c.paths);
      rs->Edit();
      std::string failure = set(rs, "Protolib", text_value(value));
      if (failure.empty()) failure = save(rs, "WDefs");
      if (!failure.empty()) return failure;
    }
    return {};
  });
}

// Points links to the two guide databases at the current root and leaves other tables alone. It
// opens the file through a catalog of its own and works without a transaction, so the copy is the
// one way back.
StageOutcome RelinkGuideTables(StageContext& c) {
  const std::string base = BaseDatabasePath(c.paths);
  const std::string file = CDirObj::Locate(base);
  if (file.empty()) return {StageOutcome::Skipped, "нет базы данных " + base};
  if (!c.dabrix.NewADOX_Catalog || !c.dabrix.NewADOX_TableI) return {StageOutcome::Skipped, "нет объекта каталога"};
  // The relinks go one table at a time; a copy of the file undoes them all.
  const std::string copy = file + ".afterset";
  std::error_code ec;
  // A copy left by an earlier run is overwritten. Without a fresh one the stage does not start, as
  // it could not undo a failed relink.
  if (!std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, ec))
    return {StageOutcome::Skipped, "не удается скопировать " + base + ": " + plat::utf8_to_cp1251(ec.message())};
  std::string failure;
  bool opened = false;
  {
    CADOXCatalog* catalog = c.dabrix.NewADOX_Catalog();
    if (catalog) {
      catalog->SetShowErrors(0);
      opened = catalog->Open(JetConnection(c.dabrix, plat::utf8_to_cp1251(file)).c_str()) != 0;
    }
    // A catalog that did not open gives 0 tables, so the loop does nothing and the skip is
    // reported after the copy is removed.
    const int n = opened ? catalog->GetTableCount() : 0;
    c.progress.Range(0, n);
    for (int i = 0; i < n && failure.empty(); ++i) {
      c.progress.Position(i);
      CADOXTable* table = nullptr;
      // The factory may throw for a table it cannot give; that table is passed over like a null
      // one.
      try {
        table = c.dabrix.NewADOX_TableI(catalog, i);
      } catch (const plat::ComError&) {
        table = nullptr;
      }
      if (!table) continue;
      table->SetShowErrors(0);
      plat::Variant type;
      if (table->GetTableType(&type) && equal_nocase(text_of(type), "LINK")) {
        plat::Variant source;
        table->GetTableValueProp("Jet OLEDB:Link Datasource", &source);
        const std::string link = text_of(source);
        for (const char* pattern : {"\\Data\\ZUD\\QNCustomV6.mdb", "\\Data\\ZUD\\QNGuidesV6.mdb"}) {
          const std::size_t f = find_guide(link, pattern);
          if (f == std::string::npos) continue;
          // f is the separator before "Data" and kRootSep brings its own, so one is dropped:
          // "C:\Old\Data\ZUD\QNGuidesV6.mdb" becomes "D:\App\Data\ZUD\QNGuidesV6.mdb".
          const std::string relinked = c.paths[PathList::kRootSep] + link.substr(f + 1);
          const plat::Variant value = text_value(relinked);
          if (!table->SetTableValueProp("Jet OLEDB:Link Datasource", &value))
            failure = "связь таблицы " + text_of(table->GetTableName()) + " с " + relinked + " не установлена";
          break;
        }
      }
      table->Destroy(1);
    }
    // The catalog goes before the copy is handled, so it no longer holds the file that may be
    // replaced.
    if (catalog) catalog->Destroy(1);
  }
  if (failure.empty()) {
    std::filesystem::remove(copy, ec);
    if (!opened) return {StageOutcome::Skipped, "база данных " + base + " не открывается"};
    return {};
  }
  // The rename puts the copy over the changed file and leaves no copy behind. When it fails, the
  // copy stays on disk and the message gives its path.
  std::filesystem::rename(copy, file, ec);
  if (ec) failure += "; копия " + plat::utf8_to_cp1251(copy) + " не возвращена: " + plat::utf8_to_cp1251(ec.message());
  return {StageOutcome::RolledBack, failure};
}

// The keys come from the section STPath, and Who from exRDT goes into the STRoot and STPath rows.
StageOutcome UpdateBasePaths(StageContext& c, CADODataBase* base) {
  return update_paths(c, base, "STPath", "Data\\ZUD\\", kBaseKeys, static_cast<int>(std::size(kBaseKeys)), true);
}

// Writes the same three tables in its own database, but reads the shorter key list from the
// section Wfront and leaves Who alone.
StageOutcome UpdateWfrontPaths(StageContext& c, CADODataBase* wfront) {
  return update_paths(c, wfront, "Wfront", "Data\\Wfront\\", kWfrontKeys, static_cast<int>(std::size(kWfrontKeys)),
                      false);
}

}  // namespace afterset
