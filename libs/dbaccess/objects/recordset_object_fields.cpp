// The recordset object's field values: typed getters and setters, texts, the
// description and provider properties of a field, long values.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "dabrix/ado_enums.h"
#include "libs/dbaccess/engine/conversions.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/recordset_object.h"
#include "platform/text/numfmt.h"

namespace dbx {
namespace {

// What a typed getter converts the field's value to, and how it reads it.
template <class T>
struct Typed;

// The number taken from the Variant is marked valid, and this holds for dates below too. A null
// field does not come this way: get_typed gives the default or OleCurrency{} for it.
template <>
struct Typed<OleCurrency> {
  static constexpr plat::VarType vt = plat::VT_CY;
  static OleCurrency of(const plat::Variant& v) { return {v.cy(), kOleValid}; }
};
// Only VARIANT_TRUE, which is -1, reads as true; any other number in the Variant reads as false.
template <>
struct Typed<bool> {
  static constexpr plat::VarType vt = plat::VT_BOOL;
  static bool of(const plat::Variant& v) { return v.integer() == VARIANT_TRUE; }
};
// The date is carried as the Variant's floating-point day number, with no conversion to calendar
// parts.
template <>
struct Typed<OleDateTime> {
  static constexpr plat::VarType vt = plat::VT_DATE;
  static OleDateTime of(const plat::Variant& v) { return {v.real(), kOleValid}; }
};
template <>
struct Typed<double> {
  static constexpr plat::VarType vt = plat::VT_R8;
  static double of(const plat::Variant& v) { return v.real(); }
};
// The field is read as a 32-bit integer even where long is wider, so a value of another type has
// to pass changed_type to VT_I4 first.
template <>
struct Typed<long> {
  static constexpr plat::VarType vt = plat::VT_I4;
  static long of(const plat::Variant& v) { return static_cast<long>(v.integer()); }
};
template <>
struct Typed<int> {
  static constexpr plat::VarType vt = plat::VT_I4;
  static int of(const plat::Variant& v) { return static_cast<int>(v.integer()); }
};
// The value passes through the signed 32-bit type and its bits are then taken as unsigned, so a
// stored -1 reads as 4294967295.
template <>
struct Typed<std::uint32_t> {
  static constexpr plat::VarType vt = plat::VT_I4;
  static std::uint32_t of(const plat::Variant& v) { return static_cast<std::uint32_t>(v.integer()); }
};
// The conversion goes to the 16-bit type, so the cast from integer() drops nothing.
template <>
struct Typed<short> {
  static constexpr plat::VarType vt = plat::VT_I2;
  static short of(const plat::Variant& v) { return static_cast<short>(v.integer()); }
};

// The call line of a getter without a default.
auto plain_line(Reporting& reporting, const FieldKey& key) {
  // The lambda holds references, so the key must outlive the getter's call; this is why the
  // getters keep it in a local variable. The text is formatted only when a failure calls the
  // lambda.
  return [&reporting, &key] { reporting.set_line("RS Method: GetFieldValue(%s,...)", key.text().c_str()); };
}

// Called inside the guards of the getters, so the raise ends as a reported failure there and not
// as an exception for the caller.
[[noreturn]] void binary_has_no_variant() {
  raise(DISP_E_TYPEMISMATCH, "Длинное двоичное значение читается только по частям (GetChunk)");
}

// append_chunk uses this to choose between storing raw bytes and storing text.
bool is_binary_type(int type) {
  return type == ado::adBinary || type == ado::adVarBinary || type == ado::adLongVarBinary;
}

// ADO's ActualSize: bytes of a binary, characters of a text, the type's width
// of a fixed value, 0 for null.
std::int32_t actual_size(const Field& f, const Cell& c) {
  // Binary is tested first because its size comes from the byte string. Five bytes give 5, and a
  // text of three letters gives 3.
  if (c.is_binary()) return static_cast<std::int32_t>(c.data()->size());
  if (c.is_empty() || c.is_null()) return 0;
  // The count is of UTF-16 units, so a character outside the basic plane counts as two.
  if (const std::optional<std::u16string_view> t = c.text()) return static_cast<std::int32_t>(t->size());
  return static_cast<std::int32_t>(f.column.defined_size);
}

// The provider properties of a field, as its description gives them.
Properties field_properties(const Field& f) {
  // A field without a known base column or table gives null here, not an empty text.
  auto name_or_null = [](const std::string& name) { return name.empty() ? plat::Variant::null() : text_variant(name); };
  // The value is captured by copy, so the property list does not refer back to the Field it was
  // built from.
  auto constant = [](plat::Variant v) { return [v] { return v; }; };
  Properties p;
  // The empty last element leaves a property without a setter; that goes for all four.
  p.add({"BASECOLUMNNAME", ado::adBSTR, constant(name_or_null(f.base_column)), {}});
  p.add({"BASETABLENAME", ado::adBSTR, constant(name_or_null(f.base_table)), {}});
  p.add({"ISAUTOINCREMENT", ado::adBoolean, constant(plat::Variant::from_bool(f.auto_increment)), {}});
  p.add({"KEYCOLUMN", ado::adBoolean, constant(plat::Variant::from_bool(f.key_column)), {}});
  return p;
}

// The text of a value for GetString and GetChunk: Windows-1251.
std::string text_of(const plat::Variant& v) {
  // A text needs no type change and goes straight to Windows-1251; other types are turned into
  // text by changed_type first.
  if (v.vt() == plat::VT_BSTR) return cp1251_of(v.bstr());
  return cp1251_of(changed_type(v, plat::VT_BSTR).bstr());
}

}  // namespace

// Typed getters ----------------------------------------------------------------

// A failure gives the default, when there is one, as the value.
template <class T, class Line>
int RecordsetObject::get_typed(const FieldKey& key, T& value, const T* by_default, Line&& line) {
  // The steps are: find the cell, refuse binary, then take the value, converting only when its
  // type differs from the wanted one. On failure the result is 0, and value becomes the default,
  // or stays untouched when there is none.
  return guard(
      0,
      [&] {
        const Cell& cell = current(key);
        if (cell.is_binary()) binary_has_no_variant();
        // value_of is a named local because v is a reference obtained from it and must not outlive
        // it.
        const CellValue value_of(cell);
        const plat::Variant& v = value_of.get();
        // A null or empty field is a success, not a failure: with a default of 7 value becomes 7,
        // without one it becomes 0 for a number, and the result is 1 in both cases. A caller that
        // must tell null from a real value asks IsFieldNull.
        if (v.is_empty() || v.is_null())
          value = by_default ? *by_default : T{};
        else if (v.vt() == Typed<T>::vt)
          value = Typed<T>::of(v);
        else
          value = Typed<T>::of(changed_type(v, Typed<T>::vt));
        return 1;
      },
      [&] {
        // The default is set before the call line is written and the error reported, so the
        // caller's value is settled first.
        if (by_default) value = *by_default;
        line();
      });
}

// No conversion is made, so a null field arrives as a null Variant with result 1. When the field
// or the current row is not found, value keeps what it had.
int RecordsetObject::get_variant(const FieldKey& key, plat::Variant& value) {
  return guard(
      0,
      [&] {
        const Cell& cell = current(key);
        value = cell.value();
        return 1;
      },
      [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...)", key.text().c_str()); });
}

// A null name becomes an empty text in FieldKey::of, so the key stays in the name form and is not
// taken for index 0.
int RecordsetObject::GetFieldValue(const char* name, plat::Variant& value) { return get_variant(FieldKey::of(name), value); }
int RecordsetObject::GetFieldValue(int index, plat::Variant& value) { return get_variant(FieldKey::of(index), value); }

// The typed getters below follow this pattern: they build a local key, hand get_typed the target
// and the address of the default, and supply the call line for a failure. The default is a
// parameter, so its address holds through the call.
int RecordsetObject::GetFieldValue(const char* name, OleCurrency& value, const OleCurrency& by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default,
                   [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...,Currency)", key.text().c_str()); });
}
int RecordsetObject::GetFieldValue(int index, OleCurrency& value, const OleCurrency& by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default,
                   [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...,Currency)", key.text().c_str()); });
}
int RecordsetObject::GetFieldValue(const char* name, OleCurrency& value) {
  const FieldKey key = FieldKey::of(name);
  // The type is written out because T cannot be deduced from a nullptr passed as const T*. The
  // null pointer is what tells get_typed that there is no default.
  return get_typed<OleCurrency>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(int index, OleCurrency& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<OleCurrency>(key, value, nullptr, plain_line(reporting_, key));
}

int RecordsetObject::GetFieldValue(const char* name, bool& value, bool by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default, [&] {
    // The bool is printed as 1 or 0 to suit %d.
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), by_default ? 1 : 0);
  });
}
int RecordsetObject::GetFieldValue(int index, bool& value, bool by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default, [&] {
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), by_default ? 1 : 0);
  });
}
int RecordsetObject::GetFieldValue(const char* name, bool& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<bool>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(int index, bool& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<bool>(key, value, nullptr, plain_line(reporting_, key));
}

int RecordsetObject::GetFieldValue(int index, OleDateTime& value, const OleDateTime& by_default) {
  const FieldKey key = FieldKey::of(index);
  // The call line names the kind of default here and does not print its value, as with currency
  // above.
  return get_typed(key, value, &by_default,
                   [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...,DataTime)", key.text().c_str()); });
}
int RecordsetObject::GetFieldValue(const char* name, OleDateTime& value, const OleDateTime& by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default,
                   [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...,DataTime)", key.text().c_str()); });
}
int RecordsetObject::GetFieldValue(int index, OleDateTime& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<OleDateTime>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(const char* name, OleDateTime& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<OleDateTime>(key, value, nullptr, plain_line(reporting_, key));
}

int RecordsetObject::GetFieldValue(int index, double& value, double by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default, [&] {
    // Only the log rounds the default: 1.5 prints as 1.50 padded to 12 characters, while value
    // receives the default in full.
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%12.2f)", key.text().c_str(), by_default);
  });
}
int RecordsetObject::GetFieldValue(const char* name, double& value, double by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default, [&] {
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%12.2f)", key.text().c_str(), by_default);
  });
}
int RecordsetObject::GetFieldValue(int index, double& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<double>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(const char* name, double& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<double>(key, value, nullptr, plain_line(reporting_, key));
}

int RecordsetObject::GetFieldValue(int index, long& value, long by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default, [&] {
    // The cast is for %d, which takes an int where long may be wider. It affects the call line
    // only.
    reporting_.set_line("RS Method: GetFieldValue(%s,..,%d)", key.text().c_str(), static_cast<int>(by_default));
  });
}
int RecordsetObject::GetFieldValue(const char* name, long& value, long by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default, [&] {
    reporting_.set_line("RS Method: GetFieldValue(%s,..,%d)", key.text().c_str(), static_cast<int>(by_default));
  });
}
int RecordsetObject::GetFieldValue(int index, long& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<long>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(const char* name, long& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<long>(key, value, nullptr, plain_line(reporting_, key));
}

int RecordsetObject::GetFieldValue(int index, int& value, int by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default,
                   [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), by_default); });
}
int RecordsetObject::GetFieldValue(const char* name, int& value, int by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default,
                   [&] { reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), by_default); });
}
int RecordsetObject::GetFieldValue(int index, int& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<int>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(const char* name, int& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<int>(key, value, nullptr, plain_line(reporting_, key));
}

int RecordsetObject::GetFieldValue(int index, std::uint32_t& value, std::uint32_t by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default, [&] {
    // A default above 2147483647 prints as negative in the call line, 4000000000 as -294967296;
    // value still receives the unsigned number.
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), static_cast<int>(by_default));
  });
}
int RecordsetObject::GetFieldValue(const char* name, std::uint32_t& value, std::uint32_t by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default, [&] {
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), static_cast<int>(by_default));
  });
}
int RecordsetObject::GetFieldValue(int index, std::uint32_t& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<std::uint32_t>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(const char* name, std::uint32_t& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<std::uint32_t>(key, value, nullptr, plain_line(reporting_, key));
}

// The short form with a default logs the default by index only.
int RecordsetObject::GetFieldValue(int index, short& value, short by_default) {
  const FieldKey key = FieldKey::of(index);
  return get_typed(key, value, &by_default, [&] {
    reporting_.set_line("RS Method: GetFieldValue(%s,...,%d)", key.text().c_str(), static_cast<int>(by_default));
  });
}
int RecordsetObject::GetFieldValue(const char* name, short& value, short by_default) {
  const FieldKey key = FieldKey::of(name);
  return get_typed(key, value, &by_default, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(int index, short& value) {
  const FieldKey key = FieldKey::of(index);
  return get_typed<short>(key, value, nullptr, plain_line(reporting_, key));
}
int RecordsetObject::GetFieldValue(const char* name, short& value) {
  const FieldKey key = FieldKey::of(name);
  return get_typed<short>(key, value, nullptr, plain_line(reporting_, key));
}

// Texts and null tests -----------------------------------------------------------

plat::Variant RecordsetObject::field_as_text(const FieldKey& key, const char* by_default, bool with_default) {
  // The same fallback serves a null or empty field and a failed read, so the text alone does not
  // tell them apart; only the failure is reported. A null default counts as an empty text.
  const char* fallback = text_or_empty(by_default);
  return guard(
      [&](const plat::ComError&) { return text_variant(fallback); },
      [&] {
        const Cell& cell = current(key);
        // Binary is refused before value() is asked for. The refusal is reported and the caller
        // gets the fallback.
        if (cell.is_binary()) binary_has_no_variant();
        if (cell.is_empty() || cell.is_null()) return text_variant(fallback);
        plat::Variant v = cell.value();
        // A text is returned as it stands; only other types go through the conversion.
        if (v.vt() == plat::VT_BSTR) return v;
        return changed_type(v, plat::VT_BSTR);
      },
      [&] {
        // with_default changes nothing but the call line; the value returned depends on the
        // fallback alone.
        if (with_default)
          reporting_.set_line("RS Method: GetFieldAsStr(%s,%s)", key.text().c_str(), fallback);
        else
          reporting_.set_line("RS Method: GetFieldAsStr(%s)", key.text().c_str());
      });
}

plat::Variant RecordsetObject::GetFieldAsStr(int index, const char* by_default) {
  return field_as_text(FieldKey::of(index), by_default, true);
}
plat::Variant RecordsetObject::GetFieldAsStr(const char* name, const char* by_default) {
  return field_as_text(FieldKey::of(name), by_default, true);
}
// The null default makes the fallback an empty text, so a null field reads as an empty text here.
plat::Variant RecordsetObject::GetFieldAsStr(int index) { return field_as_text(FieldKey::of(index), nullptr, false); }
plat::Variant RecordsetObject::GetFieldAsStr(const char* name) { return field_as_text(FieldKey::of(name), nullptr, false); }

int RecordsetObject::field_null(const FieldKey& key, bool or_empty) {
  return guard(
      0,
      [&] {
        const Cell& cell = current(key);
        // IsFieldNull passes or_empty as false and counts only null, while IsFieldEmpty counts
        // null and empty alike. A failure gives 0 too, the same result as a field that holds a
        // value.
        return cell.is_null() || (or_empty && cell.is_empty()) ? 1 : 0;
      },
      [&] {
        reporting_.set_line(or_empty ? "RS Method: IsFieldEmpty(%s)" : "RS Method: IsFieldNull(%s)", key.text().c_str());
      });
}

int RecordsetObject::IsFieldNull(int index) { return field_null(FieldKey::of(index), false); }
int RecordsetObject::IsFieldNull(const char* name) { return field_null(FieldKey::of(name), false); }
int RecordsetObject::IsFieldEmpty(int index) { return field_null(FieldKey::of(index), true); }
int RecordsetObject::IsFieldEmpty(const char* name) { return field_null(FieldKey::of(name), true); }

// Setters ------------------------------------------------------------------------

int RecordsetObject::set_value(const FieldKey& key, plat::Variant value) {
  // The setters below all end here. Without AddNew or Edit before them they return 0 with no
  // report, and the field name or index is not even looked up.
  if (edit_mode_ == 0) return 0;
  return guard(
      0,
      [&] {
        const long index = locate(key);
        // The engine may refuse the value by raising; the chunk mark below is then left as it was.
        rs().set_value(index, Cell(std::move(value)));
        // The whole value was replaced, so the next AppendChunk must start afresh. Appending ab,
        // setting x and then appending c leaves c, not xc.
        chunked_.erase(index);
        return 1;
      },
      [&] { reporting_.set_line("RS Method: SetFieldValue(%s,...)", key.text().c_str()); });
}

namespace {
// A null pointer and an empty text are both written as null, so an empty text proper can be passed
// only through the Variant overload.
plat::Variant text_or_null(const char* text) { return text && *text ? text_variant(text) : plat::Variant::null(); }
}  // namespace

int RecordsetObject::SetFieldValue(const char* name, plat::Variant value) { return set_value(FieldKey::of(name), std::move(value)); }
int RecordsetObject::SetFieldValue(int index, plat::Variant value) { return set_value(FieldKey::of(index), std::move(value)); }
// Only the units are passed on; the validity mark that an OleCurrency carries is not looked at.
// Dates below are handled the same way.
int RecordsetObject::SetFieldValue(const char* name, OleCurrency value) { return set_value(FieldKey::of(name), plat::Variant::from_cy(value.units)); }
int RecordsetObject::SetFieldValue(int index, OleCurrency value) { return set_value(FieldKey::of(index), plat::Variant::from_cy(value.units)); }
int RecordsetObject::SetFieldValue(const char* name, bool value) { return set_value(FieldKey::of(name), plat::Variant::from_bool(value)); }
int RecordsetObject::SetFieldValue(int index, bool value) { return set_value(FieldKey::of(index), plat::Variant::from_bool(value)); }
int RecordsetObject::SetFieldValue(const char* name, OleDateTime value) { return set_value(FieldKey::of(name), plat::Variant::from_date(value.date)); }
int RecordsetObject::SetFieldValue(int index, OleDateTime value) { return set_value(FieldKey::of(index), plat::Variant::from_date(value.date)); }
int RecordsetObject::SetFieldValue(const char* name, const char* value) { return set_value(FieldKey::of(name), text_or_null(value)); }
int RecordsetObject::SetFieldValue(int index, const char* value) { return set_value(FieldKey::of(index), text_or_null(value)); }
int RecordsetObject::SetFieldValue(const char* name, double value) { return set_value(FieldKey::of(name), plat::Variant::from_r8(value)); }
int RecordsetObject::SetFieldValue(int index, double value) { return set_value(FieldKey::of(index), plat::Variant::from_r8(value)); }
int RecordsetObject::SetFieldValue(const char* name, float value) { return set_value(FieldKey::of(name), plat::Variant::from_r4(value)); }
int RecordsetObject::SetFieldValue(int index, float value) { return set_value(FieldKey::of(index), plat::Variant::from_r4(value)); }
// The unsigned type is kept in the Variant, so a number above 2147483647 reaches the engine as
// positive.
int RecordsetObject::SetFieldValue(const char* name, std::uint32_t value) { return set_value(FieldKey::of(name), plat::Variant::from_ui4(value)); }
int RecordsetObject::SetFieldValue(int index, std::uint32_t value) { return set_value(FieldKey::of(index), plat::Variant::from_ui4(value)); }
// The value is passed as a 32-bit integer, so the caller has to keep it within that range even
// where long is wider.
int RecordsetObject::SetFieldValue(const char* name, long value) { return set_value(FieldKey::of(name), plat::Variant::from_i4(static_cast<std::int32_t>(value))); }
int RecordsetObject::SetFieldValue(int index, long value) { return set_value(FieldKey::of(index), plat::Variant::from_i4(static_cast<std::int32_t>(value))); }
int RecordsetObject::SetFieldValue(const char* name, int value) { return set_value(FieldKey::of(name), plat::Variant::from_i4(value)); }
int RecordsetObject::SetFieldValue(int index, int value) { return set_value(FieldKey::of(index), plat::Variant::from_i4(value)); }
int RecordsetObject::SetFieldValue(const char* name, short value) { return set_value(FieldKey::of(name), plat::Variant::from_i2(value)); }
int RecordsetObject::SetFieldValue(int index, short value) { return set_value(FieldKey::of(index), plat::Variant::from_i2(value)); }
// An empty Variant is passed here, which is distinct from the null that the text setters pass for
// an empty text.
int RecordsetObject::SetFieldEmpty(const char* name) { return set_value(FieldKey::of(name), plat::Variant()); }
int RecordsetObject::SetFieldEmpty(int index) { return set_value(FieldKey::of(index), plat::Variant()); }

// Description and properties -------------------------------------------------------

int RecordsetObject::GetFieldCount() {
  // With no recordset, rs() raises inside the guard, so the result is 0 with a report.
  return guard(0, [&] { return static_cast<int>(rs().field_count()); },
               [&] { reporting_.set_line("RS Method: GetFieldCount()"); });
}

int RecordsetObject::field_info(const FieldKey& key, RsFieldInfo* info) {
  return guard(
      0,
      [&] {
        // The record is checked and then reset before the field is looked up, so an unknown field
        // leaves a blank description and not the previous one.
        if (!info) raise(E_POINTER, "Нет записи для описания поля");
        *info = RsFieldInfo{};
        const long index = locate(key);
        const Field& f = rs().field(index);
        // A name that is too long is cut to one byte less than the array. No terminator is copied,
        // since the reset above has already left zeros behind the name.
        std::memcpy(info->name, f.name.data(), std::min(f.name.size(), sizeof info->name - 1));
        // The type is cut to 16 bits, as field_type does, so both give the same number for a
        // field.
        info->type = static_cast<std::int16_t>(f.column.type);
        info->defined_size = static_cast<std::int32_t>(f.column.defined_size);
        info->attributes = static_cast<std::int32_t>(f.attributes);
        info->auto_increment = f.auto_increment ? VARIANT_TRUE : VARIANT_FALSE;
        // The actual size needs a current row. Past the last row it stays as the reset left it,
        // and the rest of the description is still valid.
        if (!IsEof()) info->actual_size = actual_size(f, rs().value(index));
        return 1;
      },
      [&] { reporting_.set_line("RS Method: GetFieldInfo(%s,...)", key.text().c_str()); });
}

int RecordsetObject::field_type(int index) const {
  // The index is cut to its low 16 bits, as for the other operations: 65537 means field 1. There
  // is no guard, so errors go to the caller as exceptions.
  return static_cast<std::int16_t>(rs().field(static_cast<std::int16_t>(index)).column.type);
}

int RecordsetObject::field_type_and_value(int index, plat::Variant& out) const {
  // The type is read first, so an unknown field raises before out is touched.
  const int type = field_type(index);
  out = current(FieldKey::of(index)).value();
  return type;
}

int RecordsetObject::field_type_and_cell(int index, const Cell*& out) const {
  int type = 0;
  // One engine call gives both the type and the cell. out receives the address of the engine's own
  // cell, not a copy, which spares copying long values.
  out = &rs().typed_value(static_cast<std::int16_t>(index), &type);
  return static_cast<std::int16_t>(type);
}

int RecordsetObject::GetFieldInfo(int index, RsFieldInfo* info) { return field_info(FieldKey::of(index), info); }
int RecordsetObject::GetFieldInfo(const char* name, RsFieldInfo* info) { return field_info(FieldKey::of(name), info); }

int RecordsetObject::count_field_properties(const FieldKey& key) {
  // The failure value is -1 because 0 is a valid field index. The field is looked up under a guard
  // of its own, so the call line in the log shows whether the lookup or the property count failed.
  const long index = guard(-1L, [&] { return locate(key); },
                           [&] { reporting_.set_line("RS Method: GetCountFieldProp(%s)", key.text().c_str()); });
  if (index < 0) return 0;
  return guard(0, [&] { return static_cast<int>(field_properties(rs().field(index)).count()); },
               [&] { reporting_.set_line("RS Method: GetCountFieldProp(Ptr)"); });
}

int RecordsetObject::GetCountFieldProp(int index) { return count_field_properties(FieldKey::of(index)); }
int RecordsetObject::GetCountFieldProp(const char* name) { return count_field_properties(FieldKey::of(name)); }

plat::Variant RecordsetObject::field_property_name(const FieldKey& key, int property) {
  // The field is looked up outside the guard, so an unknown field raises to the caller, while a
  // bad property index is reported and gives an empty text.
  const Properties props = field_properties(rs().field(locate(key)));
  return guard(text_variant(""), [&] { return text_variant(props.item(static_cast<std::int16_t>(property)).name); },
               [&] { reporting_.set_line("RS Method: GetFieldNameProp(Ptr,%d,...)", property); });
}

plat::Variant RecordsetObject::GetFieldNameProp(int index, int property) {
  return field_property_name(FieldKey::of(index), property);
}
plat::Variant RecordsetObject::GetFieldNameProp(const char* name, int property) {
  return field_property_name(FieldKey::of(name), property);
}

// property names the property, or is null for the index form (property_index).
int RecordsetObject::field_property_value(const FieldKey& key, const char* property, int property_index,
                                          plat::Variant* out, const char* form) {
  // The work goes in three guarded steps, each with its own call line: the field's properties, the
  // name for a property index, then the value. The empty optional marks a failure of the first
  // step, after which nothing more is tried.
  std::optional<Properties> props = guard(
      std::optional<Properties>(), [&] { return std::optional(field_properties(rs().field(locate(key)))); },
      [&] {
        // The call line shows the property as the caller gave it, so the index form prints the
        // number.
        const std::string which = property ? std::string(property) : std::to_string(property_index);
        reporting_.set_line("RS Method: GetFieldValueProp%s(%s,%s,...)", form, key.text().c_str(), which.c_str());
      });
  if (!props) return 0;
  std::string name = text_or_empty(property);
  // Only the index form needs this step; it turns the index, cut to 16 bits, into a name so that
  // both forms share the lookup below.
  if (!property)
    name = guard(std::string(), [&] { return props->item(static_cast<std::int16_t>(property_index)).name; },
                 [&] { reporting_.set_line("RS Method: GetFieldNameProp(Ptr,%d,...)", property_index); });
  return guard(
      0,
      [&] {
        // The pointer is checked inside the guard, so a null one is reported and gives 0.
        if (!out) raise(E_POINTER, "Нет места для значения свойства");
        *out = props->item(name).get();
        return 1;
      },
      [&] { reporting_.set_line("RS Method: GetFieldValueProp(fld,%s,...)", name.c_str()); });
}

int RecordsetObject::GetFieldValuePropSS(const char* name, const char* property, plat::Variant* out) {
  // text_or_empty matters here: a null property would otherwise select the index form. The 0 is
  // then not used.
  return field_property_value(FieldKey::of(name), text_or_empty(property), 0, out, "SS");
}
int RecordsetObject::GetFieldValuePropIS(int index, const char* property, plat::Variant* out) {
  return field_property_value(FieldKey::of(index), text_or_empty(property), 0, out, "IS");
}
int RecordsetObject::GetFieldValuePropSI(const char* name, int property, plat::Variant* out) {
  // The null property selects the index form, where the number picks the property.
  return field_property_value(FieldKey::of(name), nullptr, property, out, "SI");
}
int RecordsetObject::GetFieldValuePropII(int index, int property, plat::Variant* out) {
  return field_property_value(FieldKey::of(index), nullptr, property, out, "II");
}

// Long values ------------------------------------------------------------------------

int RecordsetObject::append_chunk(const FieldKey& key, const void* bytes, std::uint32_t count) {
  // The lookup comes before the mode test and outside the guard, so an unknown field raises to the
  // caller even when no change is pending.
  const long index = locate(key);
  // As with the setters, a chunk without AddNew or Edit before it gives 0 and no report.
  if (edit_mode_ == 0) return 0;
  return guard(
      0,
      [&] {
        // A null pointer is accepted with a count of 0. As the first chunk that writes an empty
        // value, and as a later one it adds nothing.
        if (!bytes && count > 0) raise(E_POINTER, "Нет байтов для записи");
        // The first chunk of a change replaces the value, the next ones add to it.
        std::string data;
        // The engine holds the value written so far, so it is read back, extended and written
        // whole. Appending ab and then cd first stores ab, then reads it and stores abcd. A text
        // is turned back into Windows-1251 bytes for this, since the chunks are counted in bytes.
        if (chunked_.contains(index)) {
          const Cell& pending = rs().value(index);
          if (const std::string* so_far = pending.data())
            data = *so_far;
          else if (!pending.is_null() && !pending.is_empty())
            data = text_of(pending.value());
        }
        data.append(static_cast<const char*>(bytes), count);
        // The field's declared type decides the form, not the bytes given: a binary field keeps
        // them raw, while for others they are taken as text.
        if (is_binary_type(rs().field(index).column.type))
          rs().set_value(index, Cell::bytes(std::move(data)));
        else
          rs().set_value(index, Cell(text_variant(data)));
        // The mark is set only after the engine took the value, so a refused first chunk does not
        // make the next one add to the old value.
        chunked_.insert(index);
        return 1;
      },
      [&] { reporting_.set_line("RS Method: AppendChunk(Fld,...)"); });
}

int RecordsetObject::AppendChunk(int index, const void* bytes, std::uint32_t count) {
  return append_chunk(FieldKey::of(index), bytes, count);
}
int RecordsetObject::AppendChunk(const char* name, const void* bytes, std::uint32_t count) {
  return append_chunk(FieldKey::of(name), bytes, count);
}

int RecordsetObject::get_memo(const FieldKey& key, plat::Variant* out) {
  // An unknown field raises to the caller here; failures after this point are reported and give 0.
  const long index = locate(key);
  return guard(
      0,
      [&] {
        if (!out) raise(E_POINTER, "Нет места для текста");
        const Cell& cell = rs().value(index);
        if (cell.is_binary()) binary_has_no_variant();
        // A null or empty field gives an empty text and 1, so the result does not tell it from a
        // field that holds an empty text.
        if (cell.is_empty() || cell.is_null()) {
          *out = text_variant("");
        } else {
          // The cell's value is taken into a local first, so that a text can be moved out without
          // a second copy or a conversion.
          plat::Variant v = cell.value();
          *out = v.vt() == plat::VT_BSTR ? std::move(v) : changed_type(v, plat::VT_BSTR);
        }
        return 1;
      },
      [&] { reporting_.set_line("RS Method: GetMemo(Fld,...)"); });
}

int RecordsetObject::GetMemo(int index, plat::Variant* out) { return get_memo(FieldKey::of(index), out); }
int RecordsetObject::GetMemo(const char* name, plat::Variant* out) { return get_memo(FieldKey::of(name), out); }

int RecordsetObject::get_chunk(const FieldKey& key, void* buffer, std::uint32_t size) {
  // The lookup stands outside the guard, as in get_memo, so an unknown field raises to the caller.
  const long index = locate(key);
  return guard(
      0,
      [&] {
        const Cell& cell = rs().value(index);
        std::string text;
        // data() is null for a cell that is not binary. Such a value is given as Windows-1251
        // text, held in the local text so that bytes has something to point to until the copy is
        // done. Null gives no bytes.
        const std::string* bytes = cell.data();
        if (!bytes) {
          if (!cell.is_empty() && !cell.is_null()) text = text_of(cell.value());
          bytes = &text;
        }
        // The value is copied whole or not at all: 10 bytes into a buffer of 8 fails, and the
        // buffer stays untouched. The size is compared in bytes after the conversion to text.
        if (bytes->size() > size)
          raise(E_INVALIDARG, plat::c_format("Значение в %zu байт не помещается в буфер на %u байт", bytes->size(),
                                             static_cast<unsigned>(size)));
        // An empty value succeeds without touching the buffer, which may then be null. No
        // terminating zero is added and the length is not returned, so the caller has to learn it
        // elsewhere, for example from GetFieldInfo.
        if (!bytes->empty()) {
          if (!buffer) raise(E_POINTER, "Нет буфера для значения");
          std::memcpy(buffer, bytes->data(), bytes->size());
        }
        return 1;
      },
      [&] { reporting_.set_line("RS Method: GetChunk(Fld,...)"); });
}

int RecordsetObject::GetChunk(int index, void* buffer, std::uint32_t size) { return get_chunk(FieldKey::of(index), buffer, size); }
int RecordsetObject::GetChunk(const char* name, void* buffer, std::uint32_t size) {
  return get_chunk(FieldKey::of(name), buffer, size);
}

plat::Variant RecordsetObject::GetString(const char* column_separator, const char* row_separator, const char* null_text,
                                         int rows) {
  // A null or empty separator selects the usual one, a tab between columns and a carriage return
  // after rows; a null null_text becomes an empty text.
  const std::string columns = *text_or_empty(column_separator) ? column_separator : "\t";
  const std::string row_end = *text_or_empty(row_separator) ? row_separator : "\r";
  const std::string null_value = text_or_empty(null_text);
  // 0 asks for as many rows as the recordset counts. When the count comes back as 0 or less, the
  // loop below runs to the end of the rows, as it does for a negative argument.
  if (rows == 0) rows = GetRecordCount();
  Recordset& r = rs();
  // Reading starts at the current row, not the first, so there must be one. This method has no
  // guard, so the error goes to the caller as an exception.
  if (r.bof() || r.eof()) raise(kErrNoCurrentRecord, "Нет текущей записи");
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  const long fields = r.field_count();
  // The cursor is left on the row after the last one read, so a further call goes on from there:
  // two rows read from row 1 leave row 3 current. Running out of rows ends the loop early.
  for (int n = 0; (rows <= 0 || n < rows) && !r.eof(); ++n, r.move_next()) {
    for (long i = 0; i < fields; ++i) {
      if (i > 0) out += columns;
      const Cell& cell = r.value(i);
      if (const std::string* bytes = cell.data()) {
        // Bytes are taken as unsigned so that the shift gives an index from 0 to 15. Byte 10
        // becomes 0A and byte 255 becomes FF, two digits for any byte.
        for (unsigned char b : *bytes) {
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
      } else if (cell.is_null()) {
        // Only null takes the caller's text; an empty cell goes through text_of with the other
        // values.
        out += null_value;
      } else {
        out += text_of(cell.value());
      }
    }
    // The row separator follows the last row too, while column separators stand only between
    // columns. With the default separators and - for null, the rows (1, a) and (2, null) give 1,
    // tab, a, return, 2, tab, -, return.
    out += row_end;
  }
  return text_variant(out);
}

}  // namespace dbx
