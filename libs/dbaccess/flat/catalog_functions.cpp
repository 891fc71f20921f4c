// The flat catalogue interface (VCR_): a whole database made from a
// description, the structure of one database at a time edited through the
// module catalogue, compacting, choosing a database file and connecting to it.
//
// Each function keeps its own result codes. A step with a code of its own fails
// quietly with it, as the catalogue's objects would; any other error (there is
// no code for it) is reported the way the wrapper objects report theirs and
// gives the function's failure code. Both meet the library's boundary, so no
// exception leaves these functions.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "dabrix/ado_enums.h"
#include "dabrix/dabrix_flat.h"
#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/connection.h"
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/libraries/boundary.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {

namespace cat = dbx::cat;
using dbx::Owned;
using dbx::Ref;
using dbx::jet_connection;
using dbx::text_or_empty;

// The module catalogue: set by VCR_Open, emptied by VCR_Close and by a failed
// VCR_Open, released when the library unloads.
Ref<cat::Catalog> g_catalog;

// The report of an error that no result code covers: under the catalogue's
// heading, with the function's call (line()) as its line.
template <class Line>
auto reported(Line&& line) {
  return [&line](const plat::ComError& error) {
    dbx::Reporting reporting;
    reporting.method_line = line();
    reporting.deliver(dbx::format_report("CADOXCatalog", error));
  };
}

// A step that has a result code of its own: false when it failed.
template <class Body>
bool succeeds(Body&& body) {
  return dbx::boundary(false, [&] { return body(), true; }, dbx::quietly);
}

// --- VCR_Tree ---

// A name beside the target file for the new database; the file of that name is
// removed with the object unless it has been renamed over the target.
class TempDatabase {
 public:
  explicit TempDatabase(const std::string& target) : path_(target + ".XXXXXX") {
    const int fd = mkstemp(path_.data());
    if (fd < 0) {
      const HRESULT code = HRESULT_FROM_WIN32(plat::win_last_error());
      path_.clear();
      dbx::raise(code, "Не удается создать временный файл рядом с '" + plat::utf8_to_cp1251(target) + "'");
    }
    ::close(fd);
    ::unlink(path_.c_str());  // the catalogue creates the file itself
  }
  ~TempDatabase() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  const std::string& path() const { return path_; }
  // Replaces the target by the new database.
  void rename_to(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0)
      dbx::raise(HRESULT_FROM_WIN32(plat::win_last_error()),
                 "Не удается заменить файл '" + plat::utf8_to_cp1251(target) + "'");
    path_.clear();
  }

 private:
  std::string path_;
};

// Closes the catalogue's connection when the building ends, whoever still holds
// a reference, so that the file can be renamed or removed.
struct CloseConnection {
  cat::Catalog& catalog;
  ~CloseConnection() {
    if (Ref<dbx::Connection> c = catalog.active_connection()) c->discard();
  }
};

void set_autoincrement(cat::Column& column) {
  const dbx::Properties properties = column.properties();
  properties.set(properties.item("Autoincrement"), plat::Variant::from_bool(true));
}

// Appends one described table, then the indexes of its fields.
int add_described_table(const Ref<cat::Catalog>& catalog, const DbTableDesc& desc) {
  const Ref<cat::Table> table = dbx::make_ref<cat::Table>();
  table->set_name(text_or_empty(desc.name));
  const int fields = desc.fields ? desc.field_count : 0;
  for (int i = 0; i < fields; ++i) {
    const DbFieldDesc& f = desc.fields[i];
    const bool autoincrement = f.type == ado::adInteger && f.auto_increment == 1;
    const Ref<cat::Column> column = dbx::make_ref<cat::Column>();
    column->set_name(text_or_empty(f.name));
    column->set_type(f.type);
    column->set_defined_size(f.size);
    table->append_column(*column);
    if (f.required == 0 && !autoincrement) column->set_attributes(cat::kColNullable);
    if (autoincrement && !succeeds([&] {
          table->set_parent_catalog(catalog);
          set_autoincrement(*column);
        }))
      return VCR_AUTOINC_FAILED;
  }
  if (!succeeds([&] { catalog->append_table(*table); })) return VCR_NO_TABLE;

  for (int i = 0; i < fields; ++i) {
    const DbFieldDesc& f = desc.fields[i];
    if (f.index_mode >= 1) continue;
    const Ref<cat::Index> index = dbx::make_ref<cat::Index>();
    index->set_name(text_or_empty(f.name));
    index->append_column(text_or_empty(f.name), f.type, f.size);
    if (f.index_mode == -1) index->set_unique(true);
    if (f.primary_key != 0) index->set_primary_key(true);
    if (!succeeds([&] { table->append_index(*index); })) return VCR_INDEX_FAILED;
  }
  return 1;
}

