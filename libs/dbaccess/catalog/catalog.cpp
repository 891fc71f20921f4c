// The catalogue's tables: the catalogue object (its connection and tables) and
// the table object, fresh or attached.
#include "libs/dbaccess/catalog/catalog.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/catalog/catalog_store.h"
#include "libs/dbaccess/catalog/links.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

namespace dbx::cat {

// Any nonzero number counts as true, so both 1 and the -1 of a VARIANT_BOOL pass. A value that
// does not convert raises, and the setters in properties() use that as their type check.
bool property_bool(const plat::Variant& v) {
  const auto n = v.to_int32();
  if (!n) raise(kErrDataConversion, "Значение свойства должно быть логическим");
  return n.value != 0;
}

namespace {

using namespace ado;

// The provider's table properties, in its order; kProp... are positions here.
struct TableProperty {
  const char* name;
  int type;
};
// A table's fresh_properties_ runs parallel to this array, position by position. Moving or
// inserting a row means changing the kProp constants with it, or values would be read under
// another property's name.
constexpr TableProperty kTableProperties[] = {
    {"Temporary Table", adBoolean},
    {"Jet OLEDB:Table Validation Text", adBSTR},
    {"Jet OLEDB:Table Validation Rule", adBSTR},
    {"Jet OLEDB:Cache Link Name/Password", adBoolean},
    {"Jet OLEDB:Remote Table Name", adBSTR},
    {"Jet OLEDB:Link Provider String", adBSTR},
    {"Jet OLEDB:Link Datasource", adBSTR},
    {"Jet OLEDB:Exclusive Link", adBoolean},
    {"Jet OLEDB:Create Link", adBoolean},
    {"Jet OLEDB:Table Hidden In Access", adBoolean},
};
constexpr std::size_t kTablePropertyCount = std::size(kTableProperties);

plat::Variant default_property(int type) {
  return type == adBoolean ? plat::Variant::from_bool(false) : text_variant("");
}

// Empty and null read as empty text instead of raising, so a link property that was never filled
// in reaches create_link as an empty string. Other values are converted to Windows-1251.
std::string text_of(const plat::Variant& v) {
  if (v.is_empty() || v.is_null()) return {};
  const auto t = v.to_text();
  if (!t) raise(kErrDataConversion, "Значение свойства должно быть текстом");
  return plat::utf16_to_cp1251(t.value);
}

}  // namespace

// --- Catalog: connection and tables ---

Catalog::Catalog() = default;

Ref<Connection> Catalog::active_connection() const { return connection_; }

void Catalog::set_active_connection(Ref<Connection> connection) {
  // Null passes this check and detaches the catalogue. A closed connection raises before
  // connection_ is touched, so the former one stays.
  if (connection && !connection->is_open()) raise(kErrInvalidConnection, "Соединение не открыто");
  connection_ = std::move(connection);
}

// The gate for the work on the database: it checks at every call, because a connection that was
// open when set may have been closed since.
Connection& Catalog::connection() const {
  if (!connection_ || !connection_->is_open())
    raise(kErrInvalidConnection, "Каталог не связан с открытым соединением");
  return *connection_;
}

// Makes a new database file and connects the catalogue to it. O_EXCL makes the file creation fail
// when the file exists, so a database already there is not overwritten, and the clean-up below can
// only remove a file made by this call.
void Catalog::create(std::string_view connection_string) {
  const std::optional<ConnectionString> cs = ConnectionString::parse(connection_string);
  if (!cs) raise(E_FAIL, "Строка подключения записана неверно: " + mask_passwords(connection_string));
  const std::string* source = cs->find("Data Source");
  if (!source || source->empty()) raise(kErrFileNotFound, "Не указан файл базы данных (Data Source)");
  const std::string path = plat::path_to_native(plat::cp1251_to_utf8(*source));
  // An empty file is an empty SQLite database; the connection checks the rest.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Copied at once, since building the message could change errno.
    const int err = errno;
    if (err == EEXIST) raise(kErrFileExists, "Файл '" + *source + "' уже существует");
    raise(HRESULT_FROM_WIN32(plat::win_error_from_errno(err)), "Не удается создать файл '" + *source + "'");
  }
  ::close(fd);
  Ref<Connection> opened = make_ref<Connection>();
  try {
    // When opening fails the new file is removed, so another try with the same path does not stop
    // at the "already exists" error. connection_ is replaced only after success, so a failure
    // leaves the catalogue on its former connection.
    opened->open(connection_string, {}, {});
  } catch (...) {
    ::unlink(path.c_str());
    throw;
  }
  connection_ = std::move(opened);
}

