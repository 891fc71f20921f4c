// The schema of a database as ADOX shows it, over SQLite: a catalogue with its
// tables, columns, indexes, keys, views and procedures as counted objects.
//
// An element is either fresh (defined in memory, belonging to no database yet)
// or attached (it stands for a part of the database, read live from the file and
// changed there at once). Appending a fresh element to an attached parent makes
// the database change and attaches the very object that was appended; appending
// it to a fresh parent keeps it in the parent's definition until the parent is
// appended in turn.
//
// Names and texts are Windows-1251. Collections are read live from the database:
// there is nothing to refresh. An item is found by a position from 0 or by a
// name compared without regard to case (Cyrillic included); a missing one raises
// kErrItemNotFound. All failures raise plat::ComError (codes in engine/errors.h).
//
// How the schema is kept in SQLite:
// - Tables are SQLite tables written in the translator's conventions (Jet type
//   names as declared types, JETTEXT collation, the jet_len_ CHECK of a text's
//   size, booleans NOT NULL DEFAULT 0).
// - Changes ALTER cannot make (primary and foreign keys, a column's type or
//   nullability, an auto-increment column) go through one table rebuild: new
//   table, copy, drop, rename, indexes and triggers made again, in a transaction
//   with foreign keys off. It refuses while the connection has a transaction open.
// - Index names are per table: an index is stored as "<table>.<index>" and shown
//   as <index>. The primary key's name and the foreign keys' names are kept in a
//   metadata table; a primary key without one is called "PrimaryKey".
// - An auto-increment column that is the one-column primary key is SQLite's
//   INTEGER PRIMARY KEY AUTOINCREMENT; any other is kept by a trigger.
// - Linked tables, views' and procedures' Jet texts and dates are kept in
//   metadata tables. All metadata tables are named kMetadataPrefix + something
//   and never appear among the catalogue's tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "libs/dbaccess/catalog/codes.h"
#include "libs/dbaccess/catalog/lookup.h"
#include "libs/dbaccess/catalog/table_store.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/properties.h"
#include "libs/dbaccess/engine/ref.h"
#include "platform/types/variant.h"

namespace dbx::cat {

// A property value set as a truth; raises kErrDataConversion for anything else.
bool property_bool(const plat::Variant& v);

// Base of the catalogue's objects: counted references, as ADOX's objects have.
class Element {
 public:
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;
  std::uint32_t AddRef() { return ++refs_; }
  std::uint32_t Release() {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  Element() = default;
  virtual ~Element() = default;

 private:
  std::uint32_t refs_ = 1;
};

class Catalog;
class Table;
class Column;
class Index;
class Key;
class StoredQuery;
class User;

class Catalog final : public Element {
 public:
  Catalog();

  // The connection the catalogue works on; null until attached. Operations on
  // an unattached catalogue raise kErrInvalidConnection.
  Ref<Connection> active_connection() const;
  void set_active_connection(Ref<Connection> connection);  // null detaches
  // Creates the database file that the connection string names (it must not
  // exist: kErrFileExists) and attaches to a connection open on it.
  void create(std::string_view connection_string);

  // Tables and linked tables, by name.
  long table_count();
  Ref<Table> table(const ItemKey& key);
  // Appends a fresh table (kErrObjectInCollection when attached already or
  // when the name is taken): creates it, or links it when its "Jet OLEDB:Create
  // Link" property is true. The object becomes the database's table.
  void append_table(Table& table);
  void delete_table(const ItemKey& key);

  // Views (row-returning queries) and procedures (other stored queries).
  long view_count();
  Ref<StoredQuery> view(const ItemKey& key);
  void append_view(std::string_view name, std::string_view command_text);
  void delete_view(const ItemKey& key);
  long procedure_count();
  Ref<StoredQuery> procedure(const ItemKey& key);
  void append_procedure(std::string_view name, std::string_view command_text);
  void delete_procedure(const ItemKey& key);

  // No user accounts: the counts are 0, lookups raise kErrItemNotFound, and
  // appending or deleting raises kErrFeatureNotAvailable.
  long user_count();
  Ref<User> user(const ItemKey& key);
  void append_user(User& user, std::string_view password);
  void delete_user(const ItemKey& key);
  long group_count();
  std::string group_name(long index);
  void delete_group(const ItemKey& key);

 private:
  friend class Table;
  Connection& connection() const;  // raises kErrInvalidConnection when there is none
  // Tables and links by name, with whether each is a link.
  std::vector<std::pair<std::string, bool>> table_names();

  Ref<Connection> connection_;
};

class Table final : public Element {
 public:
  Table();  // fresh and nameless

  bool attached() const;
  std::string name();
  void set_name(std::string_view name);  // attached: renames the table
  // "TABLE", "LINK" or "SYSTEM TABLE".
  std::string type();
  // A fresh table's catalogue gives it the provider's properties; an attached
  // table's is the one it belongs to (setting another raises kErrIllegalOperation).
  Ref<Catalog> parent_catalog() const;
  void set_parent_catalog(Ref<Catalog> catalog);
  // VT_DATE, or VT_NULL when the database does not know.
  plat::Variant date_created();
  plat::Variant date_modified();

  long column_count();
  Ref<Column> column(const ItemKey& key);
  void append_column(Column& column);
  void append_column(std::string_view name, int type, long defined_size);
  void delete_column(const ItemKey& key);

  long index_count();  // the primary key counts as an index
  Ref<Index> index(const ItemKey& key);
  void append_index(Index& index);
  void delete_index(const ItemKey& key);
  void delete_index(Index& index);

