// What the catalogue's wrapper classes share: the model object behind a
// wrapper handed in as an argument, the reporting of a wrapper, the frame of
// the element wrappers (held element, parent, Destroy, SetShowErrors, Create,
// Open) and the access to provider properties by position and by name.
#pragma once

#include <functional>
#include <string>

#include "libs/dbaccess/catalog/catalog.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"

namespace dbx {

// Implemented by every wrapper of this library that stands for a model object.
template <class T>
class ModelOf {
 public:
  virtual T* model_object() = 0;

 protected:
  ~ModelOf() = default;
};

// The model object behind a wrapper argument. Raises E_POINTER for a null
// wrapper, one made elsewhere, or one whose object is gone (Destroy without
// freeing) or not there yet.
template <class T, class W>
Ref<T> model_of(W* wrapper) {
  auto* holder = dynamic_cast<ModelOf<T>*>(wrapper);
  if (!holder) raise(E_POINTER, "Нет объекта каталога этой библиотеки");
  T* object = holder->model_object();
  if (!object) raise(E_POINTER, "Объект каталога уже разрушен");
  return Ref<T>::share(object);
}

// A parent wrapper's model object; none for a null parent (an element built
// without one stays fresh and cannot be opened).
template <class P, class W>
Ref<P> parent_of(W* wrapper) {
  return wrapper ? model_of<P>(wrapper) : Ref<P>();
}

// The report switch and method line of one wrapper, and its report heading
// ("CADOXTable" ...).
class Reporter {
 public:
  explicit Reporter(const char* heading) : heading_(heading) {}

  void set_show(int show) { reporting_.show = show; }
  void clear() { reporting_.method_line.clear(); }

  // Writes the call line; a format without arguments is taken as it stands.
  template <class... Args>
  void line(const char* format, Args... args) {
    if constexpr (sizeof...(Args) == 0)
      reporting_.set_line("%s", format);
    else
      reporting_.set_line(format, args...);
  }

  void report(const plat::ComError& error) { reporting_.deliver(format_report(heading_, error)); }
  // An operation at the library's boundary: a failure runs line (which writes
  // the call line, or leaves it) and is reported, giving `failure`.
  template <class Failure, class Body, class Line>
  auto guard(Failure&& failure, Body&& body, Line&& line) -> decltype(body()) {
    return boundary(failure, body, [&](const plat::ComError& e) {
      line();
      report(e);
    });
  }
  // For the operations that report without a call line of their own.
  template <class Failure, class Body>
  auto guard(Failure&& failure, Body&& body) -> decltype(body()) {
    return guard(failure, body, [] {});
  }

 private:
  const char* heading_;
  Reporting reporting_;
};

// Looking an element up in its parent's collection.
inline Ref<cat::Table> find_item(cat::Catalog& parent, const cat::ItemKey& key, cat::Table*) {
  return parent.table(key);
}
inline Ref<cat::Column> find_item(cat::Table& parent, const cat::ItemKey& key, cat::Column*) {
  return parent.column(key);
}
inline Ref<cat::Index> find_item(cat::Table& parent, const cat::ItemKey& key, cat::Index*) {
  return parent.index(key);
}
inline Ref<cat::Key> find_item(cat::Table& parent, const cat::ItemKey& key, cat::Key*) { return parent.key(key); }
inline Ref<cat::Column> find_item(cat::Index& parent, const cat::ItemKey& key, cat::Column*) {
  return parent.column(key);
}
inline Ref<cat::Column> find_item(cat::Key& parent, const cat::ItemKey& key, cat::Column*) {
  return parent.column(key);
}

// The frame of the table, column, index, key, index-column and key-column
// wrappers: a held element T (fresh from construction, or looked up in the
// parent P's collection by Open) and the parent's model object. The parent may
// be absent (an index or key built without a table); operations that need it
// raise E_POINTER then.
template <class Iface, class T, class P>
class ElementWrapper : public Iface, public ModelOf<T> {
 public:
  ElementWrapper(const char* heading, Ref<P> parent) : element_(make_ref<T>()), parent_(std::move(parent)), reporter_(heading) {}
  virtual ~ElementWrapper() = default;

  Iface* Destroy(int flags) override {
    element_ = Ref<T>();
    parent_ = Ref<P>();
    reporter_.clear();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporter_.set_show(show); }

  T* model_object() override { return element_.get(); }

 protected:
  T& element() {
    if (!element_) raise(E_POINTER, "Объект каталога уже разрушен");
    return *element_;
  }
  P& parent() {
    if (!parent_) raise(E_POINTER, "Объект не принадлежит родительскому объекту каталога");
    return *parent_;
  }
  // Makes the parent's item of that position or name the held element. Raises.
  int open_item(const cat::ItemKey& key) {
    element_ = find_item(parent(), key, static_cast<T*>(nullptr));
    return element_ ? 1 : 0;
  }
  // Construction's lookup: a name with at least one character, a position from 0.
  void open_at_construction(const char* name) {
    if (name && *name) this->Open(name);
  }
  void open_at_construction(int position) {
    if (position >= 0) this->Open(position);
  }

  template <class R, class Body, class Line>
  R guard(R failure, Body&& body, Line&& line) {
    return reporter_.guard(failure, body, line);
  }
  template <class... Args>
  void line(const char* format, Args... args) {
    reporter_.line(format, args...);
  }

  Ref<T> element_;
  Ref<P> parent_;
  Reporter reporter_;
};

// The provider properties of a table, column or index, as their wrappers
// offer them: the count, a name by position, a value by name read and written.
// The call lines, each formatted with its arguments in parentheses ("(%d)",
// "(%s,...)"); a null one means the operation writes no line of its own.
struct PropertyLines {
  const char* count;  // "Table Method: GetCountTableProp"
  const char* name;   // "Table Method: GetTableNameProp"
  const char* get;    // by name
  const char* set;    // by name
};

class PropertyAccess {
 public:
  using Props = std::function<Properties()>;
  PropertyAccess(Reporter& reporter, const PropertyLines& lines, Props props)
      : reporter_(reporter), lines_(lines), props_(std::move(props)) {}

  long count() {
    return reporter_.guard(0L, [&] { return props_().count(); },
                           [&] { reporter_.line("%s()", lines_.count); });
  }

  // The empty text after a failure.
  plat::Variant name(int index) {
    return reporter_.guard(text_variant(""), [&] { return text_variant(props_().item(long{index}).name); },
                           [&] { reporter_.line("%s(%d)", lines_.name, index); });
  }

  int get(const char* name, plat::Variant* out) {
    return reporter_.guard(
        0,
        [&] {
          if (!out) raise(E_POINTER, "Нет места для значения");
          *out = props_().item(std::string_view(text_or_empty(name))).get();
          return 1;
        },
        [&] { line(lines_.get, name); });
  }

  int set(const char* name, const plat::Variant* value) {
    return reporter_.guard(
        0,
        [&] {
          if (!value) raise(E_POINTER, "Нет значения");
          const Properties props = props_();
          props.set(props.item(std::string_view(text_or_empty(name))), *value);
          return 1;
        },
        [&] { line(lines_.set, name); });
  }

 private:
  void line(const char* op, const char* name) {
    if (op) reporter_.line("%s(%s,...)", op, text_or_empty(name));
  }

  Reporter& reporter_;
  const PropertyLines& lines_;
  Props props_;
};

// A text Variant's text, the empty text for anything else (a failed name
// getter's VT_EMPTY).
inline std::string variant_text(const plat::Variant& v) { return v.vt() == plat::VT_BSTR ? cp1251_of(v.bstr()) : std::string(); }

}  // namespace dbx
