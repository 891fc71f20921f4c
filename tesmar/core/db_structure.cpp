/*
 * Shows the structure of an ADO database as a tree and changes it through ADOX objects.
 * CMyTreeGrid builds category, object and field nodes, derives a node's menu from its level and
 * category, and OnCommand checks that menu again before it starts an operation. An operation asks
 * through a dialog callback, changes the database and then updates the tree. The forms keep the
 * dialogs' rules apart from any window, and RelationsModel holds the state of the relations
 * dialog: a table is chosen first, then a field, then a relation is added or deleted. Tree and
 * model keep the caller's catalogue pointer without destroying it, so the catalogue must outlive
 * their use of it.
 */
#include "tesmar/core/db_structure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dabrix/CADOCommand.h"
#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/CADOXIndex.h"
#include "dabrix/CADOXView.h"
#include "dabrix/JetEngine.h"
#include "platform/libraries/boundary.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/db_grid.h"

namespace tesmar {

namespace gk = gridkit;

namespace {

// These three texts are also keys: ShowDatabase gives them to the category nodes and MenuOf
// recognises a category by comparing its text with them.
constexpr const char* kTablesText = "Таблицы";
constexpr const char* kViewsText = "Представления";
constexpr const char* kProceduresText = "Процедуры";

plat::Variant text_value(const std::string& cp1251) { return plat::Variant::from_text(plat::cp1251_to_utf16(cp1251)); }

// A value as text; "???" for one that has no text.
std::string shown(const plat::Variant& v) {
  try {
    return ValueText(v);
  } catch (const plat::ComError&) {
    // A visible mark, because this text goes into the grid, where a blank cell would look like a
    // missing value.
    return "???";
  }
}

// A value's text, or empty when it has none.
std::string text_or_empty(const plat::Variant& v) {
  try {
    return ValueText(v);
  } catch (const plat::ComError&) {
    return {};
  }
}

// A variant of another type counts as false, so a property that is absent or not boolean reads as
// switched off.
bool is_true(const plat::Variant& v) { return v.vt() == plat::VT_BOOL && v.integer() != 0; }

// Both sides are lowered before comparing, which gives std::sort the consistent order it needs. A
// text that is the beginning of another sorts before it.
bool less_nocase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return plat::cp1251_to_lower(static_cast<unsigned char>(x)) < plat::cp1251_to_lower(static_cast<unsigned char>(y));
  });
}

// An empty prefix matches every text.
bool starts_nocase(const std::string& text, const std::string& prefix) {
  return prefix.size() <= text.size() && plat::cp1251_equal_nocase(std::string_view(text).substr(0, prefix.size()), prefix);
}

// The list box's prefix search: the first line beginning with text, or -1.
int find_prefix(const std::vector<std::string>& lines, const std::string& text) {
  // In a list sorted with less_nocase an exact name comes before longer ones that begin with it,
  // so "Order" is met before "Orders". On an unsorted list the longer name could win.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (starts_nocase(lines[i], text)) return static_cast<int>(i);
  return -1;
}

gk::CItemInfo node_info(const std::string& text, int picture) {
  gk::CItemInfo info;
  info.SetItemText(text);
  info.SetImage(picture);
  // One slot for each of the six columns after the tree column. They hold -1 until a caller such
  // as AddFieldRow puts a picture in.
  for (int i = 0; i < 6; ++i) info.SetSubItemImage(i, -1);
  return info;
}

template <typename T>
using Owned = plat::Owned<T>;

}  // namespace


bool ShowsMdb(const std::string& connection) {
  return connection.find(".mdb") != std::string::npos || connection.find(".MDB") != std::string::npos;
}

// --- Dialog rules ---

bool TableNameForm::Accept(const std::string& typed, bool checked) {
  // A refused name leaves the form's name and hidden flag as they were.
  if (typed.empty()) return false;
  name = typed;
  hidden = checked ? 1 : 0;
  return true;
}

std::string ViewForm::Caption() const {
  if (edit) return procedure ? "Редактирование процедуры" : "Редактирование представления";
  return procedure ? "Новая процедура" : "Новое представление";
}

// The procedure template begins with PARAMETERS because AddView refuses a new procedure whose text
// does not.
std::string ViewForm::StartText() const {
  if (edit) return text;
  return procedure ? "PARAMETERS [имя рар] {Long|Text|DateTime...}...;\r\nSELECT [xx],[yy],[zz]...\r\nFROM ... WHERE..."
                   : "SELECT ... \r\nFROM ...\r\n WHERE...";
}

bool ViewForm::Accept(const std::string& typed_name, const std::string& typed_text) {
  // When editing, the typed name is ignored and the text is taken as it is: ShowView opened the
  // object by form.name, which must stay the same.
  if (edit) {
    text = typed_text;
    return true;
  }
  // Both values are stored before the check, so a refused form already holds what was typed.
  text = typed_text;
  name = typed_name;
  return !name.empty() && !text.empty();
}

FieldForm::FieldForm(const CAdoTypes& types) {
  // names_ and codes_ grow together, so a position in the type list is also the position of its
  // code. Types that are not offered appear in neither.
  for (const CAdoTypes::Entry& e : types.entries())
    if (e.offered) {
      names_.push_back(e.name);
      codes_.push_back(e.code);
    }
  // The order carries meaning: AddField reads position 0 as no index, 1 as an index with
  // duplicates and 2 as a unique one.
  index_items_ = {"Нет", "Да (Допускаются совпадения)", "Да (Совпадения не допускаются)"};
}

