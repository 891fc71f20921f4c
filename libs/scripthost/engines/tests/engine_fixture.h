// What the engine tests share: a site that records errors and publishes test
// objects, a test automation object and a fresh engine per test (JScript
// unless the fixture names another language).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engines/engine.h"
#include "platform/com/safearray.h"
#include "platform/com/table_dispatch.h"
#include "platform/text/codepage.h"

namespace engine_test {

// An arbitrary identifier for the test tool, handed to TableDispatch with the member table.
inline constexpr plat::IID kToolIid{0x7E57AB1E, 0x0001, 0x0001, {1, 1, 2, 3, 5, 8, 13, 21}};

// Enumerates a fixed list of values.
class ListEnum final : public plat::IEnumVARIANT {
 public:
  explicit ListEnum(std::vector<plat::Variant> items) : items_(std::move(items)) {}
  HRESULT QueryInterface(plat::REFIID iid, void** out) override {
    *out = nullptr;
    // The out pointer is already null here, so a refused interface leaves the caller with null. An
    // accepted one carries a reference the caller must release.
    if (iid != plat::IID_IUnknown && iid != plat::IID_IEnumVARIANT) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<plat::IEnumVARIANT*>(this);
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The count is copied first because refs_ is gone once the object deletes itself.
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT Next(std::uint32_t count, plat::Variant* out, std::uint32_t* fetched) override {
    // With three items and two already taken, asking for 2 copies one, sets fetched to 1 and
    // returns S_FALSE. The caller may pass null for fetched.
    std::uint32_t n = 0;
    while (n < count && at_ < items_.size()) out[n++] = items_[at_++];
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(std::uint32_t count) override {
    // The position may pass the end: skipping 5 of 3 items returns S_FALSE, and Next then copies
    // nothing until Reset.
    at_ += count;
    return at_ <= items_.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(plat::IEnumVARIANT** out) override {
    *out = new ListEnum(items_);
    return S_OK;
  }

 private:
  std::vector<plat::Variant> items_;
  std::size_t at_ = 0;
  // A new enumerator starts with one reference, which belongs to whoever created it.
  std::uint32_t refs_ = 1;
};

// A tool for scripts: Add(a, b), Concat(...5), Title (property), Items
// (a collection of "a", "b", "c"), Grid() (a 2 x 2 array), Echo(v) (its
// argument back), Fail() (an exception with a description), Call(f, v)
// (calls a script function back with v). With typed = false it hides its
// type information, so that scripts must find methods by trying.
class Tool final : public plat::TableDispatch {
 public:
  // The second value of each entry is the id that invoke_member switches on, so the table and the
  // cases have to change together.
  explicit Tool(bool typed = true)
      : TableDispatch(kToolIid, {{"Add", 1, plat::MemberKind::method, 2},
                                 {"Title", 2, plat::MemberKind::property, 0},
                                 {"Items", 3, plat::MemberKind::property, 0},
                                 {"Grid", 4, plat::MemberKind::method, 0},
                                 {"Echo", 5, plat::MemberKind::method, 1},
                                 {"Fail", 6, plat::MemberKind::method, 0},
                                 {"Call", 7, plat::MemberKind::method, 2},
                                 {"_NewEnum", plat::DISPID_NEWENUM, plat::MemberKind::method, 0}}),
        typed_(typed) {}

  HRESULT GetTypeInfoCount(std::uint32_t* count) override {
    *count = typed_ ? 1 : 0;
    return S_OK;
  }

  std::u16string title = u"tool";
  // Arguments given to Echo, in call order, for the test to inspect afterwards.
  std::vector<plat::Variant> echoed;
  // When set, receives 1 as the tool is destroyed. The int must outlive the tool.
  int* gone = nullptr;

 protected:
  HRESULT invoke_member(const plat::Member& m, std::uint16_t flags, plat::DISPPARAMS& p, plat::Variant* result,
                        plat::EXCEPINFO* excep, std::uint32_t* arg_err) override {
    // A null result means the caller wants no value, so each case tests it before storing one.
    plat::Variant a, b;
    switch (m.id) {
      case 1:
        // DispGetParam counts from the left and converts to a double, whereas rgvarg holds the
        // arguments last first.
        if (HRESULT hr = plat::DispGetParam(&p, 0, plat::VT_R8, &a, arg_err); FAILED(hr)) return hr;
        if (HRESULT hr = plat::DispGetParam(&p, 1, plat::VT_R8, &b, arg_err); FAILED(hr)) return hr;
        if (result) *result = plat::Variant::from_r8(a.real() + b.real());
        return S_OK;
      case 2:
        // Reading and assigning Title share one id; the flags tell them apart. The new value is
        // the sole argument, so it is rgvarg[0].
        if (flags & plat::DISPATCH_PROPERTYPUT) {
          title = p.rgvarg[0].to_text().value;
          return S_OK;
        }
        if (result) *result = plat::Variant::from_text(title);
        return S_OK;
      case 3: case plat::DISPID_NEWENUM: {
        // The tool serves as its own collection: Items returns the tool itself, and enumerating
        // that asks it for _NewEnum, which makes a new list each time.
        if (m.id == 3) {
          if (result) *result = plat::Variant::from_dispatch(this);
          return S_OK;
        }
        auto* e = new ListEnum({plat::Variant::from_utf8("a"), plat::Variant::from_utf8("b"), plat::Variant::from_utf8("c")});
        if (result) *result = plat::Variant::from_unknown(e);
        // Gives up the creator's reference. If no result was wanted, this deletes the enumerator.
        e->Release();
        return S_OK;
      }
      case 4: {
        // Two elements in each dimension, with lower bounds 0 and 1, so code that assumes one base
        // for both dimensions shows up.
        const plat::SAFEARRAYBOUND bounds[] = {{2, 0}, {2, 1}};
        plat::SAFEARRAY* grid = plat::SafeArrayCreate(plat::VT_VARIANT, 2, bounds);
        auto* cells = static_cast<plat::Variant*>(grid->pvData);
        // Fills the four cells with 1 to 4 in memory order, through the data pointer instead of by
        // index. The array then goes to the result or is destroyed, so it does not leak.
        for (int i = 0; i < 4; ++i) cells[i] = plat::Variant::from_i4(i + 1);
        if (result) *result = plat::Variant::from_array(grid);
        else plat::SafeArrayDestroy(grid);
        return S_OK;
      }
      case 5:
        echoed.push_back(p.rgvarg[0]);
        if (result) *result = p.rgvarg[0];
        return S_OK;
      case 6:
        // The description can be filled in only if the caller supplied a place for it, but the
        // call fails either way.
        if (excep) {
          excep->bstrDescription = SysAllocString(u"tool failed");
          excep->scode = static_cast<HRESULT>(0x80040301u);
        }
        return DISP_E_EXCEPTION;
      case 7: {
        // Call(f, v): f's default member with v.
        plat::IDispatch* f = p.rgvarg[1].dispatch();
        if (f == nullptr) return DISP_E_TYPEMISMATCH;
        // Passing excep on lets an exception raised in the script function reach the caller of
        // Call.
        return plat::dispatch_call(f, plat::DISPID_VALUE, plat::DISPATCH_METHOD, {p.rgvarg[0]}, result, excep);
      }
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }
  void final_release() override {
    // Written before the delete, as gone is a member of the object being destroyed.
    if (gone) *gone = 1;
    delete this;
  }

 private:
  bool typed_;
};

// Stands in for the host: the engine asks it for named items and reports script errors to it.
// Errors are kept in the order they arrive, so a test can check both their number and their
// content.
class TestSite final : public scripteng::ScriptSite {
 public:
  plat::LCID lcid() override { return 9; }
  HRESULT item_info(std::string_view name, scripteng::NamedItem& out) override {
    const auto it = items.find(std::string(name));
    if (it == items.end()) return TYPE_E_ELEMENTNOTFOUND;
    out.object = plat::ComPtr<plat::IDispatch>::share(it->second);
    // The result is not checked, so an item that offers no type information is still found.
    it->second->GetTypeInfo(0, 9, out.type_info.put());
    return S_OK;
  }
  plat::WindowHandle window() override { return nullptr; }
  void on_error(const scripteng::ScriptError& e) override { errors.push_back(e); }

  // Plain pointers that hold no reference: the test must keep each object alive while the engine
  // may ask for it.
  std::map<std::string, plat::IDispatch*> items;
  std::vector<scripteng::ScriptError> errors;
};

class EngineTest : public ::testing::Test {
 protected:
  // SetUp calls this when it creates the engine, so a derived fixture changes the language by
  // overriding it.
  virtual const char* language() const { return "JScript"; }
  void SetUp() override {
    engine_ = scripteng::create_engine(language(), site_);
    ASSERT_TRUE(engine_);
  }
  void TearDown() override {
    // The engine is null if SetUp failed to create it, and TearDown still runs then.
    if (engine_) engine_->close();
  }

  // Calls a global function of the script with arguments in their natural order.
  HRESULT call(const char* name, const std::vector<plat::Variant>& args, plat::Variant* result) {
    plat::ComPtr<plat::IDispatch> global = engine_->script_dispatch();
    plat::DISPID id;
    const HRESULT hr = plat::dispatch_id_of(global.get(), name, &id);
    // An unknown function name returns the lookup's error, and result is left untouched.
    if (FAILED(hr)) return hr;
    return plat::dispatch_call(global.get(), id, plat::DISPATCH_METHOD, args, result);
  }
  // Evaluates a script expression through a helper function.
  plat::Variant eval(const std::string& expression) {
    // Defines __eval anew on every call, then calls it, so the expression sees globals but no
    // function's locals. The wrapper is JScript syntax and does not suit a fixture for another
    // language.
    EXPECT_TRUE(engine_->parse("function __eval() { return " + expression + "; }")) << expression;
    plat::Variant r;
    EXPECT_EQ(call("__eval", {}, &r), S_OK) << expression;
    return r;
  }
  // Converts the value to text and then to Windows-1251 bytes, so it can be compared with plain
  // string literals.
  std::string text(const plat::Variant& v) { return plat::utf16_to_cp1251(v.to_text().value); }

  // Declared before engine_, so it is destroyed after the engine that was created with it.
  TestSite site_;
  std::unique_ptr<scripteng::ScriptEngine> engine_;
};

}  // namespace engine_test
