// The objects of a table's parts: columns, indexes, keys, and the columns of
// indexes and keys.
#include "libs/dbaccess/objects/catalog_wrappers.h"

namespace dbx {
namespace {

// ADOX's booleans read back as -1 and 0.
int ado_bool(bool value) { return value ? -1 : 0; }

// Call lines for the property operations in the order count, name, read, write; props() hands them
// to PropertyAccess.
constexpr PropertyLines kColumnLines = {"Column Method: GetCountColumnProp", "Column Method: GetColumnNameProp",
                                        "Column Method: GetColumnValueProp", "Column Method: SetColumnValueProp"};
// The by-name getter's line names the name getter, as callers have always seen it.
constexpr PropertyLines kIndexLines = {"Index Method: GetCountIndexProp", "Index Method: GetIndexNameProp",
                                       "Index Method: GetIndexNameProp", "Index Method: SetIndexValueProp"};

// A table's column. Create and SetParent report their failures through guard(), and the property
// calls go through PropertyAccess, while the plain accessors for type, size and name are unguarded
// and let an error reach the caller.
class ColumnObject final : public ElementWrapper<CADOXColumn, cat::Column, cat::Table> {
 public:
  // One template serves both factories, with `At` a name or a position. The parent table goes to
  // the base first, because the lookup in the body needs it.
  template <class At>
  ColumnObject(CADOXTable* table, At at) : ElementWrapper("CADOXColumn", parent_of<cat::Table>(table)) {
    open_at_construction(at);
  }

  // Creating means naming the element this object holds; nothing is added to the table here.
  int Create(const char* name) override {
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Column Method: Create(%s)", text_or_empty(name)); });
  }

  // The argument's type selects the kind of lookup: a long is a position, a std::string a name.
  // The int is therefore converted explicitly.
  int Open(int index) override { return open_item(long{index}); }
  int Open(const char* name) override { return open_item(std::string(text_or_empty(name))); }

  int SetParent(CADOXCatalog* catalog) override {
    // The catalogue is unwrapped inside the body, so a failure to do so is reported like one from
    // the setter.
    return guard(0, [&] { return element().set_parent_catalog(model_of<cat::Catalog>(catalog)), 1; },
                 [&] { line("Column Method: SetParent(pCatalog)"); });
  }

  int GetType() override { return element().type(); }
  // The comma makes the call for its effect and then yields 1. With no guard there is no 0 result:
  // a failure is an exception.
  int SetType(int type) override { return element().set_type(type), 1; }
  int GetSize() override { return static_cast<int>(element().defined_size()); }
  int SetSize(int size) override { return element().set_defined_size(size), 1; }
  plat::Variant GetName() override { return text_variant(element().name()); }
  int SetName(const char* name) override { return element().set_name(text_or_empty(name)), 1; }

  int GetCountColumnProp() override { return static_cast<int>(props().count()); }
  plat::Variant GetColumnNameProp(int index) override { return props().name(index); }
  // A bad position reports twice: the by-name form runs with the empty name.
  int GetColumnValueProp(int index, plat::Variant* out) override {
    return GetColumnValueProp(variant_text(GetColumnNameProp(index)).c_str(), out);
  }
  // Both reading forms end here, since a position is first turned into a name.
  int GetColumnValueProp(const char* name, plat::Variant* out) override { return props().get(name, out); }
  // A bad position reports once: no name, no write.
  int SetColumnValueProp(int index, const plat::Variant* value) override {
    const std::string name = variant_text(GetColumnNameProp(index));
    return name.empty() ? 0 : SetColumnValueProp(name.c_str(), value);
  }
  int SetColumnValueProp(const char* name, const plat::Variant* value) override { return props().set(name, value); }

