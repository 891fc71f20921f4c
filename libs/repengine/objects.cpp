/*
 * Opens a database from a connection text, reads table rows as text for the data bands, keeps the
 * print settings and sends chosen pages to the report forms library. A property can be reached by
 * a direct call or through member_call, which passes through int_property or text_property to the
 * same get and put methods, so both ways obey the same checks. Setting Connected binds the
 * database library on first use and fills db_; the connection text has to be set before that, and
 * read_rows works only after it. page_selection checks a page list when it is stored and picks the
 * actual pages when print_pages runs.
 */
#include "libs/repengine/objects.h"

#include <filesystem>

#include "dabrix/CADODataBase.h"
#include "dabrix/CADORecordset.h"
#include "dabrix/ado_enums.h"
#include "dabrix/dabrix.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "repvex/repvex.h"

namespace repengine {
namespace {

using plat::Member;
using plat::MemberKind;

// Rows read_rows accepts from one table: the 100000th still goes in, one more fails the whole
// read.
constexpr std::size_t kMaxRows = 100000;

// The database library, bound once for the process.
struct DabrixBinding {
  plat::DynLib lib;
  NewADO_DatabaseFn new_database = nullptr;
  NewADO_RecordsetFn new_recordset = nullptr;
};
// The static is set by the first call and never deleted, so the library object outlives every user
// of its function pointers. A failed load is remembered too and not tried again; callers test the
// pointer they need for null.
DabrixBinding& dabrix() {
  static DabrixBinding* b = [] {
    auto* d = new DabrixBinding;
    d->lib = plat::DynLib::load("Dabrix.dll");
    d->new_database = d->lib.function<NewADO_DatabaseFn>("NewADO_Database");
    d->new_recordset = d->lib.function<NewADO_RecordsetFn>("NewADO_Recordset");
    return d;
  }();
  return *b;
}

// The value of a key of a connection text, as written up to the next ';'.
std::string conn_value(const std::string& text, const std::string& key) {
  // The search runs on a lowered copy while the value is cut from the original, so its case
  // survives. Lowering goes byte for byte, which keeps positions equal in both. With "Data
  // Source=C:\Base;Mode=Read" and the key "data source", at is 0, from is 12 and the result is
  // "C:\Base". A missing key and an empty value both give an empty string.
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  std::string k = key + "=";
  for (char& c : k) c = static_cast<char>(plat::cp1251_to_lower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find(k);
  if (at == std::string::npos) return {};
  const std::size_t from = at + k.size();
  const std::size_t end = text.find(';', from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Shared end of the whole-number getters, so that a null out is answered with E_POINTER in one
// place.
HRESULT int_result(std::int32_t v, std::int32_t* out) {
  if (!out) return E_POINTER;
  *out = v;
  return S_OK;
}

// A property of a whole number through a dispatch call.
HRESULT int_property(std::uint16_t flags, plat::DISPPARAMS& params, plat::Variant* result, std::uint32_t* arg_err,
                     const std::function<HRESULT(std::int32_t*)>& get, const std::function<HRESULT(std::int32_t)>& put) {
  // A put takes its value from the first argument and returns what the setter says, so a refusal
  // such as E_INVALIDARG reaches the dispatch caller. Any other flags count as a read.
  if (flags & plat::DISPATCH_PROPERTYPUT) {
    std::int32_t v = 0;
    const HRESULT hr = plat::DispGetIntParam(&params, 0, &v, arg_err);
    return FAILED(hr) ? hr : put(v);
  }
  std::int32_t v = 0;
  const HRESULT hr = get(&v);
  // A caller may pass no result when it does not want the value; the getter still runs and its
  // code is returned.
  if (SUCCEEDED(hr) && result) *result = plat::Variant::from_i4(v);
  return hr;
}

// The same for a text. The BSTR belongs to this function on both paths: the setter only borrows it
// and must copy what it keeps, as put_ConnectionString and put_PageNumbers do by converting it to
// a std::string.
HRESULT text_property(std::uint16_t flags, plat::DISPPARAMS& params, plat::Variant* result, std::uint32_t* arg_err,
                      const std::function<HRESULT(BSTR*)>& get, const std::function<HRESULT(BSTR)>& put) {
  if (flags & plat::DISPATCH_PROPERTYPUT) {
    std::string v;
    const HRESULT hr = plat::DispGetTextParam(&params, 0, &v, arg_err);
    if (FAILED(hr)) return hr;
    BSTR b = rep_bstr(v);
    const HRESULT put_hr = put(b);
    SysFreeString(b);
    return put_hr;
  }
  BSTR b = nullptr;
  const HRESULT hr = get(&b);
  // b stays null if the getter failed; SysStringLen and SysFreeString both accept null.
  if (SUCCEEDED(hr) && result) *result = plat::Variant::from_text(std::u16string_view(b ? b : u"", SysStringLen(b)));
  SysFreeString(b);
  return hr;
}

}  // namespace

// The caller owns the result and frees it with SysFreeString, unless it hands it on as an out
// value. The length is passed explicitly, so a zero character inside the text does not cut it
// short.
BSTR rep_bstr(const std::string& cp1251) {
  const std::u16string u = plat::cp1251_to_utf16(cp1251);
  return SysAllocStringLen(u.data(), static_cast<std::uint32_t>(u.size()));
}

// Borrows the BSTR without freeing it. Null, which is a valid empty BSTR, gives an empty string.
std::string rep_text(BSTR text) {
  return text ? plat::utf16_to_cp1251(std::u16string_view(text, SysStringLen(text))) : std::string();
}

// The database component.

DatabaseObject::DatabaseObject(std::string name)
    : Dual(IID_IRepDatabase, {{"ConnectionString", 1, MemberKind::property, 0},
                              {"LoginPrompt", 2, MemberKind::property, 0},
                              {"Connected", 3, MemberKind::property, 0}}),
      name_(std::move(name)) {}

// Defined here because the header only forward-declares CADODataBase, while this file includes its
// full type for destroying db_.
DatabaseObject::~DatabaseObject() = default;

HRESULT DatabaseObject::get_ConnectionString(BSTR* out) {
  if (!out) return E_POINTER;
  *out = rep_bstr(connection_);
  return S_OK;
}
HRESULT DatabaseObject::put_ConnectionString(BSTR text) {
  // An open connection therefore always matches connection_; set Connected to 0 before changing
  // the text.
  if (db_) return E_UNEXPECTED;  // only while closed
  connection_ = rep_text(text);
  return S_OK;
}
HRESULT DatabaseObject::get_LoginPrompt(std::int32_t* out) { return int_result(login_prompt_, out); }
HRESULT DatabaseObject::put_LoginPrompt(std::int32_t on) {
  // Any nonzero value is stored as 1, so a COM true of -1 reads back as 1.
  login_prompt_ = on ? 1 : 0;
  return S_OK;
}
// There is no separate flag: holding db_ is what being connected means.
HRESULT DatabaseObject::get_Connected(std::int32_t* out) { return int_result(db_ ? 1 : 0, out); }

HRESULT DatabaseObject::put_Connected(std::int32_t on) {
  // The old connection goes first, whatever the new value. Setting 1 on an open object thus
  // reopens it, and a failure further down leaves it closed instead of on the old connection.
  db_.reset();
  if (!on) return S_OK;
  DabrixBinding& d = dabrix();
  if (!d.new_database) return REGDB_E_CLASSNOTREG;
  plat::Owned<CADODataBase> db(d.new_database());
  if (!db) return E_OUTOFMEMORY;
  db->SetShowErrors(0);
  bool open = db->Open(connection_.c_str(), "", "") != 0;
  if (!open) {
    // A dBase connection may name one table's file: its folder holds the tables.
    const std::string source = conn_value(connection_, "Data Source");
    std::error_code ec;
    const std::filesystem::path file(plat::cp1251_to_utf8(source));
    // The second attempt is made only if the text has Extended Properties and its Data Source is
    // an existing file. The ec overload makes a file system error count as no file instead of
    // throwing.
    if (!source.empty() && !conn_value(connection_, "Extended Properties").empty() &&
        std::filesystem::is_regular_file(file, ec)) {
      std::string retry = connection_;
      // Only the path is swapped for its folder, the rest of the text stays: "Data
      // Source=C:\base\goods.dbf;..." becomes "Data Source=C:\base;...". The change is made in a
      // copy, so get_ConnectionString still returns what was set.
      retry.replace(retry.find(source), source.size(), plat::utf8_to_cp1251(file.parent_path().string()));
      open = db->Open(retry.c_str(), "", "") != 0;
    }
  }
  // db_ is filled only after a successful open; here the local object is dropped and Connected
  // reads 0.
  if (!open) return E_FAIL;
  db_ = std::move(db);
  return S_OK;
}

// Appends to *rows without clearing it, so the row limit also counts rows the caller already had
// there. On failure the rows read so far remain in it, the last one possibly short; use them only
// when the result is true.
bool DatabaseObject::read_rows(const Band& band, const std::vector<std::string>& fields,
                               std::vector<std::vector<std::string>>* rows, std::string* error) {
  DabrixBinding& d = dabrix();
  if (!db_ || !d.new_recordset) {
    *error = "connection " + name_ + " is not open";
    return false;
  }
  plat::Owned<CADORecordset> rs(d.new_recordset());
  if (!rs) return false;
  rs->SetShowErrors(0);
  // The brackets let a table name contain spaces: "goods list" gives SELECT * FROM [goods list].
  const std::string query = "SELECT * FROM [" + band.table + "]";
  if (!rs->Open(db_.get(), query.c_str(), ado::adCmdText)) {
    *error = "table " + band.table + " does not open";
    return false;
  }
  for (; !rs->IsEOF(); rs->MoveNext()) {
    // Checked before the row is added, so *rows never grows past the limit here.
    if (rows->size() >= kMaxRows) {
      *error = "too many rows in " + band.table;
      return false;
    }
    // Each row gets one text per asked field in the order of fields, not the order of the table's
    // columns; the caller finds values by that position.
    std::vector<std::string>& row = rows->emplace_back();
    for (const std::string& f : fields) {
      plat::Variant v;
      if (!rs->GetFieldValue(f.c_str(), v)) {
        *error = "no field " + f + " in " + band.table;
        return false;
      }
      const auto text = v.to_text();  // a null field does not convert: empty
      row.push_back(text ? plat::utf16_to_cp1251(text.value) : std::string());
    }
  }
  return true;
}

// The ids are those of the member table in the constructor and must change together with it;
// default serves id 3, Connected.
HRESULT DatabaseObject::member_call(const Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                                    plat::Variant* result, std::uint32_t* arg_err) {
  switch (member.id) {
    case 1:
      return text_property(flags, params, result, arg_err, [this](BSTR* o) { return get_ConnectionString(o); },
                           [this](BSTR t) { return put_ConnectionString(t); });
    case 2:
      return int_property(flags, params, result, arg_err, [this](std::int32_t* o) { return get_LoginPrompt(o); },
                          [this](std::int32_t v) { return put_LoginPrompt(v); });
    default:
      return int_property(flags, params, result, arg_err, [this](std::int32_t* o) { return get_Connected(o); },
                          [this](std::int32_t v) { return put_Connected(v); });
  }
}

// The print options.

PrintOptionsObject::PrintOptionsObject()
    : Dual(IID_IRepPrintOptions, {{"ShowDialog", 1, MemberKind::property, 0},
                                  {"PaperSource", 2, MemberKind::property, 0},
                                  {"Collate", 3, MemberKind::property, 0},
                                  {"PageNumbers", 4, MemberKind::property, 0},
                                  {"Reverse", 5, MemberKind::property, 0},
                                  {"Copies", 6, MemberKind::property, 0}}) {}

HRESULT PrintOptionsObject::get_ShowDialog(std::int32_t* out) { return int_result(show_dialog, out); }
HRESULT PrintOptionsObject::put_ShowDialog(std::int32_t on) {
  show_dialog = on ? 1 : 0;
  return S_OK;
}
HRESULT PrintOptionsObject::get_PaperSource(std::int32_t* out) { return int_result(paper_source, out); }
HRESULT PrintOptionsObject::put_PaperSource(std::int32_t code) {
  // Stored as given, with no range check.
  paper_source = code;
  return S_OK;
}
HRESULT PrintOptionsObject::get_Collate(std::int32_t* out) { return int_result(collate, out); }
HRESULT PrintOptionsObject::put_Collate(std::int32_t on) {
  collate = on ? 1 : 0;
  return S_OK;
}
HRESULT PrintOptionsObject::get_PageNumbers(BSTR* out) {
  if (!out) return E_POINTER;
  *out = rep_bstr(pages);
  return S_OK;
}
HRESULT PrintOptionsObject::put_PageNumbers(BSTR list) {
  std::vector<int> ignored;
  const std::string text = rep_text(list);
  // No report is at hand here, so the list is tested against the largest possible page count. A
  // page beyond the real report passes now and is left out by print_pages. A refused list leaves
  // the old one in place.
  if (!page_selection(text, kMaxPages, &ignored)) return E_INVALIDARG;
  pages = text;
  return S_OK;
}
HRESULT PrintOptionsObject::get_Reverse(std::int32_t* out) { return int_result(reverse, out); }
HRESULT PrintOptionsObject::put_Reverse(std::int32_t on) {
  reverse = on ? 1 : 0;
  return S_OK;
}
HRESULT PrintOptionsObject::get_Copies(std::int32_t* out) { return int_result(copies, out); }
HRESULT PrintOptionsObject::put_Copies(std::int32_t n) {
  // 1 to 99 are accepted; 0 or 100 is refused and the former number stays.
  if (n < 1 || n > 99) return E_INVALIDARG;
  copies = n;
  return S_OK;
}

// The ids follow the constructor's table. Only id 4, PageNumbers, is a text; default serves id 6,
// Copies.
HRESULT PrintOptionsObject::member_call(const Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                                        plat::Variant* result, std::uint32_t* arg_err) {
  using Get = std::function<HRESULT(std::int32_t*)>;
  using Put = std::function<HRESULT(std::int32_t)>;
  switch (member.id) {
    case 1: return int_property(flags, params, result, arg_err, Get([this](auto* o) { return get_ShowDialog(o); }), Put([this](auto v) { return put_ShowDialog(v); }));
    case 2: return int_property(flags, params, result, arg_err, Get([this](auto* o) { return get_PaperSource(o); }), Put([this](auto v) { return put_PaperSource(v); }));
    case 3: return int_property(flags, params, result, arg_err, Get([this](auto* o) { return get_Collate(o); }), Put([this](auto v) { return put_Collate(v); }));
    case 4:
      return text_property(flags, params, result, arg_err, [this](BSTR* o) { return get_PageNumbers(o); },
                           [this](BSTR t) { return put_PageNumbers(t); });
    case 5: return int_property(flags, params, result, arg_err, Get([this](auto* o) { return get_Reverse(o); }), Put([this](auto v) { return put_Reverse(v); }));
    default: return int_property(flags, params, result, arg_err, Get([this](auto* o) { return get_Copies(o); }), Put([this](auto v) { return put_Copies(v); }));
  }
}

// Printing.

bool page_selection(const std::string& list, int count, std::vector<int>* out) {
  out->clear();
  // An empty list or one of spaces only means all pages; with a count of 0 that is a true result
  // with nothing chosen.
  if (list.find_first_not_of(' ') == std::string::npos) {
    for (int p = 1; p <= count; ++p) out->push_back(p);
    return true;
  }
  std::size_t at = 0;
  // The test is <= so that an empty item after a final comma is still looked at: "1," comes back
  // with at equal to the size, reads no number and is refused, as "1,,2" is. After the last item
  // at is size + 1, which ends the loop.
  while (at <= list.size()) {
    const std::size_t end = std::min(list.find(',', at), list.size());
    const std::string item = list.substr(at, end - at);
    int first = 0, last = 0;
    char tail = 0;
    // The number of values read tells the form: "3" gives 1 and last is copied from first, "3-4"
    // gives 2, and "3-4x" gives 3 through tail and is refused.
    const int n = std::sscanf(item.c_str(), " %d - %d %c", &first, &last, &tail);
    if (n == 1) last = first;
    if ((n != 1 && n != 2) || first < 1 || last < first || last > kMaxPages) {
      out->clear();
      return false;
    }
    // Pages past the count are dropped silently: with 5 pages "2-9" gives 2, 3, 4, 5 and "7" gives
    // nothing, yet the result is true. Items keep the order written, and a page named twice is
    // chosen twice.
    for (int p = first; p <= std::min(last, count); ++p) out->push_back(p);
    at = end + 1;
  }
  return true;
}

bool print_pages(const PreparedReport& report, const std::string& pages, std::string* error) {
  // Loaded on the first call and kept for the life of the process.
  static plat::DynLib* repvex = new plat::DynLib(plat::DynLib::load("Repvex.DLL"));
  const auto create = repvex->function<RepCreateReportsFn>("_CreateReports");
  if (!create) {
    *error = "the report forms library is missing";
    return false;
  }
  std::vector<int> chosen;
  // A list can read well and still choose nothing, so emptiness is tested apart from the result.
  if (!page_selection(pages, static_cast<int>(report.pages.size()), &chosen) || chosen.empty()) {
    *error = "no pages to print";
    return false;
  }
  // Every page but the last is filled to a whole page, so that the text
  // report breaks its pages where the layout did.
  std::string text;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // Chosen pages count from 1, the vector from 0; page_selection keeps them within 1 and the
    // page count.
    const auto& page = report.pages[static_cast<std::size_t>(chosen[i] - 1)];
    for (const std::string& line : page) text += line + "\r\n";
    if (i + 1 < chosen.size())
      for (std::size_t l = page.size(); l < static_cast<std::size_t>(kLinesPerPage); ++l) text += "\r\n";
  }
  create(nullptr, "TxtRep", report.title.c_str(), text.c_str());
  return true;
}

}  // namespace repengine