// A row's caption is its key: OnChange and Accept find the rows by these same constants. Size
// starts at 255, the largest value Accept takes.
void FieldForm::Start(PropertyRows& rows) {
  rows.Add("Общие", kName, text_value(""), 0);
  rows.AddChoices("Общие", kType, names_);
  rows.Add("Общие", kSize, plat::Variant::from_i4(255), 0);
  rows.AddChoices("Специальные", kIndexed, index_items_);
  rows.Add("Специальные", kCounter, plat::Variant::from_bool(false), 0);
  rows.Add("Специальные", kRequired, plat::Variant::from_bool(false), 0);
  rows.Add("Специальные", kKey, plat::Variant::from_bool(false), 0);
  rows.Add("Дополнительно", kDefault, text_value(" "), 0);
  rows.Add("Дополнительно", kComment, text_value(" "), 10);
}

// A position of -1 gives -1, so the result of Position can be passed in unchecked.
int FieldForm::CodeAt(int position) const {
  return position >= 0 && position < static_cast<int>(codes_.size()) ? codes_[static_cast<std::size_t>(position)] : -1;
}

int FieldForm::Position(const plat::Variant& value, const std::vector<std::string>& items) {
  // The control answers a position; a text names its first entry.
  if (value.is_empty() || value.is_null()) return -1;
  // A text must equal an entry exactly, letter case included.
  if (value.vt() == plat::VT_BSTR) {
    const std::string t = text_or_empty(value);
    for (std::size_t i = 0; i < items.size(); ++i)
      if (items[i] == t) return static_cast<int>(i);
    return -1;
  }
  // Other types are converted to a number and checked against the list: with the three index
  // entries, 2 gives 2, while 3 or -1 gives -1.
  plat::Variant n;
  if (value.change_type(plat::VT_I4, n) != S_OK) return -1;
  const auto at = n.integer();
  return at >= 0 && at < static_cast<std::int64_t>(items.size()) ? static_cast<int>(at) : -1;
}

void FieldForm::OnChange(PropertyRows& rows, const std::string& caption, const plat::Variant& value) {
  if (caption != kType) return;
  const int code = CodeAt(Position(value, names_));
  // Type 205 disables all five rows. Any other choice enables them first, and the two calls after
  // the loop then narrow counter and size.
  const bool on = code != 205;
  for (const char* c : {kSize, kIndexed, kCounter, kRequired, kKey}) rows.Enable(c, on);
  // These calls must follow the loop, which would otherwise undo them. Type 202 ends with size on
  // and counter off, type 3 the other way round, and type 205 with both off.
  rows.Enable(kCounter, code == 3);
  rows.Enable(kSize, code == 202);
}

bool FieldForm::Accept(PropertyRows& rows, FieldDefinition& out) const {
  // The answer is gathered in a local copy, so a refused dialog leaves out untouched.
  FieldDefinition d;
  d.name = text_or_empty(rows.Get(kName));
  if (d.name.empty()) return false;
  d.type = CodeAt(Position(rows.Get(kType), names_));
  if (d.type < 0) return false;  // no type chosen: the dialog stays
  plat::Variant size;
  // The size must be a number from 1 to 255 for every type, also where OnChange has disabled the
  // row. The starting value of 255 passes.
  if (rows.Get(kSize).change_type(plat::VT_I4, size) != S_OK) return false;
  if (size.integer() < 1 || size.integer() > 255) return false;
  d.size = static_cast<int>(size.integer());
  // For any type but 3 the counter row is ignored, so a tick made before the type was changed has
  // no effect.
  if (d.type == 3) d.counter = is_true(rows.Get(kCounter));
  d.required = is_true(rows.Get(kRequired));
  d.index = Position(rows.Get(kIndexed), index_items_);
  if (d.index < 0) return false;  // no entry chosen: the dialog stays
  d.key = is_true(rows.Get(kKey));
  d.default_value = text_or_empty(rows.Get(kDefault));
  d.comment = text_or_empty(rows.Get(kComment));
  out = d;
  return true;
}

// --- Relations ---

void ReadTableRelations(CADOXTable* table, std::vector<_TABLE_REALTE>& out) {
  // Cleared before any return, so a null table or a failed key count leaves an empty list and not
  // the records of an earlier table.
  out.clear();
  if (!table) return;
  int keys = 0;
  try {
    keys = table->GetCountKeys();
  } catch (const plat::ComError&) {
    return;
  }
  // Gives one record for each column of each key: a key over two columns yields two records with
  // the same key name and rules. Callers take a non-empty related column as the sign of a foreign
  // key.
  for (int k = 0; k < keys; ++k) {
    Owned<CADOXKey> key(ado().NewADOX_KeyI(table, k));
    if (!key) continue;
    _TABLE_REALTE r;
    r.key_name = text_or_empty(key->GetKeyName());
    r.related_table = text_or_empty(key->GetRelatedTable());
    // A key whose type cannot be read is still listed, with the record's initial type.
    try {
      r.key_type = key->GetType();
    } catch (const plat::ComError&) {
    }
    r.delete_rule = key->GetDeleteRule();
    r.update_rule = key->GetUpdateRule();
    // The library's error boxes are off just for counting the columns and are switched on again
    // before the columns are read.
    key->SetShowErrors(0);
    const int columns = key->GetCountColumns();
    key->SetShowErrors(1);
    for (int p = 0; p < columns; ++p) {
      Owned<CADOXColumnKey> column(ado().NewADOX_ColumnKeyI(key.get(), p));
      if (!column) continue;
      _TABLE_REALTE one = r;
      one.column = text_or_empty(column->GetColumnName());
      one.related_column = shown(column->GetRelatedColumn());
      out.push_back(std::move(one));
    }
  }
}

