// The table object: a table of a catalogue, or a fresh one defined here and
// then appended or linked.
#include <memory>

#include "libs/dbaccess/objects/catalog_wrappers.h"

namespace dbx {
namespace {

// Presents one table of the catalogue model as a CADOXTable: each call is turned into work on
// element(), with C strings, ints and variants converted on the way. Methods that change the
// structure hand guard a 0 and a lambda that yields 1, so 1 marks success. Property calls go
// through a PropertyAccess built from the lines below, whose null third entry keeps
// SetTableValueProp's line in fourth place. A fresh table has no properties until it has a
// catalogue; SetParent or CreateLink gives it one.
constexpr PropertyLines kTableLines = {"Table Method: GetCountTableProp", "Table Method: GetTableNameProp", nullptr,
                                       "Table Method: SetTableValueProp"};

class TableObject final : public ElementWrapper<CADOXTable, cat::Table, cat::Catalog> {
 public:
  template <class At>
  TableObject(CADOXCatalog* catalog, At at) : ElementWrapper("CADOXTable", parent_of<cat::Catalog>(catalog)) {
    // The template lets one constructor serve both factories: At is const char* for a table by
    // name and int for one by position.
    open_at_construction(at);
  }

  int Create(const char* name) override {
    // The comma runs set_name and then yields 1. It is the same model call as in SetTableName: a
    // fresh table gets the name it will be appended under, an attached one is renamed in the
    // database.
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Table Method: Create(%s)", text_or_empty(name)); });
  }

  int Open(int index) override { return open_item(long{index}); }
  int Open(const char* name) override { return open_item(std::string(text_or_empty(name))); }

  int AddField(const char* name, int type, int size) override {
    // Goes to reporter_.guard directly, so no line naming the method is supplied. The model
    // refuses a text size of 300, and also a name the table already has in another letter case,
    // such as "A" beside "a".
    return reporter_.guard(0, [&] { return element().append_column(text_or_empty(name), type, size), 1; });
  }

  int AddIndex(CADOXIndex* index) override {
    return guard(0, [&] { return element().append_index(*model_of<cat::Index>(index)), 1; },
                 [&] { line("Table Method: AddIndex(pIndex)"); });
  }

  int DeleteField(const char* name) override {
    // The model refuses a field that an index or key still uses; DeleteIndex or DeleteKey has to
    // come first.
    return guard(0, [&] { return element().delete_column(std::string(text_or_empty(name))), 1; },
                 [&] { line("Table Method: DeleteField(%s)", text_or_empty(name)); });
  }

  plat::Variant GetTableName() override {
    return guard(plat::Variant(), [&] { return text_variant(element().name()); },
                 [&] { line("Table Method: GetTableName()"); });
  }

  int GetCountColumns() override {
    return guard(0, [&] { return static_cast<int>(element().column_count()); },
                 [&] { line("Table Method: GetCountColumns()"); });
  }

  // These three run outside guard, so an exception from the lookup, for instance for position 7 of
  // 3 columns, leaves the method instead of becoming a fallback value.
  plat::Variant GetColumnName(int index) override { return text_variant(element().column(long{index})->name()); }
  int GetColumnType(int index) override { return element().column(long{index})->type(); }
  int GetColumnSize(int index) override { return static_cast<int>(element().column(long{index})->defined_size()); }

  int GetTableType(plat::Variant* out) override {
    // Cleared before the guarded work, so a failure leaves a default variant and not the caller's
    // old value. A null out passes here and is raised by checked() inside guard.
    if (out) *out = plat::Variant();
    return guard(0, [&] { return *checked(out) = text_variant(element().type()), 1; },
                 [&] { line("Table Method: GetTableType()"); });
  }

  int GetTableCreate(plat::Variant* out) override {
    // Does not clear *out first: if date_created() throws, the caller's variant keeps what it
    // held.
    return reporter_.guard(0, [&] { return *checked(out) = element().date_created(), 1; });
  }

  int GetTableModified(plat::Variant* out) override {
    return guard(0, [&] { return *checked(out) = element().date_modified(), 1; },
                 [&] { line("Table Method: GetTableModified()"); });
  }

  int GetCountTableProp() override { return static_cast<int>(props().count()); }
  plat::Variant GetTableNameProp(int index) override { return props().name(index); }
  // By position: the name, whatever came back, then the by-name form (a bad
  // position reports twice).
  int GetTableValueProp(int index, plat::Variant* out) override {
    // The temporary string lives to the end of the full expression, so the c_str() pointer stays
    // valid for the whole by-name call.
    return GetTableValueProp(variant_text(GetTableNameProp(index)).c_str(), out);
  }
  int GetTableValueProp(const char* name, plat::Variant* out) override { return props().get(name, out); }
  int SetTableValueProp(int index, const plat::Variant* value) override {
    return SetTableValueProp(variant_text(GetTableNameProp(index)).c_str(), value);
  }
  int SetTableValueProp(const char* name, const plat::Variant* value) override { return props().set(name, value); }

