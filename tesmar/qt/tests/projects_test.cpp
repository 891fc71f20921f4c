// Projects and module sets on the real frame offscreen: the property-list
// control in the dialog templates, the project pane's commands, the module,
// properties, new-item and preferences dialogs and the find pane. Texts are
// Windows-1251.
#include <QDockWidget>
#include <QHeaderView>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/com/control.h"
#include "platform/files/paths.h"
#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_backend.h"
#include "platform/settings/registry.h"
#include "platform/types/comerror.h"
#include "platform/qt/qt_text.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/description.h"
#include "tesmar/core/xml.h"
#include "tesmar/core/project.h"
#include "tesmar/core/services.h"
#include "tesmar/core/store.h"
#include "tesmar/core/tests/fixtures.h"
#include "tesmar/qt/app.h"
#include "tesmar/qt/fieldpad_host.h"
#include "tesmar/qt/findpane.h"
#include "tesmar/qt/frame.h"
#include "tesmar/qt/projdlgs.h"
#include "tesmar/qt/projpane.h"
#include "tesmar/qt/seams.h"
#include "tesmar/qt/tests/fixture.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using namespace tesmar::qt;
using plat::Variant;
using Step = plat::HeadlessUi::DialogStep;

Step press(int id) { return {Step::Press, id, 0, {}, 0}; }
Step select(int id, int item) { return {Step::Select, id, item, {}, 0}; }
Step set(int id, const std::string& text) { return {Step::SetText, id, 0, text, 0}; }
Step esc() { return {Step::Esc, 0, 0, {}, 0}; }

// A user's choice in a property row of the dialog's list, or a press of its
// button (no text), as the answer script's lines give them.
bool row_step(plat::TmplDialog& d, const char* caption, const char* text = nullptr) {
  plat::ComPtr<plat::IControlScript> script;
  plat::IUnknown* object = d.control_object(kFieldpadId);
  if (!object || FAILED(object->QueryInterface(plat::IID_IControlScript, script.put_void()))) return false;
  const std::vector<std::string> path{caption};
  return text ? script->ScriptSetRow(path, text) : script->ScriptPressRow(path);
}

// What the registry's classes root holds under a key (its default value).
std::optional<std::string> class_key(const std::string& key) {
  return plat::registry().read_string(plat::RegRoot::classes_root, key, "");
}

const std::string kClassKey = "CLSID\\{75C461D9-9588-415A-8D8F-4EA2430703B9}";

class Projects : public tesmar_test::QtFixture {
 protected:
  void SetUp() override {
    plat::set_registry_file(folder_.str() + "registry.reg");
    ASSERT_NO_FATAL_FAILURE(register_fieldpad());
    ASSERT_TRUE(app_.init_instance({}));
    ASSERT_EQ(tesmar::BindXmlLibrary(), 1);
  }
  void TearDown() override {
    dialog_probe() = nullptr;
    frame_seams().running = nullptr;
    app_.exit_instance();
    plat::set_registry_file("");
  }

