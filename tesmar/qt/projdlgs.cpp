/*
 * Runs the template dialogs for choosing a set's module, adding or editing a module, project
 * properties, creating a new item and preferences. A Run function puts a context on its stack and
 * hands its address to run_dialog with a message procedure, which fills the controls on
 * WM_INITDIALOG and passes OK and Cancel to ok_or_cancel. The context does the reading, checking
 * and saving when OK is pressed, and a refusal keeps the dialog open. Two contexts also receive
 * the field pad's events, so they must be detached from the pad before they go out of scope.
 */
#include "tesmar/qt/projdlgs.h"

#include <QToolTip>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/build.h"
#include "tesmar/core/description.h"
#include "tesmar/core/projitems.h"
#include "tesmar/core/project.h"
#include "tesmar/core/store.h"
#include "tesmar/core/xml.h"
#include "tesmar/qt/fieldpad_host.h"
#include "tesmar/qt/frame.h"

namespace tesmar::qt {
namespace {

using V = plat::Variant;

// A handler of a dialog: what it throws (a control's error among it) is shown
// in a box and the dialog goes on.
template <class F>
void handle(F&& f) {
  guarded("dialog", std::forward<F>(f));
}

// The message procedures call this last in WM_INITDIALOG, so the hook, when one is set, finds the
// controls already filled.
void probe(plat::TmplDialog& d) {
  if (dialog_probe()) dialog_probe()(d);
}

// Searches the dialog's widgets at every depth for the "ctlId" property. A widget without that
// property reads as 0, so 0 is no usable id here. Null comes back when the dialog has no window or
// no widget has the id.
QWidget* control_widget(plat::TmplDialog& d, int id) {
  auto* window = static_cast<QWidget*>(d.handle());
  if (!window) return nullptr;
  for (QWidget* w : window->findChildren<QWidget*>())
    if (w->property("ctlId").toInt() == id) return w;
  return nullptr;
}

// What last_balloon() returns. It is set before the widget is looked up, so a message is recorded
// even when there is no widget to show it at.
Balloon g_balloon;

// A balloon tip at the control, titled "Внимание"; the focus goes there.
void balloon(plat::TmplDialog& d, int id, const char* text) {
  g_balloon = {id, text};
  if (QWidget* w = control_widget(d, id)) {
    const QString tip = QStringLiteral("<b>Внимание</b><br>") + QString::fromStdString(plat::cp1251_to_utf8(text));
    // The tip hangs from the middle of the control's lower edge, at (100, 24) for a control 200
    // wide and 24 high, and stays for 1000 ms.
    QToolTip::showText(w->mapToGlobal(QPoint(w->width() / 2, w->height())), tip, w, QRect(), 1000);
  }
  d.set_focus(id);
}

// The low word of wparam is the control's id; the high word carries the notification code, which
// new_item_proc reads separately.
int command_id(std::uintptr_t wparam) { return static_cast<int>(plat::lo_word(wparam)); }

// OK closes when accepted() says so (what it throws is shown), Cancel always;
// 0 (not handled) for any other command.
std::intptr_t ok_or_cancel(plat::TmplDialog& d, int id, const std::function<bool()>& accepted) {
  if (id == plat::IDCANCEL) {
    d.end(plat::IDCANCEL);
    return 1;
  }
  if (id != plat::IDOK) return 0;
  // Stays false when accepted() throws, so after the error box the dialog is still open with the
  // user's entries.
  bool close = false;
  handle([&] { close = accepted(); });
  if (close) d.end(plat::IDOK);
  return 1;
}

// ---- 157: the set's modules ------------------------------------------------

struct ContentsContext {
  // In and out: holds the set's path at first, and on OK gains a semicolon and the chosen module's
  // name, as in "a.mdb;Main". It points at a copy owned by RunSetContentsDialog.
  std::string* path;
  int language;
};

std::intptr_t contents_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* ctx) {
  auto& c = *static_cast<ContentsContext*>(ctx);
  constexpr int kList = 1026;
  if (message == plat::WM_INITDIALOG) {
    std::vector<std::string> names = ListSetModulesFor(*c.path, c.language);
    std::sort(names.begin(), names.end());  // a sorted list box
    for (const std::string& n : names) d.list_add(kList, n.c_str());
    probe(d);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  return ok_or_cancel(d, command_id(wparam), [&] {
    // Negative when nothing is selected. Otherwise the name is read from the list by this index,
    // so the sorting above needs no mapping back.
    const int at = d.list_selection(kList);
    if (at < 0) return false;  // stays open
    *c.path += ";" + d.list_text(kList, at);
    return true;
  });
}

// ---- 170: a set module ---------------------------------------------------

constexpr const char* kModuleProps = "Свойства модуля";
constexpr const char* kRunDefault = "Запустить по умолчанию";
constexpr const char* kVbsFilter = "Open+*.vbs+*.vbs+Файл (*.vbs)|*.vbs||";
constexpr const char* kJsFilter = "Open+*.js+*.js+Файл (*.js)|*.js||";

// Serves both uses of the dialog: with properties false it adds a module, from a file or as a
// stub; with properties true it edits an existing one. name and language point at the caller's
// variables; ok() writes the name after the store has accepted the change, and the language code
// only for an added module.
struct ModuleContext final : fieldpad::IFieldpadEvents {
  std::string set_path;
  bool properties = false;
  std::string* name = nullptr;
  int* language = nullptr;
  std::string old_name;
  CFieldpad pad;

  void PropertyChanged(const std::string&, const std::string& caption, const V& value) override {
    // Only the language row affects another row, because the file row's filter must match the
    // language.
    if (caption != "Язык") return;
    handle([&] {
      // The value can arrive as text or as a position in the choice list, so both forms are
      // tested; position 0 is VBScript, the first choice given to the row.
      const bool vbs = value.vt() == plat::VT_BSTR ? CFieldpad::text_of(value) == "VBScript" : value.integer() == 0;
      pad.SetHelpValue(kModuleProps, "Файл модуля", CFieldpad::text(vbs ? kVbsFilter : kJsFilter));
    });
  }
  void ButtonClicked(const std::string&, const std::string&, short, V&) override {}

  std::string row(const char* category, const char* caption) { return CFieldpad::text_of(pad.GetValue(category, caption)); }

  // Binds the pad to the dialog's control, attaches this object as the listener, then adds the
  // rows for the mode in use. Category and caption together are the key by which a row is found
  // again, so a caption changed here must change in ok() and PropertyChanged too.
  void init(plat::TmplDialog& d) {
    pad.Bind(d, tesmar::qt::kFieldpadId);
    pad.Advise(this);
    const char* blank = "";
    if (!properties) {
      pad.AddProperty(kModuleProps, "Язык", CFieldpad::choices({"VBScript", "JScript"}), kModuleProps, 0, true);
      pad.SetValue(kModuleProps, "Язык", CFieldpad::text("VBScript"));
      pad.AddProperty(kModuleProps, "Имя", CFieldpad::text(blank), kModuleProps, 0, true);
      pad.AddProperty(kModuleProps, "Файл модуля", CFieldpad::text(blank), kModuleProps, fieldpad::ButtonOpen, true);
      // Matches the VBScript default set above; PropertyChanged swaps the filter when the language
      // changes.
      pad.SetHelpValue(kModuleProps, "Файл модуля", CFieldpad::text(kVbsFilter));
      pad.AddProperty(kRunDefault, "Функцю", CFieldpad::text(blank), kRunDefault, 0, true);
      pad.AddProperty(kRunDefault, "С параметрами", CFieldpad::text(blank), kRunDefault, fieldpad::ButtonMultyText, true);
    } else {
      // Kept apart from the row, since ok() must tell the store which module to change after the
      // user has edited the name.
      old_name = *name;
      ModuleProperties p;
      ReadModuleProperties(set_path, old_name, p);
      pad.AddProperty(kModuleProps, "Язык", CFieldpad::choices({"VBScript", "JScript"}), kModuleProps, 0, false);
      // Any stored language other than "VBScript" is shown as JScript. In this mode ok() reads
      // neither the language nor the file row.
      pad.SetValue(kModuleProps, "Язык", CFieldpad::text(p.language == "VBScript" ? "VBScript" : "JScript"));
      pad.AddProperty(kModuleProps, "Имя", CFieldpad::text(old_name), kModuleProps, 0, true);
      pad.AddProperty(kModuleProps, "Файл модуля", CFieldpad::text("..."), kModuleProps, 0, false);
      pad.AddProperty(kRunDefault, "Функцю", CFieldpad::text(p.function), kRunDefault, 0, true);
      pad.AddProperty(kRunDefault, "С параметрами", CFieldpad::text(p.parameters), kRunDefault, fieldpad::ButtonMultyText,
                      true);
    }
    pad.SetFirstColumnWidth(25, 0);
  }

  // True when the dialog may close with OK.
  bool ok() {
    const std::string entered = row(kModuleProps, "Имя");
    const std::string function = row(kRunDefault, "Функцю");
    const std::string parameters = row(kRunDefault, "С параметрами");
    if (properties) {
      if (entered.empty()) {
        ShowMessage("Не задали имя модуля!");
        return false;
      }
      // A rename onto another module's name is refused (the store asks).
      if (SaveModuleProperties(set_path, old_name, entered, function, parameters) == 0) return false;
      *name = entered;
      return true;
    }
    const std::string file = row(kModuleProps, "Файл модуля");
    int code = 0;
    int added = 0;
    // A named file comes first: the language row is passed on only when a stub is made. Both calls
    // report the module's language through code.
    if (!file.empty()) {
      added = AddModuleFromFile(set_path, entered, file, function, parameters, &code);
    } else {
      const V choice = pad.GetValue(kModuleProps, "Язык");
      // A choice row gives its position as VT_I4, so picking JScript passes 1; a value of another
      // type counts as 0, VBScript.
      added = AddModuleStub(set_path, entered, choice.vt() == plat::VT_I4 ? static_cast<int>(choice.integer()) : 0,
                            function, parameters, &code);
    }
    // Returns before the caller's variables are touched, and the dialog stays open for another
    // try.
    if (!added) return false;
    *name = entered;
    *language = code;
    return true;
  }
};

std::intptr_t module_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* ctx) {
  auto& c = *static_cast<ModuleContext*>(ctx);
  if (message == plat::WM_INITDIALOG) {
    // Guarded, so an error from the pad is shown in a box and the dialog still opens.
    handle([&] { c.init(d); });
    probe(d);
    return 1;
  }
  if (message == plat::WM_DESTROY) {
    // The pad holds a pointer to this context, so the link is cut when the window goes.
    // RunModuleDialog does it once more after the dialog returns.
    c.pad.Advise(nullptr);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  return ok_or_cancel(d, command_id(wparam), [&] { return c.ok(); });
}

// ---- 205: the project's properties ---------------------------------------

constexpr const char* kProjectProps = "Свойства проекта";
constexpr const char* kProjectBuild = "Сборка проекта";

// Carries the project description's values from load() through the rows made by fill(). ok()
// writes back only the start module, the function and the parameters; the output file row is used
// by build() alone.
struct PropertiesContext {
  TalkMan* manager = nullptr;
  std::vector<std::string> modules;
  std::string language, start_module, function, parameters, build_date, build_file;
  CFieldpad pad;

  // True only when the description loads and has the elements listed below. They are checked
  // before the fields are filled, so a description that lacks one leaves them empty.
  bool load() {
    return CatchComException([&] {
             DescriptionDocument doc;
             if (!doc.load(manager->open_path())) return 0;
             for (const char* e : {"MODULS", "MAIN_MODULS", "MAIN_FUNC", "MAIN_PARAM", "LANG", "MAIN_COMPILED"})
               if (!doc.has(e)) return 0;
             for (const std::string& m : doc.child_texts("MODULS"))
               if (!m.empty()) modules.push_back(m);
             start_module = doc.text("MAIN_MODULS");
             function = doc.text("MAIN_FUNC");
             parameters = doc.text("MAIN_PARAM");
             language = doc.text("LANG");
             const std::vector<std::string> names = doc.child_names("MAIN_COMPILED");
             const std::vector<std::string> texts = doc.child_texts("MAIN_COMPILED");
             // The names and texts are parallel lists: texts[i] is the content of the element
             // names[i], so both must come from the same parent element.
             for (std::size_t i = 0; i < names.size(); ++i) {
               if (names[i] == "DATE_COMPILED") build_date = texts[i];
               if (names[i] == "TEXT_COMPILED") build_file = texts[i];
             }
             return 1;
           }) == 1;
  }

  void fill(plat::TmplDialog& d) {
    pad.Bind(d, tesmar::qt::kFieldpadId);
    pad.AddProperty(kProjectProps, "Язык проекта", CFieldpad::text(language), " ", 0, false);
    // Without modules there is nothing to start, so OK is switched off and only the language row
    // is shown. properties_proc checks the button's state as well, because Enter can send IDOK
    // regardless.
    if (modules.empty()) {
      d.enable(plat::IDOK, false);
      return;
    }
    pad.AddProperty(kProjectProps, "Стартовый модуль", CFieldpad::choices(modules), " ", 0, true);
    // A start module that is no longer in the list is not put in the row, whose choices would not
    // contain it.
    if (std::find(modules.begin(), modules.end(), start_module) != modules.end())
      pad.SetValue(kProjectProps, "Стартовый модуль", CFieldpad::text(start_module));
    pad.AddProperty(kProjectProps, "Стартовая функция", CFieldpad::text(function), " ", 0, true);
    pad.AddProperty(kProjectProps, "Стартовые параметры", CFieldpad::text(parameters), " ", fieldpad::ButtonMultyText,
                    true);
    pad.AddProperty(kProjectBuild, "Дата сборки", CFieldpad::text(build_date), " ", 0, false);
    pad.AddProperty(kProjectBuild, "Файл сборки", CFieldpad::text(build_file), " ", fieldpad::ButtonOpen, true);
    pad.SetHelpValue(kProjectBuild, "Файл сборки", CFieldpad::text("Open+*.vzp+*.vzp+Файл (*.vzp)|*.vzp||"));
    pad.SetFirstColumnWidth(25, 0);
  }

  // Turns the row's list position into a name: with modules "Main" and "Util", position 1 gives
  // "Util". A value that is not VT_I4, or a position outside the list, gives an empty string.
  std::string chosen_module() {
    const V v = pad.GetValue(kProjectProps, "Стартовый модуль");
    const int at = v.vt() == plat::VT_I4 ? static_cast<int>(v.integer()) : -1;
    return at >= 0 && at < static_cast<int>(modules.size()) ? modules[static_cast<std::size_t>(at)] : std::string();
  }
  std::string row(const char* category, const char* caption) { return CFieldpad::text_of(pad.GetValue(category, caption)); }

  // Loads the description afresh instead of reusing what load() read, so other content that
  // changed in the file while the dialog was open is kept. A missing element stops the save before
  // anything is set, and any result but 1 keeps the dialog open.
  bool ok() {
    const std::string module = chosen_module();
    const std::string f = row(kProjectProps, "Стартовая функция");
    const std::string p = row(kProjectProps, "Стартовые параметры");
    return CatchComException([&] {
             DescriptionDocument doc;
             if (!doc.load(manager->open_path())) return 0;
             if (!doc.has("MAIN_MODULS") || !doc.has("MAIN_FUNC") || !doc.has("MAIN_PARAM")) return 0;
             doc.set_text("MAIN_MODULS", module);
             doc.set_text("MAIN_FUNC", f);
             doc.set_text("MAIN_PARAM", p);
             return doc.save(manager->open_path()) ? 1 : 0;
           }) == 1;
  }

  // The build takes the rows as they are now.
  void build() {
    // The request takes this string's address, so it must live until BuildProject returns.
    const std::string module = chosen_module();
    BuildRequest request;
    request.description = manager->open_path();
    request.language = language;
    request.function = row(kProjectProps, "Стартовая функция");
    request.parameters = row(kProjectProps, "Стартовые параметры");
    request.output = row(kProjectBuild, "Файл сборки");
    request.start_module = &module;
    std::string date;
    // The date row changes only after a successful build; a failed one leaves the earlier date on
    // show.
    if (BuildProject(*manager, request, &date)) pad.SetValue(kProjectBuild, "Дата сборки", CFieldpad::text(date));
  }
};

std::intptr_t properties_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* ctx) {
  auto& c = *static_cast<PropertiesContext*>(ctx);
  if (message == plat::WM_INITDIALOG) {
    // A description that cannot be read ends the dialog at once, and the probe is not called
    // because no rows exist.
    if (!c.load()) {
      ShowMessage("Некорректный формат описания проекта!");
      d.end(plat::IDCANCEL);
      return 1;
    }
    handle([&] { c.fill(d); });
    probe(d);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = command_id(wparam);
  if (id == plat::IDOK && !d.enabled(plat::IDOK)) return 1;  // Enter does nothing while OK is off
  // The build button. It is handled apart from OK, so the dialog stays open and the new build date
  // can be seen.
  if (id == 1001) {
    handle([&] { c.build(); });
    return 1;
  }
  return ok_or_cancel(d, id, [&] { return c.ok(); });
}

// ---- 155: a new item -------------------------------------------------------

enum : int { kKinds = 1027, kName = 1000, kLanguage = 1020, kPath = 1001, kBrowse = 1002 };

// What changes with the kind of item: the file dialog's title, filter and mode, and the path box's
// tooltip.
struct KindSettings {
  const char* title;
  const char* filter;
  const char* tooltip;
  bool save;
};
// Indexed by kind, so the order must match the names new_item_proc adds to the list: 0 project, 1
// module set, 2 VBScript file, 3 JScript file.
const KindSettings kKindSettings[4] = {
    {"Новый проект", "Проект (*.vtp)|*.vtp||", "Размещение проекта", true},
    {"Новый набор", "Файл (*.mdb)|*.mdb||", "Размещение набора", false},
    {"Новый VBS", "Файл (*.vbs)|*.vbs||", "Размещение файла", true},
    {"Новый JS", "Файл (*.js)|*.js||", "Размещение файла", true},
};

struct NewItemContext {
  int kind = 0;
  // The caller's variables, written only after create_item has succeeded.
  int* out_kind = nullptr;
  std::string* out_path = nullptr;
};

// Keeps c.kind within 0 to 3, which makes it a valid index into kKindSettings; a list without a
// selection gives -1 and counts as a project. Name and language apply to a project alone, so they
// are off for the other kinds.
void switch_kind(plat::TmplDialog& d, NewItemContext& c, int kind) {
  c.kind = kind < 0 || kind > 3 ? 0 : kind;
  d.enable(kName, c.kind == 0);
  d.enable(kLanguage, c.kind == 0);
  if (QWidget* path = control_widget(d, kPath))
    path->setToolTip(QString::fromStdString(plat::cp1251_to_utf8(kKindSettings[c.kind].tooltip)));
}

// Creates the file for the chosen kind and returns false to keep the dialog open. A failed check
// puts a balloon at the control to correct and stops there, so the user sees one complaint at a
// time; the comma expressions show the balloon and then yield false.
bool create_item(plat::TmplDialog& d, NewItemContext& c) {
  const std::string path = d.text(kPath);
  switch (c.kind) {
    case 0: {
      const std::string name = d.text(kName);
      if (name.empty()) return balloon(d, kName, "Укажите имя проекта!"), false;
      // The name must be a valid XML name, so one with a space in it, such as "My project", is
      // refused before any file is touched.
      if (!IsXmlName(name)) return balloon(d, kName, "Недопустимое имя проекта!"), false;
      if (path.empty()) return balloon(d, kPath, "Укажите файл проекта!"), false;
      // The question comes only when the file exists, and a refusal returns before
      // CreateProjectSkeleton can replace it.
      if (PathExists(path) && !AskYesNo(plat::c_format("Файл %s существует. Заменить?", path.c_str()))) return false;
      // Position 0 or no selection gives VBScript; position 1 gives JScript.
      return CreateProjectSkeleton(path, name, d.list_selection(kLanguage) <= 0 ? "VBScript" : "JScript");
    }
    case 1:
      if (path.empty()) return balloon(d, kPath, "Укажите файл набора!"), false;
      return CreateModuleSetFile(path);
    default:
      if (path.empty()) return balloon(d, kPath, "Укажите Файл!"), false;
      // Kinds 2 and 3 share this branch; the flag is true only for kind 3, JScript.
      if (!CreateScriptFile(path, c.kind == 3)) {
        ShowMessage("Ошибка открытия файла!");
        return false;
      }
      return true;
  }
}

std::intptr_t new_item_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* ctx) {
  auto& c = *static_cast<NewItemContext*>(ctx);
  if (message == plat::WM_INITDIALOG) {
    for (const char* k : {"Проект", "Набор", "Файл VBScript", "Файл JScript"}) d.list_add(kKinds, k);
    for (const char* l : {"VBScript", "JScript"}) d.list_add(kLanguage, l);
    d.list_select(kKinds, 0);
    d.list_select(kLanguage, 0);
    // Called directly, so the controls match kind 0 whether or not list_select raises a selection
    // notice.
    switch_kind(d, c, 0);
    probe(d);
    return 1;
  }
  if (message != plat::WM_COMMAND) return 0;
  const int id = command_id(wparam);
  // A list box sends other notices under the same id, so the high word must be checked before the
  // kind is switched.
  if (id == kKinds && plat::hi_word(wparam) == plat::LBN_SELCHANGE) {
    switch_kind(d, c, d.list_selection(kKinds));
    return 1;
  }
  if (id == kBrowse) {
    const KindSettings& k = kKindSettings[c.kind];
    plat::UiFileDialog dialog;
    dialog.title = k.title;
    dialog.filter = k.filter;
    dialog.save = k.save;
    dialog.path = d.text(kPath);
    // The typed path is replaced only when a file was chosen; cancelling leaves it as it was.
    if (plat::ui().choose_file(d.handle(), dialog)) d.set_text(kPath, dialog.path.c_str());
    return 1;
  }
  return ok_or_cancel(d, id, [&] {
    if (!create_item(d, c)) return false;
    *c.out_kind = c.kind;
    *c.out_path = d.text(kPath);
    return true;
  });
}

// ---- 166: preferences -------------------------------------------------------

constexpr const char* kEditor = "Редактор";
constexpr const char* kStyle = "Стиль";
constexpr const char* kSql = "Запросы SQL";
constexpr const char* kPrefDescription = "Предпочтения в отображении";

// Moves the preferences into the pad's rows and back. values points at the working copy made by
// RunPreferencesDialog. The font is held separately because its row shows only the face name,
// while the rest of the LogFont has to survive until read_back().
struct PreferencesContext final : fieldpad::IFieldpadEvents {
  Preferences* values = nullptr;
  plat::LogFont font{};
  CFieldpad pad;

