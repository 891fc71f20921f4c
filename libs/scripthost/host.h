// The script host: owns one engine for the length of one exported call, is its
// site (error boxes, the named item "J7F", the owner window) and is itself the
// host object "J7F" (host_proxy.h adds the members). The debugging host also
// registers a named debug application with the debug manager.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "debugmgr.h"
#include "engines/engine.h"
#include "platform/com/table_dispatch.h"
#include "platform/text/codepage.h"

namespace scrimo {

class CActiveScriptHost : public plat::TableDispatch, public scripteng::ScriptSite {
 public:
  CActiveScriptHost(const plat::IID& iid, std::vector<plat::Member> members);
  ~CActiveScriptHost() override;

  // 1 when the engine runs; the plain host ignores the debug flag.
  virtual int CreateEngine(std::string_view language, int debug_flag);
  // 1 when the text parsed and its global code ran without error.
  int ParseText(std::string_view text);
  // args: count Variants, element 0 the last argument. The engine's result code.
  HRESULT CallFunction(const char* name, plat::Variant* args, int count, plat::Variant* result);
  void GetFunctionNames(std::vector<std::string>& list);
  virtual void ReleaseEngine();

  bool has_engine() const { return engine_ != nullptr; }
  // The 0-based line of this host's last script error; -1 while there was none.
  int last_error_line() const { return last_error_line_; }

  plat::LCID lcid() override { return 9; }
  HRESULT item_info(std::string_view name, scripteng::NamedItem& out) override;
  plat::WindowHandle window() override;
  void on_error(const scripteng::ScriptError& error) override;

 protected:
  // The host's life is its call's, whatever the engine still holds.
  void final_release() override {}

  std::string language_;
  std::unique_ptr<scripteng::ScriptEngine> engine_;

 private:
  int last_error_line_ = -1;
};

class CActiveScriptHostD : public CActiveScriptHost {
 public:
  CActiveScriptHostD(const plat::IID& iid, std::vector<plat::Member> members);
  ~CActiveScriptHostD() override;

  // With register_flag nonzero the application is added to the debug manager
  // and a read-only document is attached.
  int CreateEngine(std::string_view language, int register_flag) override;
  void ReleaseEngine() override;

  const std::shared_ptr<DebugApplication>& application() const { return application_; }

 private:
  std::shared_ptr<DebugApplication> application_;
  std::uint32_t cookie_ = 0;
  std::shared_ptr<DebugDocument> document_;
};

// The message box of the library: caption "Scrimo", OK button.
void show_box(std::string_view text);

}  // namespace scrimo
