/*
 * Fills the frame's seams with the project and find panes, the new-item dialog and the
 * preferences. The page seam is chained: panes not made here go to the handler that was installed
 * before. The project seam finds the pane through its dock and reports success only when its tree
 * was filled.
 */
#include "tesmar/qt/projparts.h"

#include <QDockWidget>

#include "tesmar/core/services.h"
#include "tesmar/core/settings.h"
#include "tesmar/qt/findpane.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/projdlgs.h"
#include "tesmar/qt/projpane.h"
#include "tesmar/qt/seams.h"

namespace tesmar::qt {
namespace {

ProjectPane* project_pane_of(MainFrame& frame) {
  QDockWidget* dock = frame.pane(kPaneProject);
  // Null when the dock is absent or holds a page of another type, so callers must check.
  return dock ? dynamic_cast<ProjectPane*>(dock->widget()) : nullptr;
}

bool preferences(MainFrame&) {
  CIni* ini = services().settings.get();
  if (!ini) return false;
  // All look settings are read and only the edited fields replaced, so the rest are written back
  // unchanged.
  LookSettings look = ReadLookSettings(*ini);
  Preferences values;
  values.color_keyword = look.color_keyword;
  values.color_comment = look.color_comment;
  values.color_string = look.color_string;
  values.gui_style = look.gui_style;
  values.font = look.font;
  values.sql = sql_pane_switches();
  if (!RunPreferencesDialog(values)) return false;
  look.color_keyword = values.color_keyword;
  look.color_comment = values.color_comment;
  look.color_string = values.color_string;
  look.gui_style = values.gui_style;
  look.font = values.font;
  // The SQL switches go to the process-wide object and are not part of the look settings written
  // below.
  sql_pane_switches() = values.sql;
  WriteLookSettings(*ini, look);
  return true;
}

}  // namespace

void install_project_parts() {
  FrameSeams& seams = frame_seams();
  // Other parts' pages stay theirs.
  auto others = seams.pane_page;
  seams.pane_page = [others](int pane, QWidget* parent) -> QWidget* {
    if (pane == kPaneProject) {
      // Without a MainFrame as the parent's window no project pane is made, and the request falls
      // through to the earlier handler.
      auto* frame = dynamic_cast<MainFrame*>(parent ? parent->window() : nullptr);
      if (frame) return new ProjectPane(*frame, parent);
    }
    if (pane == kPaneFindFiles) return new FindPane(parent);
    return others ? others(pane, parent) : nullptr;
  };
  seams.project_pane = [](MainFrame& frame, int kind, const std::string& path) {
    ProjectPane* pane = project_pane_of(frame);
    return pane && pane->FillTree(kind, path) == 1;
  };
  seams.new_item = [](MainFrame&, int& kind, std::string& path) { return RunNewItemDialog(kind, path); };
  seams.preferences = preferences;
}

}  // namespace tesmar::qt