  void PropertyChanged(const std::string&, const std::string&, const V&) override {}
  void ButtonClicked(const std::string&, const std::string& caption, short, V& value) override {
    if (caption != "Шрифт") return;
    // The picker works on a copy, so cancelling leaves the current font untouched. The colour it
    // also returns is not used.
    plat::LogFont chosen = font;
    std::uint32_t colour = 0;
    if (!plat::ui().choose_fixed_font(nullptr, chosen, colour)) {
      value = CFieldpad::text(font.face_name);  // cancelled: the row keeps its face
      return;
    }
    font = chosen;
    value = CFieldpad::text(font.face_name);
  }

  void init(plat::TmplDialog& d) {
    font = values->font;
    pad.Bind(d, tesmar::qt::kFieldpadId);
    pad.Advise(this);
    pad.AddProperty(kEditor, "Служебные слова", V::from_i4(values->color_keyword), kPrefDescription, fieldpad::ButtonColor, true);
    pad.AddProperty(kEditor, "Комментарий", V::from_i4(values->color_comment), kPrefDescription, fieldpad::ButtonColor, true);
    pad.AddProperty(kEditor, "Строки", V::from_i4(values->color_string), kPrefDescription, fieldpad::ButtonColor, true);
    pad.AddProperty(kEditor, "Шрифт", CFieldpad::text(font.face_name), kPrefDescription, fieldpad::ButtonElipsis, false);
    std::vector<std::string> styles;
    // The captions count from 1 while gui_style counts from 0, so gui_style 2 is shown as "Стиль
    // 3".
    for (int i = 1; i <= 6; ++i) styles.push_back("Стиль " + std::to_string(i));
    pad.AddProperty(kStyle, "Внешний вид", CFieldpad::choices(styles), kPrefDescription, 0, true);
    // A stored style outside 0 to 5 has no choice to select, so the row is left without a set
    // value.
    if (values->gui_style >= 0 && values->gui_style < 6)
      pad.SetValue(kStyle, "Внешний вид", V::from_i4(values->gui_style));
    pad.AddProperty(kStyle, "Шаг прокрутки", V::from_i4(2), kPrefDescription, 0, true);
    pad.AddProperty(kSql, "Разрешить редактировать", V::from_bool(values->sql.allow_editing), kPrefDescription, 0, true);
    pad.AddProperty(kSql, "Системные таблицы", V::from_bool(values->sql.system_tables), kPrefDescription, 0, true);
    pad.SetFirstColumnWidth(50, 0);
  }