// Merges stored tables and links into one list sorted by name; the flag is true for a link. The
// list is read from the database at every call, and its order is what gives tables their numbers.
std::vector<std::pair<std::string, bool>> Catalog::table_names() {
  Connection& c = connection();
  std::vector<std::pair<std::string, bool>> out;
  for (std::string& n : stored_tables(c, true)) out.emplace_back(std::move(n), false);
  for (LinkInfo& l : links(c)) out.emplace_back(std::move(l.name), true);
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return name_less(a.first, b.first); });
  return out;
}

long Catalog::table_count() { return static_cast<long>(table_names().size()); }

// Finds a table by number or by name and returns a new handle holding only the catalogue and the
// stored name. Two calls for one table give two separate objects. Numbers are positions in the
// sorted list, counted from 0, so deleting table 0 turns the former table 1 into table 0.
Ref<Table> Catalog::table(const ItemKey& key) {
  const auto names = table_names();
  std::string found;
  if (const long* index = std::get_if<long>(&key)) {
    if (*index < 0 || *index >= static_cast<long>(names.size()))
      raise(kErrItemNotFound, plat::c_format("Нет таблицы с номером %ld", *index));
    found = names[static_cast<std::size_t>(*index)].first;
  } else {
    const std::string& name = std::get<std::string>(key);
    for (const auto& n : names)
      if (same_name(n.first, name)) found = n.first;
    if (found.empty()) raise(kErrItemNotFound, "Нет таблицы '" + name + "'");
  }
  Ref<Table> t = make_ref<Table>();
  t->attach(Ref<Catalog>::share(this), found);
  return t;
}

// Writes a fresh table to the database, as a link or as a real table, then turns the object into a
// handle on it. The checks come first, so a refused table has changed nothing. attach() must stay
// last: it clears the fresh columns and properties that the writing steps read.
void Catalog::append_table(Table& table) {
  Connection& c = connection();
  if (table.attached_) raise(kErrObjectInCollection, "Таблица '" + table.name_ + "' уже находится в базе данных");
  if (table.name_.empty()) raise(kErrInvalidArgument, "Не задано имя таблицы");
  if (name_in_use(c, table.name_)) raise(kErrObjectInCollection, "Имя '" + table.name_ + "' уже занято");
  const auto& props = table.fresh_properties_;
  // fresh_properties_ is empty until a parent catalogue or a property is set, so the size has to
  // be tested before indexing. A table without properties is created as a real one.
  if (props.size() == kTablePropertyCount && property_bool(props[kPropCreateLink])) {
    LinkInfo link;
    link.name = table.name_;
    link.source = text_of(props[kPropLinkDatasource]);
    link.remote_table = text_of(props[kPropRemoteTableName]);
    link.provider = text_of(props[kPropLinkProvider]);
    create_link(c, link);
  } else {
    // The table and the descriptions given to its columns before it existed
    // go in as one change.
    Savepoint whole(c);
    // The table must still be unattached here: definition() then builds from the fresh lists,
    // whereas an attached table would be looked up in the database.
    create_table(c, table.definition());
    std::vector<Note> notes;
    for (const Ref<Column>& col : table.columns_)
      if (!col->description_.empty()) notes.push_back(Note{col->def_.name, "description", col->description_});
    if (props.size() == kTablePropertyCount && property_bool(props[kPropHiddenInAccess]))
      notes.push_back(Note{"", "hidden", "1"});
    // Notes name the table they belong to, so they follow its creation. The hidden note carries an
    // empty column name, which marks it as the table's own.
    write_notes(c, table.name_, notes);
    // Reached only when the table and all its notes are written; an exception on the way skips it.
    whole.release();
  }
  table.attach(Ref<Catalog>::share(this), table.name_);
}

