/*
 * Serves an SQL editor and the grid beside it: colours the statement text, lists the tables and
 * suggests a SELECT, runs statements and shows table columns, schemas and ADO properties.
 * ReadTableKinds produces the records that ListedTables filters and SelectForTable searches. One
 * grid is reused for different contents: RunIntoGrid opens a recordset in it, which
 * InsertBlobFromFile and ReadBlob then work on, while ShowTableColumns and ShowSchema close that
 * recordset before writing plain cells. After those two, the binary field functions have no record
 * to work with until a statement is run again.
 */
#include "tesmar/core/db_sql.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "dabrix/CADOXView.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/settings.h"

namespace tesmar {

namespace gk = gridkit;

namespace {


// Bytes from 0xC0 up are the Russian letters of Windows-1251, and the unsigned cast is needed
// because a signed char would make them negative. The hyphen counts as a word character only so
// that "end-exec" can be read whole.
bool word_char(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '-' ||
         u >= 0xC0;
}

// Changes ASCII letters only, which is enough since the keywords are all ASCII, and does not
// depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

void set_number_column(CAdoGridCtrl& grid, int rows) {
  for (int r = 1; r <= rows; ++r) grid.SetItemText(r, 0, std::to_string(r));
}

}  // namespace

// One object for the whole program, created at the first call; callers get a reference, so a
// change made through it is seen by everyone.
SqlPreferences& sql_preferences() {
  static SqlPreferences preferences;
  return preferences;
}

// Words must be in lower case: ColourSql lowers the editor's text before comparing but takes the
// list as it is.
const char* SqlKeywordList() {
  return "absolute,action,add,all,allocate,alter,and,any,are,as,asc,assertion,at,authorization,avg,begin,between,bit,"
         "bit_length,both,by,cascade,cascaded,case,cast,catalog,char,character,char_length,character_length,check,"
         "close,coalesce,collate,collation,column,commit,connect,connection,constraint,constraints,continue,convert,"
         "corresponding,count,create,cross,current,current_date,current_time,current_timestamp,current_user,cursor,"
         "date,day,deallocate,dec,decimal,declare,default,deferrable,deferred,delete,desc,describe,descriptor,"
         "diagnostics,disconnect,distinct,distinctrow,domain,double,drop,else,end,end-exec,escape,except,exception,"
         "exec,execute,exists,external,extract,false,fetch,first,float,for,foreign,found,from,full,get,global,go,"
         "goto,grant,group,having,hour,identity,immediate,in,indicator,initially,inner,input,insensitive,insert,int,"
         "integer,intersect,interval,into,is,isolation,join,key,language,last,leading,left,level,like,local,lower,"
         "match,max,min,minute,module,month,names,national,natural,nchar,next,no,not,null,nullif,numeric,"
         "octet_length,of,on,only,open,option,or,order,outer,output,overlaps,pad,partial,position,precision,prepare,"
         "preserve,primary,prior,privileges,procedure,public,read,real,references,relative,restrict,revoke,right,"
         "rollback,rows,schema,scroll,second,section,select,session,session_user,set,size,smallint,some,space,sql,"
         "sqlcode,sqlerror,sqlstate,substring,sum,system_user,table,temporary,then,time,timestamp,timezone_hour,"
         "timezone_minute,to,trailing,transaction,translate,translation,trim,true,union,unique,unknown,update,upper,"
         "usage,user,using,value,values,varchar,varying,view,when,whenever,where,with,work,write,year,zone";
}

// The list is split once, at the first call, because colouring needs it for every text.
const std::vector<std::string>& SqlKeywords() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> out;
    SplitText(SqlKeywordList(), ",", out);
    return out;
  }();
  return words;
}

