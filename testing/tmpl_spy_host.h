// A template host for dialog tests: runs the headless host and shows the test
// each message of the dialog run through it, after its procedure handled it,
// while the dialog and its pages are up.
#pragma once

#include <functional>

#include "platform/ui/tmpl_headless.h"

namespace ordel_test {

class TmplSpyHost final : public plat::TmplHost {
 public:
  using Seen = std::function<void(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam)>;

  // Installed for the spy's lifetime.
  TmplSpyHost() { plat::tmpl_set_host(this); }
  ~TmplSpyHost() override { plat::tmpl_set_host(nullptr); }
  TmplSpyHost(const TmplSpyHost&) = delete;
  TmplSpyHost& operator=(const TmplSpyHost&) = delete;

  // Called for every message of the dialogs run; may be changed between runs.
  Seen seen;

  int run_modal(plat::WindowHandle owner, const char* name, plat::TmplProc proc, void* context,
                std::intptr_t param) override {
    Run run{this, proc, context};
    return plat::headless_tmpl_host().run_modal(owner, name, &spy, &run, param);
  }
  plat::TmplDialog* create_modeless(plat::WindowHandle, const char*, plat::TmplProc, void*, std::intptr_t) override {
    return nullptr;
  }
  void destroy_modeless(plat::TmplDialog*) override {}
  std::vector<plat::TmplDialog*> modeless() override { return {}; }

 private:
  struct Run {
    TmplSpyHost* host;
    plat::TmplProc proc;
    void* context;
  };
  static std::intptr_t spy(plat::TmplDialog& d, unsigned message, std::uintptr_t w, std::intptr_t l, void* context) {
    auto* run = static_cast<Run*>(context);
    const std::intptr_t answer = run->proc(d, message, w, l, run->context);
    if (run->host->seen) run->host->seen(d, message, w);
    return answer;
  }
};

}  // namespace ordel_test