void Catalog::delete_table(const ItemKey& key) {
  // An unknown key raises in table(), before anything is dropped. The handle also supplies the
  // stored name, so a number and a name end in the same call.
  Ref<Table> t = table(key);
  Connection& c = connection();
  if (t->is_link()) drop_link(c, t->name_);
  else drop_table(c, t->name_);
}

// --- Table ---

Table::Table() = default;

Table::~Table() {
  // A fresh column points back at its table without owning it. A caller may still hold the column
  // after the table is gone, so the pointer is cleared here.
  for (Ref<Column>& col : columns_) col->fresh_table_ = nullptr;
}

bool Table::attached() const { return attached_; }

// Needs catalog_ to be set. attach() sees to that, so callers ask attached_ first.
Connection& Table::connection() const { return catalog_->connection(); }

std::string Table::name() { return name_; }

void Table::set_name(std::string_view name) {
  // The rename in the database comes before name_ changes, so a rename that raises leaves the
  // handle on the old, still valid name. A fresh table only changes its own field.
  if (attached_ && !is_link()) rename_table(connection(), name_, name);
  else if (attached_) raise(kErrFeatureNotAvailable, "Связанную таблицу нельзя переименовать");
  name_ = std::string(name);
}

// A fresh table answers false without needing a connection. For an attached one the database is
// asked each time, so this is a query and not a stored flag.
bool Table::is_link() { return attached_ && find_link(connection(), name_).has_value(); }

std::string Table::type() {
  if (!attached_) return "TABLE";
  if (is_link()) return "LINK";
  // A name shorter than the prefix cannot match and is a plain table. For example, sqlite_sequence
  // gives "SYSTEM TABLE", and sqlite, with six characters, gives "TABLE".
  return name_.size() >= 7 && same_name(std::string_view(name_).substr(0, 7), "sqlite_") ? "SYSTEM TABLE" : "TABLE";
}

Ref<Catalog> Table::parent_catalog() const { return catalog_; }

// An attached table accepts only the catalogue it already has, as a call without effect. A fresh
// one may change catalogues, and its properties get their defaults only while the list is empty,
// so values already set survive the change.
void Table::set_parent_catalog(Ref<Catalog> catalog) {
  if (attached_) {
    if (catalog.get() == catalog_.get()) return;
    raise(kErrIllegalOperation, "Таблица '" + name_ + "' уже принадлежит каталогу");
  }
  catalog_ = std::move(catalog);
  if (catalog_ && fresh_properties_.empty())
    for (const TableProperty& p : kTableProperties) fresh_properties_.push_back(default_property(p.type));
}

plat::Variant Table::date_created() { return plat::Variant::null(); }
plat::Variant Table::date_modified() { return plat::Variant::null(); }

// The table's structure: read from the database when attached, otherwise put together from the
// fresh lists. Keys and indexes are completed from each other, so a primary key may be given
// either way. A primary key PK adds an index PK; the second loop then finds the key PK and adds
// nothing.
TableDef Table::definition() const {
  if (attached_) return read_table(connection(), name_);
  TableDef def;
  def.name = name_;
  for (const Ref<Column>& col : columns_) def.columns.push_back(col->definition());
  for (const Ref<Index>& ix : indexes_) def.indexes.push_back(ix->definition());
  for (const Ref<Key>& k : keys_) {
    KeyDef key = k->definition();
    // A primary key given as a key is the table's primary index as well.
    if (key.type != kKeyForeign && !def.index(key.name)) def.indexes.push_back(index_of_key(key));
    def.keys.push_back(std::move(key));
  }
  // The opposite direction: a primary index without a key of its name gets one. It must follow the
  // loop over the keys, or a key given explicitly would not be found and would be added twice.
  for (const IndexDef& ix : def.indexes)
    if (ix.primary && !def.key(ix.name)) def.keys.push_back(key_of_index(ix, kKeyPrimary));
  // Counted after the merge, so a primary key and a primary index with different names are caught
  // as two, while the same name counts once.
  if (std::count_if(def.indexes.begin(), def.indexes.end(), [](const IndexDef& i) { return i.primary; }) > 1)
    raise(kErrInvalidArgument, "У таблицы '" + name_ + "' может быть только один первичный ключ");
  return def;
}

