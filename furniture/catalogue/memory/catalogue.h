// The in-memory catalogue object: the module's setting texts, the catalogue's
// four dBase files (".ptm" materials, ".ptp", ".pts" parameter values, ".ptt")
// copied into a private folder of this process and opened there as one dBase
// connection, materials read on demand with a cache of 50, and the two
// material lists the list answers offer (the cover list: parameter -18 and
// the first parameters of the longs of types 0 and 1; the second list:
// parameter -22).
//
// The private folder ("ordel-catalogue-<pid>-XXXXXX" under $XDG_RUNTIME_DIR,
// else $TMPDIR, else /tmp) keeps the catalogue folder read-only and apart from
// other running instances; its unique part is the run tag of the table names.
// Close ends the connection, then removes the folder; Open removes the folders
// of processes that no longer run.
//
// Failures report through the message service where they happen; lookups of
// unknown materials fail silently.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/memory/records.h"
#include "furniture/catalogue/memory/rows.h"

class CADODataBase;
class R3LongTable;
struct DB_PARAM_BLOCK;

// Materials by code that keep the order they were stored in.
class CatMaterialMap {
 public:
  void clear() { items_.clear(), at_.clear(); }
  bool empty() const { return items_.empty(); }
  void put(std::int32_t code, const _R3_ONEMT& m);
  const _R3_ONEMT* find(std::int32_t code) const;
  const std::vector<_R3_ONEMT>& items() const { return items_; }

 private:
  std::vector<_R3_ONEMT> items_;
  std::unordered_map<std::int32_t, std::size_t> at_;
};

class R3_LL {
 public:
  static constexpr std::size_t kCacheLimit = 50;

  R3_LL() = default;
  ~R3_LL() { Close(); }
  R3_LL(const R3_LL&) = delete;
  R3_LL& operator=(const R3_LL&) = delete;

  // A new object, opened (Open); returned also when opening failed.
  static R3_LL* Create();
  int Open();
  // 1 without duplicate material codes; 0 with some (listed only with the
  // diagnostics option) or when the table cannot be asked.
  int CheckDuplicateCodes();
  void Close();

  bool connected() const { return db_ != nullptr && rows_.exists(); }

  int IsCoverMaterial(std::int32_t code) const;
  int ReadMaterial(_R3_ONEMT* out, std::int32_t code, int use_cache);
  // The current row's fourteen columns; *position names the failing one.
  int ReadMaterialRow(_R3_ONEMT* out, int* position) const;
  int GetMaterialInfo(DB_MATERIAL_INFO* out, std::int32_t reference);
  int MaterialInfoFromRecord(DB_MATERIAL_INFO* out, const _R3_ONEMT& m) const;
  int GetMaterialInfoByOid(DB_MATERIAL_INFO* out, const OID& id) { return GetMaterialInfo(out, db_oid_number(id)); }
  int GetMaterialCode(std::int32_t* out, std::int32_t reference);
  int GetMaterialName(char out[256], std::int32_t reference);
  int GetColorInfo(DB_COLOR_INFO* color);
  int QueryLongsByParam();
  // A negative reference -n as the code of the material linked to long n.
  std::int32_t Resolve(std::int32_t reference) const;

  // Answers to the material and detail requests (group codes 1006, 1007).
  int AnswerDetails(DB_PARAM_BLOCK* b);
  int AnswerSameGroupList(DB_PARAM_BLOCK* b);
  int AnswerNthSameGroup(DB_PARAM_BLOCK* b);
  int AnswerParamValueList(DB_PARAM_BLOCK* b);
  int AnswerParamMaterial(DB_PARAM_BLOCK* b);

  R3LongTable* long_table = nullptr;
  std::string text1, text2, text3, text4, material_library, text12, text13, text14;
  std::string catalogue_folder;  // native, with its separator
  std::string run_tag;
  std::string base_name;         // of the catalogue files
  std::string private_folder;    // native, with its separator; empty when none was made
  std::vector<std::int32_t> cover_codes, second_codes;
  CatMaterialMap cover_materials, second_materials;
  bool cover_map_exists = false;
  std::unordered_map<std::int32_t, _R3_ONEMT> cache;
  std::int32_t material_statements = 0;  // statements run on the material table, for tests
  // The five substitution ids the macros set and read, stored negated.
  std::int32_t substitutions[5] = {0, 0, 0, 0, 0};

 private:
  int fail_open();
  bool copy_files(const std::string& base);
  std::string table(char letter) const { return std::string("pt") + letter + "_" + run_tag; }
  // The value list of a parameter: values and texts in text order; 0 and a
  // message when the statement or a read failed.
  int param_values(const std::string& sql, std::vector<std::int32_t>* values, std::vector<std::string>* texts);
  // Where the items of a parameter-value list (or the pick of one) come from.
  struct ListSource {
    enum From { QUERY, COVER, SECOND, ITSELF } from = QUERY;
    std::int32_t query = 0;  // the parameter id of the query
    _R3_ONEMT material{};    // kind 205's material
    std::int32_t limit = 0;  // places marked
    bool hex = false;        // items start with the value's bytes in hexadecimal
  };
  int list_source(int kind, std::int32_t reference, std::int32_t first_mark, std::int32_t n, ListSource* s);
  // The value list of a parameter id; reports a failed statement or read: 0.
  int query_list(std::int32_t parid, std::vector<std::int32_t>* values, std::vector<std::string>* texts);
  int material_of(std::int32_t code, _R3_ONEMT* out);
  int read_materials_into(const std::vector<std::int32_t>& codes, CatMaterialMap* map, bool singles_after_partial);

  CADODataBase* db_ = nullptr;
  CatRows rows_;
  mutable std::vector<std::string> material_columns_;  // names of text 29328, read once
};

// The process-wide catalogue object (null while closed).
extern R3_LL* catmem_catalogue;

// Removes the private folders of processes that no longer run.
void catmem_remove_stale_folders();
// The folder private folders are made in (native, with its separator).
std::string catmem_private_base();