// Returns an empty string when any of the four names cannot be quoted; Add relies on that to
// report a bad name. With quoted names T, N, F and R and only cascade_delete set, the result is
// ALTER TABLE T ADD CONSTRAINT N FOREIGN KEY (F) REFERENCES R ON DELETE CASCADE.
std::string RelationStatement(const std::string& table, const std::string& name, const std::string& field,
                              const std::string& related_table, bool cascade_delete, bool cascade_update) {
  const std::optional<std::string> t = dabrix_quoted(ado().VDB_QuoteName, table);
  const std::optional<std::string> n = dabrix_quoted(ado().VDB_QuoteName, name);
  const std::optional<std::string> f = dabrix_quoted(ado().VDB_QuoteName, field);
  const std::optional<std::string> r = dabrix_quoted(ado().VDB_QuoteName, related_table);
  if (!t || !n || !f || !r) return {};
  std::string sql = "ALTER TABLE " + *t + " ADD CONSTRAINT " + *n + " FOREIGN KEY (" + *f + ") REFERENCES " + *r;
  if (cascade_delete) sql += " ON DELETE CASCADE";
  if (cascade_update) sql += " ON UPDATE CASCADE";
  return sql;
}

int AddRelation(const std::string& connection, const std::string& statement) {
  Owned<CADODataBase> db(ado().NewADO_Database());
  if (!db) return 0;
  db->Open(connection.c_str(), "", "");
  Owned<CADOCommand> command(ado().NewADO_Command(db.get(), statement.c_str(), 1));
  const int ran = command ? command->Execute() : 0;
  // The command was made on this connection, so it is released before the connection closes.
  command.reset();
  db->Close();
  return ran;
}

RelationsModel::RelationsModel(CADOXCatalog* catalog, std::string connection)
    : catalog_(catalog), connection_(std::move(connection)) {}

// held_ is the library object the model owns, and it must go through Destroy. The catalogue stays
// with the caller.
RelationsModel::~RelationsModel() {
  if (held_) held_->Destroy(1);
}

void RelationsModel::FillTables() {
  tables_.clear();
  if (!catalog_) return;
  const int count = catalog_->GetTableCount();
  for (int i = 0; i < count; ++i) {
    Owned<CADOXTable> t;
    try {
      t.reset(ado().NewADOX_TableI(catalog_, i));
    } catch (const plat::ComError&) {
      // A table that cannot be opened is left out, and the rest are still listed.
      continue;
    }
    if (!t) continue;
    plat::Variant type;
    t->GetTableType(&type);
    if (text_or_empty(type) != "TABLE") continue;
    const std::string name = text_or_empty(t->GetTableName());
    tables_.push_back(name);
    // This list is appended to but not cleared here, so whoever refills it must empty it first, as
    // Delete does.
    related_tables_.push_back(name);
  }
  // ShowRelated's prefix search depends on the related list being sorted, because an exact name
  // then comes before longer ones.
  std::sort(tables_.begin(), tables_.end(), less_nocase);
  std::sort(related_tables_.begin(), related_tables_.end(), less_nocase);
}

// Fills out with the table's columns in alphabetical order and colours the one named blue; an
// empty blue colours none. When the table cannot be opened, out stays empty.
void RelationsModel::ListColumns(const std::string& table, const std::string& blue, std::vector<Line>& out) {
  out.clear();
  Owned<CADOXTable> t;
  try {
    t.reset(ado().NewADOX_TableS(catalog_, table.c_str()));
  } catch (const plat::ComError&) {
    return;
  }
  if (!t) return;
  const int n = t->GetCountColumns();
  for (int i = 0; i < n; ++i) {
    std::string name;
    try {
      name = text_or_empty(t->GetColumnName(i));
    } catch (const plat::ComError&) {
      continue;
    }
    // The test for an empty blue keeps a column whose name has no text from being coloured by an
    // empty match.
    out.push_back({name, !blue.empty() && name == blue ? kBlue : kPlain});
  }
  // The colour is stored with its text, so sorting afterwards keeps the pairs together.
  std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return less_nocase(a.text, b.text); });
}

void RelationsModel::ChooseTable(const std::string& name) {
  if (held_) held_->Destroy(1);
  // Set to null before the next open: if that throws, neither the destructor nor the next choice
  // can destroy the old table a second time.
  held_ = nullptr;
  table_ = name;
  try {
    held_ = ado().NewADOX_TableS(catalog_, name.c_str());
  } catch (const plat::ComError&) {
    held_ = nullptr;
  }
  // held_ may be null here; the records are then simply emptied.
  ReadTableRelations(held_, records_);
  ListColumns(name, {}, fields_);
  // Fields that already belong to a foreign key turn red. ChooseField applies the same test to
  // decide between showing a relation and offering a new one.
  for (Line& line : fields_)
    for (const _TABLE_REALTE& r : records_)
      if (r.column == line.text && !r.related_column.empty()) line.colour = kRed;
  // A new table makes the earlier field and the related side meaningless, so Add refuses until
  // they are chosen again.
  field_.clear();
  related_table_.clear();
  related_field_.clear();
}

// Puts the dialog into one of two states. A field with a foreign key shows that relation and can
// only have it deleted; any other field can only have a relation added. The first matching record
// decides.
void RelationsModel::ChooseField(const std::string& field) {
  if (table_.empty() || field.empty()) return;
  field_ = field;
  related_table_.clear();
  related_field_.clear();
  relation_.clear();
  for (const _TABLE_REALTE& r : records_) {
    if (r.column != field || r.related_column.empty()) continue;
    add_enabled_ = false;
    delete_enabled_ = true;
    add_flag_ = false;
    ShowRelated(r.related_table, r.related_column);
    // Delete works on this key name. It was emptied above, so a field without a relation leaves
    // nothing to delete.
    relation_ = r.key_name;
    return;
  }
  add_enabled_ = true;
  delete_enabled_ = false;
  add_flag_ = true;
}