// Spans come out in text order and never overlap. Each holds a start, a length and a flag that is
// true for a keyword and false for a quoted text; anything not covered has no colour of its own.
// Every branch moves i forward, which is what ends the loop.
std::vector<SqlSpan> ColourSql(std::string_view text) {
  std::vector<SqlSpan> spans;
  const std::vector<std::string>& words = SqlKeywords();
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      std::size_t end = text.find(c, i + 1);
      // An unclosed quote runs to the end of the text. A doubled quote needs no special case:
      // 'O''Brien' becomes two adjoining spans, 'O' and 'Brien', and is coloured throughout.
      end = end == std::string_view::npos ? text.size() : end + 1;
      spans.push_back({static_cast<int>(i), static_cast<int>(end - i), false});
      i = end;
      continue;
    }
    if (word_char(c) && c != '-') {
      std::size_t end = i;
      while (end < text.size() && word_char(text[end])) ++end;
      std::string word;
      for (std::size_t k = i; k < end; ++k) word += lower(text[k]);
      // "end-exec" is one keyword; other hyphens end a word.
      if (word.find('-') != std::string::npos && word != "end-exec") {
        // The end is worked out before word is cut, because the cut removes the hyphen being
        // searched for. For "a-select" the word becomes "a" and end lands on the hyphen; the next
        // turns skip it and find "select" as a keyword.
        end = i + word.find('-');
        word.resize(word.find('-'));
      }
      for (const std::string& w : words)
        if (w == word) {
          spans.push_back({static_cast<int>(i), static_cast<int>(end - i), true});
          break;
        }
      // The whole word is passed even when it is no keyword, so "selected" is never coloured for
      // the "select" inside it.
      i = end;
      continue;
    }
    ++i;
  }
  return spans;
}

// The comparison is exact, and an unknown type gives 5. The numbers carry meaning elsewhere:
// ListedTables accepts everything up to 2, and SelectForTable treats 1 as a view.
int TableKindOf(std::string_view type) {
  if (type == "TABLE") return 0;
  if (type == "LINK") return 2;
  if (type == "VIEW") return 1;
  if (type == "SYSTEM TABLE") return 3;
  if (type == "ACCESS TABLE") return 4;
  return 5;
}

bool ReadTableKinds(const std::string& connection, std::vector<tagADO_TABLE_TYPE>& kinds) {
  // Emptied first, so after a failed open the caller does not keep the tables of another
  // connection.
  kinds.clear();
  plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
  if (!catalog || !catalog->Open(connection.c_str())) return false;
  const int count = catalog->GetTableCount();
  for (int i = 0; i < count; ++i) {
    plat::Owned<CADOXTable> table(ado().NewADOX_TableI(catalog.get(), i));
    if (!table) continue;
    plat::Variant type;
    table->GetTableType(&type);
    kinds.push_back({ValueText(table->GetTableName()), TableKindOf(ValueText(type))});
  }
  // This library keeps views apart from the tables: they follow as views.
  const int views = catalog->GetViewCount();
  for (int i = 0; i < views; ++i) {
    std::string name;
    try {
      name = ValueText(catalog->GetViewName(i));
    } catch (const plat::ComError&) {
      // A view whose name does not convert is left out, and the rest are still read.
      continue;
    }
    // A name already read as a table keeps its entry and kind; adding it again would list the view
    // twice.
    bool known = false;
    for (const tagADO_TABLE_TYPE& t : kinds) known = known || t.name == name;
    if (!known) kinds.push_back({name, 1});
  }
  return true;
}

// Kinds 4 and 5 are dropped whatever the flag says; system_tables only admits kind 3.
std::vector<tagADO_TABLE_TYPE> ListedTables(const std::vector<tagADO_TABLE_TYPE>& kinds, bool system_tables) {
  std::vector<tagADO_TABLE_TYPE> out;
  for (const tagADO_TABLE_TYPE& t : kinds)
    if (t.kind <= 2 || (t.kind == 3 && system_tables)) out.push_back(t);
  return out;
}

// The first entry with the name decides. A view gives its own command text when the catalog can
// supply it, and the plain SELECT when any step of that fails. A name that is not in kinds gives
// an empty string.
std::string SelectForTable(const std::vector<tagADO_TABLE_TYPE>& kinds, const std::string& name,
                           const std::string& connection) {
  for (const tagADO_TABLE_TYPE& t : kinds) {
    if (t.name != name) continue;
    // The statement only goes into the editor: a name no statement can hold
    // stands as it is, for the user to see.
    const std::string from = "SELECT * FROM " + dabrix_quoted(ado().VDB_QuoteName, name).value_or(name);
    if (t.kind == 0 || t.kind == 2) return from;
    if (t.kind == 1) {
      plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
      if (catalog && catalog->Open(connection.c_str())) {
        plat::Owned<CADOXView> view(ado().NewADOX_View(catalog.get()));
        if (view && view->Open(name.c_str())) {
          const plat::Variant command = view->GetCommand();
          if (command.vt() == plat::VT_BSTR) return ValueText(command);
        }
      }
    }
    return from;
  }
  return {};
}

