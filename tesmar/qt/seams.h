// What later parts of the workbench fill in: the contents of the panes, the
// new-item and preferences dialogs, and the run commands. Empty, a pane shows
// an empty page and a command is disabled.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tesmar {
class ScriptDocument;
}

namespace tesmar::qt {

class MainFrame;

struct FrameSeams {
  // The page inside a pane (pane ids: 32778, 32810, 147, 32873, 32878, 32824).
  std::function<QWidget*(int pane, QWidget* parent)> pane_page;
  // The new-item dialog: true with a kind (0 project, 1 module set, 2
  // VBScript file, 3 JScript file) and a path.
  std::function<bool(MainFrame& frame, int& kind, std::string& path)> new_item;
  // The preferences dialog; true when confirmed (the look settings are then
  // read again).
  std::function<bool(MainFrame& frame)> preferences;
  // A run or debug command (32806, 32818, 32815, 32821, 32822, 32823) and
  // whether it is enabled now.
  std::function<void(MainFrame& frame, int command)> run_command;
  std::function<bool(MainFrame& frame, int command)> run_enabled;
  // The project pane shows a module set (kind 1) or project (2).
  std::function<bool(MainFrame& frame, int kind, const std::string& path)> project_pane;
  // Whether a script runs now (the panes refuse to close what it uses).
  std::function<bool(MainFrame& frame)> running;
  // A breakpoint of an editor's line was set or cleared (a running script
  // takes it too).
  std::function<void(MainFrame& frame, ScriptDocument& doc, int line, bool on)> breakpoint_toggled;
  // A document got an editor window, or its window is closing: `gone` when
  // the document goes with it (a file's), else it lives on without a window
  // (a module's, kept by the project manager) and may get one again.
  std::function<void(MainFrame& frame, ScriptDocument& doc)> document_opened;
  std::function<void(MainFrame& frame, ScriptDocument& doc, bool gone)> document_closing;
  // A database file that is no module set, opened in the SQL pane; false
  // when it did not open there.
  std::function<bool(MainFrame& frame, const std::string& path)> open_database;
};

FrameSeams& frame_seams();

}  // namespace tesmar::qt
