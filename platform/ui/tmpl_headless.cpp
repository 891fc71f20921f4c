#include "platform/ui/tmpl_headless.h"

namespace plat {

namespace {
class HeadlessTmplHost final : public TmplHost {
 public:
  int run_modal(WindowHandle, const char*, TmplProc, void*, std::intptr_t) override { return TMPL_MISSING; }
  TmplDialog* create_modeless(WindowHandle, const char*, TmplProc, void*, std::intptr_t) override { return nullptr; }
  void destroy_modeless(TmplDialog*) override {}
  std::vector<TmplDialog*> modeless() override { return {}; }
};
}  // namespace

TmplHost& headless_tmpl_host() {
  static HeadlessTmplHost host;
  return host;
}

bool tmpl_parse_ui(const std::string&, TmplDialogDesc&, std::string* error) {
  if (error) *error = "not read yet";
  return false;
}

}  // namespace plat
