// The database structure editor without a window: the tree of a database's
// tables, links, views, procedures and fields on the grid kit's tree layer,
// the commands of its context menus, the relations of the relations dialog,
// the rules of the table-name, view and field dialogs, and compaction.
// Texts are Windows-1251.
//
// Failures: a library operation that fails shows the library's own box and
// the command leaves the tree as it was; the editor's own messages go
// through ShowMessage and its questions through AskYesNo.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "platform/gridkit/treegrid.h"
#include "tesmar/core/adotypes.h"

namespace tesmar {

// Pictures of the item strip (bitmap 212) and the sub-item strip (213).
enum StructPicture : int {
  kPicRoot = 0, kPicTables = 1, kPicViews = 2, kPicProcedures = 3, kPicTable = 4, kPicLink = 5, kPicView = 6,
  kPicProcedure = 7, kPicField = 8, kPicPrimaryField = 9, kPicForeignField = 10,
};
enum StructSubPicture : int { kSubCounter = 0, kSubUnique = 1, kSubDuplicates = 2 };

// Menus and their commands.
enum StructMenu : int {
  kMenuTables = 214, kMenuTable = 217, kMenuField = 220, kMenuView = 221, kMenuViews = 222, kMenuProcedures = 224,
  kMenuProcedure = 225,
};
enum StructCommand : int {
  kCmdAddTable = 32859, kCmdAddLink = 32860, kCmdAddField = 32861, kCmdDeleteTable = 32862, kCmdRenameTable = 32863,
  kCmdDeleteField = 32864, kCmdShowView = 32865, kCmdAddView = 32866, kCmdDeleteView = 32867, kCmdAddProcedure = 32868,
  kCmdShowProcedure = 32869, kCmdDeleteProcedure = 32870, kCmdRelations = 32871,
};

// The provider's table property that hides a table in Access.
constexpr int kPropHiddenInAccess = 9;

// Whether the window shows a connection: it names ".mdb" or ".MDB".
bool ShowsMdb(const std::string& connection);

// --- The table-name dialog (template 215) ---
struct TableNameForm {
  bool edit = false;  // start from name and hidden
  std::string name;
  int hidden = 0;
  // OK with the edit's text and the box: false (the dialog stays) for an empty name.
  bool Accept(const std::string& typed, bool checked);
};

// --- The view and procedure dialog (template 223) ---
struct ViewForm {
  bool edit = false;
  bool procedure = false;
  std::string name, text;
  std::string Caption() const;
  // The text the edit starts with: the object's own, or the sample.
  std::string StartText() const;
  bool NameEnabled() const { return !edit; }
  // OK: editing takes the text alone; a new object needs both.
  bool Accept(const std::string& typed_name, const std::string& typed_text);
};

// --- The field dialog (template 218) ---
// The property rows the dialog works through (the property-list control on
// screen, a table in tests). Captions address rows in any category.
class PropertyRows {
 public:
  virtual ~PropertyRows() = default;
  virtual void Add(const char* category, const char* caption, const plat::Variant& value, long button) = 0;
  // A list row: the items, none chosen.
  virtual void AddChoices(const char* category, const char* caption, const std::vector<std::string>& items) = 0;
  virtual plat::Variant Get(const char* caption) = 0;
  virtual void Enable(const char* caption, bool enable) = 0;
};

struct FieldDefinition {
  std::string name;
  int type = 0;
  int size = 255;
  bool counter = false;
  bool required = false;
  int index = 0;  // 0 none, 1 with duplicates, 2 without
  bool key = false;
  std::string default_value, comment;
};

class FieldForm {
 public:
  explicit FieldForm(const CAdoTypes& types);
  // Adds the nine rows.
  void Start(PropertyRows& rows);
  // The control's change event: only "Тип" matters.
  void OnChange(PropertyRows& rows, const std::string& caption, const plat::Variant& value);
  // OK: false (the dialog stays) at the first value that fails.
  bool Accept(PropertyRows& rows, FieldDefinition& out) const;
  // The type code of an offered list position, or -1.
  int CodeAt(int position) const;
  const std::vector<std::string>& TypeNames() const { return names_; }