  MainFrame& frame() { return *app_.frame(); }
  ProjectPane& pane() { return *dynamic_cast<ProjectPane*>(frame().pane(32778)->widget()); }
  std::string path(const std::string& name) const { return folder_.str() + name; }
  std::string file(const std::string& name, const std::string& bytes) const {
    tesmar_test::write_bytes(path(name), bytes);
    return path(name);
  }
  // Opens a project of these modules in the manager and the pane.
  std::string open_project(const std::vector<std::string>& modules, const std::string& language = "VBScript") {
    const std::string vtp = file("p.vtp", tesmar_test::description(modules.empty() ? "" : modules[0], modules, language));
    EXPECT_TRUE(frame().talk_man().Open(2, vtp));
    return vtp;
  }
  std::string open_set(const std::vector<std::pair<std::string, int>>& modules) {
    const std::string set = path("s.mdb");
    EXPECT_EQ(tesmar::CreateScriptDatabase(set), 1);
    for (const auto& [name, choice] : modules) EXPECT_EQ(tesmar::AddModuleStub(set, name, choice, "F", ""), 1);
    EXPECT_TRUE(frame().open_file(set));
    return set;
  }
  std::vector<std::string> tree_items() const {
    std::vector<std::string> out;
    QTreeWidget* tree = const_cast<Projects*>(this)->pane().tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) out.push_back(plat::qtui::cp1251(root->child(i)->text(0)));
    return out;
  }
  void select_item(int index) { pane().tree()->setCurrentItem(pane().tree()->topLevelItem(0)->child(index)); }
  // Fills rows of the next workbench dialog as the user would.
  void fill_rows(std::vector<std::tuple<const char*, const char*, Variant>> rows) {
    dialog_probe() = [rows](plat::TmplDialog& d) {
      CFieldpad pad;
      if (!pad.Bind(d, tesmar::qt::kFieldpadId)) return;  // a dialog without the control
      for (const auto& [category, caption, value] : rows) pad.SetValue(category, caption, value);
    };
  }
  static Variant text(const std::string& t) { return CFieldpad::text(t); }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes_.shown()) out.push_back(b.text);
    return out;
  }

  ordel_test::TempFolder folder_{"tesmar_projects"};
  ordel_test::HeadlessBoxes boxes_;
  TesmarApp app_;
};

TEST_F(Projects, TheControlRegistersAndLivesInItsTemplates) {
  EXPECT_EQ(class_key("FIELDPAD.FieldpadCtrl.1\\CLSID"), "{75C461D9-9588-415A-8D8F-4EA2430703B9}");
  EXPECT_EQ(class_key(kClassKey + "\\InprocServer32"), "Fieldpad.dll");
  EXPECT_EQ(class_key(kClassKey + "\\TypeLib"), "{92B4E763-AC66-4450-B681-900759D47E06}");
  EXPECT_TRUE(class_key("TypeLib\\{92B4E763-AC66-4450-B681-900759D47E06}\\1.0").has_value());

  struct Seen {
    bool live = false, empty = false;
    HRESULT code = 0;
    std::string text;
  } seen;
  const auto proc = [](plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* ctx) -> std::intptr_t {
    auto& s = *static_cast<Seen*>(ctx);
    if (message != plat::WM_INITDIALOG) return 0;
    CFieldpad pad;
    s.live = pad.Bind(d, 1058);
    if (!s.live) return 1;
    s.empty = pad.GetValue("", "Имя").is_empty();
    try {
      pad.SetValue(nullptr, "Нет такого", Variant::from_i4(1));
    } catch (const plat::ComError& e) {
      s.code = e.code();
      s.text = e.what();
    }
    d.end(plat::IDOK);
    return 1;
  };
  EXPECT_EQ(plat::tmpl_host().run_modal(nullptr, "#205", proc, &seen, 0), plat::IDOK);
  EXPECT_TRUE(seen.live);
  EXPECT_TRUE(seen.empty);
  EXPECT_EQ(seen.code, static_cast<HRESULT>(0x800A01A6u));
  EXPECT_EQ(seen.text, "Property \"Нет такого\" not exist");

  // Unregistered, the class cannot be made: dialog 205 ends with -1.
  plat::registry().delete_key(plat::RegRoot::classes_root, kClassKey);
  open_project({"a.vbs"});
  EXPECT_EQ(RunProjectPropertiesDialog(frame().talk_man()), -1);
}

