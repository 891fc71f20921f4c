// The template host on real widgets (platform/ui/dlg_template.h): Designer
// forms made by the UI loader. Installed with the Qt backend.
#pragma once

#include "platform/ui/dlg_template.h"

class QWidget;

namespace plat::qtui {

TmplHost& qt_tmpl_host();

// The widget of a control of a dialog this host made, for a view a layer
// above puts over a placeholder; null for another host's dialog or an id the
// dialog lacks.
QWidget* tmpl_control_widget(TmplDialog& dialog, int id);

}  // namespace plat::qtui