// Selects the related table and its column as the list boxes would. A table that is not listed
// leaves both selections empty, as ChooseField has just set them.
void RelationsModel::ShowRelated(const std::string& table, const std::string& column) {
  const int at = find_prefix(related_tables_, table);
  if (at < 0) return;
  related_table_ = related_tables_[static_cast<std::size_t>(at)];
  ListColumns(table, column, related_fields_);
  std::string blue;
  for (const Line& l : related_fields_)
    if (l.colour == kBlue) blue = l.text;
  std::vector<std::string> texts;
  for (const Line& l : related_fields_) texts.push_back(l.text);
  const int line = find_prefix(texts, blue);
  related_field_ = line >= 0 ? texts[static_cast<std::size_t>(line)] : std::string();
}

void RelationsModel::ChooseRelatedTable(const std::string& name) {
  related_table_ = name;
  related_field_.clear();
  // While an existing relation is shown, the column list stays that of the relation; it follows
  // the chosen table only when adding.
  if (add_flag_) ListColumns(name, {}, related_fields_);
}

bool RelationsModel::Add(const AskRelation& ask) {
  // All four choices must be made while adding is allowed. A relation of a table with itself is
  // refused just below.
  if (!add_flag_ || table_.empty() || field_.empty() || related_table_.empty() || related_field_.empty()) return false;
  if (table_ == related_table_) return false;
  std::string name = DefaultRelationName(table_, related_table_);
  bool cascade_update = false, cascade_delete = false;
  // The callback receives the suggested name and both cascade flags by reference and may change
  // them. A missing callback or a cancelled dialog adds nothing.
  if (!ask || !ask(name, cascade_update, cascade_delete)) return false;
  const std::string sql = RelationStatement(table_, name, field_, related_table_, cascade_delete, cascade_update);
  // An empty statement means that one of the names could not be quoted.
  if (sql.empty()) {
    ShowMessage("Имя не может содержать знак \"]\"");
    return false;
  }
  return AddRelation(connection_, sql) == 1;
}

bool RelationsModel::Delete() {
  // Needs ChooseTable to have opened the table and ChooseField to have found a relation in it.
  if (relation_.empty() || !held_) return false;
  if (!AskYesNo(plat::c_format("Вы уверены, что необходимо удалить отношение %s", relation_.c_str()))) return false;
  if (!held_->DeleteKey(relation_.c_str())) return false;
  // Has to come before FillTables, which appends to this list: without it every table would be
  // listed twice.
  related_tables_.clear();
  related_fields_.clear();
  related_table_.clear();
  related_field_.clear();
  FillTables();
  return true;
}

// --- Compaction ---

int CompactDatabase(const std::string& path) {
  Owned<JetEngine> engine(ado().NewJET_Engine());
  if (!engine) return 0;
  const std::filesystem::path file(path);
  // The compacted copy lies beside the database, which keeps the rename within one directory:
  // base/shop.mdb is written to base/shop.md first.
  const std::string temp = (file.parent_path() / file.stem()).string() + ".md";
  if (!engine->CCompactDatabase(JetConnection(path).c_str(), JetConnection(temp).c_str())) return 0;
  // One rename replaces the database: it stays whole if this fails.
  int error = 0;
  // A code from fault_code counts as an input/output error and the rename is not tried. errno is
  // copied at once, before std::remove can change it.
  if (plat::fault_code("tesmar.compact.rename") != S_OK) error = EIO;
  else if (std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    // Only the copy is removed; the database at path is still the old one.
    std::remove(temp.c_str());
    ShowMessage(plat::c_format("Не удалось заменить файл %s: %s", path.c_str(), std::strerror(error)));
    return 0;
  }
  return 1;
}

// --- The tree ---

CMyTreeGrid::CMyTreeGrid(const CAdoTypes& types) : types_(types) {
  // The tree column comes first and the six headings after it. Sub-item numbers count from the
  // first heading, so SetSubItemText(0) fills "Тип" and SetSubItemText(3) fills "Индексированное".
  InsertColumn("Объекты", 200);
  for (const char* heading : {"Тип", "Размер", "Обязательное", "Индексированное", "Значю по умолчанию", "Описание"})
    InsertColumn(heading, 100);
  EnableDrag(false);
  SetGridLineColor(0x00C0C0C0);
}

void CMyTreeGrid::Clear() {
  DeleteAll();
  // DeleteAll removes the nodes these pointers refer to, so they must not be kept.
  root_ = tables_ = views_ = procedures_ = nullptr;
  catalog_ = nullptr;
}

// The catalogue must not be null, since AddTableNodes uses it unchecked. Clear resets catalog_, so
// it is assigned afterwards, and connection_ must be set before the views are added, because
// AddViewFieldRows opens it.
void CMyTreeGrid::ShowDatabase(CADOXCatalog* catalog, const std::string& connection) {
  Clear();
  catalog_ = catalog;
  connection_ = connection;
  root_ = InsertRootItem(node_info(connection, kPicRoot));
  if (!root_) return;
  tables_ = InsertItem(root_, node_info(kTablesText, kPicTables));
  views_ = InsertItem(root_, node_info(kViewsText, kPicViews));
  procedures_ = InsertItem(root_, node_info(kProceduresText, kPicProcedures));
  AddTableNodes();
  AddProcedureNodes();
  Expand(root_);
  Refresh();
}