 private:
  // Built anew for each call. The lambda asks element() for its properties when they are needed,
  // so after another Open the new element's are used.
  PropertyAccess props() {
    return PropertyAccess(reporter_, kColumnLines, [this] { return element().properties(); });
  }
};

// A table's index, either opened from a table or assembled on its own with Create, AddField and
// the flag setters. Name, count, Create and AddField are guarded; the primary and unique flags are
// not.
class IndexObject final : public ElementWrapper<CADOXIndex, cat::Index, cat::Table> {
 public:
  // Has no parent table and opens nothing; the index is then described through the setters.
  IndexObject() : ElementWrapper("CADOXIndex", Ref<cat::Table>()) {}
  template <class At>
  IndexObject(CADOXTable* table, At at) : ElementWrapper("CADOXIndex", parent_of<cat::Table>(table)) {
    open_at_construction(at);
  }

  int Create(const char* name) override {
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Index Method: Create(%s)", text_or_empty(name)); });
  }

  // A primary key is unique, and a former one no longer is.
  void SetPrimaryKey(bool primary) override {
    cat::Index& index = element();
    index.set_primary_key(primary);
    // This overrides an earlier SetUnique: SetUnique(1) followed by SetPrimaryKey(false) leaves
    // the index not unique. For a unique index that is not primary, call SetUnique last.
    index.set_unique(primary);
  }

  int Open(int index) override { return open_item(long{index}); }
  int Open(const char* name) override { return open_item(std::string(text_or_empty(name))); }

  // Guarded, unlike the column's GetName: a failure is reported and gives a default variant.
  plat::Variant GetIndexName() override {
    return guard(plat::Variant(), [&] { return text_variant(element().name()); },
                 [&] { line("Index Method: GetIndexName()"); });
  }

  int SetIndexName(const char* name) override {
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Index Method: SetIndexName(%s)", text_or_empty(name)); });
  }

  long GetCountColumns() override {
    return guard(0L, [&] { return element().column_count(); }, [&] { line("Index Method: GetCountColumns()"); });
  }

  // True is -1, so callers should test for non-zero and not compare with 1.
  int GetPrimaryKey() override { return ado_bool(element().primary_key()); }
  // Any non-zero argument counts as true; after SetUnique(1), GetUnique reads back -1.
  int SetUnique(int unique) override { return element().set_unique(unique != 0), 1; }
  int GetUnique() override { return ado_bool(element().unique()); }

  long GetCountIndexProp() override { return props().count(); }
  plat::Variant GetIndexNameProp(int index) override { return props().name(index); }
  int GetIndexValueProp(int index, plat::Variant* out) override {
    // The temporary string holding the name lives until the by-name call returns, so its c_str()
    // stays valid throughout.
    return GetIndexValueProp(variant_text(GetIndexNameProp(index)).c_str(), out);
  }
  int GetIndexValueProp(const char* name, plat::Variant* out) override { return props().get(name, out); }
  int SetIndexValueProp(int index, plat::Variant* value) override {
    const std::string name = variant_text(GetIndexNameProp(index));
    // An empty name means the position gave none, so nothing is written and the result is 0.
    return name.empty() ? 0 : SetIndexValueProp(name.c_str(), value);
  }
  int SetIndexValueProp(const char* name, plat::Variant* value) override { return props().set(name, value); }

  // Adds a column to the index by name, type and size, and reports all three on failure. Type and
  // size are passed on as given.
  int AddField(const char* column, int type, int size) override {
    return guard(0, [&] { return element().append_column(text_or_empty(column), type, size), 1; },
                 [&] { line("Index Method: AddField(%s,%d,%d)", text_or_empty(column), type, size); });
  }

 private:
  PropertyAccess props() {
    return PropertyAccess(reporter_, kIndexLines, [this] { return element().properties(); });
  }
};

// Unlike the other elements, a key that is not found is reported, and the
// object lives on with its fresh key.
class KeyObject final : public ElementWrapper<CADOXKey, cat::Key, cat::Table> {
 public:
  // A key without a table, to be described through Create, SetType, AddColumn and the
  // related-table and rule setters.
  KeyObject() : ElementWrapper("CADOXKey", Ref<cat::Table>()) {}
  template <class At>
  KeyObject(CADOXTable* table, At at) : ElementWrapper("CADOXKey", parent_of<cat::Table>(table)) {
    open_at_construction(at);
  }