  long key_count();  // the primary key and the foreign keys
  Ref<Key> key(const ItemKey& key);
  // A key object's own type, columns and related table count; the other
  // arguments fill only what the key lacks (no columns: column/related_column;
  // no related table: related_table).
  void append_key(Key& key, std::string_view column = {}, std::string_view related_table = {},
                  std::string_view related_column = {});
  void append_key(std::string_view name, int type, std::string_view column, std::string_view related_table,
                  std::string_view related_column);
  void delete_key(const ItemKey& key);
  void delete_key(Key& key);

  // The provider's table properties, in the provider's order (see kProp...);
  // empty for a fresh table without a parent catalogue.
  Properties properties();

 private:
  friend class Catalog;
  friend class Column;
  friend class Index;
  friend class Key;
  ~Table() override;

  Connection& connection() const;
  // The definition: read from the database when attached, else made of the
  // fresh columns, indexes and keys.
  TableDef definition() const;
  bool is_link();
  // Becomes the database's table of that name, with its fresh elements.
  void attach(Ref<Catalog> catalog, std::string name);
  // A column, index or key: of a fresh table, its own object; of an attached
  // one, a new object standing for the stored element (`what` names the kind
  // for the failure's text).
  template <class T, class Def>
  Ref<T> element(std::vector<Ref<T>>& fresh, std::vector<Def> TableDef::*stored, const ItemKey& key, const char* what);

  bool attached_ = false;
  Ref<Catalog> catalog_;
  std::string name_;
  std::vector<Ref<Column>> columns_;  // fresh only
  std::vector<Ref<Index>> indexes_;
  std::vector<Ref<Key>> keys_;
  std::vector<plat::Variant> fresh_properties_;
};

class Column final : public Element {
 public:
  Column();  // fresh and nameless, adVarWChar, not nullable

  bool attached() const;  // belongs to an attached table
  std::string name();
  void set_name(std::string_view name);
  int type();
  void set_type(int ado_type);
  long defined_size();
  void set_defined_size(long size);
  long attributes();  // kColFixed | kColNullable
  void set_attributes(long attributes);
  // Columns of keys: the column of the related table.
  std::string related_column();
  void set_related_column(std::string_view name);
  Ref<Catalog> parent_catalog() const;
  void set_parent_catalog(Ref<Catalog> catalog);

  // The provider's column properties ("Autoincrement", "Default",
  // "Description", "Nullable", "Fixed Length", "Seed", "Increment", ...); empty
  // for a fresh column that has no parent catalogue and no table.
  Properties properties();

 private:
  friend class Catalog;
  friend class Table;
  friend class Index;
  friend class Key;

  // A fresh column of that name, type and size.
  static Ref<Column> fresh(std::string_view name, int type, long defined_size);
  // The definition: read from its table when attached.
  ColumnDef definition() const;
  // Changes the definition (an attached column's table is changed at once).
  void change(const ColumnDef& changed);

  ColumnDef def_;               // fresh; attached: its name
  Table* fresh_table_ = nullptr;  // the fresh table that holds it (which clears this)
  Ref<Table> table_;            // attached
  Ref<Catalog> catalog_;
  std::string related_column_;
  std::string description_;
};

class Index final : public Element {
 public:
  Index();  // fresh and nameless

  bool attached() const;
  std::string name();
  void set_name(std::string_view name);  // raises kErrIllegalOperation when attached
  bool primary_key();
  void set_primary_key(bool primary);  // raises kErrIllegalOperation when attached
  bool unique();
  void set_unique(bool unique);  // raises kErrIllegalOperation when attached

  long column_count();
  Ref<Column> column(const ItemKey& key);
  void append_column(std::string_view name, int type, long defined_size);  // fresh only

  Properties properties();

 private:
  friend class Table;
  IndexDef definition() const;
  void refuse_attached() const;

  IndexDef def_;  // fresh; attached: its name
  std::vector<Ref<Column>> columns_;
  Ref<Table> table_;  // attached
};

class Key final : public Element {
 public:
  Key();  // fresh and nameless, a foreign key

  bool attached() const;
  // Setters raise kErrIllegalOperation when attached.
  std::string name();
  void set_name(std::string_view name);
  int type();
  void set_type(int type);
  std::string related_table();
  void set_related_table(std::string_view name);
  int delete_rule();
  void set_delete_rule(int rule);
  int update_rule();
  void set_update_rule(int rule);

  long column_count();
  Ref<Column> column(const ItemKey& key);
  void append_column(Column& column);  // fresh only; takes the column's name and related column
  void append_column(std::string_view name, int type, long defined_size);

 private:
  friend class Table;
  KeyDef definition() const;
  void refuse_attached() const;

  KeyDef def_;  // fresh; attached: its name
  std::vector<Ref<Column>> columns_;
  Ref<Table> table_;  // attached
};

// A view or a procedure of the database.
class StoredQuery final : public Element {
 public:
  std::string name();
  // The Jet text it was created with (a view made elsewhere: its SQL).
  std::string command_text();
  // Replaces the query; a view's new text must be a row-returning query.
  void set_command_text(std::string_view text);
  plat::Variant date_created();
  plat::Variant date_modified();

 private:
  friend class Catalog;
  // Stands for the stored query of a name (UTF-8, as the database keeps it),
  // read live: one deleted meanwhile raises kErrItemNotFound.
  StoredQuery(Ref<Connection> connection, bool procedure, std::string name);
  Connection& connection() const;
  plat::Variant date(const char* column);

  Ref<Connection> connection_;
  bool procedure_;
  std::string name_;
};

class User final : public Element {
 public:
  User();
  std::string name();
  void set_name(std::string_view name);
  // Raises kErrFeatureNotAvailable: the databases here have no accounts.
  void change_password(std::string_view old_password, std::string_view new_password);

 private:
  std::string name_;
};

}  // namespace dbx::cat