// A foreign key on the detail table, named master + detail, cascading updates.
int add_relation(cat::Catalog& catalog, const DbRelationDesc& desc) {
  const std::string master = text_or_empty(desc.master_table);
  const std::string detail = text_or_empty(desc.detail_table);
  const char* joining = text_or_empty(desc.column);
  const Ref<cat::Key> key = dbx::make_ref<cat::Key>();
  key->set_name(master + detail);
  key->set_type(cat::kKeyForeign);
  key->set_related_table(master);
  const Ref<cat::Column> column = dbx::make_ref<cat::Column>();
  column->set_name(joining);
  column->set_type(desc.type);
  column->set_defined_size(0);
  column->set_related_column(joining);
  key->append_column(*column);
  key->set_update_rule(cat::kRuleCascade);
  return succeeds([&] { catalog.table(detail)->append_key(*key); }) ? 1 : VCR_RELATION_FAILED;
}

// Builds the database in a temporary file beside the target, which it replaces
// only when the whole description went in.
int build_tree(const DbTreeDesc& tree, const std::string& path, const std::string& line) {
  if (path.empty()) dbx::raise(dbx::kErrFileNotFound, "Не указан файл базы данных");
  const std::string target = plat::path_to_native(plat::cp1251_to_utf8(path));
  TempDatabase temp(target);
  int result = 1;
  {
    const Ref<cat::Catalog> catalog = dbx::make_ref<cat::Catalog>();
    const CloseConnection closer{*catalog};
    catalog->create(jet_connection(plat::utf8_to_cp1251(temp.path())));
    const int tables = tree.tables ? tree.table_count : 0;
    for (int i = 0; i < tables && result == 1; ++i)
      result = dbx::boundary(VCR_NO_TABLE, [&] { return add_described_table(catalog, tree.tables[i]); },
                             reported([&] { return line; }));
    const int relations = tree.relations ? tree.relation_count : 0;
    for (int i = 0; i < relations && result == 1; ++i)
      result = dbx::boundary(VCR_RELATION_FAILED, [&] { return add_relation(*catalog, tree.relations[i]); },
                             reported([&] { return line; }));
  }
  if (result == 1) {
    plat::fault_point("dabrix.tree.write");
    temp.rename_to(target);
  }
  return result;
}

}  // namespace

// Failures without a code of their own (the file cannot be made or renamed, a
// column cannot be defined) are reported and give -2001: no table was made.
ORDEL_EXPORT int VCR_Tree(const DbTreeDesc* tree) {
  if (!tree) return VCR_NO_TABLE;
  return dbx::boundary(
      VCR_NO_TABLE,
      [&] {
        const std::string path = text_or_empty(tree->path);
        return build_tree(*tree, path, plat::c_format("VCR_Tree(%s)", path.c_str()));
      },
      reported([&] { return plat::c_format("VCR_Tree(%s)", text_or_empty(tree->path)); }));
}

ORDEL_EXPORT int VCR_File() { return 1; }
ORDEL_EXPORT int VCR_Text() __attribute__((alias("VCR_File")));