  int Create(const char* name) override {
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Key Method: Create(%s)", text_or_empty(name)); });
  }

  int Open(int index) override {
    // The lookup runs inside the guard, which is what turns a missing key into a report and 0; the
    // column and index wrappers call open_item bare.
    return guard(0, [&] { return open_item(long{index}); }, [&] { line("Key Method: Open(%d)", index); });
  }
  int Open(const char* name) override {
    return guard(0, [&] { return open_item(std::string(text_or_empty(name))); },
                 [&] { line("Key Method: Open(%s)", text_or_empty(name)); });
  }

  plat::Variant GetKeyName() override {
    return guard(plat::Variant(), [&] { return text_variant(element().name()); },
                 [&] { line("Key Method: GetKeyName()"); });
  }

  int SetKeyName(const char* name) override {
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Key Method: SetKeyName(%s)", text_or_empty(name)); });
  }

  int GetCountColumns() override {
    // A failure gives 0 too, the same as a key without columns; the report is what tells them
    // apart.
    return guard(0, [&] { return static_cast<int>(element().column_count()); },
                 [&] { line("Key Method: GetCountColumns()"); });
  }

  // Unguarded, though SetType is guarded: an error while reading the type reaches the caller.
  int GetType() override { return element().type(); }

  int SetType(int type) override {
    return guard(0, [&] { return element().set_type(type), 1; }, [&] { line("Key Method: SetType(%d)", type); });
  }

  plat::Variant GetRelatedTable() override {
    return guard(plat::Variant(), [&] { return text_variant(element().related_table()); },
                 [&] { line("Key Method: GetRelatedTable()"); });
  }

  // For a foreign key this is the table it refers to; the matching column there is set on each key
  // column through SetRelatedColumn.
  int SetRelatedTable(const char* name) override {
    return guard(0, [&] { return element().set_related_table(text_or_empty(name)), 1; },
                 [&] { line("Key Method: SetRelatedTable(%s)", text_or_empty(name)); });
  }

  // -1 after a failure: rule 0 is "none".
  int GetDeleteRule() override {
    return guard(-1, [&] { return element().delete_rule(); }, [&] { line("Key Method: GetDeleteRule()"); });
  }
  int SetDeleteRule(int rule) override {
    // The rule number is not checked here but passed on as given; the result is 1, or 0 after a
    // reported failure.
    return guard(0, [&] { return element().set_delete_rule(rule), 1; },
                 [&] { line("Key Method: SetDeleteRule(%d)", rule); });
  }
  int GetUpdateRule() override {
    // -1 marks a failure here as well, keeping 0 free for a real rule.
    return guard(-1, [&] { return element().update_rule(); }, [&] { line("Key Method: GetUpdateRule()"); });
  }
  int SetUpdateRule(int rule) override {
    return guard(0, [&] { return element().set_update_rule(rule), 1; },
                 [&] { line("Key Method: SetUpdateRule(%d)", rule); });
  }

  int AddColumn(CADOXColumn* column) override {
    // Unwrapping and dereferencing happen inside the guard's body, so an exception from model_of
    // is reported as a failed AddColumn. The wrapper itself stays the caller's.
    return guard(0, [&] { return element().append_column(*model_of<cat::Column>(column)), 1; },
                 [&] { line("Key Method: AddColumn(pColumn)"); });
  }
};

// One column of an index or of a key (P). Both write their call lines as
// "ColumnIndex Method:"; their reports carry their own heading.
template <class Iface, class P>
class PartColumn : public ElementWrapper<Iface, cat::Column, P> {
 public:
  using Base = ElementWrapper<Iface, cat::Column, P>;
  // The derived class supplies the heading for its reports and the parent, an index or a key, in
  // which Open looks.
  PartColumn(const char* heading, Ref<P> parent) : Base(heading, std::move(parent)) {}