  // Copies the rows into values when OK is pressed. A colour or style that does not convert to a
  // number keeps its earlier value, and the font comes from the member because its row holds just
  // a name.
  void read_back() {
    const auto number = [&](const char* category, const char* caption, int fallback) {
      const auto v = pad.GetValue(category, caption).to_int32();
      return v ? v.value : fallback;
    };
    values->color_keyword = number(kEditor, "Служебные слова", values->color_keyword);
    values->color_comment = number(kEditor, "Комментарий", values->color_comment);
    values->color_string = number(kEditor, "Строки", values->color_string);
    values->gui_style = number(kStyle, "Внешний вид", values->gui_style);
    values->sql.allow_editing = pad.GetValue(kSql, "Разрешить редактировать").integer() != 0;
    values->sql.system_tables = pad.GetValue(kSql, "Системные таблицы").integer() != 0;
    values->font = font;
  }
};

std::intptr_t preferences_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void* ctx) {
  auto& c = *static_cast<PreferencesContext*>(ctx);
  if (message == plat::WM_INITDIALOG) {
    handle([&] { c.init(d); });
    probe(d);
    return 1;
  }
  if (message == plat::WM_DESTROY) {
    // Detaches the context, which lives on the stack of RunPreferencesDialog, so the pad keeps no
    // pointer to it after the window is gone.
    c.pad.Advise(nullptr);
    return 0;
  }
  if (message != plat::WM_COMMAND) return 0;
  return ok_or_cancel(d, command_id(wparam), [&] {
    c.read_back();
    return true;
  });
}

}  // namespace