  static constexpr const char* kName = "Имя";
  static constexpr const char* kType = "Тип";
  static constexpr const char* kSize = "Размер строки";
  static constexpr const char* kIndexed = "Индексируемость";
  static constexpr const char* kCounter = "Счетчик";
  static constexpr const char* kRequired = "Обязательность";
  static constexpr const char* kKey = "Ключ";
  static constexpr const char* kDefault = "Знач. по умолчанию";
  static constexpr const char* kComment = "Комментарий";

 private:
  // A list row's chosen position, or -1 when none is chosen.
  static int Position(const plat::Variant& value, const std::vector<std::string>& items);
  std::vector<std::string> names_;
  std::vector<int> codes_;
  std::vector<std::string> index_items_;
};

// --- Relations (templates 229 and 231) ---
struct _TABLE_REALTE {
  std::string key_name, column, related_table, related_column;
  int key_type = 0, delete_rule = 0, update_rule = 0;
};
// The key columns of a table, one record per column of every key.
void ReadTableRelations(CADOXTable* table, std::vector<_TABLE_REALTE>& out);
// "ALTER TABLE [a] ADD CONSTRAINT [n] FOREIGN KEY ([f]) REFERENCES [b]" with
// the cascade endings; empty when a name holds "]" (it cannot be bracketed).
std::string RelationStatement(const std::string& table, const std::string& name, const std::string& field,
                              const std::string& related_table, bool cascade_delete, bool cascade_update);
// The relation dialog's starting name: referenced table, then referencing table.
inline std::string DefaultRelationName(const std::string& table, const std::string& related_table) {
  return related_table + table;
}
// Runs the statement over a connection of its own; 1 when it ran.
int AddRelation(const std::string& connection, const std::string& statement);

// The relations dialog's state without its widgets.
class RelationsModel {
 public:
  static constexpr std::uint32_t kRed = 0x000000FF, kBlue = 0x00FF0000, kPlain = 0;
  struct Line {
    std::string text;
    std::uint32_t colour = kPlain;
  };
  RelationsModel(CADOXCatalog* catalog, std::string connection);
  ~RelationsModel();
  RelationsModel(const RelationsModel&) = delete;
  RelationsModel& operator=(const RelationsModel&) = delete;

  // The table lists (1027 and 1061), sorted.
  void FillTables();
  void ChooseTable(const std::string& name);
  void ChooseField(const std::string& field);
  void ChooseRelatedTable(const std::string& name);
  void ChooseRelatedField(const std::string& field) { related_field_ = field; }
  // "Добавить...": false when it does nothing; ask gets the four names and
  // the starting name and answers the name and the two boxes (false: cancelled).
  using AskRelation = std::function<bool(std::string& name, bool& cascade_update, bool& cascade_delete)>;
  bool Add(const AskRelation& ask);
  // "Удалить...": after the question, the key deleted; false when nothing happened.
  bool Delete();

  const std::vector<std::string>& tables() const { return tables_; }
  const std::vector<std::string>& related_tables() const { return related_tables_; }
  const std::vector<Line>& fields() const { return fields_; }
  const std::vector<Line>& related_fields() const { return related_fields_; }
  const std::string& table() const { return table_; }
  const std::string& field() const { return field_; }
  const std::string& related_table() const { return related_table_; }
  const std::string& related_field() const { return related_field_; }
  const std::string& relation() const { return relation_; }
  bool add_enabled() const { return add_enabled_; }
  bool delete_enabled() const { return delete_enabled_; }
  const std::vector<_TABLE_REALTE>& records() const { return records_; }

 private:
  void ShowRelated(const std::string& table, const std::string& column);
  void ListColumns(const std::string& table, const std::string& blue, std::vector<Line>& out);