TEST_F(Projects, ThePaneAddsModulesToAProject) {
  const std::string listed = file("a.vbs", "Sub A()\r\nEnd Sub");
  const std::string vtp = open_project({listed});
  const std::string before = ordel_test::file_bytes(vtp);
  // A capital extension adds nothing.
  boxes_.ui().push_file_choices({file("A.VBS", "x")});
  pane().command(kPaneProjectAdd);
  EXPECT_EQ(tree_items(), std::vector<std::string>{listed});
  EXPECT_EQ(ordel_test::file_bytes(vtp), before);
  // A listed module: the message, then the file dialog again.
  const std::string other = file("b.vbs", "Sub B()\r\nEnd Sub");
  boxes_.ui().push_file_choices({listed, other});
  pane().command(kPaneProjectAdd);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Уже вставлен в проект!"});
  EXPECT_EQ(tree_items(), (std::vector<std::string>{listed, other}));
  // A set's module through dialog 157, whose OK without a selection stays.
  const std::string set = path("m.mdb");
  ASSERT_EQ(tesmar::CreateScriptDatabase(set), 1);
  ASSERT_EQ(tesmar::AddModuleStub(set, "O'Hara", 0, "F", ""), 1);
  ASSERT_EQ(tesmar::AddModuleStub(set, "J", 1, "F", ""), 1);
  boxes_.ui().push_file_choices({set});
  boxes_.ui().push_dialog_steps({press(1), select(1026, 0), press(1)});
  pane().command(kPaneProjectAdd);
  EXPECT_EQ(tree_items().back(), set + ";O'Hara");
  tesmar::ProjectDescription d;
  ASSERT_TRUE(tesmar::read_project_description(vtp, d));
  EXPECT_EQ(d.modules, (std::vector<std::string>{listed, other, set + ";O'Hara"}));
}

TEST_F(Projects, RemovingAndClosingFollowTheDescriptionAndTheRunningFlag) {
  const std::string vtp = open_project({"a.vbs", "b.vbs", "a.vbs"});
  // The menu of the selected item picks the command (a frame step answers it).
  select_item(2);
  plat::FrameStep pick;
  pick.kind = plat::FrameStep::Menu;
  pick.id = kPaneModuleRemove;
  boxes_.ui().push_frame_step(pick);
  emit pane().tree()->customContextMenuRequested(QPoint(1, 1));
  EXPECT_EQ(tree_items(), (std::vector<std::string>{"a.vbs", "b.vbs"}));
  tesmar::ProjectDescription d;
  ASSERT_TRUE(tesmar::read_project_description(vtp, d));
  EXPECT_EQ(d.modules, (std::vector<std::string>{"b.vbs", "a.vbs"}));  // the first Item went

  frame_seams().running = [](MainFrame&) { return true; };
  pane().tree()->setCurrentItem(pane().tree()->topLevelItem(0));
  EXPECT_EQ(pane().menu_for_selection(), 156);
  pane().command(kPaneProjectClose);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Завершите выполнение!"});
  EXPECT_TRUE(frame().talk_man().is_open());
  EXPECT_EQ(tree_items().size(), 2u);
  frame_seams().running = nullptr;
  pane().command(kPaneProjectClose);
  EXPECT_FALSE(frame().talk_man().is_open());
  EXPECT_EQ(plat::qtui::cp1251(pane().tree()->topLevelItem(0)->text(0)), "N\xEE Project");
}

