// The headless template host: reads the template's .ui document into its
// control table and runs the procedure under the answer script's dialog steps
// (the same steps the Qt host applies to real widgets), then Enter, Esc, close.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"

namespace plat {

// The headless host that serves when no other is installed.
TmplHost& headless_tmpl_host();

// What every host does with a modal template under the answer script: the
// next dialog's steps, then Enter, Esc and the close box while the dialog is
// open; a refused step is journalled under the template's name.
void tmpl_play_script(const char* name, const std::function<bool(const HeadlessUi::DialogStep&)>& step,
                      const std::function<bool()>& ended);

// A SetRow or PressRow step on an Object control's object, through its
// IControlScript; false when the object has none or refuses the step.
bool tmpl_object_step(IUnknown* object, const HeadlessUi::DialogStep& step);
// A grid step handed to a grid control's hook as its TMPL_GRID_* message;
// false when the hook does not take it.
bool tmpl_grid_step(const HeadlessUi::DialogStep& step,
                    const std::function<bool(unsigned, std::uintptr_t, std::intptr_t)>& to_hook);

// A host's modeless dialog taken out of its list (null when it is not there).
template <class Dialog>
std::unique_ptr<Dialog> tmpl_take(std::vector<std::unique_ptr<Dialog>>& dialogs, const TmplDialog* which) {
  for (auto it = dialogs.begin(); it != dialogs.end(); ++it)
    if (it->get() == which) {
      std::unique_ptr<Dialog> d = std::move(*it);
      dialogs.erase(it);
      return d;
    }
  return nullptr;
}

}  // namespace plat
