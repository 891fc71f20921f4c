// The catalogue object: the schema of one database, opened on a connection of
// its own or on the database it creates.
#include "libs/dbaccess/engine/connection_string.h"
#include "libs/dbaccess/objects/catalog_wrappers.h"

namespace dbx {
namespace {

// Puts a catalogue model behind the CADOXCatalog interface and turns failures of its guarded
// operations into a report and a failure value. Open or CreateDatabase has to give the model a
// database before its collections can be read or changed. A guarded call runs its body through the
// Reporter, which on an error writes the call line and delivers the report. Destroy and the
// destructor share teardown, after which catalog() raises E_POINTER.
class CatalogObject final : public CADOXCatalog, public ModelOf<cat::Catalog> {
 public:
  CatalogObject() : catalog_(make_ref<cat::Catalog>()) {}
  ~CatalogObject() { teardown(); }

  void SetShowErrors(int show) override { reporter_.set_show(show); }

  // The connection made before stays with whoever still holds it: only the
  // catalogue's own reference goes.
  int Open(const char* connection) override {
    connection_ = make_ref<Connection>();
    return guard(0,
                 [&] {
                   connection_->open(text_or_empty(connection), "", "");
                   // Reached only when open succeeded. After a failed open the catalogue keeps the
                   // connection it had, while connection_ already holds the new one.
                   catalog().set_active_connection(connection_);
                   return 1;
                 },
                 [&] { line("Catalog Method: Open(%s)", mask_passwords(text_or_empty(connection)).c_str()); });
  }

  int CreateDatabase(const char* connection) override {
    // The comma gives 1 once create returns without throwing. Passwords are masked in the call
    // line only; create gets the full string.
    return guard(0, [&] { return catalog().create(text_or_empty(connection)), 1; },
                 [&] { line("Catalog Method: CreateDatabase(%s)", mask_passwords(text_or_empty(connection)).c_str()); });
  }

  int AddTable(CADOXTable* table) override {
    // model_of runs inside the body, so a null or foreign wrapper is reported and gives 0 like any
    // other failure.
    return guard(0, [&] { return catalog().append_table(*model_of<cat::Table>(table)), 1; },
                 [&] { line("Catalog Method: AddTable(pTable)"); });
  }

  int AddUser(CADOXUser* user, const char* password) override {
    // The call line names the arguments' places only, which keeps the password out of it.
    return guard(0, [&] { return catalog().append_user(*model_of<cat::User>(user), text_or_empty(password)), 1; },
                 [&] { line("Catalog Method: AddUser(pUser)"); });
  }

  // Runs without guard, so an error, such as E_POINTER after Destroy(0), goes to the caller as an
  // exception and no report is made.
  int GetProcedureCount() override { return static_cast<int>(catalog().procedure_count()); }

  int GetTableCount() override {
    return guard(0, [&] { return static_cast<int>(catalog().table_count()); },
                 [&] { line("Catalog Method: GetTableCount()"); });
  }

  // -1, so that a failure differs from an empty collection.
  int GetViewCount() override {
    return guard(-1, [&] { return static_cast<int>(catalog().view_count()); },
                 [&] { line("Catalog Method: GetViewCount()"); });
  }

  int GetUserCount() override { return static_cast<int>(catalog().user_count()); }
  int GetGroupCount() override { return static_cast<int>(catalog().group_count()); }

  plat::Variant GetTableName(int index) override {
    // A failure gives an empty Variant, which variant_text reads as the empty text.
    return guard(plat::Variant(), [&] { return text_variant(catalog().table(long{index})->name()); },
                 [&] { line("Catalog Method: GetTableName(%d)", index); });
  }

  plat::Variant GetProcedureName(int index) override {
    // Not guarded, like the view, user and group names below: a bad position is not turned into an
    // empty Variant here.
    return text_variant(catalog().procedure(long{index})->name());
  }
  plat::Variant GetViewName(int index) override { return text_variant(catalog().view(long{index})->name()); }
  plat::Variant GetUserName(int index) override { return text_variant(catalog().user(long{index})->name()); }
  plat::Variant GetGroupName(int index) override { return text_variant(catalog().group_name(index)); }