TEST_F(Projects, TheModuleDialogMakesStubsInBothLanguages) {
  const std::string set = open_set({});
  struct Case {
    int language;
    const char* name;
    const char* parameters;
    std::string text;
  } cases[] = {
      {0, "V", "a,,b", "Sub F( Par1,Par2)\r\n\r\nEnd Sub"},
      {1, "J", "", "function F( )\r\n{\r\n\r\n}"},
  };
  for (const Case& c : cases) {
    fill_rows({{"Свойства модуля", "Язык", Variant::from_i4(c.language)},
               {"Свойства модуля", "Имя", text(c.name)},
               {"Запустить по умолчанию", "Функцю", text("F")},
               {"Запустить по умолчанию", "С параметрами", text(c.parameters)}});
    pane().tree()->setCurrentItem(pane().tree()->topLevelItem(0));
    pane().command(kPaneSetAdd);
    std::string stored;
    ASSERT_EQ(tesmar::ReadModuleText(set, c.name, stored), 1) << c.name;
    EXPECT_EQ(stored, c.text);
  }
  EXPECT_EQ(tree_items(), (std::vector<std::string>{"V", "J"}));
  // No function: the message, the dialog stays (then is cancelled).
  fill_rows({{"Свойства модуля", "Имя", text("N")}});
  pane().command(kPaneSetAdd);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Не задали имя функции!"});
  // A ".txt" file writes nothing and says nothing.
  fill_rows({{"Свойства модуля", "Имя", text("T")}, {"Свойства модуля", "Файл модуля", text(file("t.txt", "x"))}});
  pane().command(kPaneSetAdd);
  EXPECT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(tesmar::ListModules(set), (std::vector<std::string>{"V", "J"}));
}

TEST_F(Projects, SetModulesOpenInAnEditorAreGuarded) {
  const std::string set = open_set({{"A", 0}, {"B", 0}});
  select_item(0);
  // A rename onto a taken name is refused; one onto a free name reaches the open editor.
  fill_rows({{"Свойства модуля", "Имя", text("B")}});
  pane().command(kPaneSetModuleProperties);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Такой модуль уже существует!"});
  ASSERT_EQ(frame().talk_man().OpenModule("A"), 1);
  fill_rows({{"Свойства модуля", "Имя", text("C")}});
  pane().command(kPaneSetModuleProperties);
  EXPECT_EQ(tree_items(), (std::vector<std::string>{"C", "B"}));
  EXPECT_TRUE(frame().talk_man().IsModuleOpen("C"));
  dialog_probe() = nullptr;

  for (int command : {kPaneSetModuleSaveAs, kPaneSetModuleReplace, kPaneSetModuleDelete}) pane().command(command);
  EXPECT_EQ(boxes_.count(), 4u);
  EXPECT_EQ(boxes_.last_text(), "Модуль набора открыт на редактирование!");
  EXPECT_EQ(tesmar::ListModules(set), (std::vector<std::string>{"C", "B"}));
  // "No" to the question keeps the row; "Yes" deletes it.
  select_item(1);
  boxes_.ui().push_answers({plat::IDNO});
  pane().command(kPaneSetModuleDelete);
  EXPECT_EQ(boxes_.last_text(), "Вы уверены, что необходимо удалить модуль B?");
  EXPECT_EQ(tesmar::ListModules(set).size(), 2u);
  boxes_.ui().push_answers({plat::IDYES});
  pane().command(kPaneSetModuleDelete);
  EXPECT_EQ(tesmar::ListModules(set), std::vector<std::string>{"C"});
  EXPECT_EQ(tree_items(), std::vector<std::string>{"C"});
}