  int Create(const char* name) override {
    // The base depends on template parameters, so its members are not found by plain name;
    // `this->` is required here. The two derived classes have a concrete base and can do without
    // it.
    return this->guard(0, [&] { return this->element().set_name(text_or_empty(name)), 1; },
                       [&] { this->line("ColumnIndex Method: Create(%s)", text_or_empty(name)); });
  }

  // Not guarded here, so whatever open_item lets through goes to the caller, unlike
  // KeyObject::Open.
  int Open(int index) override { return this->open_item(long{index}); }
  int Open(const char* name) override { return this->open_item(std::string(text_or_empty(name))); }

  plat::Variant GetColumnName() override {
    return this->guard(plat::Variant(), [&] { return text_variant(this->element().name()); },
                       [&] { this->line("ColumnIndex Method: GetColumnName()"); });
  }
};

// Binds the shared part to an index as parent; it adds nothing but the constructor, so naming and
// opening are PartColumn's.
class IndexColumnObject final : public PartColumn<CADOXColumnIndex, cat::Index> {
 public:
  template <class At>
  IndexColumnObject(CADOXIndex* index, At at) : PartColumn("CADOXColumnIndex", parent_of<cat::Index>(index)) {
    open_at_construction(at);
  }
};

// Binds the shared part to a key as parent and adds the related column, which index columns do not
// have.
class KeyColumnObject final : public PartColumn<CADOXColumnKey, cat::Key> {
 public:
  template <class At>
  KeyColumnObject(CADOXKey* key, At at) : PartColumn("CADOXColumnKey", parent_of<cat::Key>(key)) {
    open_at_construction(at);
  }

  // For a foreign key, the column of the related table that this one refers to. A failure is
  // reported and gives a default variant.
  plat::Variant GetRelatedColumn() override {
    return guard(plat::Variant(), [&] { return text_variant(element().related_column()); },
                 [&] { line("ColumnIndex Method: GetRelatedColumn()"); });
  }

  int SetRelatedColumn(const char* name) override {
    // Sets the name on this column alone; the table it belongs to is set on the key, through
    // SetRelatedTable.
    return guard(0, [&] { return element().set_related_column(text_or_empty(name)), 1; },
                 [&] { line("ColumnIndex Method: SetRelatedColumn(%s)", text_or_empty(name)); });
  }
};

}  // namespace

// The second argument's type picks the overload: a literal 0 is an int and means a position, while
// nullptr means a name.
CADOXColumn* new_column(CADOXTable* table, const char* name) { return new ColumnObject(table, name); }
CADOXColumn* new_column(CADOXTable* table, int index) { return new ColumnObject(table, index); }
// The new object belongs to the caller. An exception from a constructor passes through these
// functions, and new has by then given the memory back.
CADOXIndex* new_index() { return new IndexObject(); }
CADOXIndex* new_index(CADOXTable* table, const char* name) { return new IndexObject(table, name); }
CADOXIndex* new_index(CADOXTable* table, int index) { return new IndexObject(table, index); }
CADOXKey* new_key() { return new KeyObject(); }
CADOXKey* new_key(CADOXTable* table, const char* name) { return new KeyObject(table, name); }
CADOXKey* new_key(CADOXTable* table, int index) { return new KeyObject(table, index); }
// `At` is deduced from the argument, so name and position share one constructor template while the
// lookup differs.
CADOXColumnIndex* new_column_index(CADOXIndex* index, const char* name) { return new IndexColumnObject(index, name); }
CADOXColumnIndex* new_column_index(CADOXIndex* index, int position) { return new IndexColumnObject(index, position); }
CADOXColumnKey* new_column_key(CADOXKey* key, const char* name) { return new KeyColumnObject(key, name); }
CADOXColumnKey* new_column_key(CADOXKey* key, int position) { return new KeyColumnObject(key, position); }

}  // namespace dbx