// The division is by a double to keep the fraction: 1234 gives "1.23c".
std::string RunTimeLabel(std::uint32_t milliseconds) {
  return plat::c_format("%.2fc", milliseconds / 1000.0);
}

// The links and the editing switches are set before Open, so they are already in force while it
// fills the grid. The result of reading the foreign keys is ignored, as a statement can be shown
// without lookups; only Open decides the return value.
int RunIntoGrid(CAdoGridCtrl& grid, CADODataBase* db, const std::string& statement, bool editable) {
  grid.SetGridLineColor(0x00C0C0AA);
  grid.LoadForeignKeys(db, nullptr);
  grid.SetEditable(editable);
  grid.SetNoNewRecords(!editable);
  grid.SetNoDeletions(!editable);
  const int opened = grid.Open(db, statement.c_str());
  grid.SetFixedColumnSelection(true);
  grid.SetAskDelete(true);
  grid.SetHeaderSort(true);
  return opened;
}

int ShowTableColumns(CAdoGridCtrl& grid, const std::string& connection, const std::string& table,
                     const CAdoTypes& types) {
  // The argument 0 keeps the foreign-key links. Closing and emptying come before the first
  // possible failure, so a 0 result leaves an empty grid, not the old contents.
  grid.Close(0);
  grid.DeleteAllItems();
  plat::Owned<CADOXCatalog> catalog(ado().NewADOX_Catalog());
  if (!catalog || !catalog->Open(connection.c_str())) return 0;
  // An empty name makes no table object, and columns becomes 0: the grid then shows its header
  // alone and the result is still 1.
  plat::Owned<CADOXTable> t(table.empty() ? nullptr : ado().NewADOX_TableS(catalog.get(), table.c_str()));
  const int columns = t ? t->GetCountColumns() : 0;
  grid.SetColumnCount(5);
  grid.SetRowCount(columns + 1);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetEditable(false);
  grid.SetSingleRowSelection(true);
  set_number_column(grid, columns);
  const char* headers[] = {"Имя", "Тип", "Размер", "Вн. тип"};
  for (int c = 0; c < 4; ++c) grid.SetItemText(0, c + 1, headers[c]);
  for (int d = 0; d < columns; ++d) {
    std::string type_name;
    const int type = t->GetColumnType(d);
    types.GetTypeName(type, type_name, 0);
    const int size = t->GetColumnSize(d);
    // Column d sits in row d + 1 because row 0 holds the headers.
    grid.SetItemText(d + 1, 1, ValueText(t->GetColumnName(d)));
    grid.SetItemText(d + 1, 2, type_name);
    grid.SetItemText(d + 1, 3, size < 1 ? std::string("---") : std::to_string(size));
    grid.SetItemText(d + 1, 4, std::to_string(type));
  }
  grid.AutoSizeColumns();
  // Set after AutoSizeColumns, which would otherwise replace this width.
  grid.SetColumnWidth(0, 30);
  grid.SetSingleRowSelection(true);
  grid.SetHeaderSort(false);
  return 1;
}