TEST_F(Projects, ThePropertiesDialogWritesOnlyTheStartSettings) {
  const std::string vtp = open_project({"a.vbs", "b.vbs"});
  fill_rows({{"Свойства проекта", "Стартовый модуль", text("b.vbs")},
             {"Свойства проекта", "Стартовая функция", text("G")},
             {"Свойства проекта", "Стартовые параметры", text("7")}});
  EXPECT_EQ(RunProjectPropertiesDialog(frame().talk_man()), plat::IDOK);
  // Only the three start settings changed (loading dropped the breaks).
  EXPECT_NE(ordel_test::file_bytes(vtp).find(
                "<P><SIGN>Tesmar V1.0</SIGN><LANG>VBScript</LANG><MAIN_MODULS>b.vbs</MAIN_MODULS><MAIN_FUNC>G</MAIN_FUNC>"
                "<MAIN_PARAM>7</MAIN_PARAM><MODULS><Item>a.vbs</Item><Item>b.vbs</Item></MODULS><MAIN_COMPILED>"
                "<DATE_COMPILED/><KEY_COMPILED/><TEXT_COMPILED/></MAIN_COMPILED></P>"),
            std::string::npos)
      << ordel_test::file_bytes(vtp);

  // Without modules: only the language row, OK disabled.
  tesmar_test::write_bytes(vtp, tesmar_test::description("", {}));
  bool ok_enabled = true;
  std::vector<bool> rows;
  dialog_probe() = [&](plat::TmplDialog& d) {
    ok_enabled = d.enabled(plat::IDOK);
    CFieldpad pad;
    pad.Bind(d, tesmar::qt::kFieldpadId);
    for (const char* caption : {"Язык проекта", "Стартовый модуль", "Дата сборки"})
      rows.push_back(!pad.GetValue("", caption).is_empty());
  };
  EXPECT_EQ(RunProjectPropertiesDialog(frame().talk_man()), plat::IDCANCEL);
  EXPECT_FALSE(ok_enabled);
  EXPECT_EQ(rows, (std::vector<bool>{true, false, false}));  // only "Язык проекта"
  // A missing element.
  tesmar_test::write_bytes(vtp, "<?xml version='1.0'?><P><LANG>VBScript</LANG><MODULS/></P>");
  EXPECT_EQ(RunProjectPropertiesDialog(frame().talk_man()), plat::IDCANCEL);
  EXPECT_EQ(boxes_.last_text(), "Некорректный формат описания проекта!");
}

TEST_F(Projects, TheNewItemDialogShowsBalloonsAndEnablesByKind) {
  struct Case {
    std::vector<Step> steps;
    int control;
    const char* balloon;
  } cases[] = {
      {{press(1), esc()}, 1000, "Укажите имя проекта!"},
      {{set(1000, "1abc"), press(1), esc()}, 1000, "Недопустимое имя проекта!"},
      {{set(1000, "P"), press(1), esc()}, 1001, "Укажите файл проекта!"},
      {{select(1027, 1), press(1), esc()}, 1001, "Укажите файл набора!"},
      {{select(1027, 3), press(1), esc()}, 1001, "Укажите Файл!"},
  };
  for (const Case& c : cases) {
    boxes_.ui().push_dialog_steps(c.steps);
    int kind = 0;
    std::string made;
    EXPECT_FALSE(RunNewItemDialog(kind, made));
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(last_balloon().control, c.control) << c.balloon;
    EXPECT_EQ(last_balloon().text, c.balloon);
  }
  // A set kind disables the name and the language; the project kind enables them.
  std::vector<std::string> journal;
  boxes_.ui().set_journal_sink([&](const std::string& line) { journal.push_back(line); });
  boxes_.ui().push_dialog_steps({select(1027, 1), set(1000, "x"), select(1027, 0), set(1000, "P"),
                                 set(1001, path("n.vtp")), press(1)});
  int kind = -1;
  std::string made;
  ASSERT_TRUE(RunNewItemDialog(kind, made));
  boxes_.ui().set_journal_sink(nullptr);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "#155: step refused (control 1000)"), 1);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(made, path("n.vtp"));
  // An existing file is replaced only after "Yes".
  boxes_.ui().push_answers({plat::IDNO});
  boxes_.ui().push_dialog_steps({set(1000, "Q"), set(1001, made), press(1), esc()});
  EXPECT_FALSE(RunNewItemDialog(kind, made));
  EXPECT_EQ(boxes_.last_text(), "Файл " + path("n.vtp") + " существует. Заменить?");
}