// 0 when the file cannot be opened as a database; the module catalogue is then
// empty, and the functions that need it give -2004.
ORDEL_EXPORT int VCR_Open(const char* path) {
  g_catalog = {};
  return dbx::boundary(
      0,
      [&] {
        const Ref<dbx::Connection> connection = dbx::make_ref<dbx::Connection>();
        connection->open(jet_connection(text_or_empty(path)), {}, {});
        Ref<cat::Catalog> catalog = dbx::make_ref<cat::Catalog>();
        catalog->set_active_connection(connection);
        g_catalog = std::move(catalog);
        return 1;
      },
      dbx::quietly);
}

ORDEL_EXPORT int VCR_Close() {
  g_catalog = {};
  return 1;
}

ORDEL_EXPORT int VCR_AddTable(const char* name) {
  const Ref<cat::Catalog> catalog = g_catalog;
  if (!catalog) return VCR_NO_CATALOG;
  return dbx::boundary(
      VCR_ADD_TABLE_FAILED,
      [&] {
        const Ref<cat::Table> table = dbx::make_ref<cat::Table>();
        table->set_name(text_or_empty(name));
        return succeeds([&] { catalog->append_table(*table); }) ? 1 : VCR_ADD_TABLE_FAILED;
      },
      reported([&] { return plat::c_format("VCR_AddTable(%s)", text_or_empty(name)); }));
}

// A table of the open database that reads the table `name` of the database at
// `source`, made through the provider's link properties.
ORDEL_EXPORT int VCR_AddLink(const char* source, const char* name) {
  const Ref<cat::Catalog> catalog = g_catalog;
  if (!catalog) return VCR_NO_CATALOG;
  return dbx::boundary(
      VCR_ADD_TABLE_FAILED,
      [&] {
        const Ref<cat::Table> table = dbx::make_ref<cat::Table>();
        table->set_name(text_or_empty(name));
        table->set_parent_catalog(catalog);
        const bool linked = succeeds([&] {
          const dbx::Properties properties = table->properties();
          properties.set(properties.item(cat::kPropCreateLink), plat::Variant::from_bool(true));
          properties.set(properties.item(cat::kPropLinkDatasource), dbx::text_variant(text_or_empty(source)));
          properties.set(properties.item(cat::kPropRemoteTableName), dbx::text_variant(text_or_empty(name)));
          catalog->append_table(*table);
        });
        return linked ? 1 : VCR_ADD_TABLE_FAILED;
      },
      reported([&] {
        return plat::c_format("VCR_AddLink(%s,%s)", text_or_empty(source), text_or_empty(name));
      }));
}

ORDEL_EXPORT int VCR_DelTable(const char* name) {
  const Ref<cat::Catalog> catalog = g_catalog;
  if (!catalog) return VCR_NO_CATALOG;
  return dbx::boundary(
      VCR_DEL_TABLE_FAILED,
      [&] {
        return succeeds([&] { catalog->delete_table(std::string(text_or_empty(name))); }) ? 1 : VCR_DEL_TABLE_FAILED;
      },
      reported([&] { return plat::c_format("VCR_DelTable(%s)", text_or_empty(name)); }));
}