int ShowSchema(CAdoGridCtrl& grid, CADODataBase* db, int schema) {
  grid.Close(0);
  grid.DeleteAllItems();
  if (!db) return 0;
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db));
  if (!rs) return 0;
  // A provider need not support every schema, so a refusal is reported by the 0 result and not by
  // a message box.
  rs->SetShowErrors(0);
  if (!rs->OpenSchema(schema, "")) return 0;
  const int rows = rs->GetRecordCount(), fields = rs->GetFieldCount();
  grid.SetColumnCount(fields + 1);
  grid.SetRowCount(rows + 1);
  grid.SetFixedRowCount(1);
  grid.SetFixedColumnCount(1);
  grid.SetEditable(false);
  grid.SetSingleRowSelection(true);
  set_number_column(grid, rows);
  for (int i = 0; i < fields; ++i) {
    RsFieldInfo info{};
    rs->GetFieldInfo(i, &info);
    grid.SetItemText(0, i + 1, info.name);
  }
  // A schema without rows also returns 0, but its field names stay in the header. The test must
  // precede MoveFirst, which ADO refuses on an empty recordset.
  if (rows < 1) {
    rs->Close();
    return 0;
  }
  rs->MoveFirst();
  // Both limits matter: the count keeps the writes within the rows created above, and the end test
  // stops reading if fewer records arrive.
  for (int r = 1; r <= rows && !rs->IsEof(); ++r, rs->MoveNext())
    for (int i = 0; i < fields; ++i) {
      plat::Variant v;
      rs->GetFieldValue(i, v);
      std::string text;
      if (v.is_empty() || v.is_null()) text = "--";
      else if (v.vt() == plat::VT_BOOL) text = v.integer() ? "True" : "False";
      else text = ValueText(v);
      // Catches values that are present but convert to no text, so an empty cell never appears
      // among the rows.
      if (text.empty()) text = "--";
      grid.SetItemText(r, i + 1, text);
    }
  rs->Close();
  grid.AutoSizeColumns();
  grid.SetColumnWidth(0, 50);
  grid.SetSingleRowSelection(true);
  grid.SetHeaderSort(false);
  return 1;
}

