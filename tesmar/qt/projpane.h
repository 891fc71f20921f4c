// The project pane "Состав": the tree of what the project manager has open
// (a project or a module set and their modules) and its commands: a
// project's properties, adding, removing and re-pointing its modules, a
// set's modules added, changed, saved to a file, replaced and deleted, and
// closing either. Its form is template 134, its pictures bitmap 159.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace tesmar::qt {

class MainFrame;

enum PaneCommand : int {
  kPaneProjectProperties = 32852,
  kPaneProjectAdd = 32826,
  kPaneProjectClose = 32851,
  kPaneModuleRemove = 32827,
  kPaneModuleRepoint = 32854,
  kPaneSetAdd = 32829,
  kPaneSetClose = 32831,
  kPaneSetModuleProperties = 32832,
  kPaneSetModuleSaveAs = 32833,
  kPaneSetModuleDelete = 32830,
  kPaneSetModuleReplace = 32834,
};

class ProjectPane final : public QWidget {
 public:
  ProjectPane(MainFrame& frame, QWidget* parent);

  // Kind 2 a project, kind 1 a module set: 1 when the tree was filled.
  int FillTree(int kind, const std::string& path);
  // The menu of the selected item (156, 201, 169 or 171; 0 none), and its
  // command run on the selected item as a pick of that menu would.
  int menu_for_selection();
  void command(int id);
  // A double click: opens the selected module.
  void open_selected();

  QTreeWidget* tree() const { return tree_; }

  // The pane asks the dock for no size of its own: the frame's layout decides.
  QSize sizeHint() const override { return {}; }
  QSize minimumSizeHint() const override { return {}; }
  const std::string& selected_module() const { return selected_; }

 private:
  void reset();
  void context_menu();
  QTreeWidgetItem* root() const;
  bool running() const;
  bool has_child(const std::string& text) const;
  void add_to_project();
  void repoint();
  void set_add();
  void set_properties();
  void set_save_as();
  void set_replace();
  void set_delete();
  // A module chosen for the project: a file, or a set's module through dialog
  // 157 ("path;name"); a choice refused() turns down offers the dialog again.
  // False when cancelled or the file is of no kind.
  bool choose_module(std::string& name, int& image, bool& set_module,
                     const std::function<bool(const std::string&)>& refused);
  // The selected set module and its name; null (with the message when
  // refuse_open) for a module open in an editor.
  QTreeWidgetItem* selected_set_module(std::string& name, bool refuse_open);
  // The pane's file dialog (under the fade); false when cancelled.
  bool choose(const char* title, const char* filter, const char* name, bool save, std::string& path);

  MainFrame& frame_;
  QTreeWidget* tree_ = nullptr;
  std::string selected_;
};

}  // namespace tesmar::qt