// Turns the table into a handle on a stored one. Columns, indexes and keys that callers still hold
// get a counted reference to the table and go on working through it. name is a copy, so
// append_table can pass table.name_ itself.
void Table::attach(Ref<Catalog> catalog, std::string name) {
  Ref<Table> self = Ref<Table>::share(this);
  attached_ = true;
  catalog_ = std::move(catalog);
  name_ = std::move(name);
  for (Ref<Column>& col : columns_) {
    col->fresh_table_ = nullptr;
    col->table_ = self;
  }
  for (Ref<Index>& ix : indexes_) ix->table_ = self;
  for (Ref<Key>& k : keys_) k->table_ = self;
  // From now on the database is the source, so the fresh lists go. Clearing them also breaks the
  // reference cycle that would arise from the table holding its columns while they hold the table.
  columns_.clear();
  indexes_.clear();
  keys_.clear();
  fresh_properties_.clear();
}

long Table::column_count() {
  return attached_ ? static_cast<long>(definition().columns.size()) : static_cast<long>(columns_.size());
}

// The common lookup behind column(), index() and key(); stored picks the matching list of the
// definition. A fresh table returns the very object that was appended. An attached one returns a
// new handle with only the name as stored, having checked that the element exists.
template <class T, class Def>
Ref<T> Table::element(std::vector<Ref<T>>& fresh, std::vector<Def> TableDef::*stored, const ItemKey& key,
                      const char* what) {
  if (!attached_) return fresh[item_position(fresh, key, what)];
  const TableDef def = definition();
  const std::vector<Def>& defs = def.*stored;
  Ref<T> item = make_ref<T>();
  item->def_.name = defs[item_position(defs, key, what, name_)].name;
  item->table_ = Ref<Table>::share(this);
  return item;
}

Ref<Column> Table::column(const ItemKey& key) { return element(columns_, &TableDef::columns, key, "поля"); }

// On an attached table this alters the database at once; on a fresh one it only queues the column
// for append_table. Either back pointer being set means the column already has a table.
void Table::append_column(Column& column) {
  if (column.table_ || column.fresh_table_) raise(kErrObjectInCollection, "Поле '" + column.def_.name + "' уже принадлежит таблице");
  const ColumnDef def = column.definition();
  if (def.name.empty()) raise(kErrInvalidArgument, "Не задано имя поля");
  if (attached_) {
    add_column(connection(), name_, def);
    column.table_ = Ref<Table>::share(this);
    // The note is written after add_column, because it describes a column that has to exist in the
    // table.
    if (!column.description_.empty()) write_note(connection(), name_, def.name, "description", column.description_);
    return;
  }
  if (find_named(columns_, def.name)) raise(kErrObjectInCollection, "Поле '" + def.name + "' уже есть в таблице");
  // This pointer is not counted, since the table already holds the column and two counted
  // references would keep both alive. It has to be cleared wherever the column leaves the list: in
  // attach(), delete_column() and the destructor.
  column.fresh_table_ = this;
  columns_.push_back(Ref<Column>::share(&column));
}

void Table::append_column(std::string_view name, int type, long defined_size) {
  // The temporary reference lasts until the call returns, and a fresh table has taken its own by
  // then.
  append_column(*Column::fresh(name, type, defined_size));
}

void Table::delete_column(const ItemKey& key) {
  // Holding a reference here keeps the column alive while it is erased from the list, so the
  // comparison below never uses a destroyed object.
  Ref<Column> col = column(key);
  if (attached_) {
    drop_column(connection(), name_, col->def_.name);
    return;
  }
  col->fresh_table_ = nullptr;
  std::erase_if(columns_, [&](const Ref<Column>& c) { return c.get() == col.get(); });
}

long Table::index_count() {
  return attached_ ? static_cast<long>(definition().indexes.size()) : static_cast<long>(indexes_.size());
}

Ref<Index> Table::index(const ItemKey& key) { return element(indexes_, &TableDef::indexes, key, "индекса"); }