// Works through the wrapper objects on a catalogue of its own, opened on the
// module catalogue's connection string; the wrappers report their failures.
// Without a module catalogue: 0, as for any other failure.
ORDEL_EXPORT int VCR_AddField(const char* table, const char* field, int type, int auto_increment, int size,
                               int index_mode, int required, int primary_key) {
  const Ref<cat::Catalog> module = g_catalog;
  if (!module) return 0;
  return dbx::boundary(
      0,
      [&] {
        const Ref<dbx::Connection> connection = module->active_connection();
        if (!connection) return 0;
        const Owned<CADOXCatalog> catalog(dbx::new_catalog());
        catalog->Open(connection->connection_string().c_str());
        Owned<CADOXTable> wtable;
        if (!succeeds([&] { wtable.reset(dbx::new_table(catalog.get(), text_or_empty(table))); }) || !wtable)
          return 0;

        const Owned<CADOXColumn> column(dbx::new_column(wtable.get(), -1));
        column->Create(text_or_empty(field));
        column->SetType(type);
        column->SetSize(size);
        column->SetParent(catalog.get());
        if (type != ado::adBoolean) {
          const plat::Variant nullable = plat::Variant::from_bool(required == 0);
          column->SetColumnValueProp("Nullable", &nullable);
        }
        if (type == ado::adInteger && auto_increment == 1) {
          const plat::Variant on = plat::Variant::from_bool(true);
          column->SetColumnValueProp("Autoincrement", &on);
        }
        if (!wtable->AddColumn(column.get())) return 0;

        if (index_mode < 1 && required != 0) {
          Owned<CADOXIndex> index;
          if (!succeeds([&] { index.reset(dbx::new_index(wtable.get(), -1)); }) || !index) return 0;
          index->Create((std::string(text_or_empty(field)) + "_Index").c_str());
          if (primary_key == 1)
            index->SetPrimaryKey(true);
          else
            index->SetUnique(index_mode == -1 ? 1 : 0);
          index->AddField(text_or_empty(field), type, size);
          wtable->AddIndex(index.get());
        }
        return 1;
      },
      reported([&] {
        return plat::c_format("VCR_AddField(%s,%s,%d)", text_or_empty(table), text_or_empty(field), type);
      }));
}

ORDEL_EXPORT int VCR_GetFieldCount(const char* table) {
  const Ref<cat::Catalog> catalog = g_catalog;
  if (!catalog) return VCR_NO_CATALOG;
  return dbx::boundary(
      VCR_NO_TABLE,
      [&] {
        if (catalog->table_count() == 0) return VCR_NO_TABLE;
        Ref<cat::Table> found;
        if (!succeeds([&] { found = catalog->table(std::string(text_or_empty(table))); })) {
          plat::ui().message_box(nullptr, "No Table - Error!", dbx::kSourceLibrary, plat::MB_OK);
          return VCR_NO_TABLE;
        }
        return static_cast<int>(found->column_count());
      },
      reported([&] { return plat::c_format("VCR_GetFieldCount(%s)", text_or_empty(table)); }));
}

// The catalogue's collections are read live, so there is nothing to refresh
// after the deletion; a table or field that is not there is reported, -2011.
ORDEL_EXPORT int VCR_DelField(const char* table, const char* field) {
  const Ref<cat::Catalog> catalog = g_catalog;
  if (!catalog) return VCR_NO_CATALOG;
  return dbx::boundary(
      VCR_DEL_FIELD_FAILED,
      [&] {
        if (catalog->table_count() == 0) return VCR_DEL_FIELD_FAILED;
        catalog->table(std::string(text_or_empty(table)))->delete_column(std::string(text_or_empty(field)));
        return 1;
      },
      reported([&] {
        return plat::c_format("VCR_DelField(%s,%s)", text_or_empty(table), text_or_empty(field));
      }));
}

// 0 when compacting failed (the engine has reported why).
ORDEL_EXPORT int VCR_CompactDB(const char* source, const char* destination) {
  if (!source || !*source || !destination || !*destination) return VCR_NO_CATALOG;
  return dbx::boundary(
      0,
      [&] {
        const std::string from = jet_connection(source) + ";Jet OLEDB:Database password=";
        const std::string to = jet_connection(destination) + ";Jet OLEDB:Database password=";
        if (from == to) return VCR_NO_CATALOG;
        const Owned<JetEngine> engine(dbx::new_jet_engine());
        return engine->CCompactDatabase(from.c_str(), to.c_str()) ? 1 : 0;
      },
      reported([&] { return plat::c_format("VCR_CompactDB(%s,%s)", source, destination); }));
}