const Balloon& last_balloon() { return g_balloon; }

// The dialog extends a copy of the path, so the caller's path changes only when the dialog ends
// with OK.
bool RunSetContentsDialog(std::string& path, int language) {
  std::string chosen = path;
  ContentsContext c{&chosen, language};
  if (run_dialog("#157", contents_proc, &c) != plat::IDOK) return false;
  path = chosen;
  return true;
}

bool RunModuleDialog(const std::string& set_path, bool properties, std::string& name, int& language_code) {
  ModuleContext c;
  c.set_path = set_path;
  c.properties = properties;
  c.name = &name;
  c.language = &language_code;
  const int code = run_dialog("#170", module_proc, &c);
  // The context is about to go out of scope, so the pad is detached here even if WM_DESTROY never
  // reached module_proc.
  c.pad.Advise(nullptr);
  return code == plat::IDOK;
}

// Returns the dialog's end code; a description that could not be loaded gives IDCANCEL, the same
// as the user's own cancel.
int RunProjectPropertiesDialog(TalkMan& manager) {
  PropertiesContext c;
  c.manager = &manager;
  return run_dialog("#205", properties_proc, &c);
}

// On true, kind is 0 to 3 and path names the created file. Any other ending gives kind -1 and an
// empty path, whatever the caller passed in.
bool RunNewItemDialog(int& kind, std::string& path) {
  kind = -1;
  path.clear();
  NewItemContext c;
  c.out_kind = &kind;
  c.out_path = &path;
  if (run_dialog("#155", new_item_proc, &c) == plat::IDOK) return true;
  kind = -1;
  path.clear();
  return false;
}

// One instance shared by all callers and created on first use. RunPreferencesDialog does not write
// to it, so its caller has to carry over the SQL settings.
SqlPaneSwitches& sql_pane_switches() {
  static SqlPaneSwitches switches;
  return switches;
}

bool RunPreferencesDialog(Preferences& values) {
  // The rows are read back into this copy, so if reading fails halfway and the user then cancels,
  // the caller's preferences are still unchanged.
  Preferences copy = values;
  PreferencesContext c;
  c.values = &copy;
  const int code = run_dialog("#166", preferences_proc, &c);
  c.pad.Advise(nullptr);
  if (code != plat::IDOK) return false;
  values = copy;
  return true;
}

}  // namespace tesmar::qt