  int DeleteTable(int index) override {
    // The type of the second argument picks the overload of remove, and with it whether the key is
    // a position or a name; the format must match it, %d or %s.
    return remove([&](const cat::ItemKey& k) { catalog().delete_table(k); }, index, "Catalog Method: DeleteTable(%d)");
  }
  int DeleteTable(const char* name) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_table(k); }, name, "Catalog Method: DeleteTable(%s)");
  }
  int DeleteProcedure(const char* name) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_procedure(k); }, name,
                  "Catalog Method: DeleteProcedure(%s)");
  }
  int DeleteProcedure(int index) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_procedure(k); }, index,
                  "Catalog Method: DeleteProcedure(%d)");
  }
  int DeleteView(int index) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_view(k); }, index, "Catalog Method: DeleteView(%d)");
  }
  int DeleteView(const char* name) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_view(k); }, name, "Catalog Method: DeleteView(%s)");
  }
  int DeleteGroup(int index) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_group(k); }, index, "Catalog Method: DeleteGroup(%d)");
  }
  int DeleteGroup(const char* name) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_group(k); }, name, "Catalog Method: DeleteGroup(%s)");
  }
  int DeleteUser(int index) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_user(k); }, index, "Catalog Method: DeleteUser(%d)");
  }
  int DeleteUser(const char* name) override {
    return remove([&](const cat::ItemKey& k) { catalog().delete_user(k); }, name, "Catalog Method: DeleteUser(%s)");
  }

  CADOXCatalog* Destroy(int flags) override {
    teardown();
    // Only the lowest bit counts. With it clear the wrapper stays allocated but empty; with it set
    // the destructor runs teardown a second time, which finds no catalogue and does nothing more.
    if (flags & 1) delete this;
    return this;
  }

  // Gives null after teardown instead of raising; model_of turns that null into E_POINTER.
  cat::Catalog* model_object() override { return catalog_.get(); }

 private:
  cat::Catalog& catalog() {
    // Inside a guarded body this error becomes the operation's failure value.
    if (!catalog_) raise(E_POINTER, "Объект каталога уже разрушен");
    return *catalog_;
  }

  // R comes from the failure value alone, so a literal 0 makes the result int; the bodies cast
  // their counts to match.
  template <class R, class Body, class Line>
  R guard(R failure, Body&& body, Line&& line) {
    return reporter_.guard(failure, body, line);
  }

  template <class... Args>
  void line(const char* format, Args... args) {
    // The text is formatted before this returns, so c_str() of a temporary, as Open passes it,
    // lives long enough.
    reporter_.line(format, args...);
  }

  // Deletions by position or by name share their shape; format takes the key.
  template <class Delete>
  int remove(Delete&& del, int index, const char* format) {
    // DeleteTable(2) deletes by the key for position 2 and returns 1; on failure the line reads
    // "Catalog Method: DeleteTable(2)" and the result is 0.
    return guard(0, [&] { return del(cat::ItemKey(long{index})), 1; }, [&] { line(format, index); });
  }
  template <class Delete>
  int remove(Delete&& del, const char* name, const char* format) {
    // A null name is looked up as the empty name, and the call line shows empty parentheses.
    return guard(0, [&] { return del(cat::ItemKey(std::string(text_or_empty(name)))), 1; },
                 [&] { line(format, text_or_empty(name)); });
  }

  // Whatever connection the catalogue is attached to is closed, the one Open
  // made or the one CreateDatabase made.
  void teardown() noexcept {
    if (catalog_) {
      // Must come before catalog_ is released, since the catalogue is what knows the active
      // connection; the local reference holds it while discard runs.
      if (const Ref<Connection> active = catalog_->active_connection()) active->discard();
    }
    catalog_ = Ref<cat::Catalog>();
    connection_ = Ref<Connection>();
    // A call line can be left over from a failure while reports were switched off.
    reporter_.clear();
  }

  Ref<cat::Catalog> catalog_;
  // Set by Open only, so after CreateDatabase it need not be the catalogue's active connection.
  Ref<Connection> connection_;
  Reporter reporter_{"CADOXCatalog"};
};

}  // namespace

// The caller owns the object and frees it with Destroy(1).
CADOXCatalog* new_catalog() { return new CatalogObject(); }

}  // namespace dbx