  CADOXCatalog* catalog_;
  std::string connection_;
  CADOXTable* held_ = nullptr;
  std::vector<_TABLE_REALTE> records_;
  std::vector<std::string> tables_, related_tables_;
  std::vector<Line> fields_, related_fields_;
  std::string table_, field_, related_table_, related_field_, relation_;
  bool add_flag_ = false, add_enabled_ = true, delete_enabled_ = true;
};

// --- Compaction ---
// Compacts the database file into "<folder>/<stem>.md", then renames that over
// it. 1 when done; 0 when any step failed: the database is then as it was and
// no ".md" file of this run is left (one that was there before stays).
int CompactDatabase(const std::string& path);

// --- The tree ---
// What the commands ask the user; each false when cancelled.
struct StructureDialogs {
  std::function<bool(TableNameForm&)> table_name;
  std::function<bool(ViewForm&)> view;
  std::function<bool(FieldDefinition&)> field;
  // Makes a link in the catalog; the new table (the caller destroys it), or null.
  std::function<CADOXTable*(CADOXCatalog*)> link;
  std::function<void(CADOXCatalog*, const std::string&)> relations;
  // Shows a menu at a point; the chosen command, or 0.
  std::function<int(int menu, gridkit::GridPoint)> menu;
};

class CMyTreeGrid : public gridkit::CTreeGridCtrl {
 public:
  explicit CMyTreeGrid(const CAdoTypes& types);
  const char* GetRuntimeClassName() const override { return "CMyTreeGrid"; }

  void SetDialogs(StructureDialogs dialogs) { dialogs_ = std::move(dialogs); }
  // The whole tree of a database (the grid only borrows the catalog).
  void ShowDatabase(CADOXCatalog* catalog, const std::string& connection);
  void Clear();
  CADOXCatalog* catalog() const { return catalog_; }
  const std::string& connection() const { return connection_; }

  struct IndexEntry {
    std::string column;
    bool unique = false, primary = false;
  };
  struct KeyEntry {
    std::string column;
    bool foreign = false;
  };
  static void ReadKeyColumns(CADOXTable* table, std::vector<KeyEntry>& out);
  static void ReadIndexColumns(CADOXTable* table, std::vector<IndexEntry>& out);
  void AddFieldRows(gridkit::CTreeItem* node, CADOXTable* table);
  // update: shown at once when the parent is expanded.
  gridkit::CTreeItem* AddFieldRow(bool update, gridkit::CTreeItem* parent, CADOXColumn* column,
                                  const std::vector<KeyEntry>& keys, const std::vector<IndexEntry>& indexes);
  gridkit::CTreeItem* AddChildNode(gridkit::CTreeItem* parent, const std::string& text, int picture);

  // The menu of a node (0: none).
  int MenuOf(const gridkit::CTreeItem* node) const;
  // Runs a menu command on the selected node; false when it does not apply.
  bool OnCommand(int command);

  gridkit::CTreeItem* root() const { return root_; }
  gridkit::CTreeItem* tables_node() const { return tables_; }
  gridkit::CTreeItem* views_node() const { return views_; }
  gridkit::CTreeItem* procedures_node() const { return procedures_; }
  // The child of a node by its text, or null.
  gridkit::CTreeItem* Child(const gridkit::CTreeItem* node, const std::string& text) const;

  // Hooks.
  std::uint32_t GetCellRGB() override { return 0x00FF4040; }  // RGB(64, 64, 255)
  void OnRClick(int row, gridkit::GridPoint point) override;

 private:
  void AddTableNodes();
  void AddProcedureNodes();
  void AddViewFieldRows(gridkit::CTreeItem* node, const std::string& view);
  void AddTable(gridkit::CTreeItem* node);
  void AddLink(gridkit::CTreeItem* node);
  void AddField(gridkit::CTreeItem* node);
  void RenameTable(gridkit::CTreeItem* node);
  void DeleteTable(gridkit::CTreeItem* node);
  void DeleteField(gridkit::CTreeItem* node);
  void AddView(gridkit::CTreeItem* node, bool procedure);
  void ShowView(gridkit::CTreeItem* node, bool procedure);
  void DeleteView(gridkit::CTreeItem* node, bool procedure);

  const CAdoTypes& types_;
  StructureDialogs dialogs_;
  CADOXCatalog* catalog_ = nullptr;
  std::string connection_;
  gridkit::CTreeItem *root_ = nullptr, *tables_ = nullptr, *views_ = nullptr, *procedures_ = nullptr;
};

}  // namespace tesmar