void Table::append_index(Index& index) {
  if (index.table_) raise(kErrObjectInCollection, "Индекс '" + index.def_.name + "' уже принадлежит таблице");
  const IndexDef def = index.definition();
  if (attached_) {
    add_index(connection(), name_, def);
    index.table_ = Ref<Table>::share(this);
    // The index is now a handle on the stored one, so its own list of columns is dropped.
    index.columns_.clear();
    return;
  }
  if (def.name.empty()) raise(kErrInvalidArgument, "Не задано имя индекса");
  for (const Ref<Index>& ix : indexes_) {
    // An index in a fresh table has no table_ until attach(), so the check at the top cannot
    // notice the same object being appended twice. This one does.
    if (ix.get() == &index) raise(kErrObjectInCollection, "Индекс '" + def.name + "' уже принадлежит таблице");
    if (same_name(ix->def_.name, def.name)) raise(kErrObjectInCollection, "Индекс '" + def.name + "' уже есть в таблице");
  }
  indexes_.push_back(Ref<Index>::share(&index));
}

void Table::delete_index(const ItemKey& key) {
  Ref<Index> ix = index(key);
  delete_index(*ix);
}

void Table::delete_index(Index& index) {
  if (attached_) {
    // A handle obtained through another Table object is accepted when that table has the same
    // name, because table() makes a new object at every call.
    if (index.table_.get() != this && !(index.table_ && same_name(index.table_->name_, name_)))
      raise(kErrItemNotFound, "Индекс '" + index.def_.name + "' не принадлежит таблице '" + name_ + "'");
    drop_index(connection(), name_, index.def_.name);
    return;
  }
  const auto before = indexes_.size();
  std::erase_if(indexes_, [&](const Ref<Index>& i) { return i.get() == &index; });
  // An unchanged size means the index was not in the list. Objects are compared by address, so
  // another index of the same name does not count.
  if (indexes_.size() == before) raise(kErrItemNotFound, "Индекс '" + index.def_.name + "' не принадлежит таблице");
}

long Table::key_count() {
  return attached_ ? static_cast<long>(definition().keys.size()) : static_cast<long>(keys_.size());
}

Ref<Key> Table::key(const ItemKey& key) { return element(keys_, &TableDef::keys, key, "ключа"); }

void Table::append_key(Key& key, std::string_view column, std::string_view related_table,
                       std::string_view related_column) {
  if (key.table_) raise(kErrObjectInCollection, "Ключ '" + key.def_.name + "' уже принадлежит таблице");
  // The column arguments only fill gaps: a key that already has columns keeps them, and the
  // related table is taken over only when the key names none. This is done before definition() is
  // read, so the values become part of what is checked and stored.
  if (key.columns_.empty() && !column.empty()) {
    Ref<Column> col = make_ref<Column>();
    col->def_.name = std::string(column);
    col->related_column_ = std::string(related_column);
    key.columns_.push_back(col);
  }
  if (key.def_.related_table.empty()) key.def_.related_table = std::string(related_table);
  const KeyDef def = key.definition();
  if (def.name.empty()) raise(kErrInvalidArgument, "Не задано имя ключа");
  if (attached_) {
    add_key(connection(), name_, def);
    key.table_ = Ref<Table>::share(this);
    key.columns_.clear();
    return;
  }
  // Refuses the same object as well as another key of the same name. A key in a fresh table has no
  // table_ yet, so the first check cannot see that it was already appended.
  for (const Ref<Key>& k : keys_)
    if (k.get() == &key || same_name(k->def_.name, def.name))
      raise(kErrObjectInCollection, "Ключ '" + def.name + "' уже есть в таблице");
  keys_.push_back(Ref<Key>::share(&key));
}

void Table::append_key(std::string_view name, int type, std::string_view column, std::string_view related_table,
                       std::string_view related_column) {
  Ref<Key> k = make_ref<Key>();
  k->def_.name = std::string(name);
  k->def_.type = type;
  append_key(*k, column, related_table, related_column);
}

void Table::delete_key(const ItemKey& key) {
  // The parameter hides the method of the same name, hence this->.
  Ref<Key> k = this->key(key);
  delete_key(*k);
}