// A dBase table's file: a name ending in ".dbf", in any letter case.
static bool dbase_table_file(std::string_view path) {
  if (path.size() < 4) return false;
  const std::string_view ext = path.substr(path.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'b' && (ext[3] | 0x20) == 'f';
}

// The connection of the folder that holds a dBase table, as dBase IV tables.
static std::string dbase_folder_connection(std::string_view table_path) {
  const std::size_t slash = table_path.find_last_of("/\\");
  const std::string_view folder = slash == std::string_view::npos ? std::string_view(".") : table_path.substr(0, slash + 1);
  return jet_connection(folder) + ";Extended Properties=dBase IV";
}

// Asks the user for a database file (the Data Source of the buffer's connection
// string offered first) and writes its connection string into the buffer. A
// string longer than the buffer's 255 characters is refused with a box and
// leaves the buffer as it was. A dBase table (".dbf") gives its folder as a
// database of dBase IV tables. A failure shows its description in a box.
ORDEL_EXPORT int VCR_GetConnStr(char* buffer) {
  if (!buffer) return 0;
  return dbx::boundary(
      0,
      [&] {
        std::string path;
        if (*buffer)
          if (const auto given = dbx::ConnectionString::parse(buffer))
            if (const std::string* source = given->find("Data Source")) path = *source;
        if (!plat::ui().choose_open_file(nullptr, "Выбор базы данных",
                                         "Базы данных (*.mdb)|*.mdb|Таблицы dBase (*.dbf)|*.dbf;*.DBF|Все файлы (*)|*",
                                         path))
          return 0;
        const std::string chosen = dbase_table_file(path) ? dbase_folder_connection(path) : jet_connection(path);
        if (chosen.size() >= static_cast<std::size_t>(VCR_CONNSTR_SIZE)) {
          const std::string text = plat::c_format(
              "Строка подключения длиннее %d символов, выберите файл с более коротким путем:\n%s",
              VCR_CONNSTR_SIZE - 1, chosen.c_str());
          plat::ui().message_box(nullptr, text.c_str(), dbx::kSourceLibrary, plat::MB_ICONWARNING | plat::MB_OK);
          return 0;
        }
        std::memcpy(buffer, chosen.c_str(), chosen.size() + 1);
        return 1;
      },
      [](const plat::ComError& e) {
        plat::ui().message_box(nullptr, e.description().value_or(e.error_message()).c_str(), dbx::kSourceLibrary,
                               plat::MB_ICONWARNING | plat::MB_OK);
      });
}

// The data-access components here are the library itself, never older than
// callers expect, and the connection has no "Version" to read: no version check.
ORDEL_EXPORT CADODataBase* VCR_Connect(const char* connection) {
  return dbx::boundary(nullptr, [&] { return dbx::connect_database(connection); }, reported([&] {
    return plat::c_format("VCR_Connect(%s)", dbx::mask_passwords(text_or_empty(connection)).c_str());
  }));
}

// The exports are what the header says they are.
static_assert(std::is_same_v<decltype(&VCR_Tree), VCR_TreeFn>);
static_assert(std::is_same_v<decltype(&VCR_File), VCR_VoidFn>);
static_assert(std::is_same_v<decltype(&VCR_Text), VCR_VoidFn>);
static_assert(std::is_same_v<decltype(&VCR_Open), VCR_OpenFn>);
static_assert(std::is_same_v<decltype(&VCR_Close), VCR_VoidFn>);
static_assert(std::is_same_v<decltype(&VCR_AddTable), VCR_NameFn>);
static_assert(std::is_same_v<decltype(&VCR_AddLink), VCR_AddLinkFn>);
static_assert(std::is_same_v<decltype(&VCR_DelTable), VCR_NameFn>);
static_assert(std::is_same_v<decltype(&VCR_AddField), VCR_AddFieldFn>);
static_assert(std::is_same_v<decltype(&VCR_GetFieldCount), VCR_NameFn>);
static_assert(std::is_same_v<decltype(&VCR_DelField), VCR_DelFieldFn>);
static_assert(std::is_same_v<decltype(&VCR_CompactDB), VCR_CompactDBFn>);
static_assert(std::is_same_v<decltype(&VCR_GetConnStr), VCR_GetConnStrFn>);
static_assert(std::is_same_v<decltype(&VCR_Connect), VCR_ConnectFn>);