void CMyTreeGrid::AddTableNodes() {
  const int count = catalog_->GetTableCount();
  for (int i = 0; i < count; ++i) {
    Owned<CADOXTable> table;
    try {
      table.reset(ado().NewADOX_TableI(catalog_, i));
    } catch (const plat::ComError&) {
      continue;
    }
    if (!table) continue;
    const std::string name = text_or_empty(table->GetTableName());
    plat::Variant type_value;
    table->GetTableType(&type_value);
    const std::string type = text_or_empty(type_value);
    // TABLE, LINK and VIEW entries get a node; entries of other types, such as system tables, get
    // none.
    if (type == "TABLE") {
      gk::CItemInfo info = node_info(name, kPicTable);
      plat::Variant created, modified;
      table->GetTableCreate(&created);
      info.SetSubItemText(0, "Создана:");
      // A missing creation date shows as "--", whereas a missing change date leaves out its
      // caption as well.
      info.SetSubItemText(1, created.is_null() || created.is_empty() ? std::string("--") : shown(created));
      table->GetTableModified(&modified);
      if (!modified.is_null() && !modified.is_empty()) {
        info.SetSubItemText(2, "Изменена:");
        info.SetSubItemText(3, shown(modified));
      }
      AddFieldRows(InsertItem(tables_, info), table.get());
    } else if (type == "LINK") {
      InsertItem(tables_, node_info(name, kPicLink));
    } else if (type == "VIEW") {
      gk::CTreeItem* node = InsertItem(views_, node_info(name, kPicView));
      AddFieldRows(node, table.get());
    }
  }
  // The library keeps views apart from its tables.
  const int views = catalog_->GetViewCount();
  for (int i = 0; i < views; ++i) {
    std::string name;
    try {
      name = text_or_empty(catalog_->GetViewName(i));
    } catch (const plat::ComError&) {
      continue;
    }
    // A view that the table loop has already added under this name is not added again.
    if (Child(views_, name)) continue;
    AddViewFieldRows(InsertItem(views_, node_info(name, kPicView)), name);
  }
}

// When the procedures cannot be counted, their category stays empty and the rest of the tree
// stands. A single unreadable name is skipped in the same way.
void CMyTreeGrid::AddProcedureNodes() {
  int count = 0;
  try {
    count = catalog_->GetProcedureCount();
  } catch (const plat::ComError&) {
    return;
  }
  for (int i = 0; i < count; ++i) {
    try {
      InsertItem(procedures_, node_info(text_or_empty(catalog_->GetProcedureName(i)), kPicProcedure));
    } catch (const plat::ComError&) {
    }
  }
}

void CMyTreeGrid::AddViewFieldRows(gk::CTreeItem* node, const std::string& view) {
  // A view's columns are those of its rows: read from an empty run of it.
  Owned<CADODataBase> db(ado().NewADO_Database());
  if (!db) return;
  // Error boxes are off on this separate connection and on its recordset, so a view that cannot be
  // opened just keeps a node without fields instead of interrupting the build.
  db->SetShowErrors(0);
  if (!db->Open(connection_.c_str(), "", "")) return;
  {
    // The inner block releases the recordset before the connection it was made on is closed.
    Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db.get()));
    const std::optional<std::string> quoted = dabrix_quoted(ado().VDB_QuoteName, view);
    if (rs && quoted) {
      rs->SetShowErrors(0);
      // WHERE False selects no rows, yet the recordset still describes its fields, which is all
      // that is needed.
      if (rs->Open(db.get(), ("SELECT * FROM " + *quoted + " WHERE False").c_str(), 1)) {
        const int n = rs->GetFieldCount();
        for (int i = 0; i < n; ++i) {
          RsFieldInfo f{};
          if (!rs->GetFieldInfo(i, &f)) continue;
          gk::CItemInfo info = node_info(f.name, kPicField);
          std::string type;
          types_.GetTypeName(f.type, type, 0);
          info.SetSubItemText(0, type);
          info.SetSubItemText(1, f.defined_size ? std::to_string(f.defined_size) : std::string());
          InsertItem(node, info);
        }
      }
    }
  }
  db->Close();
}

// Looks at direct children only and compares the text exactly, letter case included.
gk::CTreeItem* CMyTreeGrid::Child(const gk::CTreeItem* node, const std::string& text) const {
  if (!node) return nullptr;
  for (gk::CTreeItem* c : node->Children())
    if (c->GetData()->GetItemText() == text) return c;
  return nullptr;
}

void CMyTreeGrid::ReadKeyColumns(CADOXTable* table, std::vector<KeyEntry>& out) {
  std::vector<_TABLE_REALTE> records;
  ReadTableRelations(table, records);
  out.clear();
  // A key column without a related column, as in a primary key, is listed as not foreign.
  for (const _TABLE_REALTE& r : records) out.push_back({r.column, !r.related_column.empty()});
}

void CMyTreeGrid::ReadIndexColumns(CADOXTable* table, std::vector<IndexEntry>& out) {
  out.clear();
  int indexes = 0;
  try {
    indexes = table->GetCountIndexes();
  } catch (const plat::ComError&) {
    return;
  }
  for (int i = 0; i < indexes; ++i) {
    // The try block covers a single index, so one that cannot be read does not lose the others.
    try {
      Owned<CADOXIndex> index(ado().NewADOX_IndexI(table, i));
      if (!index) continue;
      IndexEntry e;
      e.unique = index->GetUnique() != 0;
      e.primary = index->GetPrimaryKey() != 0;
      const long columns = index->GetCountColumns();
      for (long p = 0; p < columns; ++p) {
        Owned<CADOXColumnIndex> column(ado().NewADOX_ColumnIndexI(index.get(), static_cast<int>(p)));
        if (column) e.column = text_or_empty(column->GetColumnName());
      }
      out.push_back(std::move(e));
    } catch (const plat::ComError&) {
    }
  }
}

