/*
 * Drives a COM report engine for one report run and turns each engine call into a 1 or 0 answer.
 * The constructor creates the engine object, compares its version with the expected text and
 * connects an event sink; if any of this fails, no engine pointer is kept and later operations
 * answer 0. Calls go through engine_call, which leaves the last HRESULT in hr_. Text enters as
 * Windows-1251 and is converted to BSTR for the length of a call. Registration loads a server
 * library from the program folder and keeps it loaded for the life of the process.
 */
#include "furniture/reports/report_engine.h"

#include <chrono>
#include <cstdlib>
#include <exception>
#include <thread>
#include <vector>

#include "core/app/appsvc.h"
#include "core/app/product.h"
#include "core/files/filetest.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "platform/com/classes.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"

// Static storage starts both pointers at null, so Show works without a wait window until a layer
// above fills them.
REPORT_ENGINE_SEAMS report_engine_seams;

namespace {

constexpr int kEngMsgBare = 13001, kEngErrorList = 13945, kEngErrorText = 13946, kEngRegistered = 13947, kEngVersionList = 13975;
constexpr std::int32_t kEngPaperSource = 1522;
// Windows error numbers of the library load's failures.
constexpr unsigned kEngErrFileNotFound = 2, kEngErrBadFormat = 193, kEngErrProcNotFound = 127;

using DllEntryFn = HRESULT (*)();

// A wide text of a Windows-1251 one, freed with the holder.
class Wide {
 public:
  // Null becomes an empty string, so callers may pass optional names straight through. The holder
  // must be a local that outlives the engine call using it.
  explicit Wide(const char* text) {
    const std::u16string u = plat::cp1251_to_utf16(text ? text : "");
    b_ = SysAllocStringLen(u.data(), static_cast<std::uint32_t>(u.size()));
  }
  ~Wide() { SysFreeString(b_); }
  Wide(const Wide&) = delete;
  Wide& operator=(const Wide&) = delete;
  operator BSTR() const { return b_; }

