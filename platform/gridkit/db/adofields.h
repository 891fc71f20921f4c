// What a database grid knows of a recordset's fields, shared by every grid
// that shows records: the field descriptions read from the field information
// and the provider properties, the field types' cell kinds, captions from the
// report dictionaries and the defaults the database keeps for its columns.
// Only the database library's interfaces are used; the owner hands in its
// factories.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/dabrix.h"
#include "platform/types/variant.h"

namespace gridkit {

struct GridImageList;

// A lookup pair: a stored value and the value shown for it, with the
// pictures of its list (option i shows picture i; null for none).
struct tagADO_UPFLD {
  plat::Variant key;
  plat::Variant value;
  int tag = 0;
  std::shared_ptr<const GridImageList> images;
};

// The description of one field.
struct tagADO_COLFORMAT {
  std::string name;
  int type = 0;
  int defined_size = 0;
  int read_only = 0;
  int key_column = 0;
  std::string base_table;
  std::string base_column;
  std::shared_ptr<std::vector<tagADO_UPFLD>> pairs;  // null: no lookup
  std::shared_ptr<std::vector<std::string>> texts;
  int listed = 0;  // named in the grid's text-mode list
  int reserved = 0;
  int auto_increment = 0;
  void* hook = nullptr;
  int decimals = 0;  // shown by a numeric cell; 0: as typed
  int computed = 0;
};

// Report dictionaries that give fields their captions.
struct tagM_REPTBL {
  int number = 0;
  std::string name;
  std::string caption;
  int first_flag = 0, second_flag = 0;  // the caller's (1 in every use)
};
struct tagM_REPFLD {
  int number = 0;
  std::string name;
  int table = 0;  // the number of its table
  std::string caption;
  int type = 0;  // the recordset's type code: 3, 11, 135, 202, 203
  int size = 0;  // 255 a short text, 65536 a long one, else 0
};

// Field type families (the database library's type codes).
bool ado_is_text_type(int type);
bool ado_is_int_type(int type);
bool ado_is_real_type(int type);  // single, double, decimal, numeric
bool ado_is_date_type(int type);

// A value as text (Windows-1251): empty for an empty or null one; raises
// plat::ComError when it has no text.
std::string ValueText(const plat::Variant& value);

// Field i's description: name, type and size from the field information,
// base table and column, key and auto-increment from the provider
// properties. A field without a base table or column is computed and
// read-only (its base column is its name); an auto-increment or long binary
// field is read-only. Raises plat::ComError when a property does not convert.
tagADO_COLFORMAT ReadColumnFormat(CADORecordset& rs, int field);

// The caption of a field: with a table dictionary the field record of the
// base table's number named like the base column; without one the first
// field record named like the base column; else the field's name. Names
// compare without regard to case.
std::string ColumnCaption(const tagADO_COLFORMAT& format, const std::vector<tagM_REPTBL>* tables,
                          const std::vector<tagM_REPFLD>* fields);

// The catalogue objects the defaults are read with.
struct AdoCatalogFactories {
  NewADOX_CatalogFn catalog = nullptr;
  NewADOX_TableSFn table = nullptr;
  NewADOX_ColumnSFn column = nullptr;
};

// The "Default" of every field's base column: its text (a quoted literal
// without its quotes), an empty text for a default that is no text, nothing
// where the field has no base table or the catalogue no such column or
// default. Nothing at all when the connection has no connection string or its
// catalogue does not open. The reads are silent.
using ColumnDefaults = std::vector<std::optional<std::string>>;
std::optional<ColumnDefaults> ReadColumnDefaults(CADODataBase& db,
                                                           const std::vector<tagADO_COLFORMAT>& formats,
                                                           const AdoCatalogFactories& make);

}  // namespace gridkit