void CMyTreeGrid::AddFieldRows(gk::CTreeItem* node, CADOXTable* table) {
  if (!node || !table) return;
  std::vector<KeyEntry> keys;
  std::vector<IndexEntry> indexes;
  // Keys and indexes are read once for the whole table and handed to each row, instead of being
  // read again for every column.
  ReadKeyColumns(table, keys);
  ReadIndexColumns(table, indexes);
  const int columns = table->GetCountColumns();
  for (int i = 0; i < columns; ++i) {
    Owned<CADOXColumn> column;
    try {
      column.reset(ado().NewADOX_ColumnI(table, i));
    } catch (const plat::ComError&) {
      continue;
    }
    if (column) AddFieldRow(false, node, column.get(), keys, indexes);
  }
}

// Adds one field row and returns its node, or null when the column cannot be read. Keys and
// indexes must come from the same table, as they are matched to the column by name alone.
gk::CTreeItem* CMyTreeGrid::AddFieldRow(bool update, gk::CTreeItem* parent, CADOXColumn* column,
                                        const std::vector<KeyEntry>& keys, const std::vector<IndexEntry>& indexes) {
  std::string name;
  int type = 0, size = 0;
  try {
    name = text_or_empty(column->GetName());
    type = column->GetType();
    size = column->GetSize();
  } catch (const plat::ComError&) {
    return nullptr;  // the column cannot be read: no row for it
  }
  auto prop = [&](const char* p) {
    plat::Variant v;
    column->GetColumnValueProp(p, &v);
    return v;
  };
  int picture = kPicField;
  // The primary key is tested first, so a field that is both primary and foreign gets the primary
  // picture.
  if (std::any_of(indexes.begin(), indexes.end(), [&](const IndexEntry& e) { return e.primary && e.column == name; }))
    picture = kPicPrimaryField;
  else if (std::any_of(keys.begin(), keys.end(), [&](const KeyEntry& e) { return e.foreign && e.column == name; }))
    picture = kPicForeignField;
  gk::CItemInfo info = node_info(name, picture);
  // The type is tested first, so Autoincrement is asked for on columns of type 3 alone.
  if (type == 3 && is_true(prop("Autoincrement"))) {
    info.SetSubItemText(0, "Счётчик");
    info.SetSubItemImage(0, kSubCounter);
  } else {
    std::string type_name;
    types_.GetTypeName(type, type_name, 0);
    info.SetSubItemText(0, type_name);
  }
  info.SetSubItemText(1, size != 0 ? std::to_string(size) : std::string());
  // The column says whether a value is required, the opposite of Nullable: true gives "Нет". A
  // property that is missing or not boolean gives "Да".
  info.SetSubItemText(2, is_true(prop("Nullable")) ? "Нет" : "Да");
  info.SetSubItemText(3, "Нет");
  // The first index naming the field decides; without one the "Нет" set above remains.
  for (const IndexEntry& e : indexes) {
    if (e.column != name) continue;
    info.SetSubItemText(3, e.unique ? "Совп-я не доп." : "Доп. совп-я");
    info.SetSubItemImage(3, e.unique ? kSubUnique : kSubDuplicates);
    break;
  }
  if (const plat::Variant d = prop("Default"); !d.is_empty() && !d.is_null()) info.SetSubItemText(4, shown(d));
  if (const plat::Variant d = prop("Description"); !d.is_empty() && !d.is_null()) info.SetSubItemText(5, shown(d));
  return InsertItem(parent, info, update);
}

gk::CTreeItem* CMyTreeGrid::AddChildNode(gk::CTreeItem* parent, const std::string& text, int picture) {
  gk::CTreeItem* node = InsertItem(parent, node_info(text, picture), true);
  Invalidate();
  return node;
}

// Climbs to the category at level 2: a table, view or procedure is one step below it, a field two.
// A field of a table is at level 4, its grandparent is "Таблицы", and the result is kMenuField; a
// field of a view gives 0, meaning no menu.
int CMyTreeGrid::MenuOf(const gk::CTreeItem* node) const {
  if (!node) return 0;
  const gk::CTreeItem* category = nullptr;
  switch (node->GetLevel()) {
    case 2: category = node; break;
    case 3: category = node->GetParent(); break;
    case 4: category = node->GetParent()->GetParent(); break;
    default: return 0;
  }
  const std::string& text = category->GetData()->GetItemText();
  const int level = node->GetLevel();
  if (text == kTablesText) return level == 2 ? kMenuTables : level == 3 ? kMenuTable : kMenuField;
  if (level == 4) return 0;  // the fields of views
  if (text == kViewsText) return level == 2 ? kMenuViews : kMenuView;
  if (text == kProceduresText) return level == 2 ? kMenuProcedures : kMenuProcedure;
  return 0;
}

void CMyTreeGrid::OnRClick(int row, gk::GridPoint point) {
  gk::CTreeItem* node = GetTreeItem(row);
  const int menu = MenuOf(node);
  if (!menu || !dialogs_.menu) return;
  // The callback returns the chosen command, or 0 when nothing was chosen.
  if (const int command = dialogs_.menu(menu, point)) OnCommand(command);
}