TEST_F(Projects, PreferencesKeepTheEditorFontUnlessConfirmed) {
  auto& seams = frame_seams();
  ASSERT_TRUE(seams.preferences);
  tesmar::CIni& ini = *tesmar::services().settings;
  const std::string font_before = ini.GetString("EditFont", "");
  int scroll_step = 0;
  bool push_font = true;
  // The font row's button opens the fixed-pitch font dialog; cancelling the
  // preferences afterwards keeps the old font.
  plat::LogFont chosen = tesmar::DefaultEditFont();
  std::snprintf(chosen.face_name, sizeof chosen.face_name, "%s", "Liberation Mono");
  dialog_probe() = [&](plat::TmplDialog& d) {
    CFieldpad pad;
    pad.Bind(d, tesmar::qt::kFieldpadId);
    scroll_step = static_cast<int>(pad.GetValue("", "Шаг прокрутки").integer());
    pad.SetValue("", "Шаг прокрутки", Variant::from_i4(9));
    if (push_font) boxes_.ui().push_font_choice(chosen, 0);
    EXPECT_TRUE(row_step(d, "Шрифт"));
  };
  boxes_.ui().push_dialog_steps({esc()});
  frame().run_command(32828);
  EXPECT_EQ(scroll_step, 2);
  EXPECT_TRUE(dynamic_cast<plat::qtui::QtBackend&>(plat::ui()).last_font_dialog_fixed());
  EXPECT_EQ(ini.GetString("EditFont", ""), font_before);

  // Confirmed: the five keys go to the settings file.
  frame().run_command(32828);
  EXPECT_EQ(scroll_step, 2);  // whatever was entered before
  for (const char* key : {"ColorKeyWord", "ColorComment", "ColorString", "GUIStyle", "EditFont"})
    EXPECT_FALSE(ini.GetString(key, "").empty()) << key;
  EXPECT_NE(ini.GetString("EditFont", "").find("Liberation Mono"), std::string::npos);

  // A cancelled font dialog keeps the font, though the preferences are confirmed.
  const std::string kept = ini.GetString("EditFont", "");
  chosen.face_name[0] = '\0';
  push_font = false;
  frame().run_command(32828);
  EXPECT_EQ(ini.GetString("EditFont", ""), kept);
}

TEST_F(Projects, TheFindPaneSortsStopsAndRefusesAnEmptyText) {
  auto* pane = dynamic_cast<FindPane*>(frame().pane(32873)->widget());
  ASSERT_NE(pane, nullptr);
  const std::string root = path("find");
  std::filesystem::create_directories(root + "/sub");
  tesmar_test::write_bytes(root + "/b.js", "x\nneedle\n");
  tesmar_test::write_bytes(root + "/sub/a.js", "needle\n");
  pane->set_root(root);
  // An empty text: the message, and the button reads "Искать".
  pane->start_or_stop();
  EXPECT_EQ(boxes_.last_text(), "Строка поиска пуста,\nвведите ёё.");
  EXPECT_EQ(pane->button()->text(), QStringLiteral("Искать"));
  EXPECT_FALSE(pane->running());

  pane->text_box()->setEditText(QStringLiteral("needle"));
  pane->start_or_stop();
  ASSERT_EQ(pane->list()->topLevelItemCount(), 2);
  const auto first = [&] { return plat::qtui::cp1251(pane->list()->topLevelItem(0)->text(0)); };
  // A double click shows the file.
  pane->preview(pane->list()->topLevelItem(0));
  EXPECT_TRUE(pane->preview_box()->toPlainText().contains(QStringLiteral("needle")));
  pane->sort_by(0);
  const std::string descending = first();
  pane->sort_by(0);
  EXPECT_NE(first(), descending);  // two clicks reverse the order
  EXPECT_EQ(pane->sort_state(), 1);

  // The button again while the walk pumps: the search stops.
  int pumped = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++pumped == 1) pane->start_or_stop();
  });
  timer.start(0);
  pane->start_or_stop();
  timer.stop();
  EXPECT_FALSE(pane->running());
  EXPECT_EQ(pane->button()->text(), QStringLiteral("Искать"));
  EXPECT_LT(pane->list()->topLevelItemCount(), 2);
}