// The file is read completely before the record is touched, so an unreadable or empty file changes
// nothing in the database; an empty one returns 0 without a message. PositionRow must come before
// Edit, because Edit works on the recordset's current record.
int InsertBlobFromFile(CAdoGridCtrl& grid, int row, int field, const std::string& utf8_path) {
  std::ifstream in(utf8_path, std::ios::binary);
  if (!in) {
    ShowMessage(plat::c_format("Невозможно открыть файл %s", plat::utf8_to_cp1251(utf8_path).c_str()));
    return 0;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return 0;
  CADORecordset* rs = grid.GetRecordset();
  if (!rs || !grid.PositionRow(row)) return 0;
  rs->Edit();
  if (!rs->AppendChunk(field, bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
    // Ends the edit begun above; otherwise the record would stay in edit mode after the failure.
    rs->CancelUpdate();
    return 0;
  }
  return rs->Update() == 1 ? 1 : 0;
}

int ReadBlob(CAdoGridCtrl& grid, int row, int field, std::string& bytes) {
  bytes.clear();
  CADORecordset* rs = grid.GetRecordset();
  // The record has to be current before GetFieldInfo, since the actual size differs from record to
  // record.
  if (!rs || !grid.PositionRow(row)) return 0;
  RsFieldInfo info{};
  rs->GetFieldInfo(field, &info);
  if (info.actual_size <= 0) {
    ShowMessage(std::string("Пустое поле!"));
    return 0;
  }
  // The buffer gets its full size before GetChunk writes into it. If that read fails, bytes keeps
  // this size, so callers must check the result and not the length.
  bytes.assign(static_cast<std::size_t>(info.actual_size), '\0');
  return rs->GetChunk(field, bytes.data(), static_cast<std::uint32_t>(bytes.size())) ? 1 : 0;
}

int WriteBlobFile(const std::string& utf8_path, const std::string& bytes) {
  std::ofstream out(utf8_path, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing here flushes the buffer while the stream can still report an error, such as a full
  // disk; the destructor would lose it. The test below covers opening, writing and closing
  // together.
  if (out) out.close();
  if (!out) {
    ShowMessage(plat::c_format("Невозможно открыть файл %s", plat::utf8_to_cp1251(utf8_path).c_str()));
    return 0;
  }
  return 1;
}

std::string PropertyCaption(int mode) {
  switch (mode) {
    case 1: return "Info: Connection";
    case 3: return "Info: Recordset";
    case 4: return "Info: Field";
    default: return {};
  }
}

// The modes are those of PropertyCaption: 1 connection, 3 recordset, 4 field. If the object a mode
// needs is null, count stays 0 and the loop, which uses the pointers unchecked, never runs.
std::vector<PropertyRow> AdoProperties(int mode, CADODataBase* db, CADORecordset* rs, int field,
                                       std::string* attributes) {
  std::vector<PropertyRow> rows;
  int count = 0;
  if (mode == 1 && db) count = db->GetCountConnProp();
  else if (mode == 3 && rs) count = rs->GetCountRsProp();
  else if (mode == 4 && rs) count = rs->GetCountFieldProp(field);
  for (int i = 0; i < count; ++i) {
    plat::Variant name, value;
    if (mode == 1) {
      name = db->GetConnNameProp(i);
      db->GetConnValueProp(i, &value);
    } else if (mode == 3) {
      name = rs->GetRsNameProp(i);
      rs->GetRsValueProp(i, &value);
    } else {
      name = rs->GetFieldNameProp(field, i);
      rs->GetFieldValuePropII(field, i, &value);
    }
    PropertyRow row;
    row.number = std::to_string(i + 1);
    if (name.vt() != plat::VT_BSTR) {
      row.name = "???";
    } else {
      row.name = ValueText(name);
      if (value.is_empty() || value.is_null()) row.value = "???";
      else if (value.vt() == plat::VT_BOOL) row.value = value.integer() ? "true" : "false";
      else row.value = ValueText(value);
    }
    rows.push_back(std::move(row));
  }
  if (attributes) {
    // Cleared for every mode, so a text from an earlier field does not linger. For a field the
    // flags are written in hexadecimal: 116 becomes "74".
    attributes->clear();
    if (mode == 4 && rs) {
      RsFieldInfo info{};
      rs->GetFieldInfo(field, &info);
      *attributes = plat::c_format("%X", static_cast<unsigned>(info.attributes));
    }
  }
  return rows;
}

const std::vector<SchemaLine>& SchemaLines() {
  static const std::vector<SchemaLine> lines = [] {
    // The position in the array is the schema number, the same one OpenSchema takes: entry 16 is
    // the procedures and entry 26 their parameters, as in db_procs.cpp. Entries must not be moved
    // or removed, and the size here and the loop limit below change together.
    const char* texts[40] = {
        "adSchemaAsserts",
        "adSchemaCatalogs - Физические атрибуты каталога",
        "adSchemaCharacterSets - Используемый алфавит",
        "adSchemaCollations",
        "adSchemaColumns- Поля таблиц в базе",
        "adSchemaCheckConstraints - Ограничения на значения полей",
        "adSchemaConstraintColumnUsage - Ограничение связе, полей...",
        "adSchemaConstraintTableUsage",
        "adSchemaKeyColumnUsage - Поля, определенные как ключи",
        "adSchemaReferentialConstraints- Ограничения на связи в каиалоге",
        "adSchemaTableConstraints - Ограгичения на таблицы в каталоге",
        "adSchemaColumnsDomainUsage",
        "adSchemaIndexes - Индексы, определенные в каталоге",
        "adSchemaColumnPrivileges",
        "adSchemaTablePrivileges",
        "adSchemaUsagePrivileges",
        "adSchemaProcedures - Процедуры, определенные в каталоге",
        "adSchemaSchemata",
        "adSchemaSQLLanguages",
        "adSchemaStatistics - Статистика каталога",
        "adSchemaTables - Таблицы в каталоге",
        "adSchemaTranslations",
        "adSchemaProviderTypes - Поддерживаемые типы данных",
        "adSchemaViews - Представления в каталоге",
        "adSchemaViewColumnUsage",
        "adSchemaViewTableUsage",
        "adSchemaProcedureParameters",
        "adSchemaForeignKeys - Внешние ключи каталога",
        "adSchemaPrimaryKeys - Первичные ключи каталога",
        "adSchemaProcedureColumns",
        "adSchemaDBInfoKeywords - Специфичные ключевые слова",
        "adSchemaDBInfoLiterals- Специфичные литералы",
        "adSchemaCubes",
        "adSchemaDimensions",
        "adSchemaHierarchies",
        "adSchemaLevels",
        "adSchemaMeasures",
        "adSchemaProperties",
        "adSchemaMembers",
        "adSchemaTrustees",
    };
    std::vector<SchemaLine> out;
    for (int i = 0; i < 40; ++i) out.push_back({i, texts[i]});
    return out;
  }();
  return lines;
}

}  // namespace tesmar
