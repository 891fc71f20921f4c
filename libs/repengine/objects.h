// The engine's objects: the report (its two dual interfaces and its event
// point), the database component, the print options and the component lists.
// Each dual interface answers by name through a member table and by position
// through its vtable.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "libs/repengine/layout.h"
#include "libs/repengine/template.h"
#include "platform/com/connection.h"
#include "platform/com/table_dispatch.h"
#include "platform/libraries/export.h"
#include "repengine/repengine.h"

class CADODataBase;

namespace repengine {

// Texts across the interfaces.
BSTR rep_bstr(const std::string& cp1251);
std::string rep_text(BSTR text);

// The dispatch side of an object: its member table, calls handed to `call`.
class DispatchFront final : public plat::TableDispatch {
 public:
  using Call = std::function<HRESULT(const plat::Member&, std::uint16_t, plat::DISPPARAMS&, plat::Variant*,
                                     std::uint32_t*)>;
  DispatchFront(const plat::IID& iid, std::vector<plat::Member> members, Call call)
      : TableDispatch(iid, std::move(members)), call_(std::move(call)) {}
  ~DispatchFront() override = default;

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO*, std::uint32_t* arg_err) override {
    return call_(member, flags, params, result, arg_err);
  }
  void final_release() override {}

 private:
  Call call_;
};

// Reference counting and the dispatch entries of a one-interface object.
template <class I>
class Dual : public I {
 public:
  Dual(const plat::IID& iid, std::vector<plat::Member> members)
      : iid_(iid), front_(iid, std::move(members), [this](const plat::Member& m, std::uint16_t f,
                                                          plat::DISPPARAMS& p, plat::Variant* r, std::uint32_t* e) {
          return member_call(m, f, p, r, e);
        }) {
    ++alive;
  }
  Dual(const Dual&) = delete;
  Dual& operator=(const Dual&) = delete;

  HRESULT QueryInterface(const plat::IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch && iid != iid_) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<I*>(this);
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetTypeInfoCount(std::uint32_t* count) override { return front_.GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(std::uint32_t index, plat::LCID lcid, plat::ITypeInfo** out) override {
    return front_.GetTypeInfo(index, lcid, out);
  }
  HRESULT GetIDsOfNames(const plat::IID& iid, const OLECHAR* const* names, std::uint32_t count, plat::LCID lcid,
                        plat::DISPID* ids) override {
    return front_.GetIDsOfNames(iid, names, count, lcid, ids);
  }
  HRESULT Invoke(plat::DISPID id, const plat::IID& iid, plat::LCID lcid, std::uint16_t flags,
                 plat::DISPPARAMS* params, plat::Variant* result, plat::EXCEPINFO* excep,
                 std::uint32_t* arg_err) override {
    return front_.Invoke(id, iid, lcid, flags, params, result, excep, arg_err);
  }

  // Objects of the library alive now (DllCanUnloadNow).
  static inline std::atomic<int> alive{0};

 protected:
  virtual ~Dual() { --alive; }
  virtual HRESULT member_call(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                              plat::Variant* result, std::uint32_t* arg_err) = 0;

 private:
  plat::IID iid_;
  DispatchFront front_;
  std::atomic<std::uint32_t> refs_{1};
};

// A data connection over the database library. Rows of its tables for the
// data bands.
class DatabaseObject final : public Dual<IRepDatabase> {
 public:
  explicit DatabaseObject(std::string name = {});
  const std::string& name() const { return name_; }
  bool read_rows(const Band& band, const std::vector<std::string>& fields,
                 std::vector<std::vector<std::string>>* rows, std::string* error);

  HRESULT get_ConnectionString(BSTR* out) override;
  HRESULT put_ConnectionString(BSTR text) override;
  HRESULT get_LoginPrompt(std::int32_t* out) override;
  HRESULT put_LoginPrompt(std::int32_t on) override;
  HRESULT get_Connected(std::int32_t* out) override;
  HRESULT put_Connected(std::int32_t on) override;

 protected:
  HRESULT member_call(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                      plat::Variant* result, std::uint32_t* arg_err) override;

 private:
  ~DatabaseObject() override;
  std::string name_, connection_;
  std::int32_t login_prompt_ = 1;
  plat::Owned<CADODataBase> db_;
};

class PrintOptionsObject final : public Dual<IRepPrintOptions> {
 public:
  PrintOptionsObject();
  std::int32_t show_dialog = 1, paper_source = 0, collate = 1, reverse = 0, copies = 1;
  std::string pages;

  HRESULT get_ShowDialog(std::int32_t* out) override;
  HRESULT put_ShowDialog(std::int32_t on) override;
  HRESULT get_PaperSource(std::int32_t* out) override;
  HRESULT put_PaperSource(std::int32_t code) override;
  HRESULT get_Collate(std::int32_t* out) override;
  HRESULT put_Collate(std::int32_t on) override;
  HRESULT get_PageNumbers(BSTR* out) override;
  HRESULT put_PageNumbers(BSTR pages) override;
  HRESULT get_Reverse(std::int32_t* out) override;
  HRESULT put_Reverse(std::int32_t on) override;
  HRESULT get_Copies(std::int32_t* out) override;
  HRESULT put_Copies(std::int32_t copies) override;

 protected:
  HRESULT member_call(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                      plat::Variant* result, std::uint32_t* arg_err) override;

 private:
  ~PrintOptionsObject() override = default;
};

// Makes the library's classes: the report, the database component.
plat::IUnknown* make_report();
plat::IUnknown* make_database();

// Prints the pages through the report forms library's text report (its page
// is the one the layout uses): to PDF under ORDEL_PRINT_PDF, else the default
// printer. False with the reason when the library or its export is missing.
bool print_pages(const PreparedReport& report, const std::string& pages, std::string* error);
// The pages a list such as "1,3-4" names (1-based, in order), all for "";
// nothing for a list that does not read.
bool page_selection(const std::string& list, int count, std::vector<int>* out);

}  // namespace repengine
