// The report object: a template, its variables and database components, the
// prepared pages, the print options and the event point.
#include <atomic>
#include <map>

#include "libs/repengine/objects.h"
#include "libs/repengine/prepared.h"
#include "platform/text/codepage.h"

namespace repengine {
namespace {

using plat::Member;
using plat::MemberKind;

// Folds case byte by byte in code page 1251. SetVariable, GetVariable and GetVariableExpression
// must pass names through it, or "Name" and "NAME" would become two entries in variables_.
std::string rep_lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  return out;
}

// A text variable as an expression of the engine: in double quotes, with a
// backslash or a quote escaped by a backslash.
std::string quoted_expression(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // For example, the five characters a"b\c come out as nine: the two enclosing quotes and one
    // added backslash before each special character.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A list of components (collections 8 and 9): Count and Item(i from 0).
class ListObject final : public Dual<plat::IDispatch> {
 public:
  // The list is a snapshot: a template loaded later changes the report's own lists but not the
  // items held here.
  explicit ListObject(std::vector<plat::Variant> items)
      : Dual(plat::IID_IDispatch, {{"Count", 1, MemberKind::property, 0}, {"Item", 2, MemberKind::method, 1}}),
        items_(std::move(items)) {}

 protected:
  HRESULT member_call(const Member& member, std::uint16_t, plat::DISPPARAMS& params, plat::Variant* result,
                      std::uint32_t* arg_err) override {
    // The table above holds two members, so whatever is not Count is handled as Item.
    if (member.id == 1) {
      if (result) *result = plat::Variant::from_i4(static_cast<std::int32_t>(items_.size()));
      return S_OK;
    }
    std::int32_t i = 0;
    const HRESULT hr = plat::DispGetIntParam(&params, 0, &i, arg_err);
    if (FAILED(hr)) return hr;
    // The sign is tested before the cast, since -1 as a size_t would be a huge index. With three
    // items, 0 to 2 pass; 3 and -1 give E_INVALIDARG.
    if (i < 0 || static_cast<std::size_t>(i) >= items_.size()) return E_INVALIDARG;
    if (result) *result = items_[static_cast<std::size_t>(i)];
    return S_OK;
  }

 private:
  ~ListObject() override = default;
  std::vector<plat::Variant> items_;
};

// One object behind three interfaces. Calls by position land on the virtual methods; calls by name
// go through a DispatchFront, whose callback (report_call or design_call) unpacks the arguments
// and calls the same methods, so both ways share one state. The usual order is LoadReportFromFile,
// SetVariable, PrepareReport, then reading, saving or printing the pages.
// LoadPreparedReportFromFile supplies pages without a template.
class ReportObject final : public IRepReport, public IRepDesign, public plat::IConnectionPointContainer {
 public:
  ReportObject()
      : report_front_(IID_IRepReport, report_members(), [this](auto& m, auto f, auto& p, auto* r, auto* e) {
          return report_call(m, f, p, r, e);
        }),
        design_front_(IID_IRepDesign, {{"ComponentCount", 101, MemberKind::property, 0},
                                       {"FindObject", 102, MemberKind::method, 1}},
                      [this](auto& m, auto f, auto& p, auto* r, auto* e) { return design_call(m, f, p, r, e); }),
        options_(new PrintOptionsObject) {
    // The object enters itself in the counter kept by Dual; the destructor takes it out again, so
    // the two lines must stay a pair.
    ++Dual<plat::IDispatch>::alive;
  }
  ReportObject(const ReportObject&) = delete;
  ReportObject& operator=(const ReportObject&) = delete;

  // IUnknown, shared by the three interfaces.
  HRESULT QueryInterface(const plat::IID& iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // IUnknown is inherited along three branches, and COM compares objects by their IUnknown
    // pointer. It must therefore come from the same branch every time, here IRepReport.
    if (iid == plat::IID_IUnknown || iid == plat::IID_IDispatch || iid == IID_IRepReport)
      *out = static_cast<IRepReport*>(this);
    else if (iid == IID_IRepDesign)
      *out = static_cast<IRepDesign*>(this);
    else if (iid == plat::IID_IConnectionPointContainer)
      *out = static_cast<plat::IConnectionPointContainer*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override {
    // The count is kept in a local because refs_ no longer exists after the delete.
    const std::uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: the report's members (the design interface has few of its own,
  // reached through the report's table as well).
  HRESULT GetTypeInfoCount(std::uint32_t* count) override { return report_front_.GetTypeInfoCount(count); }
  HRESULT GetTypeInfo(std::uint32_t index, plat::LCID lcid, plat::ITypeInfo** out) override {
    return report_front_.GetTypeInfo(index, lcid, out);
  }
  HRESULT GetIDsOfNames(const plat::IID& iid, const OLECHAR* const* names, std::uint32_t count, plat::LCID lcid,
                        plat::DISPID* ids) override {
    const HRESULT hr = report_front_.GetIDsOfNames(iid, names, count, lcid, ids);
    // Only an unknown name moves on to the design table. "FindObject" is missing from the report's
    // table, so the second lookup supplies its id, 102; other errors go back unchanged.
    return hr == DISP_E_UNKNOWNNAME ? design_front_.GetIDsOfNames(iid, names, count, lcid, ids) : hr;
  }
  HRESULT Invoke(plat::DISPID id, const plat::IID& iid, plat::LCID lcid, std::uint16_t flags,
                 plat::DISPPARAMS* params, plat::Variant* result, plat::EXCEPINFO* excep,
                 std::uint32_t* arg_err) override {
    const HRESULT hr = report_front_.Invoke(id, iid, lcid, flags, params, result, excep, arg_err);
    // The report's ids run from 1 to 11 and the design ids are 101 and 102. They must not overlap,
    // because the report's table is tried first and would take the call.
    return hr == DISP_E_MEMBERNOTFOUND ? design_front_.Invoke(id, iid, lcid, flags, params, result, excep, arg_err)
                                       : hr;
  }

  // The report.
  HRESULT get_Title(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = rep_bstr(title_);
    return S_OK;
  }
  HRESULT put_Title(BSTR title) override {
    // Pages that are already prepared keep the title they were given; the new one reaches them at
    // the next PrepareReport.
    title_ = rep_text(title);
    return S_OK;
  }
  HRESULT PrepareReport(std::int32_t clear) override;
  HRESULT PrintReport() override;
  HRESULT ClearReport() override {
    // Only the pages go. The template, variables and databases stay, so the report can be prepared
    // again without loading.
    prepared_.reset();
    return S_OK;
  }
  HRESULT get_PageCount(std::int32_t* out) override {
    if (!out) return E_POINTER;
    *out = prepared_ ? static_cast<std::int32_t>(prepared_->pages.size()) : 0;
    return S_OK;
  }
  HRESULT get_PageText(std::int32_t page, BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Pages are numbered from 1, so page 1 is pages[0]. Without a prepared report every number is
    // refused.
    if (!prepared_ || page < 1 || page > static_cast<std::int32_t>(prepared_->pages.size())) return E_INVALIDARG;
    std::string text;
    // Each line gets its own CR LF, the last one included.
    for (const std::string& l : prepared_->pages[static_cast<std::size_t>(page - 1)]) text += l + "\r\n";
    *out = rep_bstr(text);
    return S_OK;
  }
  HRESULT LoadReportFromFile(BSTR file) override;
  HRESULT LoadPreparedReportFromFile(BSTR file) override {
    // The file is read into a separate object, so a failed load leaves the current title and pages
    // in place. The template and databases are not touched either way.
    auto report = std::make_unique<PreparedReport>();
    if (!prepared_load(plat::cp1251_to_utf8(rep_text(file)), report.get(), &error_)) return E_FAIL;
    title_ = report->title;
    prepared_ = std::move(report);
    return S_OK;
  }
  HRESULT SavePreparedReportToFile(BSTR file) override {
    // The two failures have different codes: E_UNEXPECTED when there are no pages, E_FAIL when
    // saving them did not work.
    if (!prepared_) {
      error_ = "nothing prepared";
      return E_UNEXPECTED;
    }
    return prepared_save(plat::cp1251_to_utf8(rep_text(file)), *prepared_, &error_) ? S_OK : E_FAIL;
  }
  HRESULT get_LastError(BSTR* out) override {
    // Read this right after a failure: the methods here do not empty error_ when they succeed, and
    // an E_INVALIDARG for a bad page or variable name does not set it.
    if (!out) return E_POINTER;
    *out = rep_bstr(error_);
    return S_OK;
  }
  HRESULT get_PrintOptions(plat::IDispatch** out) override {
    if (!out) return E_POINTER;
    // The caller receives a reference of its own to the same options object that PrintReport
    // reads, so changes made through it affect the next print.
    options_->AddRef();
    *out = options_.get();
    return S_OK;
  }
  HRESULT SetVariable(BSTR name, plat::Variant value) override;
  HRESULT GetVariable(BSTR name, plat::Variant* out) override;
  HRESULT GetVariableExpression(BSTR name, BSTR* out) override;
  HRESULT get_Version(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = rep_bstr(kVersion);
    return S_OK;
  }
  // A caller reaching one of these by position gets E_NOTIMPL. None of them is in the name tables,
  // so they cannot be found by name.
  HRESULT Reserved15() override { return E_NOTIMPL; }
  HRESULT Reserved19() override { return E_NOTIMPL; }
  HRESULT Reserved20() override { return E_NOTIMPL; }
  HRESULT Reserved21() override { return E_NOTIMPL; }
  HRESULT Reserved23() override { return E_NOTIMPL; }
  HRESULT Reserved24() override { return E_NOTIMPL; }
  HRESULT Reserved25() override { return E_NOTIMPL; }
  HRESULT Reserved26() override { return E_NOTIMPL; }
  HRESULT Reserved27() override { return E_NOTIMPL; }
  HRESULT Reserved28() override { return E_NOTIMPL; }
  HRESULT Reserved32() override { return E_NOTIMPL; }
  HRESULT Reserved33() override { return E_NOTIMPL; }
  HRESULT Reserved34() override { return E_NOTIMPL; }
  HRESULT Reserved35() override { return E_NOTIMPL; }
  HRESULT Reserved36() override { return E_NOTIMPL; }
  HRESULT Reserved37() override { return E_NOTIMPL; }
  HRESULT Reserved38() override { return E_NOTIMPL; }
  HRESULT Reserved39() override { return E_NOTIMPL; }
  HRESULT Reserved40() override { return E_NOTIMPL; }
  HRESULT Reserved41() override { return E_NOTIMPL; }
  HRESULT Reserved42() override { return E_NOTIMPL; }

  // The design side.
  HRESULT get_ComponentCount(std::int32_t* out) override {
    // Bands count as components too: a template with two connections and five bands gives 7,
    // although FindObject searches the databases only.
    if (!out) return E_POINTER;
    *out = static_cast<std::int32_t>(databases_.size() + tpl_.bands.size());
    return S_OK;
  }
  HRESULT get_Databases(plat::IDispatch** out) override {
    if (!out) return E_POINTER;
    std::vector<plat::Variant> items;
    for (auto& d : databases_) items.push_back(plat::Variant::from_dispatch(d.get()));
    *out = new ListObject(std::move(items));
    return S_OK;
  }
  HRESULT get_DataBands(plat::IDispatch** out) override {
    if (!out) return E_POINTER;
    std::vector<plat::Variant> items;
    // One entry for each data band, in template order, so a table used by two bands appears twice.
    for (const Band& b : tpl_.bands)
      if (b.kind == "data") items.push_back(plat::Variant::from_utf8(plat::cp1251_to_utf8(b.table)));
    *out = new ListObject(std::move(items));
    return S_OK;
  }
  HRESULT FindObject(BSTR name, plat::IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    const std::string wanted = rep_text(name);
    // The first match in the order of the template's connections wins, ignoring case. The
    // reference added here belongs to the caller.
    for (auto& d : databases_)
      if (plat::cp1251_equal_nocase(d->name(), wanted)) {
        d->AddRef();
        *out = d.get();
        return S_OK;
      }
    error_ = "no component " + wanted;
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT Reserved10() override { return E_NOTIMPL; }
  HRESULT Reserved11() override { return E_NOTIMPL; }
  HRESULT Reserved12() override { return E_NOTIMPL; }
  HRESULT Reserved13() override { return E_NOTIMPL; }
  HRESULT Reserved14() override { return E_NOTIMPL; }
  HRESULT Reserved16() override { return E_NOTIMPL; }
  HRESULT Reserved17() override { return E_NOTIMPL; }
  HRESULT Reserved18() override { return E_NOTIMPL; }

  // The event point.
  HRESULT EnumConnectionPoints(void** out) override {
    // Listing is not offered, but the output is still cleared so that a caller does not pick up a
    // stale pointer.
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(const plat::IID& iid, plat::IConnectionPoint** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // There is a single point, for IRepEvents; its sinks are the ones fire() calls.
    if (iid != DIID_IRepEvents) return plat::CONNECT_E_NOCONNECTION;
    events_.AddRef();
    *out = &events_;
    return S_OK;
  }

 private:
  // The report gives up its reference through Release instead of deleting, because a caller may
  // still hold the database it got from FindObject.
  struct ReleaseDb {
    void operator()(DatabaseObject* d) const { d->Release(); }
  };
  struct ReleaseOptions {
    void operator()(PrintOptionsObject* o) const { o->Release(); }
  };

  // Private, so the object can end only through Release; a ReportObject on the stack would not
  // compile.
  ~ReportObject() { --Dual<plat::IDispatch>::alive; }

  // The ids are the case labels of report_call. PrintOptions, 11, is served by the default branch,
  // so a new member needs its own case or it would answer with the print options.
  static std::vector<Member> report_members() {
    return {{"Title", 1, MemberKind::property, 0},
            {"PrepareReport", 2, MemberKind::method, 1},
            {"PrintReport", 3, MemberKind::method, 0},
            {"LoadReportFromFile", 4, MemberKind::method, 1},
            {"LoadPreparedReportFromFile", 5, MemberKind::method, 1},
            {"SavePreparedReportToFile", 6, MemberKind::method, 1},
            {"SetVariable", 7, MemberKind::method, 2},
            {"GetVariable", 8, MemberKind::method, 1},
            {"PageCount", 9, MemberKind::property, 0},
            {"Version", 10, MemberKind::property, 0},
            {"PrintOptions", 11, MemberKind::property, 0}};
  }
  HRESULT report_call(const Member& member, std::uint16_t flags, plat::DISPPARAMS& params, plat::Variant* result,
                      std::uint32_t* arg_err);
  HRESULT design_call(const Member& member, std::uint16_t flags, plat::DISPPARAMS& params, plat::Variant* result,
                      std::uint32_t* arg_err);
  // Calls each sink in turn and ignores what it returns, so one failing sink does not stop the
  // others or the report. A negative arg means the event has no argument.
  void fire(plat::DISPID id, std::int32_t arg = -1) {
    for (plat::IDispatch* sink : events_.sinks()) {
      plat::Variant value = plat::Variant::from_i4(arg);
      // The argument block points at the local value, so it is valid only during this call. Page 3
      // is sent as one integer argument, the default -1 as none.
      plat::DISPPARAMS p{arg >= 0 ? &value : nullptr, nullptr, arg >= 0 ? 1u : 0u, 0};
      sink->Invoke(id, plat::IID_NULL, 0, plat::DISPATCH_METHOD, &p, nullptr, nullptr, nullptr);
    }
  }

  DispatchFront report_front_, design_front_;
  // Starts at 1: the reference that make_report hands to its caller.
  std::atomic<std::uint32_t> refs_{1};
  std::string title_, error_;
  Template tpl_;
  std::map<std::string, VarValue> variables_;  // by the lower-case name
  std::vector<std::unique_ptr<DatabaseObject, ReleaseDb>> databases_;
  std::unique_ptr<PrintOptionsObject, ReleaseOptions> options_;
  std::unique_ptr<PreparedReport> prepared_;
  plat::SourcePoint events_{*this, DIID_IRepEvents};
};

HRESULT ReportObject::LoadReportFromFile(BSTR file) {
  // Parsed into a local first, so a template that is refused leaves the old template, pages and
  // databases as they were.
  Template tpl;
  if (!template_load(plat::cp1251_to_utf8(rep_text(file)), &tpl, &error_)) return E_FAIL;
  tpl_ = std::move(tpl);
  title_ = tpl_.title;
  // The old pages and databases belong to the previous template and go with it. variables_ is
  // kept, so values set before loading still apply. A database that a caller still holds from
  // before is no longer read by this report.
  prepared_.reset();
  databases_.clear();
  for (const std::string& name : tpl_.connections) databases_.emplace_back(new DatabaseObject(name));
  return S_OK;
}

// Lays the template out into pages. A nonzero clear drops the old pages at once; with zero they
// survive a failed layout, but a successful one replaces them and does not append.
HRESULT ReportObject::PrepareReport(std::int32_t clear) {
  if (clear) prepared_.reset();
  fire(REP_EV_BEGIN_PREPARE);
  // The row source given to layout_report: it finds the database named by the band's connection,
  // ignoring case, and lets it read the requested fields. It reports an unknown connection as a
  // failure.
  auto rows = [this](const Band& band, const std::vector<std::string>& fields,
                     std::vector<std::vector<std::string>>* out, std::string* error) {
    for (auto& d : databases_)
      if (plat::cp1251_equal_nocase(d->name(), band.connection)) return d->read_rows(band, fields, out, error);
    *error = "no connection " + band.connection;
    return false;
  };
  auto report = std::make_unique<PreparedReport>();
  const bool ok = layout_report(tpl_, variables_, rows, report.get(), &error_);
  if (ok) {
    report->title = title_;
    prepared_ = std::move(report);
    // Page events come after the whole layout, once prepared_ is set, so a sink can already ask
    // for the text of the page it is told about.
    for (std::size_t p = 1; p <= prepared_->pages.size(); ++p) fire(REP_EV_PAGE, static_cast<std::int32_t>(p));
  }
  // Sent after a failed layout as well, so each begin event has its end.
  fire(REP_EV_END_PREPARE);
  return ok ? S_OK : E_FAIL;
}

HRESULT ReportObject::PrintReport() {
  // Checked before any event is sent, so sinks see no print that never starts.
  if (!prepared_) {
    error_ = "nothing prepared";
    return E_UNEXPECTED;
  }
  fire(REP_EV_BEFORE_PRINT);
  bool ok = true;
  // The first failing copy ends the loop. With copies at 0 nothing is printed and the result is
  // S_OK. The after-print event follows in each case.
  for (int copy = 0; ok && copy < options_->copies; ++copy) ok = print_pages(*prepared_, options_->pages, &error_);
  fire(REP_EV_AFTER_PRINT);
  return ok ? S_OK : E_FAIL;
}

HRESULT ReportObject::SetVariable(BSTR name, plat::Variant value) {
  const std::string key = rep_lower(rep_text(name));
  // Brackets mark variables in template texts, so a name containing one could not be written
  // there.
  if (key.empty() || key.find_first_of("[]") != std::string::npos) return E_INVALIDARG;
  const plat::Variant v = value.resolved();
  VarValue out;
  // Text stays text even when it looks like a number: the string 12.5 comes back as a string.
  // Other types must convert to a double.
  if (v.vt() == plat::VT_BSTR) {
    out.is_text = true;
    out.text = rep_text(v.bstr());
  } else {
    const auto number = v.to_double();
    if (!number) return DISP_E_TYPEMISMATCH;
    out.number = number.value;
  }
  // Stored last, so a refused value leaves the earlier one untouched. An accepted one replaces it
  // even if the type differs.
  variables_[key] = std::move(out);
  return S_OK;
}

HRESULT ReportObject::GetVariable(BSTR name, plat::Variant* out) {
  if (!out) return E_POINTER;
  *out = plat::Variant();
  // find is used because variables_[...] would create an empty entry for an unknown name.
  const auto it = variables_.find(rep_lower(rep_text(name)));
  if (it == variables_.end()) return E_INVALIDARG;
  *out = it->second.is_text ? plat::Variant::from_utf8(plat::cp1251_to_utf8(it->second.text))
                            : plat::Variant::from_r8(it->second.number);
  return S_OK;
}

HRESULT ReportObject::GetVariableExpression(BSTR name, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const auto it = variables_.find(rep_lower(rep_text(name)));
  // Past this check the value is given as it would be written in an expression: text quoted and
  // escaped, a number through var_value_text.
  if (it == variables_.end()) return E_INVALIDARG;
  *out = rep_bstr(it->second.is_text ? quoted_expression(it->second.text) : var_value_text(it->second));
  return S_OK;
}

// Serves calls by name: takes the arguments out of params by position, calls the method behind the
// member and packs its output into result, which may be null when the caller wants none.
HRESULT ReportObject::report_call(const Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                                  plat::Variant* result, std::uint32_t* arg_err) {
  auto text_arg = [&](std::uint32_t position, BSTR* out) {
    std::string v;
    const HRESULT hr = plat::DispGetTextParam(&params, position, &v, arg_err);
    if (SUCCEEDED(hr)) *out = rep_bstr(v);
    return hr;
  };
  // Takes ownership of b and frees it, whether or not a result is wanted. A null BSTR has length 0
  // and becomes empty text.
  auto give_text = [&](BSTR b) {
    if (result) *result = plat::Variant::from_text(std::u16string_view(b ? b : u"", SysStringLen(b)));
    SysFreeString(b);
  };
  // Holds the one string a case may allocate. Cases leave by break, not return, so that the
  // SysFreeString at the end is reached.
  BSTR a = nullptr;
  HRESULT hr = S_OK;
  switch (member.id) {
    case 1:
      // Reading and writing the title share one id; only the flag tells them apart.
      if (flags & plat::DISPATCH_PROPERTYPUT) {
        if (SUCCEEDED(hr = text_arg(0, &a))) hr = put_Title(a);
        break;
      }
      // exchange leaves a null behind, because give_text frees the string and the final
      // SysFreeString would otherwise free it again; on null that call does nothing.
      if (SUCCEEDED(hr = get_Title(&a))) give_text(std::exchange(a, nullptr));
      break;
    case 2: {
      std::int32_t clear = 0;
      if (SUCCEEDED(hr = plat::DispGetIntParam(&params, 0, &clear, arg_err))) hr = PrepareReport(clear);
      break;
    }
    case 3: hr = PrintReport(); break;
    case 4:
    case 5:
    case 6:
      if (FAILED(hr = text_arg(0, &a))) break;
      hr = member.id == 4 ? LoadReportFromFile(a) : member.id == 5 ? LoadPreparedReportFromFile(a)
                                                                  : SavePreparedReportToFile(a);
      break;
    case 7: {
      if (FAILED(hr = text_arg(0, &a))) break;
      plat::Variant value;
      // Fetched as a variant, not as text, so that SetVariable can still see whether the caller
      // passed a string or a number.
      if (SUCCEEDED(hr = plat::DispGetParam(&params, 1, plat::VT_VARIANT, &value, arg_err))) hr = SetVariable(a, value);
      break;
    }
    case 8:
      if (SUCCEEDED(hr = text_arg(0, &a))) hr = GetVariable(a, result);
      break;
    case 9: {
      std::int32_t n = 0;
      if (SUCCEEDED(hr = get_PageCount(&n)) && result) *result = plat::Variant::from_i4(n);
      break;
    }
    case 10:
      if (SUCCEEDED(hr = get_Version(&a))) give_text(std::exchange(a, nullptr));
      break;
    default: {
      plat::IDispatch* options = nullptr;
      if (SUCCEEDED(hr = get_PrintOptions(&options)) && result) *result = plat::Variant::from_dispatch(options);
      // Gives back the reference that get_PrintOptions added for this call.
      if (options) options->Release();
    }
  }
  SysFreeString(a);
  return hr;
}

// The design counterpart of report_call: 101 is the component count, and anything else in the
// table is FindObject.
HRESULT ReportObject::design_call(const Member& member, std::uint16_t, plat::DISPPARAMS& params, plat::Variant* result,
                                  std::uint32_t* arg_err) {
  if (member.id == 101) {
    std::int32_t n = 0;
    const HRESULT hr = get_ComponentCount(&n);
    if (result) *result = plat::Variant::from_i4(n);
    return hr;
  }
  std::string name;
  HRESULT hr = plat::DispGetTextParam(&params, 0, &name, arg_err);
  if (FAILED(hr)) return hr;
  BSTR b = rep_bstr(name);
  plat::IDispatch* found = nullptr;
  hr = FindObject(b, &found);
  SysFreeString(b);
  if (SUCCEEDED(hr) && result) *result = plat::Variant::from_dispatch(found);
  // FindObject clears its output first, so found is null after a failed search and nothing is
  // released.
  if (found) found->Release();
  return hr;
}

}  // namespace

// The cast names one branch because a direct conversion to IUnknown would be ambiguous. The caller
// owns the first reference.
plat::IUnknown* make_report() { return static_cast<IRepReport*>(new ReportObject); }
// This database belongs to no report and is created without a connection name.
plat::IUnknown* make_database() { return static_cast<IRepDatabase*>(new DatabaseObject); }

}  // namespace repengine
