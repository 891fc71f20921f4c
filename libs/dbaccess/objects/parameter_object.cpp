// The parameter object: one typed value for a command, and back.
#include <cstring>

#include "libs/dbaccess/engine/command.h"
#include "libs/dbaccess/engine/errors.h"
#include "libs/dbaccess/engine/types.h"
#include "libs/dbaccess/objects/boundary.h"
#include "libs/dbaccess/objects/constructors.h"

namespace dbx {
namespace {

// The low 16 bits, sign-extended: an int of this object travels as 16 bits.
int low16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

// A value as a 32-bit integer for the integer getters.
std::int32_t as_int32(const plat::Variant& v) {
  // A failed conversion is raised with its own code; the getters call this inside guard, so it
  // ends there as a report and a result of 0.
  const plat::VarResult<std::int32_t> r = v.to_int32();
  if (!r) raise(r.hr, "Значение параметра не приводится к целому числу");
  return r.value;
}

// Wraps one engine parameter. Setters pass through put and getters through guard, so a failure
// inside them comes back as 0 with a report instead of an exception. The constructor, SetName,
// GetName, GetType and GetAdoParameter work outside that boundary. Destroy drops the engine
// parameter, and parameter() refuses access from then on.
class ParameterObject final : public CADOParameter {
 public:
  // Nothing is caught here, so a setting the engine refuses leaves as an exception to whoever
  // called new_parameter. A size of 0 is allowed and means that the first value put will supply
  // it.
  ParameterObject(int type, long size, int direction, const char* name) : parameter_(make_ref<Parameter>()) {
    parameter_->set_direction(direction);
    name_ = text_or_empty(name);
    parameter_->set_name(name_);
    parameter_->set_type(type);
    parameter_->set_size(size);
    type_ = type;
  }

  // Bit 0 of flags asks for the object itself to be deleted; the returned pointer must then not be
  // dereferenced. Without that bit the emptied object lives on, and its setters and getters report
  // failure.
  CADOParameter* Destroy(int flags) override {
    parameter_ = Ref<Parameter>();
    name_.clear();
    last_error_text_.clear();
    reporting_.method_line.clear();
    if (flags & 1) delete this;
    return this;
  }

  void SetShowErrors(int show) override { reporting_.show = show; }

  int SetValue(plat::Variant value) override {
    return put(std::move(value), 16, [&] { reporting_.set_line("Parameter Method: SetValue(AsVariant)"); });
  }
  // The date travels as its plain double, hence a default size of 8; the status field of the
  // argument is not looked at.
  int SetValue(OleDateTime value) override {
    return put(plat::Variant::from_date(value.date), 8,
               [&] { reporting_.set_line("Parameter Method: SetValue(DateTime)"); });
  }
  int SetValue(bool value) override {
    return put(plat::Variant::from_bool(value), 1,
               [&] { reporting_.set_line("Parameter Method: SetValue(bool %d)", value ? 1 : 0); });
  }
  int SetValue(const char* text) override {
    // The call line reads t again if the call fails, so the caller's text has to stay valid until
    // SetValue returns.
    const char* t = text_or_empty(text);
    // Empty text is stored as Null with a default size of 0. Otherwise the size is the byte count
    // without the terminator: "abc" gives 3.
    return put(*t ? text_variant(t) : plat::Variant::null(), static_cast<long>(std::strlen(t)),
               [&] { reporting_.set_line("Parameter Method: SetValue(%s)", t); });
  }
  int SetValue(double value) override {
    return put(plat::Variant::from_r8(value), 8,
               [&] { reporting_.set_line("Parameter Method: SetValue(%12.2f)", value); });
  }
  int SetValue(long value) override {
    // Narrowed to 32 bits before use, which both matches VT_I4 and gives the %d of the call line
    // the int it expects.
    const auto v = static_cast<std::int32_t>(value);
    return put(plat::Variant::from_i4(v), 4, [&] { reporting_.set_line("Parameter Method: SetValue(%d)", v); });
  }
  int SetValue(int value) override {
    // Only the low 16 bits are sent: 40000 becomes 40000 - 65536 = -25536, and 70000 becomes 4464.
    // The call line still shows the number as it was given.
    return put(plat::Variant::from_i2(static_cast<std::int16_t>(low16(value))), 4,
               [&] { reporting_.set_line("Parameter Method: SetValue(%d)", value); });
  }

  int GetValue(plat::Variant* out) override {
    return guard([&] {
      // Checked inside the guarded body, so a null target is reported and gives 0 rather than
      // raising to the caller.
      if (!out) raise(E_POINTER, "Нет места для значения");
      *out = parameter().value();
      return 1;
    }, [&] { reporting_.set_line("Parameter Method: GetValue(AsVariant)"); });
  }

  int GetValue(OleDateTime* out) override {
    return guard([&] {
      if (!out) raise(E_POINTER, "Нет места для значения");
      const plat::Variant& v = parameter().value();
      // A missing value counts as success: the status says null, the date is left untouched, and
      // the result is 1.
      if (v.is_empty() || v.is_null()) {
        out->status = kOleNull;
        return 1;
      }
      // Nothing is converted to a date. Any other type returns 0 without a report, since no error
      // is raised, and leaves the target as it was.
      if (v.vt() != plat::VT_DATE) return 0;
      out->date = v.real();
      out->status = kOleValid;
      return 1;
    }, [&] { reporting_.set_line("Parameter Method: GetValue(AsDateTime)"); });
  }

