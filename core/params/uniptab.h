// A set of keyed parameters kept in up to three database tables named at run
// time (numbers, texts, object ids), each with the columns of text 13962:
// Key0 (the owner's GUID as text), Key1, Key2, Key3, ParCode and ParValue.
// The set is selected by Key1, by Key0 too when use_key0 is set (the GUID,
// or with UNIPAR_KEY0_NUMBER the number key0_id) and by Key2
// too when it is not 0. Values reach the database as bound parameters.
//
// Load, Save and Delete need a connection and the library's recordset and
// command factories; without them they answer 0 and report nothing. Failures
// of the database are reported through db_error_report (text 13963: 1 open,
// 2 first row, 3 next row, 4 new row, 6 update, 7 a column) with the table's
// name and the statement or column, and answer 0. Save writes every table in
// one transaction, so a failure leaves the tables as they were.
#pragma once

#include <cstdint>
#include <string>

#include "core/params/mapset.h"
#include "core/params/unipar.h"
#include "core/text/guid.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "platform/libraries/export.h"

// use_key0: Key0 is key0_id, a whole number (tables whose Key0 column is one).
constexpr int UNIPAR_KEY0_NUMBER = 2;

class CUniParTable {
 public:
  CUniParTable();
  CUniParTable(int use_key0, CADODataBase* connection, const char* num_table, const char* str_table,
               const char* oid_table);
  ~CUniParTable();
  CUniParTable(const CUniParTable&) = delete;
  CUniParTable& operator=(const CUniParTable&) = delete;

  // A null name is an empty one, which leaves its list out of Load, Save and Delete.
  void SetTables(CADODataBase* connection, const char* num_table, const char* str_table, const char* oid_table);
  void Clear();

  int GetNum(_NumUniPar* out, int index) const;  // 0 out of range
  int GetStr(_StrUniPar* out, int index) const;
  int FindNum(_NumUniPar* out, int code) const;  // the first of the code
  void CopyNumList(OCArray<_NumUniPar>& out) const;
  void CopyStrList(OCArray<_StrUniPar>& out) const;
  int SetNumList(const _NumUniPar* records, int n);  // n
  int SetStrList(const _StrUniPar* records, int n);
  int AddNum(const _NumUniPar& record);  // the new count
  int AddStr(const _StrUniPar& record);
  int AddNumValues(int key1, int key2, int key3, int code, double value);
  int AddStrValues(int key1, int key2, int key3, int code, const char* text, int n);

  // The first row of the text table whose ParValue is the text; all zeros and 0 when none.
  int FindByValue(_StrUniPar* out, const char* text);
  // The selected rows into the lists (emptied first, and again after a failure).
  int Load();
  // The selected rows of each table become the list's records: rows beyond the
  // list are deleted, rows missing are added.
  int Save();
  // Deletes the selected rows.
  int Delete();

  // The numeric records of this Key1 as properties of the set (ParCode the
  // property), texts of ParCode 1 as material names. The variant: s - 256 for
  // s > 256, Key3 for 0..256, 0 for -1, the last one below -1; kept within the
  // set's variants.
  void FillMappingList(MAPSET* set, int selector) const;
  // The last variant for records whose Key3 is not 0, else variant 0.
  void FillMappingList0(MAPSET* set) const;

  int use_key0 = 0;
  GUID key0{};
  std::int32_t key0_id = 0;
  std::int32_t key1 = 0;
  std::int32_t key2 = 0;
  OCArray<_NumUniPar> num_list;
  OCArray<_StrUniPar> str_list;
  OCArray<_OidUniPar> oid_list;

 private:
  struct Columns;
  struct Filter;
  bool ready();
  Filter filter(const Columns& c) const;
  int load_table(int list, const std::string& table, const Columns& c);
  int save_table(int list, const std::string& table, const Columns& c);
  void fill(MAPSET* set, int selector, bool short_rule) const;

  std::string num_table_, str_table_, oid_table_;
  CADODataBase* connection_ = nullptr;
  plat::Owned<CADORecordset> recordset_;
};

// A mapping set's emission callback (mapset_emit): appends the property to the
// table given as user value, under the table's Key1: material indexes above 0
// as their names in the text list, everything else in the numeric list.
// Nothing without a table, or for a material whose name is unknown.
void unipar_collect_mapping(int mapper_code, int variant, int type, float value, void* table);