void Table::delete_key(Key& key) {
  if (attached_) {
    drop_key(connection(), name_, key.def_.name);
    return;
  }
  const auto before = keys_.size();
  std::erase_if(keys_, [&](const Ref<Key>& k) { return k.get() == &key; });
  if (keys_.size() == before) raise(kErrItemNotFound, "Ключ '" + key.def_.name + "' не принадлежит таблице");
}

// Builds the property list with functions that read and write on demand. They hold a plain this,
// so the list must not be used after the table is gone. A fresh table without a catalogue has no
// properties; with one, they are kept in fresh_properties_ until append_table reads them.
Properties Table::properties() {
  Properties out;
  if (!attached_) {
    if (!catalog_) return out;
    for (std::size_t i = 0; i < kTablePropertyCount; ++i)
      out.add({kTableProperties[i].name, kTableProperties[i].type,
               [this, i] { return i < fresh_properties_.size() ? fresh_properties_[i] : plat::Variant(); },
               [this, i](const plat::Variant& v) {
                 // Tested at the time of the call, because a list obtained while the table was
                 // fresh may still be in use after it was attached.
                 if (attached_) raise(kErrIllegalOperation, "Свойство задается до добавления таблицы");
                 // Only a check: the result is dropped, and the value is stored in the form it was
                 // given.
                 if (kTableProperties[i].type == adBoolean) property_bool(v);
                 // Keeps the values already there and brings the list to full length, which makes
                 // position i valid and meets the size test in append_table.
                 fresh_properties_.resize(kTablePropertyCount);
                 fresh_properties_[i] = v;
               }});
    return out;
  }
  // Attached: a link's own values; setting the source of a link links it again.
  for (std::size_t i = 0; i < kTablePropertyCount; ++i) {
    const long pos = static_cast<long>(i);
    auto get = [this, pos, i]() -> plat::Variant {
      // Looked up at every read, so the value follows a link that was changed through another
      // handle.
      const std::optional<LinkInfo> link = find_link(connection(), name_);
      if (pos == kPropCreateLink) return plat::Variant::from_bool(link.has_value());
      if (link && pos == kPropRemoteTableName) return text_variant(link->remote_table);
      if (link && pos == kPropLinkProvider) return text_variant(link->provider);
      if (link && pos == kPropLinkDatasource) return text_variant(link->source);
      if (!link && pos == kPropHiddenInAccess)
        return plat::Variant::from_bool(read_note(connection(), name_, "", "hidden") == "1");
      return default_property(kTableProperties[i].type);
    };
    // Stays empty for properties that get no setter on an attached table, such as the one for
    // Create Link.
    std::function<void(const plat::Variant&)> set;
    if (pos == kPropHiddenInAccess)
      set = [this](const plat::Variant& v) {
        const bool hidden = property_bool(v);
        if (is_link()) raise(kErrIllegalOperation, "Таблица '" + name_ + "' связанная: свойство только для чтения");
        // Showing a table again stores empty text. The getter compares with "1", so anything else
        // reads as not hidden.
        write_note(connection(), name_, "", "hidden", hidden ? "1" : "");
      };
    if (pos == kPropRemoteTableName || pos == kPropLinkProvider || pos == kPropLinkDatasource)
      set = [this, pos](const plat::Variant& v) {
        Connection& c = connection();
        std::optional<LinkInfo> link = find_link(c, name_);
        if (!link) raise(kErrIllegalOperation, "Таблица '" + name_ + "' не связанная: свойство только для чтения");
        // The new value goes into a copy, and text_of runs before the link is dropped, so a value
        // that is not text leaves the link as it was.
        LinkInfo changed = *link;
        (pos == kPropRemoteTableName ? changed.remote_table
         : pos == kPropLinkProvider  ? changed.provider
                                     : changed.source) = text_of(v);
        // The changed link takes the same name, so the old one has to go first.
        drop_link(c, name_);
        try {
          create_link(c, changed);
        } catch (...) {
          // If the new settings are refused, the former link is made again from the untouched
          // copy, and the caller still gets the original error.
          create_link(c, *link);
          throw;
        }
      };
    out.add({kTableProperties[i].name, kTableProperties[i].type, get, set});
  }
  return out;
}

}  // namespace dbx::cat