TEST_F(Projects, TheFindPanesFolderPickerAndHeaderArrows) {
  auto* pane = dynamic_cast<FindPane*>(frame().pane(32873)->widget());
  ASSERT_NE(pane, nullptr);
  const std::string root = path("picked");
  std::filesystem::create_directories(root + "/inner");
  // The picker is a folder dialog: the answer's folder becomes the root and
  // the button shows it; a cancelled dialog keeps it.
  boxes_.ui().push_file_choices({root + "/inner"});
  pane->folder_button()->click();
  EXPECT_EQ(pane->root(), root + "/inner");
  EXPECT_EQ(pane->folder_button()->text(), QString::fromStdString(root + "/inner"));
  ASSERT_FALSE(boxes_.ui().file_choices().empty());
  EXPECT_EQ(boxes_.ui().file_choices().back().title, "Каталог для поиска");
  pane->folder_button()->click();
  EXPECT_EQ(pane->root(), root + "/inner");

  // The clicked column's header shows the arrow of its direction, right of
  // its text; the other shows none.
  QTreeWidgetItem* header = pane->list()->headerItem();
  pane->sort_by(1);
  ASSERT_FALSE(header->icon(1).isNull());
  EXPECT_TRUE(header->icon(0).isNull());
  const QImage down = header->icon(1).pixmap(9, 5).toImage();
  pane->sort_by(1);
  const QImage up = header->icon(1).pixmap(9, 5).toImage();
  ASSERT_EQ(down.size(), QSize(9, 5));
  // Descending: the wide edge on top; ascending: at the bottom.
  EXPECT_NE(qAlpha(down.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(down.pixel(0, 4)), 0);
  EXPECT_EQ(qAlpha(up.pixel(0, 0)), 0);
  EXPECT_NE(qAlpha(up.pixel(0, 4)), 0);
  pane->list()->resize(700, 200);
  pane->list()->show();
  const QImage shown = pane->list()->header()->grab().toImage();
  const int right = pane->list()->header()->sectionViewportPosition(1) + pane->list()->header()->sectionSize(1);
  int arrow_x = -1;
  for (int x = 0; x < shown.width(); ++x)
    for (int y = 0; y < shown.height(); ++y)
      if (shown.pixelColor(x, y) == QColor(128, 128, 128)) arrow_x = std::max(arrow_x, x);
  EXPECT_GT(arrow_x, right - 20) << "the arrow stands at the section's right edge";
  EXPECT_LT(arrow_x, right);
}

// The whole way in both languages: a set and a project made through dialog
// 155, a stub through dialog 170, a script file and the set's module added in
// the pane, the start settings and the build in dialog 205; then the program
// runs the compiled file from a macro in a fresh root.
TEST_F(Projects, AProjectMadeThroughTheDialogsBuildsAFileOrdelRuns) {
  struct Case {
    const char* language;
    int choice;
    const char* ext;
    const char* script;
  } cases[] = {
      {"VBScript", 0, "vbs", "Function Twice(x)\r\n  Twice = x * 2\r\nEnd Function\r\n"},
      {"JScript", 1, "js", "function Twice(x) {\r\n  return x * 2;\r\n}\r\n"},
  };
  for (const Case& c : cases) {
    const std::string root = path(std::string(c.language) + "/");
    for (const char* sub : {"home", "config", "state", "data", "cache", "runtime", "work"})
      std::filesystem::create_directories(root + sub);
    const std::string work = root + "work/";
    const std::string set_file = work + "s.mdb", vtp = work + "p.vtp", vzp = work + "p.vzp";
    const std::string lib = work + "lib." + c.ext;
    tesmar_test::write_bytes(lib, c.script);

    // The set and its stub, then the set closed.
    boxes_.ui().push_dialog_steps({select(1027, 1), set(1001, set_file), press(1)});
    ASSERT_TRUE(frame().run_command(32825));
    ASSERT_EQ(frame().talk_man().kind(), 1) << c.language;
    fill_rows({{"Свойства модуля", "Язык", Variant::from_i4(c.choice)},
               {"Свойства модуля", "Имя", text("Stub")},
               {"Запустить по умолчанию", "Функцю", text("Unused")}});
    pane().tree()->setCurrentItem(pane().tree()->topLevelItem(0));
    pane().command(kPaneSetAdd);
    dialog_probe() = nullptr;
    pane().command(kPaneSetClose);
    ASSERT_FALSE(frame().talk_man().is_open());

    // The project, its file and the set's module.
    boxes_.ui().push_dialog_steps(
        {select(1027, 0), set(1000, "Calc"), select(1020, c.choice), set(1001, vtp), press(1)});
    ASSERT_TRUE(frame().run_command(32825));
    ASSERT_EQ(frame().talk_man().kind(), 2);
    boxes_.ui().push_file_choices({lib, set_file});
    pane().tree()->setCurrentItem(pane().tree()->topLevelItem(0));
    pane().command(kPaneProjectAdd);
    boxes_.ui().push_dialog_steps({select(1026, 0), press(1)});
    pane().command(kPaneProjectAdd);
    ASSERT_EQ(tree_items(), (std::vector<std::string>{lib, set_file + ";Stub"}));

    // Start settings and the build, then OK.
    fill_rows({{"Свойства проекта", "Стартовый модуль", text(lib)},
               {"Свойства проекта", "Стартовая функция", text("Twice")},
               {"Свойства проекта", "Стартовые параметры", text("21")},
               {"Сборка проекта", "Файл сборки", text(vzp)}});
    boxes_.ui().push_dialog_steps({press(1001), press(1)});
    pane().command(kPaneProjectProperties);
    ASSERT_TRUE(std::filesystem::exists(vzp)) << c.language << ": " << testing::PrintToString(box_texts());
    tesmar::DescriptionDocument doc;
    ASSERT_TRUE(doc.load(vtp));
    const std::vector<std::string> compiled = doc.child_texts("MAIN_COMPILED");
    ASSERT_EQ(compiled.size(), 3u);
    EXPECT_EQ(compiled[2], vzp);
    EXPECT_FALSE(compiled[0].empty());
    pane().command(kPaneProjectClose);

    // The program runs the compiled project's stored start function from a macro.
    tesmar_test::write_bytes(work + "t.mac", "a=fprjscript(\"p.vzp\",\"\",\"21\")\r\nwritestr \"r.txt\" a;\r\nquit;\r\n");
    ordel_test::RunOptions run;
    run.folder = work;
    run.env = {"HOME=" + root + "home",           "XDG_CONFIG_HOME=" + root + "config",
               "XDG_STATE_HOME=" + root + "state", "XDG_DATA_HOME=" + root + "data",
               "XDG_CACHE_HOME=" + root + "cache", "XDG_RUNTIME_DIR=" + root + "runtime",
               "ORDEL_UI=headless"};
    const ordel_test::ProgramRun ran = ordel_test::run_program(plat::program_folder() + "Ordel", {"-m:t.mac"}, run);
    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ordel_test::file_bytes(work + "r.txt"), "42\r\n") << c.language << "\n" << ran.output;
  }
}

TEST_F(Projects, TheModuleDialogsFileFilterFollowsTheLanguageRow) {
  open_set({});
  // The user picks "JScript" in the list, then presses the file row's button.
  dialog_probe() = [](plat::TmplDialog& d) {
    ASSERT_TRUE(row_step(d, "Язык", "JScript"));
    ASSERT_TRUE(row_step(d, "Файл модуля"));
  };
  boxes_.ui().push_dialog_steps({esc()});
  pane().tree()->setCurrentItem(pane().tree()->topLevelItem(0));
  pane().command(kPaneSetAdd);
  const auto& shown = boxes_.ui().file_choices();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].initial, "*.js");  // the JScript filter's default name
}

}  // namespace