// Returns true once a command fits the selected node's menu, even if the user then cancels, and
// false otherwise. The check also fixes the kind of node an operation receives: DeleteField can
// take the parent as the table because kMenuField arises only below one.
bool CMyTreeGrid::OnCommand(int command) {
  gk::CTreeItem* node = GetSelectedNode();
  const int menu = MenuOf(node);
  switch (command) {
    case kCmdAddTable: if (menu != kMenuTables) return false; AddTable(node); break;
    case kCmdAddLink: if (menu != kMenuTables) return false; AddLink(node); break;
    case kCmdRelations:
      if (menu != kMenuTables) return false;
      if (catalog_ && dialogs_.relations) dialogs_.relations(catalog_, connection_);
      break;
    case kCmdAddField: if (menu != kMenuTable) return false; AddField(node); break;
    case kCmdRenameTable: if (menu != kMenuTable) return false; RenameTable(node); break;
    case kCmdDeleteTable: if (menu != kMenuTable) return false; DeleteTable(node); break;
    case kCmdDeleteField: if (menu != kMenuField) return false; DeleteField(node); break;
    case kCmdAddView: if (menu != kMenuViews) return false; AddView(node, false); break;
    case kCmdShowView: if (menu != kMenuView) return false; ShowView(node, false); break;
    case kCmdDeleteView: if (menu != kMenuView) return false; DeleteView(node, false); break;
    case kCmdAddProcedure: if (menu != kMenuProcedures) return false; AddView(node, true); break;
    case kCmdShowProcedure: if (menu != kMenuProcedure) return false; ShowView(node, true); break;
    case kCmdDeleteProcedure: if (menu != kMenuProcedure) return false; DeleteView(node, true); break;
    default: return false;
  }
  return true;
}

void CMyTreeGrid::AddTable(gk::CTreeItem* node) {
  TableNameForm form;
  if (!dialogs_.table_name || !dialogs_.table_name(form)) return;
  Owned<CADOXTable> table(ado().NewADOX_TableI(catalog_, -1));
  if (!table) return;
  table->Create(form.name.c_str());
  table->SetTableName(form.name.c_str());
  // Set before the property below, because ADOX offers a provider's own properties on a new object
  // only through its parent catalogue.
  table->SetParent(catalog_);
  if (form.hidden) {
    const plat::Variant on = plat::Variant::from_bool(true);
    table->SetTableValueProp(kPropHiddenInAccess, &on);
  }
  // The node appears only when the catalogue has accepted the table.
  if (catalog_->AddTable(table.get())) AddChildNode(node, form.name, kPicTable);
}

void CMyTreeGrid::AddLink(gk::CTreeItem* node) {
  if (!dialogs_.link) return;
  // The callback hands over the linked table, which is released here; null means that no link was
  // made.
  Owned<CADOXTable> table(dialogs_.link(catalog_));
  if (!table) return;
  gk::CTreeItem* added = AddChildNode(node, text_or_empty(table->GetTableName()), kPicLink);
  AddFieldRows(added, table.get());
  Refresh();
  SelectNode(added);
}

void CMyTreeGrid::AddField(gk::CTreeItem* node) {
  FieldDefinition d;
  if (!dialogs_.field || !dialogs_.field(d)) return;
  const std::string table_name = node->GetData()->GetItemText();
  Owned<CADOXTable> table;
  Owned<CADOXColumn> column;
  try {
    table.reset(ado().NewADOX_TableS(catalog_, table_name.c_str()));
    if (!table) return;
    column.reset(ado().NewADOX_ColumnI(table.get(), -1));
    if (!column) return;
    column->Create(d.name.c_str());
    column->SetType(d.type);
    column->SetSize(d.size);
    // The parent catalogue must be known before Autoincrement, Nullable, Description and Default
    // are set, since these belong to the provider.
    column->SetParent(catalog_);
  } catch (const plat::ComError& e) {
    ShowMessage(e.what());
    return;
  }
  if (d.type == 3 && d.counter) {
    const plat::Variant on = plat::Variant::from_bool(true);
    column->SetColumnValueProp("Autoincrement", &on);
  }
  const plat::Variant nullable = plat::Variant::from_bool(!d.required);
  column->SetColumnValueProp("Nullable", &nullable);
  if (!d.comment.empty()) {
    const plat::Variant v = text_value(d.comment);
    column->SetColumnValueProp("Description", &v);
  }
  if (!d.default_value.empty()) {
    const plat::Variant v = text_value(d.default_value);
    column->SetColumnValueProp("Default", &v);
  }
  // The column must exist in the table before an index can name it. If adding it fails, neither an
  // index nor a row is made.
  if (!table->AddColumn(column.get())) return;
  try {
    Owned<CADOXIndex> index(ado().NewADOX_IndexI(table.get(), -1));
    if (index) {
      // The name follows a pattern that DeleteField relies on: field Code gets the index
      // Code_Index.
      index->Create((d.name + "_Index").c_str());
      // A key becomes the primary index whatever was chosen in the index row. Without a key,
      // choice 1 allows duplicates and choice 2 makes the index unique; choice 0 passes here too,
      // but the index is not added below.
      if (d.key) index->SetPrimaryKey(true);
      else index->SetUnique(d.index != 1);
      index->AddField(d.name.c_str(), d.type, d.size);
      if (d.key || d.index != 0) table->AddIndex(index.get());
    }
  } catch (const plat::ComError& e) {
    // The column is already in the table at this point, so a failed index is reported and the
    // field still gets its row.
    ShowMessage(e.what());
  }
  // Read again after the change, so the new row shows its own index and key picture.
  std::vector<KeyEntry> keys;
  std::vector<IndexEntry> indexes;
  ReadKeyColumns(table.get(), keys);
  ReadIndexColumns(table.get(), indexes);
  AddFieldRow(true, node, column.get(), keys, indexes);
}

