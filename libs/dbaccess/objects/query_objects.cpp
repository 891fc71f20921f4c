// The objects of a catalogue's users, views and procedures.
#include "libs/dbaccess/objects/catalog_wrappers.h"

namespace dbx {
namespace {

// The catalogue's model object; a null catalogue leaves the object without one
// and its operations fail.
Ref<cat::Catalog> catalog_of(CADOXCatalog* catalog) { return parent_of<cat::Catalog>(catalog); }

// A user starts with a fresh model object, so Create can name it and ChangePassword can act on it
// without an Open first. Open swaps that object for one found in the catalogue. Only Create runs
// under the reporter; Open, ChangePassword and GetName let their errors out as exceptions.
class UserObject final : public CADOXUser, public ModelOf<cat::User> {
 public:
  explicit UserObject(CADOXCatalog* catalog) : user_(make_ref<cat::User>()), catalog_(catalog_of(catalog)) {}

  // Both references are released whatever the flags are; bit 0 also deletes the object, after
  // which the returned pointer must not be dereferenced.
  CADOXUser* Destroy(int flags) override {
    user_ = Ref<cat::User>();
    catalog_ = Ref<cat::Catalog>();
    reporter_.clear();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporter_.set_show(show); }

  int Create(const char* name) override {
    // Only the held model object gets the name; the catalogue is not touched here.
    return reporter_.guard(0, [&] { return user().set_name(text_or_empty(name)), 1; },
                           [&] { reporter_.line("User Method: Create(%s)", text_or_empty(name)); });
  }

  int Open(const char* name) override {
    // This check stands outside any guard, so an object made without a catalogue raises here
    // instead of returning 0.
    if (!catalog_) raise(E_POINTER, "Нет объекта каталога");
    // The result replaces the held user even when nothing was found. After a return of 0 the
    // former user is gone, and user() raises until a later Open succeeds.
    user_ = catalog_->user(std::string(text_or_empty(name)));
    return user_ ? 1 : 0;
  }

  int ChangePassword(const char* old_password, const char* new_password) override {
    // The 1 is reached only if the change did not raise, so this method has no result that means
    // failure.
    return user().change_password(text_or_empty(old_password), text_or_empty(new_password)), 1;
  }

  void GetName(std::string& name) override { name = user().name(); }

  // A borrowed pointer, with no reference added for the caller. It is null after Destroy or an
  // Open that found nothing, and a later Open may replace the object behind it.
  cat::User* model_object() override { return user_.get(); }

 private:
  // Raises also after an Open that found nothing, not just after Destroy.
  cat::User& user() {
    if (!user_) raise(E_POINTER, "Объект пользователя уже разрушен");
    return *user_;
  }

  Ref<cat::User> user_;
  Ref<cat::Catalog> catalog_;
  Reporter reporter_{"CADOXUser"};
};

// What tells views and procedures apart: their collection in the catalogue
// and the words of their reports.
struct ViewKind {
  // The heading names the class to the Reporter, while the prefix starts each call line, as in
  // "View Method: GetName()".
  static constexpr const char* kHeading = "CADOXView";
  static constexpr const char* kPrefix = "View";
  static Ref<cat::StoredQuery> find(cat::Catalog& c, const cat::ItemKey& key) { return c.view(key); }
  static void append(cat::Catalog& c, std::string_view name, std::string_view text) { c.append_view(name, text); }
};

// Must offer the same four members as ViewKind, since QueryObject reaches them by name through its
// Kind parameter.
struct ProcedureKind {
  static constexpr const char* kHeading = "CADOXProcedure";
  static constexpr const char* kPrefix = "Procedure";
  static Ref<cat::StoredQuery> find(cat::Catalog& c, const cat::ItemKey& key) { return c.procedure(key); }
  static void append(cat::Catalog& c, std::string_view name, std::string_view text) {
    c.append_procedure(name, text);
  }
};

// A view or procedure: none is held until Open or Create.
template <class Iface, class Kind>
class QueryObject : public Iface {
 public:
  // A null catalogue does not fail here; catalog() raises at the first operation that needs one.
  explicit QueryObject(CADOXCatalog* catalog) : catalog_(catalog_of(catalog)) {}
  // Destroy deletes through this base, so the destructor has to be virtual for ViewObject and
  // ProcedureObject to be destroyed whole.
  virtual ~QueryObject() = default;

  // After this without bit 0 the object holds neither query nor catalogue, so a new Open fails
  // too.
  Iface* Destroy(int flags) override {
    query_ = Ref<cat::StoredQuery>();
    catalog_ = Ref<cat::Catalog>();
    reporter_.clear();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporter_.set_show(show); }