  int GetValue(double* out) override {
    return guard([&] {
      if (!out) raise(E_POINTER, "Нет места для значения");
      const plat::Variant& v = parameter().value();
      // Only numeric types are read; text, dates and Null all give 0.0 with a result of 1, so the
      // result does not tell a stored zero from an unreadable value.
      switch (v.vt()) {
        case plat::VT_I2: case plat::VT_I4: case plat::VT_INT: *out = static_cast<double>(v.integer()); break;
        case plat::VT_UI1: *out = static_cast<double>(v.unsigned_integer()); break;
        case plat::VT_R4: case plat::VT_R8: *out = v.real(); break;
        default: *out = 0.0; break;  // a boolean too
      }
      return 1;
    }, [&] { reporting_.set_line("Parameter Method: GetValue(AsDoble)"); });
  }

  int GetValue(long* out) override {
    return guard([&] {
      if (!out) raise(E_POINTER, "Нет места для значения");
      const plat::Variant& v = parameter().value();
      // Missing values read as 0 and the listed types are read directly; the rest go through
      // as_int32, whose failure leaves the target unchanged because the assignment comes after it.
      switch (v.vt()) {
        case plat::VT_EMPTY: case plat::VT_NULL: *out = 0; break;
        case plat::VT_I2: case plat::VT_I4: case plat::VT_INT: case plat::VT_BOOL: *out = static_cast<long>(v.integer()); break;
        case plat::VT_UI1: *out = static_cast<long>(v.unsigned_integer()); break;
        default: *out = as_int32(v); break;
      }
      return 1;
    }, [&] { reporting_.set_line("Parameter Method: GetValue(AsLong)"); });
  }

  int GetValue(int* out) override {
    return guard([&] {
      if (!out) raise(E_POINTER, "Нет места для значения");
      const plat::Variant& v = parameter().value();
      switch (v.vt()) {
        case plat::VT_EMPTY: case plat::VT_NULL: *out = 0; break;
        case plat::VT_I2: case plat::VT_BOOL: case plat::VT_INT: *out = static_cast<int>(v.integer()); break;
        case plat::VT_UI1: *out = static_cast<int>(v.unsigned_integer()); break;
        // Mirrors SetValue(int): a stored 70000 comes back as 4464, while GetValue(long*) would
        // give the whole 70000.
        case plat::VT_I4: *out = low16(v.integer()); break;
        default: *out = low16(as_int32(v)); break;
      }
      return 1;
    }, [&] { reporting_.set_line("Parameter Method: GetValue(AsInt)"); });
  }

  void SetPrecision(int precision) override {
    // The comma expression supplies the int that guard returns. The method itself is void, so a
    // failure shows only in the report.
    guard([&] { return parameter().set_precision(precision), 1; },
          [&] { reporting_.set_line("Parameter Method: SetPrecision(%d)", precision); });
  }

  void SetScale(int scale) override {
    guard([&] { return parameter().set_scale(scale), 1; },
          [&] { reporting_.set_line("Parameter Method: SetScale(%d)", scale); });
  }

  void SetName(const char* name) override { name_ = text_or_empty(name); }
  plat::Variant GetName() override { return text_variant(name_); }
  int GetType() override { return type_; }
  // Detaching a copy hands the caller a reference of its own, to be released by the caller, while
  // parameter_ keeps the object's reference.
  IDbxParameter* GetAdoParameter() override { return Ref<Parameter>(parameter_).detach(); }

 private:
  // Raises, so it belongs inside a guarded body; outside one the exception would reach the caller.
  Parameter& parameter() {
    if (!parameter_) raise(E_POINTER, "Объект параметра уже разрушен");
    return *parameter_;
  }

  // A typed setter: a size of 0 becomes the value's own first.
  template <class Line>
  int put(plat::Variant value, long default_size, Line&& line) {
    // A size that is already nonzero, from the constructor or an earlier value, is kept. The size
    // is set before the value, so it stays changed even if set_value then fails.
    return guard([&] {
      Parameter& p = parameter();
      if (p.size() == 0) p.set_size(default_size);
      p.set_value(std::move(value));
      return 1;
    }, line);
  }

  // An operation at the library's boundary: a failure writes its call line
  // (line()) and is reported, giving 0.
  template <class Body, class Line>
  int guard(Body&& body, Line&& line) {
    // The call line is formatted only on failure, and before report, so that reporting_ already
    // names the failing call when the text is delivered.
    return boundary(0, body, [&](const plat::ComError& e) {
      line();
      report(e);
    });
  }

  void report(const plat::ComError& e) {
    std::string text = format_report("CADOParameter", e);
    // Copied first, because deliver takes the string by move at the end.
    last_error_text_ = text;
    last_error_code_ = e.code();
    reporting_.deliver(std::move(text));
  }

  // Empty once Destroy has run; every guarded operation reaches it through parameter().
  Ref<Parameter> parameter_;
  std::string name_;
  // The type as the constructor got it; GetType answers from here and so works without the engine
  // parameter.
  int type_ = 0;
  std::string last_error_text_;
  HRESULT last_error_code_ = 0;
  Reporting reporting_;
};

}  // namespace

// The caller owns the result and gives it up through Destroy with bit 0 set.
CADOParameter* new_parameter(int type, long size, int direction, const char* name) {
  return new ParameterObject(type, size, direction, name);
}

}  // namespace dbx