  // The catalogue first, so that the table has the provider's properties; the
  // link's properties by their positions; properties set before a failure stay.
  int CreateLink(const char* source, const char* remote_table, const char* provider) override {
    return guard(0,
                 [&] {
                   cat::Table& table = element();
                   table.set_parent_catalog(Ref<cat::Catalog>::share(&parent()));
                   const Properties p = table.properties();
                   p.set(p.item(long{cat::kPropCreateLink}), plat::Variant::from_bool(true));
                   // A null source or provider leaves that property untouched, while a null remote
                   // table name is still written, as an empty text.
                   if (source) p.set(p.item(long{cat::kPropLinkDatasource}), text_variant(source));
                   if (provider) p.set(p.item(long{cat::kPropLinkProvider}), text_variant(provider));
                   p.set(p.item(long{cat::kPropRemoteTableName}), text_variant(text_or_empty(remote_table)));
                   // Has to come last: appending is what creates the link, and it works from the
                   // properties set above.
                   parent().append_table(table);
                   return 1;
                 },
                 [&] {
                   // Each argument passes through text_or_empty so that a null pointer never
                   // reaches %s.
                   line("Table Method: CreateLink(%s,%s,%s)", text_or_empty(source), text_or_empty(remote_table),
                        text_or_empty(provider));
                 });
  }

  int SetTableName(const char* name) override {
    return guard(0, [&] { return element().set_name(text_or_empty(name)), 1; },
                 [&] { line("Table Method: SetTableName(%s)", text_or_empty(name)); });
  }

  int GetCountIndexes() override { return static_cast<int>(element().index_count()); }
  plat::Variant GetIndexName(int index) override { return text_variant(element().index(long{index})->name()); }
  int GetCountKeys() override { return static_cast<int>(element().key_count()); }
  plat::Variant GetKeyName(int index) override { return text_variant(element().key(long{index})->name()); }

  // The key's first column and the related names, read through the key's own
  // wrappers, complete what the key object lacks; a key without columns adds
  // nothing.
  int AddKey(CADOXKey* key) override {
    return guard(0,
                 [&] {
                   if (!key) raise(E_POINTER, "Нет объекта ключа");
                   // Returns 1 with nothing appended, so a result of 1 does not prove that the
                   // table gained a key.
                   if (key->GetCountColumns() == 0) return 1;
                   // Position 0: only the first column is read here. Owned holds the wrapper until
                   // the lambda ends, also when a later read throws.
                   const Owned<CADOXColumnKey> first(new_column_key(key, 0));
                   const std::string column = variant_text(first->GetColumnName());
                   const std::string related_column = variant_text(first->GetRelatedColumn());
                   const std::string related_table = variant_text(key->GetRelatedTable());
                   // For a key on "cabinet" that refers to "id" of "Шкафы", the call gets the
                   // key's model and then "cabinet", "Шкафы", "id".
                   element().append_key(*model_of<cat::Key>(key), column, related_table, related_column);
                   return 1;
                 },
                 [&] { line("Table Method: AddKey(pKey)"); });
  }

  int DeleteIndex(const char* name) override {
    return guard(0, [&] { return element().delete_index(std::string(text_or_empty(name))), 1; },
                 [&] { line("Table Method: DeleteIndex(%s)", text_or_empty(name)); });
  }
  int DeleteIndex(CADOXIndex* index) override {
    return guard(0, [&] { return element().delete_index(*model_of<cat::Index>(index)), 1; },
                 [&] { line("Table Method: DeleteIndex(pIndex)"); });
  }
  int DeleteKey(const char* name) override {
    return guard(0, [&] { return element().delete_key(std::string(text_or_empty(name))), 1; },
                 [&] { line("Table Method: DeleteKey(%s)", text_or_empty(name)); });
  }
  int DeleteKey(CADOXKey* key) override {
    return guard(0, [&] { return element().delete_key(*model_of<cat::Key>(key)), 1; },
                 [&] { line("Table Method: DeleteKey(pKey)"); });
  }

  int AddColumn(CADOXColumn* column) override {
    return guard(0, [&] { return element().append_column(*model_of<cat::Column>(column)), 1; },
                 [&] { line("Table Method: AddColumn(pColumn)"); });
  }

  int SetParent(CADOXCatalog* catalog) override {
    // Needed before the property methods of a fresh table are of use, since without a catalogue
    // its property collection is empty.
    return guard(0, [&] { return element().set_parent_catalog(model_of<cat::Catalog>(catalog)), 1; },
                 [&] { line("Table Method: SetParent(pCatalog)"); });
  }

 private:
  // Call it inside the guarded lambda, so that E_POINTER takes the same path as a failure of the
  // model.
  static plat::Variant* checked(plat::Variant* out) {
    if (!out) raise(E_POINTER, "Нет места для значения");
    return out;
  }

  PropertyAccess props() {
    // The collection is fetched when the lambda runs, not when PropertyAccess is built. The lambda
    // holds this, so the result must not outlive the table object.
    return PropertyAccess(reporter_, kTableLines, [this] { return element().properties(); });
  }
};

}  // namespace

// Returns a raw pointer from new and keeps no copy of it.
CADOXTable* new_table(CADOXCatalog* catalog, const char* name) { return new TableObject(catalog, name); }
CADOXTable* new_table(CADOXCatalog* catalog, int index) { return new TableObject(catalog, index); }

}  // namespace dbx