  int Create(const char* name, const char* command) override {
    return reporter_.guard(
        0,
        [&] {
          // One copy of the name serves both calls, so the lookup uses exactly the name that was
          // appended.
          const std::string given = text_or_empty(name);
          Kind::append(catalog(), given, text_or_empty(command));
          // Looked up only after the append, so the object held is the catalogue's own entry. If
          // the append raises, the query held before stays in place.
          query_ = Kind::find(catalog(), given);
          return 1;
        },
        [&] { reporter_.line("%s Method: Create(%s,%s)", Kind::kPrefix, text_or_empty(name), text_or_empty(command)); });
  }

  plat::Variant GetName() override {
    // With no query open, query() raises inside the guard, which turns it into a report and an
    // empty Variant.
    return reporter_.guard(plat::Variant(), [&] { return text_variant(query().name()); },
                           [&] { reporter_.line("%s Method: GetName()", Kind::kPrefix); });
  }

  plat::Variant GetCommand() override {
    return reporter_.guard(plat::Variant(), [&] { return text_variant(query().command_text()); },
                           [&] { reporter_.line("%s Method: GetCommand()", Kind::kPrefix); });
  }

 protected:
  // Raises.
  int open_query(const char* name) {
    // There is no guard here, so each derived class chooses: ViewObject wraps the call and
    // reports, ProcedureObject lets the exception pass. A name that is not found empties query_,
    // dropping the query held before.
    query_ = Kind::find(catalog(), std::string(text_or_empty(name)));
    return query_ ? 1 : 0;
  }

  // Without a query held this raises; the change itself reports.
  template <class Line>
  int set_command(const char* command, Line&& line) {
    // Fetched before the guard is entered, which is what lets the exception for a missing query
    // reach the caller instead of becoming a 0.
    cat::StoredQuery& held = query();
    return reporter_.guard(0, [&] { return held.set_command_text(text_or_empty(command)), 1; }, line);
  }

  // The date the getter of an operation (its name in the call line) reads.
  template <class Date>
  plat::Variant date(Date&& read, const char* operation) {
    // Here query() is called inside the guard, so unlike set_command a missing query is reported
    // and gives an empty Variant.
    return reporter_.guard(plat::Variant(), [&] { return read(query()); },
                           [&] { reporter_.line("%s Method: %s()", Kind::kPrefix, operation); });
  }

  cat::Catalog& catalog() {
    if (!catalog_) raise(E_POINTER, "Нет объекта каталога");
    return *catalog_;
  }
  cat::StoredQuery& query() {
    if (!query_) raise(E_POINTER, "Запрос не открыт");
    return *query_;
  }

  // Filled by Open or Create and emptied by Destroy or by an Open that finds nothing; query() is
  // the checked way to it.
  Ref<cat::StoredQuery> query_;
  Ref<cat::Catalog> catalog_;
  Reporter reporter_{Kind::kHeading};
};

// Plain functions that date() takes as its reader, so views and procedures share one guarded path
// and differ only in the operation name.
plat::Variant created(cat::StoredQuery& q) { return q.date_created(); }
plat::Variant modified(cat::StoredQuery& q) { return q.date_modified(); }

class ViewObject final : public QueryObject<CADOXView, ViewKind> {
 public:
  using QueryObject::QueryObject;

  int Open(const char* name) override {
    // Both a name that is not found and a failure give 0; only the failure writes a report.
    return reporter_.guard(0, [&] { return open_query(name); },
                           [&] { reporter_.line("View Method: Open(%s)", text_or_empty(name)); });
  }

  int SetCommand(const char* command) override {
    return set_command(command, [&] { reporter_.line("View Method: SetCommand(%s)", text_or_empty(command)); });
  }

  plat::Variant GetViewCreate() override { return date(created, "GetViewCreate"); }
  plat::Variant GetViewModified() override { return date(modified, "GetViewModified"); }
};

class ProcedureObject final : public QueryObject<CADOXProcedure, ProcedureKind> {
 public:
  using QueryObject::QueryObject;

  // Unlike ViewObject::Open this is not guarded: a missing catalogue or a failed lookup raises to
  // the caller, and 0 means only that nothing was found.
  int Open(const char* name) override { return open_query(name); }

  // The line names no text, whatever was given.
  int SetCommand(const char* command) override {
    return set_command(command, [&] { reporter_.line("Procedure Method: SetCommand(pCommand)"); });
  }

  plat::Variant GetProcCreate() override { return date(created, "GetProcCreate"); }
  plat::Variant GetProcModified() override { return date(modified, "GetProcModified"); }
};

}  // namespace

// The caller owns each of these objects and ends it through Destroy with bit 0 set. A null
// catalogue is accepted at this point.
CADOXUser* new_user(CADOXCatalog* catalog) { return new UserObject(catalog); }
CADOXView* new_view(CADOXCatalog* catalog) { return new ViewObject(catalog); }
CADOXProcedure* new_procedure(CADOXCatalog* catalog) { return new ProcedureObject(catalog); }

}  // namespace dbx
