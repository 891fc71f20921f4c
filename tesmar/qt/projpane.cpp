/*
 * Shows the open project or module set as a tree of one root with its modules below, and runs the
 * commands picked on it. FillTree builds the tree, menu_for_selection turns the current item and
 * the manager's open kind into a menu number, and command passes the picked id to its handler. A
 * handler reads the current item, asks through a dialog where it needs to, has the core change the
 * file at open_path, and touches the tree only once that has succeeded. Item texts double as the
 * module names given to the core, so they must stay exact.
 */
#include "tesmar/qt/projpane.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeWidget>
#include <QUiLoader>
#include <QVBoxLayout>
#include <cstdlib>

#include "platform/qt/qt_text.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/embedded_res.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/projitems.h"
#include "tesmar/core/store.h"
#include "tesmar/qt/controls.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/menus.h"
#include "tesmar/qt/projdlgs.h"
#include "tesmar/qt/seams.h"

namespace tesmar::qt {
namespace {

// The root of an empty pane (the second letter is the Cyrillic "о").
const char* const kNoProjectText = "N\xEE Project";

using plat::qtui::qstr;

// A null item gives an empty string. Otherwise the Qt text goes back to Windows-1251, the form in
// which names are compared here and handed to the core.
std::string text_of(const QTreeWidgetItem* item) { return item ? plat::qtui::cp1251(item->text(0)) : std::string(); }

// The pane's pictures: bitmap 159, 16-pixel images, white transparent.
const std::vector<QIcon>& pictures() {
  // Built on the first call and shared afterwards. Without the resource the strip stays null with
  // width 0, so the list is empty and items go without icons.
  static const std::vector<QIcon> icons = [] {
    std::vector<QIcon> out;
    std::string_view png;
    QImage strip;
    if (plat::program_resources().picture("159", png))
      strip.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<uint>(png.size()), "PNG");
    // The strip's width sets the count: 80 pixels give images 0 to 4, starting at x = 0, 16, 32,
    // 48 and 64.
    for (int i = 0; i * 16 < strip.width(); ++i) {
      // The loop below needs the alpha byte of ARGB32: the mask 0xFFFFFF compares colour without
      // alpha, and writing 0 makes a white pixel fully transparent.
      QImage one = strip.copy(i * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
          if ((one.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) one.setPixel(x, y, 0);
      out.emplace_back(QPixmap::fromImage(one));
    }
    return out;
  }();
  return icons;
}

void set_image(QTreeWidgetItem* item, int image) {
  // The number is stored even when no picture belongs to it; the icon then stays as it was.
  item->setData(0, Qt::UserRole, image);
  if (image >= 0 && image < static_cast<int>(pictures().size())) item->setIcon(0, pictures()[static_cast<std::size_t>(image)]);
}

QTreeWidgetItem* make_item(const std::string& text, int image) {
  auto* item = new QTreeWidgetItem(QStringList{qstr(text)});
  set_image(item, image);
  return item;
}

}  // namespace

ProjectPane::ProjectPane(MainFrame& frame, QWidget* parent) : QWidget(parent), frame_(frame) {
  setObjectName(QStringLiteral("ProjectPane"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  std::string xml;
  if (plat::tmpl_find("#134", xml)) {
    QByteArray bytes(xml.data(), static_cast<qsizetype>(xml.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QUiLoader loader;
    if (QWidget* form = loader.load(&buffer, this)) {
      // The form is only a source for the tree. The tree must move to the pane before the form is
      // deleted, because a widget deletes its children with it.
      tree_ = form->findChild<QTreeWidget*>();
      if (tree_) tree_->setParent(this);
      delete form;
    }
  }
  // Covers a missing template, a failed load and a form without a tree, so the other methods can
  // use tree_ without a null check.
  if (!tree_) tree_ = new QTreeWidget(this);
  tree_->setProperty("ctlId", 1024);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(false);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(tree_);
  connect(tree_, &QTreeWidget::customContextMenuRequested, this, [this] { guarded("pane", [&] { context_menu(); }); });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { guarded("pane", [&] { open_selected(); }); });
  reset();
}

void ProjectPane::reset() {
  tree_->clear();
  tree_->addTopLevelItem(make_item(kNoProjectText, 0));
}

QTreeWidgetItem* ProjectPane::root() const { return tree_->topLevelItemCount() ? tree_->topLevelItem(0) : nullptr; }

bool ProjectPane::running() const {
  // A seam that nobody has set counts as not running, so closing is then allowed.
  const auto& seams = frame_seams();
  return seams.running && seams.running(frame_);
}

int ProjectPane::FillTree(int kind, const std::string& path) {
  // The old tree goes before the read, so a failed read can leave the pane without a root. root()
  // is then null, and callers have to check it.
  tree_->clear();
  const PaneTree t = ReadPaneTree(kind, path, frame_.talk_man().language());
  // A project (kind 2) whose root text is known is shown even when it was not filled, yet the
  // result is still 0. A module set in the same state leaves the tree empty.
  if (!t.filled && !(kind == 2 && !t.root.empty())) return 0;
  QTreeWidgetItem* top = make_item(t.root, 0);
  tree_->addTopLevelItem(top);
  for (const PaneItem& i : t.items) top->addChild(make_item(i.text, i.image));
  top->setExpanded(true);
  tree_->setCurrentItem(top);
  return t.filled ? 1 : 0;
}

// Besides giving the menu, this records a module's name in selected_. The root leaves selected_
// alone, which is why context_menu clears it first. With a project open, a module gives 201 and
// the root 156; with a set open, 171 and 169.
int ProjectPane::menu_for_selection() {
  TalkMan& m = frame_.talk_man();
  QTreeWidgetItem* item = tree_->currentItem();
  if (!m.is_open() || !item) return 0;
  const bool module = item->parent() != nullptr;
  if (module) selected_ = text_of(item);
  if (m.kind() == 2) return module ? 201 : 156;
  if (m.kind() == 1) return module ? 171 : 169;
  return 0;
}

void ProjectPane::context_menu() {
  // The menu is the selected item's, wherever the click was.
  selected_.clear();
  const int menu = menu_for_selection();
  if (menu == 0) return;
  if (const int id = pick_menu_command(this, menu)) command(id);
}

void ProjectPane::open_selected() {
  QTreeWidgetItem* item = tree_->currentItem();
  // Only module items have a parent; the handlers below use the same test to leave the root out.
  if (frame_.talk_man().is_open() && item && item->parent()) frame_.talk_man().OpenModule(text_of(item));
}

bool ProjectPane::has_child(const std::string& text) const {
  QTreeWidgetItem* top = root();
  for (int i = 0; top && i < top->childCount(); ++i)
    if (text_of(top->child(i)) == text) return true;
  return false;
}

bool ProjectPane::choose(const char* title, const char* filter, const char* name, bool save, std::string& path) {
  plat::UiFileDialog dialog;
  dialog.title = title;
  dialog.filter = filter;
  dialog.path = name;
  dialog.save = save;
  bool chosen = false;
  {
    // The cover lives for this block only, so it is gone before the caller shows a message or
    // another dialog.
    FadeCover fade(&frame_, frame_.palette().color(QPalette::Button), frame_.palette().color(QPalette::Dark));
    chosen = plat::ui().choose_file(nullptr, dialog);
  }
  // After a cancel the caller's path keeps its old value.
  if (chosen) path = dialog.path;
  return chosen;
}

void ProjectPane::command(int id) {
  TalkMan& m = frame_.talk_man();
  switch (id) {
    case kPaneProjectProperties:
      RunProjectPropertiesDialog(m);
      return;
    case kPaneProjectAdd:
      return add_to_project();
    case kPaneProjectClose:
    case kPaneSetClose:
      if (running()) return ShowMessage("Завершите выполнение!");
      // The tree goes back to the placeholder only when the manager reports the close as done;
      // otherwise it still shows what is open.
      if (id == kPaneProjectClose ? m.CloseProject() : m.CloseModuleSet()) reset();
      return;
    case kPaneModuleRemove: {
      QTreeWidgetItem* item = tree_->currentItem();
      if (!item || !item->parent()) return;
      // The file comes first, so a failed removal keeps the item. Deleting a QTreeWidgetItem also
      // takes it out of its tree.
      if (RemoveProjectModule(m.open_path(), text_of(item))) delete item;
      return;
    }
    case kPaneModuleRepoint:
      return repoint();
    case kPaneSetAdd:
      return set_add();
    case kPaneSetModuleProperties:
      return set_properties();
    case kPaneSetModuleSaveAs:
      return set_save_as();
    case kPaneSetModuleReplace:
      return set_replace();
    case kPaneSetModuleDelete:
      return set_delete();
    default:
      return;
  }
}

namespace {

// The project's language decides which script files are offered beside *.mdb. Null for another
// language makes choose_module fail before it shows a dialog.
const char* project_filter(int language) {
  if (language == kLangVBScript) return "Элемент для вставки (*.mdb)|*.mdb|Файл для вставки (*.vbs)|*.vbs||";
  if (language == kLangJScript) return "Элемент для вставки (*.mdb)|*.mdb|Файл для вставки (*.js)|*.js||";
  return nullptr;
}

}  // namespace

bool ProjectPane::choose_module(std::string& name, int& image, bool& set_module,
                                const std::function<bool(const std::string&)>& refused) {
  const int language = frame_.talk_man().language();
  const char* filter = project_filter(language);
  if (!filter) return false;
  std::string path;
  // Each pass asks for a file again. Cancelling the set's module list or a refused choice comes
  // back here, while cancelling the file dialog or picking a file of no known kind ends with
  // false. name may have been overwritten by then, so callers use it only after true.
  while (choose("Поиск файла", filter, "*.mdb", false, path)) {
    const ModuleFileKind kind = module_file_kind(path);
    name = path;
    if (kind == ModuleFileKind::other) return false;
    // The dialog turns name from the set's path into "path;name": "a.mdb" with module Main becomes
    // "a.mdb;Main".
    if (kind == ModuleFileKind::module_set && !RunSetContentsDialog(name, language)) continue;
    if (refused && refused(name)) continue;
    // A script file takes picture 1 or 2 by its kind; a set's module uses the project's language
    // code itself as the picture number.
    image = kind == ModuleFileKind::vbs ? 1 : kind == ModuleFileKind::js ? 2 : language;
    set_module = kind == ModuleFileKind::module_set;
    return true;
  }
  return false;
}

void ProjectPane::add_to_project() {
  if (!root()) return;
  std::string name;
  int image = 0;
  bool set_module = false;
  // Returning true after the message sends choose_module back to its file dialog, so the user can
  // pick something else.
  const auto listed = [this](const std::string& n) {
    if (!has_child(n)) return false;
    ShowMessage("Уже вставлен в проект!");
    return true;
  };
  if (!choose_module(name, image, set_module, listed)) return;
  // The tree shows what the project file holds: nothing when it could not be written.
  if (AddProjectModule(frame_.talk_man().open_path(), name, set_module)) root()->addChild(make_item(name, image));
}

void ProjectPane::repoint() {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || !item->parent()) return;
  const std::string old_name = text_of(item);
  std::string name;
  int image = 0;
  bool set_module = false;
  if (!choose_module(name, image, set_module, nullptr)) return;
  // The project file is changed under the old name first; if that fails, the item keeps its text
  // and picture.
  if (!RepointProjectModule(frame_.talk_man().open_path(), old_name, name)) return;
  item->setText(0, qstr(name));
  set_image(item, image);
}

void ProjectPane::set_add() {
  std::string name;
  int language = 0;
  if (!RunModuleDialog(frame_.talk_man().open_path(), false, name, language) || !root()) return;
  // In a set, picture 3 marks a VBScript module and 4 a module of the other language.
  root()->addChild(make_item(name, language == kLangVBScript ? 3 : 4));
}

QTreeWidgetItem* ProjectPane::selected_set_module(std::string& name, bool refuse_open) {
  QTreeWidgetItem* item = tree_->currentItem();
  if (!item || !item->parent()) return nullptr;
  // name is filled before the check for an open editor, so it can be set even when null is
  // returned.
  name = text_of(item);
  if (refuse_open && frame_.talk_man().IsModuleOpen(name)) {
    ShowMessage("Модуль набора открыт на редактирование!");
    return nullptr;
  }
  return item;
}

void ProjectPane::set_properties() {
  TalkMan& m = frame_.talk_man();
  std::string old_name;
  // An open module is accepted here, unlike in the other set handlers, because the manager can be
  // told of its new name below.
  QTreeWidgetItem* item = selected_set_module(old_name, false);
  if (!item) return;
  std::string name = old_name;
  int language = 0;
  if (!RunModuleDialog(m.open_path(), true, name, language) || name == old_name) return;
  item->setText(0, qstr(name));
  // The editor side is still known by the old name, so both names are passed.
  if (m.IsModuleOpen(old_name)) m.RenameOpenModule(old_name, name);
}

void ProjectPane::set_save_as() {
  TalkMan& m = frame_.talk_man();
  std::string name;
  QTreeWidgetItem* item = selected_set_module(name, true);
  if (!item) return;
  ModuleProperties p;
  if (!ReadModuleProperties(m.open_path(), name, p)) return;
  const bool vbs = p.language == "VBScript";
  // Only these two languages have a file type to save as; for another one the command ends without
  // a dialog.
  if (!vbs && p.language != "JScript") return;
  std::string path;
  if (!choose("Сохранить в файл", vbs ? "Файл (*.vbs)|*.vbs||" : "Файл (*.js)|*.js||", vbs ? "*.vbs" : "*.js", true,
              path))
    return;
  ExportModule(m.open_path(), name, path);
}

void ProjectPane::set_replace() {
  TalkMan& m = frame_.talk_man();
  std::string name;
  QTreeWidgetItem* item = selected_set_module(name, true);
  if (!item) return;
  std::string path;
  if (!choose("Поиск файла", "Файл для замены (*.vbs)|*.vbs|Файл для замены (*.js)|*.js||", "*.vbs;*.js", false, path))
    return;
  if (!ReplaceModule(m.open_path(), name, path)) return;
  const ModuleFileKind kind = module_file_kind(path);
  // The new file's kind decides the picture, so replacing a .vbs module with a .js file changes it
  // from 3 to 4.
  if (kind == ModuleFileKind::vbs) set_image(item, 3);
  if (kind == ModuleFileKind::js) set_image(item, 4);
}

void ProjectPane::set_delete() {
  TalkMan& m = frame_.talk_man();
  std::string name;
  QTreeWidgetItem* item = selected_set_module(name, true);
  if (!item) return;
  if (!AskYesNo(plat::c_format("Вы уверены, что необходимо удалить модуль %s?", name.c_str()))) return;
  if (DeleteModule(m.open_path(), name)) delete item;
}

}  // namespace tesmar::qt
