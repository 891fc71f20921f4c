// The headless template host: reads the template's .ui document into its
// control table and runs the procedure under the answer script's dialog steps
// (the same steps the Qt host applies to real widgets), then Enter, Esc, close.
#pragma once

#include "platform/ui/dlg_template.h"

namespace plat {

// The headless host that serves when no other is installed.
TmplHost& headless_tmpl_host();

}  // namespace plat