void CMyTreeGrid::RenameTable(gk::CTreeItem* node) {
  const std::string old_name = node->GetData()->GetItemText();
  Owned<CADOXTable> table;
  try {
    table.reset(ado().NewADOX_TableS(catalog_, old_name.c_str()));
  } catch (const plat::ComError&) {
    return;
  }
  if (!table) return;
  TableNameForm form;
  form.edit = true;
  form.name = old_name;
  plat::Variant hidden;
  table->GetTableValueProp(kPropHiddenInAccess, &hidden);
  // The dialog starts from the table's present state; a missing property counts as not hidden.
  form.hidden = is_true(hidden) ? 1 : 0;
  if (!dialogs_.table_name || !dialogs_.table_name(form)) return;
  // The node takes the new name only when the database did.
  const bool renamed = form.name == old_name || table->SetTableName(form.name.c_str()) != 0;
  // Written whether or not the name was changed, so the dialog can also be used just to hide or
  // show a table.
  const plat::Variant flag = plat::Variant::from_bool(form.hidden != 0);
  table->SetTableValueProp(kPropHiddenInAccess, &flag);
  if (renamed) SetItemTextOf(node, form.name);
}

void CMyTreeGrid::DeleteTable(gk::CTreeItem* node) {
  const std::string name = node->GetData()->GetItemText();
  if (name.empty()) return;
  if (!AskYesNo(plat::c_format("Вы уверены, что необходимо удалить таблицу %s", name.c_str()))) return;
  // The node and the rows below it stay when the catalogue refuses the deletion.
  if (catalog_->DeleteTable(name.c_str())) DeleteItem(node);
}

void CMyTreeGrid::DeleteField(gk::CTreeItem* node) {
  const std::string field = node->GetData()->GetItemText();
  if (field.empty()) return;
  if (!AskYesNo(plat::c_format("Вы уверены, что необходимо удалить поле %s", field.c_str()))) return;
  Owned<CADOXTable> table;
  try {
    table.reset(ado().NewADOX_TableS(catalog_, node->GetParent()->GetData()->GetItemText().c_str()));
  } catch (const plat::ComError&) {
    return;
  }
  if (!table) return;
  std::vector<IndexEntry> indexes;
  ReadIndexColumns(table.get(), indexes);
  // The database does not drop a column that an index still uses, so the index goes first, under
  // the name AddField gives it.
  if (std::any_of(indexes.begin(), indexes.end(), [&](const IndexEntry& e) { return e.column == field; }))
    table->DeleteIndex((field + "_Index").c_str());
  if (table->DeleteField(field.c_str())) DeleteItem(node);
}

void CMyTreeGrid::AddView(gk::CTreeItem* node, bool procedure) {
  ViewForm form;
  form.procedure = procedure;
  if (!dialogs_.view || !dialogs_.view(form)) return;
  int made = 0;
  if (procedure) {
    // The text must begin with PARAMETERS in capitals at its very first character; a leading space
    // or lower case is refused before anything is created.
    if (form.text.rfind("PARAMETERS", 0) != 0) {
      ShowMessage("Не заданы параметры!");
      return;
    }
    Owned<CADOXProcedure> p(ado().NewADOX_Procedure(catalog_));
    if (p) made = p->Create(form.name.c_str(), form.text.c_str());
  } else {
    Owned<CADOXView> v(ado().NewADOX_View(catalog_));
    if (v) made = v->Create(form.name.c_str(), form.text.c_str());
  }
  // A failed creation leaves the tree as it is; a new node is also selected.
  if (made) SelectNode(AddChildNode(node, form.name, procedure ? kPicProcedure : kPicView));
}

void CMyTreeGrid::ShowView(gk::CTreeItem* node, bool procedure) {
  ViewForm form;
  // Editing keeps the name fixed, so the object opened here is the one whose statement is written
  // back.
  form.edit = true;
  form.procedure = procedure;
  form.name = node->GetData()->GetItemText();
  try {
    if (procedure) {
      Owned<CADOXProcedure> p(ado().NewADOX_Procedure(catalog_));
      if (!p || !p->Open(form.name.c_str())) return;
      form.text = text_or_empty(p->GetCommand());
      // The statement is written back only when the dialog is confirmed; a missing callback or a
      // cancel leaves it alone.
      if (dialogs_.view && dialogs_.view(form)) p->SetCommand(form.text.c_str());
    } else {
      Owned<CADOXView> v(ado().NewADOX_View(catalog_));
      if (!v || !v->Open(form.name.c_str())) return;
      form.text = text_or_empty(v->GetCommand());
      if (dialogs_.view && dialogs_.view(form)) v->SetCommand(form.text.c_str());
    }
  } catch (const plat::ComError& e) {
    ShowMessage(e.what());
  }
}

// Serves both categories: the flag picks the question and the catalogue call. The node is removed
// only after the catalogue reports success.
void CMyTreeGrid::DeleteView(gk::CTreeItem* node, bool procedure) {
  const std::string name = node->GetData()->GetItemText();
  if (name.empty()) return;
  const char* question = procedure ? "Вы уверены, что необходимо удалить процедуру %s ?"
                                   : "Вы уверены, что необходимо удалить представление %s ?";
  if (!AskYesNo(plat::c_format(question, name.c_str()))) return;
  // The library keeps views apart from tables: a view goes by its own deletion.
  const int deleted = procedure ? catalog_->DeleteProcedure(name.c_str()) : catalog_->DeleteView(name.c_str());
  if (deleted) DeleteItem(node);
}

}  // namespace tesmar
