// The template host on real widgets (platform/ui/dlg_template.h): Designer
// forms made by the UI loader. Installed with the Qt backend.
#pragma once

#include "platform/ui/dlg_template.h"

namespace plat::qtui {

TmplHost& qt_tmpl_host();

}  // namespace plat::qtui
