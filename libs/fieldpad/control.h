// The control as an object: its properties and methods by dispatch id over the rows,
// its event connection, and its window, which the toolkit half makes.
#pragma once

#include <atomic>
#include <functional>

#include "libs/fieldpad/model.h"
#include "platform/com/control.h"
#include "platform/com/table_dispatch.h"

namespace fieldpad {

class Control final : public plat::TableDispatch,
                      public IFieldpadEventSource,
                      public plat::IControlWindow,
                      public plat::IControlScript,
                      public plat::IControlDraw {
 public:
  // make_window: the toolkit's window over the rows (null: the control has none).
  explicit Control(std::function<void*(void* parent, Model& model)> make_window);

  HRESULT QueryInterface(const plat::IID& iid, void** out) override;
  std::uint32_t AddRef() override { return TableDispatch::AddRef(); }
  std::uint32_t Release() override { return TableDispatch::Release(); }

  HRESULT Advise(IFieldpadEvents* sink) override;
  void* CreateControlWindow(void* parent) override;
  // The answer script's rows: {category, caption}, or {caption} for the first
  // row of that caption.
  bool ScriptSetRow(const std::vector<std::string>& path, const std::string& text) override;
  bool ScriptPressRow(const std::vector<std::string>& path) override;
  // Headless: the list as ListView draws it at the surface's size.
  void DrawControl(plat::Surface2D& surface) override;

  Model& model() { return model_; }
  // Controls alive in the process (DllCanUnloadNow).
  static int alive();

 protected:
  HRESULT invoke_member(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params,
                        plat::Variant* result, plat::EXCEPINFO* excep, std::uint32_t* arg_err) override;

 private:
  int script_row(const std::vector<std::string>& path) const;
  HRESULT property(const plat::Member& member, std::uint16_t flags, plat::DISPPARAMS& params, plat::Variant* result,
                   std::uint32_t* arg_err);
  ~Control() override;
  Model model_;
  std::function<void*(void*, Model&)> make_window_;
};

}  // namespace fieldpad