 private:
  BSTR b_;
};

// An engine call: 1 when it succeeded; anything thrown is a failure.
template <class Call>
int engine_call(HRESULT* hr, Call&& call) {
  // SUCCEEDED accepts every non-negative HRESULT, so S_FALSE also counts as 1. A std::exception
  // becomes E_FAIL, which lets callers run their cleanup after the call.
  try {
    *hr = call();
  } catch (const std::exception&) {
    *hr = E_FAIL;
  }
  return SUCCEEDED(*hr) ? 1 : 0;
}

// A server library stays loaded once loaded: its objects and those of the
// libraries under it may outlive the call that registered it.
void keep_loaded(plat::DynLib lib) {
  // The vector is allocated and never deleted on purpose: a plain static would unload the
  // libraries during exit, while objects from them might still be alive.
  static auto* kept = new std::vector<plat::DynLib>;
  if (lib.loaded()) kept->push_back(std::move(lib));
}

template <class T>
void release_null(T*& p) {
  // Clearing the pointer makes a second release harmless, which CReportEngine::release relies on
  // when attach stopped halfway.
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

// The sink.

HRESULT CfrxReportEvents::QueryInterface(const plat::IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The event interface is answered with the same pointer as IDispatch, because its events arrive
  // through Invoke. Each successful answer adds a reference the caller must release.
  if (iid != plat::IID_IUnknown && iid != plat::IID_IDispatch && iid != repengine::DIID_IRepEvents)
    return E_NOINTERFACE;
  AddRef();
  *out = this;
  return S_OK;
}

std::uint32_t CfrxReportEvents::Release() {
  // The count starts at 1 for the creator, and the destructor is private, so the sink must be made
  // with new and given up only through Release.
  const std::uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CfrxReportEvents::GetTypeInfoCount(std::uint32_t* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT CfrxReportEvents::GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT CfrxReportEvents::GetIDsOfNames(const plat::IID&, const OLECHAR* const*, std::uint32_t count, plat::LCID,
                                        plat::DISPID* ids) {
  // Names are never resolved: events are known by number alone, and each requested id is filled in
  // as unknown.
  for (std::uint32_t i = 0; ids && i < count; ++i) ids[i] = plat::DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT CfrxReportEvents::Invoke(plat::DISPID id, const plat::IID&, plat::LCID, std::uint16_t, plat::DISPPARAMS*,
                                 plat::Variant*, plat::EXCEPINFO*, std::uint32_t*) {
  // Event numbers run from 1 to REP_EV_COUNT inclusive; others are refused and not counted.
  if (id < 1 || id > repengine::REP_EV_COUNT) return DISP_E_MEMBERNOTFOUND;
  ++calls;
  return S_OK;
}

// The wrapper.

CReportEngine::CReportEngine() {
  // At most two attempts are made. The first may end in registering the server, either because the
  // class is unknown or because the version differs, and then the loop tries again. For example,
  // an unknown class registers on attempt 0; if attempt 1 then finds the wrong version, the
  // message is shown and no engine is kept.
  for (int attempt = 0;; ++attempt) {
    hr_ = plat::CoCreateInstance(repengine::CLSID_Report, nullptr, plat::CLSCTX_ALL, repengine::IID_IRepReport,
                                 reinterpret_cast<void**>(&report_));
    if (FAILED(hr_)) {
      // A class never registered here is registered from the program folder once.
      if (hr_ == REGDB_E_CLASSNOTREG && attempt == 0 && LoadReportEngine()) continue;
      report_ = nullptr;
      ShowReportEngineError(3);
      return;
    }
    const char* wanted = txt_res_field(kEngVersionList, 1);
    if (GetVersion() == (wanted ? wanted : "")) {
      // A failed attach drops the report as well, so HasEngine answers false; hr_ still holds the
      // step that failed.
      if (!attach()) release();
      return;
    }
    // The object of the wrong version is let go before the library is registered and a new object
    // is made.
    release_null(report_);
    if (attempt == 0 && LoadReportEngine()) continue;
    const char* head = txt_res_field(kEngVersionList, 0);
    msg_show(kEngMsgBare, (std::string(head ? head : "") + (wanted ? wanted : "")).c_str(), 0);
    return;
  }
}

// Stops at the first failing step and leaves the pointers obtained so far in the members; the
// caller must then call release.
bool CReportEngine::attach() {
  if (FAILED(hr_ = report_->QueryInterface(repengine::IID_IRepDesign, reinterpret_cast<void**>(&second_))))
    return false;
  // This first reference belongs to sink_ and is given up in release, apart from any reference the
  // connection point takes in Advise.
  sink_ = new CfrxReportEvents;
  if (FAILED(hr_ = report_->QueryInterface(plat::IID_IConnectionPointContainer, reinterpret_cast<void**>(&container_))))
    return false;
  if (FAILED(hr_ = container_->FindConnectionPoint(repengine::DIID_IRepEvents, &point_))) return false;
  return SUCCEEDED(hr_ = point_->Advise(sink_, &cookie_));
}

void CReportEngine::release() {
  release_null(container_);
  // The sink is disconnected while the connection point is still held. A zero cookie means Advise
  // never succeeded, so there is nothing to undo.
  if (point_ && cookie_) point_->Unadvise(cookie_);
  cookie_ = 0;
  release_null(point_);
  release_null(second_);
  release_null(sink_);
  release_null(report_);
}

CReportEngine::~CReportEngine() { release(); }

std::string CReportEngine::GetVersion() {
  if (!report_) return {};
  BSTR version = nullptr;
  if (!engine_call(&hr_, [&] { return report_->get_Version(&version); })) return {};
  // A null BSTR is a valid empty string with length 0, so it gives an empty version. The engine
  // hands over ownership of the text, hence the SysFreeString below.
  std::string out = plat::utf16_to_cp1251(std::u16string_view(version ? version : u"", SysStringLen(version)));
  SysFreeString(version);
  return out;
}

int CReportEngine::LoadReport(const char* file) {
  if (!report_) return 0;
  Wide name(file);
  return engine_call(&hr_, [&] { return report_->LoadReportFromFile(name); });
}

int CReportEngine::LoadPrepared(const char* file) {
  if (!report_) return 0;
  Wide name(file);
  return engine_call(&hr_, [&] { return report_->LoadPreparedReportFromFile(name); });
}

int CReportEngine::SavePrepared(const char* file) {
  if (!report_) return 0;
  Wide name(file);
  return engine_call(&hr_, [&] { return report_->SavePreparedReportToFile(name); });
}

int CReportEngine::Prepare(int mode) {
  if (!report_) return 0;
  return engine_call(&hr_, [&] { return report_->PrepareReport(mode); });
}

int CReportEngine::SetVariableText(const char* name, const char* text) {
  if (!report_) return 0;
  Wide n(name);
  // Null text is sent as an empty text value, so the variable is still set.
  const plat::Variant value = plat::Variant::from_text(plat::cp1251_to_utf16(text ? text : ""));
  return engine_call(&hr_, [&] { return report_->SetVariable(n, value); });
}

int CReportEngine::SetVariableNumber(const char* name, double value) {
  if (!report_) return 0;
  Wide n(name);
  return engine_call(&hr_, [&] { return report_->SetVariable(n, plat::Variant::from_r8(value)); });
}

int CReportEngine::SetConnection(const char* component, const char* connection) {
  if (!report_ || !second_) return 0;
  // The steps share one lambda, so the first failing HRESULT ends the work and lands in hr_, while
  // the ComPtr and Wide locals free themselves on each way out.
  return engine_call(&hr_, [&]() -> HRESULT {
    // The component class must be there; an object without the interface will do.
    repengine::IRepDatabase* probe = nullptr;
    HRESULT hr = plat::CoCreateInstance(repengine::CLSID_Database, nullptr, plat::CLSCTX_ALL,
                                        repengine::IID_IRepDatabase, reinterpret_cast<void**>(&probe));
    release_null(probe);
    if (FAILED(hr) && hr != E_NOINTERFACE) return hr;
    plat::ComPtr<plat::IDispatch> databases, bands, found;
    // Only success matters here: a failure to get either collection ends the call before the
    // component is looked up or changed.
    if (FAILED(hr = second_->get_Databases(databases.put())) || FAILED(hr = second_->get_DataBands(bands.put())))
      return hr;
    Wide name(component);
    if (FAILED(hr = second_->FindObject(name, found.put()))) return hr;
    plat::ComPtr<repengine::IRepDatabase> db;
    if (FAILED(hr = found->QueryInterface(repengine::IID_IRepDatabase, db.put_void()))) return hr;
    Wide text(connection);
    // The component is closed before its connection text is replaced, and the login prompt is
    // turned off before it is opened again, so opening does not stop to ask. The result of that
    // last opening is the method's answer.
    if (FAILED(hr = db->put_Connected(0)) || FAILED(hr = db->put_ConnectionString(text)) ||
        FAILED(hr = db->put_LoginPrompt(0)))
      return hr;
    return db->put_Connected(1);
  });
}

int CReportEngine::Show(int mode, plat::WindowHandle owner, const char* caption) {
  if (!report_) return 0;
  // The wait window is used only when both hooks are set, so a window that was started can be
  // stopped.
  const bool waiting = report_engine_seams.wait_start && report_engine_seams.wait_stop;
  if (waiting) report_engine_seams.wait_start(caption);
  if (owner) plat::ui().window_enable(owner, false);
  const int ok = Prepare(mode);
  // The owner is enabled again before the result is looked at; otherwise a failed preparation
  // would leave it disabled.
  if (owner) plat::ui().window_enable(owner, true);
  if (waiting) report_engine_seams.wait_stop();
  if (!ok) return 0;
  // Lets the wait window go before anything else is shown.
  if (waiting) std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return 1;
}

int CReportEngine::Print(int first, int second) {
  if (!report_) return 0;
  return engine_call(&hr_, [&]() -> HRESULT {
    plat::ComPtr<plat::IDispatch> object;
    plat::ComPtr<repengine::IRepPrintOptions> options;
    HRESULT hr = report_->get_PrintOptions(object.put());
    if (FAILED(hr) || FAILED(hr = object->QueryInterface(repengine::IID_IRepPrintOptions, options.put_void())))
      return hr;
    // `first` decides whether the print dialog shows and `second` is the number of copies:
    // Print(0, 1) prints one copy without asking.
    if (FAILED(hr = options->put_ShowDialog(first)) || FAILED(hr = options->put_Copies(second))) return hr;
    char info[260] = "";
    app_product_info(17, info);
    // Product field 17 acts as a switch: atof gives 0 for an empty or non-numeric text, and the
    // paper source then stays as it was.
    if (std::atof(info) != 0) {
      std::int32_t source = 0;
      if (FAILED(hr = options->get_PaperSource(&source)) || FAILED(hr = options->put_PaperSource(kEngPaperSource)))
        return hr;
    }
    return report_->PrintReport();
  });
}

// Loading, registering, errors.

int LoadReportEngine() {
  // The message joins the step with an error number: a missing library reads 1.2, one that exists
  // but won't load 1.193, and one without the entry point 2.127.
  auto fail = [](int step, unsigned code) {
    msg_show(kEngMsgBare, plat::c_format("FastReport using internal error: %d.%u", step, code).c_str(), 0);
    return 0;
  };
  plat::DynLib lib = lib_load_program_folder(repengine::kLibraryFile);
  if (!lib.loaded()) {
    const std::string path = plat::program_folder() + plat::shared_object_name(repengine::kLibraryFile);
    return fail(1, file_exists(plat::utf8_to_cp1251(path).c_str(), 0) ? kEngErrBadFormat : kEngErrFileNotFound);
  }
  const auto reg = lib.function<DllEntryFn>("DllRegisterServer");
  if (!reg) return fail(2, kEngErrProcNotFound);
  const HRESULT hr = reg();
  // The library is kept before the result is tested, since its code has already run and may have
  // left objects behind, even when registration failed.
  keep_loaded(std::move(lib));
  // Any non-zero result is a failure here, S_FALSE included, while RegisterReportEngineServer
  // accepts every non-negative one.
  if (hr != 0) return fail(3, static_cast<unsigned>(hr));
  return 1;
}

int RegisterReportEngineServer(const char* file, int report, int do_register) {
  if (!file || !*file) return 0;
  char path[260];
  path_in_program_folder(path, plat::shared_object_name(file).c_str());
  // A missing file is a quiet 0; `report` brings a message only on success.
  if (!file_exists(path, 0)) return 0;
  plat::DynLib lib = plat::DynLib::load_path(plat::cp1251_to_utf8(path));
  const auto entry = lib.function<DllEntryFn>(do_register ? "DllRegisterServer" : "DllUnregisterServer");
  const bool ok = entry && entry() >= 0;
  keep_loaded(std::move(lib));
  if (ok && report) msg_show(kEngMsgBare, plat::c_format(txt_load(kEngRegistered), file).c_str(), 1);
  return ok ? 1 : 0;
}

void ShowReportEngineError(int n) {
  const char* reason = txt_res_field(kEngErrorList, n);
  msg_show(kEngMsgBare, plat::c_format(txt_load(kEngErrorText), reason ? reason : "").c_str(), 0);
}
