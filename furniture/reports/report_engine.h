// The report engine's wrapper: creates the engine object through the
// platform's class table, checks its version (registering its server once
// when needed), listens to its events, and makes the engine calls of a report
// run. Without an engine every operation answers 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/connection.h"
#include "platform/ui/ui.h"
#include "repengine/repengine.h"

// What the wrapper asks of the layers above: the wait window shown while a
// report is prepared. Empty: no window.
struct REPORT_ENGINE_SEAMS {
  void (*wait_start)(const char* caption);
  void (*wait_stop)();
};
extern REPORT_ENGINE_SEAMS report_engine_seams;

// The event sink: accepts every event of the engine's event interface and
// does nothing with it. Counts the calls for whoever wants to know.
class CfrxReportEvents final : public plat::IDispatch {
 public:
  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return ++refs_; }
  std::uint32_t Release() override;
  HRESULT GetTypeInfoCount(std::uint32_t* count) override;
  HRESULT GetTypeInfo(std::uint32_t, plat::LCID, plat::ITypeInfo** out) override;
  HRESULT GetIDsOfNames(const plat::IID&, const OLECHAR* const*, std::uint32_t count, plat::LCID,
                        plat::DISPID* ids) override;
  HRESULT Invoke(plat::DISPID id, const plat::IID&, plat::LCID, std::uint16_t, plat::DISPPARAMS*, plat::Variant*,
                 plat::EXCEPINFO*, std::uint32_t*) override;
  int calls = 0;

 private:
  ~CfrxReportEvents() = default;
  std::uint32_t refs_ = 1;
};

class CReportEngine {
 public:
  CReportEngine();
  ~CReportEngine();
  CReportEngine(const CReportEngine&) = delete;
  CReportEngine& operator=(const CReportEngine&) = delete;

  bool HasEngine() const { return report_ != nullptr; }
  // The engine's version text; empty without an engine.
  std::string GetVersion();
  int LoadReport(const char* file);
  int LoadPrepared(const char* file);
  int SavePrepared(const char* file);
  int Prepare(int mode);
  int SetVariableText(const char* name, const char* text);
  int SetVariableNumber(const char* name, double value);
  int SetConnection(const char* component, const char* connection);
  // Prepares under the wait window with the owner disabled.
  int Show(int mode, plat::WindowHandle owner, const char* caption);
  int Print(int first, int second);

  HRESULT last_result() const { return hr_; }
  repengine::IRepReport* report() const { return report_; }
  const CfrxReportEvents* sink() const { return sink_; }

 private:
  bool attach();
  void release();

  HRESULT hr_ = S_OK;
  repengine::IRepReport* report_ = nullptr;
  repengine::IRepDesign* second_ = nullptr;
  plat::IConnectionPointContainer* container_ = nullptr;
  CfrxReportEvents* sink_ = nullptr;
  plat::IConnectionPoint* point_ = nullptr;
  std::uint32_t cookie_ = 0;
};

// Loads the engine's library from the program folder and registers it; 1
// when its registration answered 0, else 0 with message 13001.
int LoadReportEngine();
// Registers (or unregisters) a server library of the program folder; with
// `report` says so in message 13001. 1 on success.
int RegisterReportEngineServer(const char* file, int report, int do_register);
// Message 13001: text 13946 with item n of 13945.
void ShowReportEngineError(int n);
