// The material organiser headless on a database made in the test: the tree
// of folders and materials, new items, labels, deleting, checking links,
// finding, the choosing modes, and its two pages with the looks of a
// manager filled in the test. While the organiser runs, "press 202" (the
// find options, answered by a stand-in) lets the test look at its window.
#include "materials/organiser/organiser_dlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/app/app_state.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/objects/dbhelp.h"
#include "core/params/rendinfo.h"
#include "core/settings/opt.h"
#include "core/tests/db_fixture.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "materials/manager/looks.h"
#include "materials/dialogs/mappers_dlg.h"
#include "materials/manager/manager.h"
#include "materials/organiser/findopts_dlg.h"
#include "materials/organiser/organiser_entry.h"
#include "materials/organiser/sets_dlg.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/report_prompt.h"

namespace {
namespace organiser_cases {

using Rows = std::vector<std::string>;

CRivEdedaduzoDlg* g_running = nullptr;
std::vector<std::function<void(CRivEdedaduzoDlg&, plat::TmplDialog&)>> g_probes;
std::vector<std::string> g_listing;
int g_library_check = -1;  // CheckLibrarySelection as the last probe saw it

// The find options' stand-in: the next probe looks at the organiser; cancelled.
class ProbeEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const*, int) override {}
  int Run() override {
    g_library_check = CheckLibrarySelection();
    if (g_running && !g_probes.empty()) {
      auto probe = g_probes.front();
      g_probes.erase(g_probes.begin());
      probe(*g_running, *g_running->window());
    }
    return 2;
  }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }
};

// The listing's stand-in keeps the lines.
class ListingEntry final : public DlgEntryObject {
 public:
  void TakeValues(void* const* values, int count) override {
    if (count > 1 && values[1]) g_listing = *static_cast<const std::vector<std::string>*>(values[1]);
  }
  int Run() override { return 1; }
  void GiveBack(void* const*, int) override {}
  void Destroy() override { delete this; }
};

int g_mode = 0;
std::string g_filter;
int run_organiser(CAnyStrLibVrt* library, std::string* path, int, int, const char*) {
  CRivEdedaduzoDlg dialog(library, *path, g_mode, g_filter.c_str(), nullptr);
  g_running = &dialog;
  const int end = dialog.Run();
  g_running = nullptr;
  if (end != 1) return 0;
  *path = dialog.path();
  return 1;
}

class OrganiserDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    rend_info_defaults();
    mat_record_init();
    seams_ = dlg_entry_seams;
    report_prompt_install();
    dlg_entry_seams.CRivEdedaduzoFindOptsDlg = [](int) -> DlgEntryObject* { return new ProbeEntry(); };
    dlg_entry_seams.CAlterInfoDlg = [](int) -> DlgEntryObject* { return new ListingEntry(); };
    app_state.app_db_connection = db_.get();
    matorg_seams = {};
    matorg_seams.organizer_dialog = &run_organiser;
    g_mode = 0;
    g_filter.clear();
    g_probes.clear();
    g_listing.clear();
    for (const char* key : {"MatOrginizer.Find.Criteria", "MatOrginizer.Find.Part", "MatOrginizer.LastBranch"})
      opt_set_text(key, "");
    opt_set_int("MatOrginizer.OnlyMat", 1);
    opt_set_int("MatOrginizer.Sorted", 1);
    MatLibCreate();
    const float v[17] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.5f, 1, 1, 1, 0, 0, 0, 1};
    const std::int32_t folder = MatLibAddBuiltinFolder(0, "Std", "Стандартные");
    gold_ = MatLibAddBuiltinMaterial(folder, "m1", "Золото", v);
    silver_ = MatLibAddBuiltinMaterial(folder, "m2", "Серебро", v);
    plat::headless_ui().set_journal_sink([this](const std::string& line) { journal_.push_back(line); });
    ASSERT_GE(EnsureOrganizerTables(), 1);
  }
  void TearDown() override {
    if (HasFailure())
      for (const std::string& l : journal_) std::fprintf(stderr, "J: %s\n", plat::cp1251_to_utf8(l).c_str());
    plat::headless_ui().set_journal_sink(nullptr);
    MatLibDestroy();
    matorg_seams = {};
    app_state.app_db_connection = nullptr;
    dlg_entry_seams = seams_;
    plat::tmpl_set_finder(nullptr);
  }
  Rows rows(const char* statement) { return db_.rows(statement); }
  // Library rows made directly: a path ending with '|' is a folder.
  void add_rows(const std::vector<std::string>& paths) {
    CAnyStrLibVrt lib;
    ASSERT_TRUE(lib.Open(MATORG_TABLE_LIBRARY, "Материалы", "*.*", '|'));
    for (const std::string& p : paths) {
      const bool folder = p.back() == '|';
      const std::string inner = folder ? p.substr(0, p.size() - 1) : p;
      const std::size_t bar = inner.rfind('|');
      VRT_NODE* parent = bar == std::string::npos ? lib.GetLibraryRoot() : lib.FindNode(inner.substr(0, bar + 1).c_str());
      const std::string name = bar == std::string::npos ? inner : inner.substr(bar + 1);
      ASSERT_TRUE(folder ? lib.NewFolder(parent, name.c_str(), 1) : lib.NewItem(parent, name.c_str(), 1)) << p;
    }
    lib.Close();
  }
  std::int32_t id_of(const std::string& path) {
    const Rows r = rows(("SELECT Id FROM RivEdedaduzo WHERE Path = '" + path + "'").c_str());
    return r.empty() ? -100 : std::stoi(r[0]);
  }
  // A material linked to a look (0: a text parameter naming no loaded look).
  void link(const std::string& path, std::int32_t look) {
    EXT_WORK r{};
    MAPSET set{};
    mapset_init(&set, 1);
    unipar_set_to_record(set, &r);
    mapset_free(&set);
    r.material[0] = look;
    r.third[0] |= 1;
    ASSERT_EQ(matorg_save_params(id_of(path), r), 1);
    if (look == 0)
      db_execute(db_.get(), "INSERT INTO RivEdedaduzoStr (Key0, Key1, Key2, Key3, ParCode, ParValue) VALUES (?, 0, 1, 0, 1, 'Пропал.Образ')",
                 {DB_VALUE(id_of(path))});
  }
  static std::string script_line(const std::string& text) { return text + "\n"; }
  // The organiser through its entry with the steps after "dialog" and what
  // the dialogs it opens take; its result and path.
  // The dialogs the organiser opens take the blocks of `nested` in order.
  int run(const std::string& steps, std::string* path = nullptr, int mode = 0, const std::string& nested = "") {
    g_mode = mode;
    EXPECT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8("dialog\n" + steps + nested)).empty());
    std::string p = path ? *path : "";
    const int r = RunMaterialOrganizer(&p, mode, 0, nullptr);
    if (path) *path = p;
    return r;
  }
  static std::string pick(const char* name) {
    return "node 1042 " + std::string(txt_load(6272)) + "|Стандартные|" + name + "\n";
  }
  static std::string title() { return txt_res_field(13954, 1); }
  static std::string node(const std::string& path) { return "node 701 " + title() + (path.empty() ? "" : "|" + path) + "\n"; }
  static std::string prompt(const std::string& text) { return "dialog\nset 101 " + text + "\npress 1\n"; }
  static void probe(std::function<void(CRivEdedaduzoDlg&, plat::TmplDialog&)> f) { g_probes.push_back(std::move(f)); }
  bool refused() const {
    for (const std::string& l : journal_)
      if (l.find("refused") != std::string::npos || l.find("отказ") != std::string::npos) return true;
    return false;
  }

  ordel_test::HeadlessBoxes boxes_;
  test_db::Database db_;
  DLG_ENTRY_SEAMS seams_{};
  std::int32_t gold_ = 0, silver_ = 0;
  std::vector<std::string> journal_;
};

TEST_F(OrganiserDlgTest, NewItemsRenamesAndDeletesCommitOnOkOnly) {
  const std::string steps = node("") + "click 701 right\nmenu 1009\n" + node("Дуб") +
                            "click 701 right\nmenu 1010\n" + node("Дуб") + "click 701 right\nmenu 1010\n" +
                            node("Дуб|Тёмный") + "treeedit 701 3 Морёный\n" + node("Дуб|Светлый") + "click 701 right\nmenu 1011\n";
  const std::string names = prompt("Дуб") + prompt("Светлый") + prompt("Тёмный");
  std::string path;
  EXPECT_EQ(run(steps + "press 2\n", &path, 0, names), 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RivEdedaduzo WHERE Id > 0"), Rows{"0"});
  EXPECT_EQ(run(steps + "press 1\n", &path, 0, names), 1);
  EXPECT_EQ(rows("SELECT Path FROM RivEdedaduzo WHERE Id > 0 ORDER BY Id"), (Rows{"Дуб|", "Дуб|Морёный"}));
  EXPECT_EQ(path, "Дуб|");
  std::string kept;
  EXPECT_EQ(*opt_get_string(&kept, "MatOrginizer.LastBranch", ""), "Дуб|");
}

TEST_F(OrganiserDlgTest, RefusedNamesAreAskedAgainOrPutBack) {
  add_rows({"Дуб|", "Дуб|Светлый", "Дуб|Тёмный"});
  // A new name a sibling has: warned and asked again.
  const std::string long_label(300, 'x');
  const std::string steps = node("Дуб") + "click 701 right\nmenu 1010\n" + node("Дуб|Тёмный") +
                            "treeedit 701 3 Светлый\n" + node("Дуб|Тёмный") + "treeedit 701 3 " + long_label +
                            "\npress 1\n";
  EXPECT_EQ(run(steps, nullptr, 0, prompt("Светлый") + prompt("Новый")), 1);
  EXPECT_EQ(boxes_.count(), 3u);  // the two refusals and the shortened label
  const std::string cut(254 - std::string("Дуб|").size(), 'x');
  const Rows paths = rows("SELECT Path FROM RivEdedaduzo WHERE Id > 0 ORDER BY Id");
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0], "Дуб|");
  EXPECT_EQ(paths[1], "Дуб|Светлый");
  EXPECT_EQ(paths[3], "Дуб|Новый");
  // A label longer than the editor takes is cut to 254, then to the path's room.
  EXPECT_LE(paths[2].size(), 255u);
  EXPECT_EQ(paths[2].substr(0, 5 + 4), "Дуб|xxxxx");
}

TEST_F(OrganiserDlgTest, TheRootIsNeitherRenamedNorDeletedNorChosen) {
  add_rows({"Дуб|", "Дуб|Светлый"});
  std::string path = "Нет|Такого";
  probe([](CRivEdedaduzoDlg& dlg, plat::TmplDialog& d) {
    EXPECT_TRUE(dlg.SelectedIsRoot());  // no part matched: the root
    EXPECT_FALSE(d.enabled(1));
    EXPECT_EQ(d.tree_text(701, d.tree_selection(701)), txt_res_field(13954, 1));
  });
  EXPECT_EQ(run(node("") + "press 202\ntreeedit 701 0 Другое\nclick 701 right\nmenu 1011\npress 1\n" + node("Дуб") +
                    "press 1\n" + node("Дуб|Светлый") + "press 1\n",
                &path, CRivEdedaduzoDlg::MODE_MATERIAL),
            1);
  EXPECT_EQ(path, "Дуб|Светлый");
  EXPECT_TRUE(g_probes.empty());
  EXPECT_EQ(rows("SELECT Path FROM RivEdedaduzo WHERE Id > 0 ORDER BY Id"), (Rows{"Дуб|", "Дуб|Светлый"}));
  // A folder is chosen in mode 2; with mode 8 only below the filter text.
  path = "Дуб|";
  EXPECT_EQ(run("press 1\n", &path, CRivEdedaduzoDlg::MODE_FOLDER), 1);
  EXPECT_EQ(path, "Дуб|");
}

TEST_F(OrganiserDlgTest, ANewNameKeepsThePathWithinItsLimit) {
  const std::string deep(60, 'd');
  add_rows({deep + "|", deep + "|" + deep + "|"});
  const std::string name(208, 'n');
  EXPECT_EQ(run(node(deep + "|" + deep) + "click 701 right\nmenu 1010\npress 1\n", nullptr, 0, prompt(name)), 1);
  const Rows made = rows("SELECT Path FROM RivEdedaduzo WHERE Id = 3");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_LE(made[0].size(), 254u);
  EXPECT_EQ(made[0].substr(0, 122), deep + "|" + deep + "|");
}

TEST_F(OrganiserDlgTest, CheckLinksSaysAllIsWellOrSelectsTheFirstProblem) {
  add_rows({"Дуб|", "Дуб|Светлый", "Дуб|Тёмный", "Бук|", "Бук|Без образа", "Бук|Пропавший"});
  link("Дуб|Светлый", gold_);
  link("Дуб|Тёмный", silver_);
  link("Бук|Пропавший", 0);
  probe([](CRivEdedaduzoDlg& dlg, plat::TmplDialog&) { EXPECT_EQ(dlg.path(), ""); });
  probe([this](CRivEdedaduzoDlg&, plat::TmplDialog& d) {
    EXPECT_EQ(d.tree_text(701, d.tree_selection(701)), "Без образа");
    EXPECT_EQ(d.text(474), "");
    (void)this;
  });
  EXPECT_EQ(run(node("Дуб") + "click 701 right\nmenu 1006\npress 202\n" + node("") + "click 701 right\nmenu 1006\npress 202\nesc\n"), 0);
  ASSERT_EQ(boxes_.count(), 2u);
  EXPECT_NE(boxes_.shown()[0].text.find(txt_res_field(13956, 1)), std::string::npos);
  EXPECT_NE(boxes_.shown()[1].text.find(plat::c_format(txt_res_field(13956, 0), 1, 1)), std::string::npos);
}

TEST_F(OrganiserDlgTest, TheListingNamesTheTitleAndEachMaterialsLook) {
  add_rows({"Дуб|", "Дуб|Светлый", "Дуб|Пусто", "Лист"});
  link("Дуб|Светлый", gold_);
  EXPECT_EQ(run(node("") + "click 701 right\nmenu 1007\nesc\n"), 0);
  ASSERT_EQ(g_listing.size(), 8u);
  EXPECT_NE(g_listing[0].find(txt_res_field(13954, 1)), std::string::npos);
  EXPECT_EQ(g_listing[2], "[Дуб]");
  EXPECT_EQ(g_listing[3], "\tСветлый (" + std::string(MatLibLookName(gold_)) + ", " + std::to_string(id_of("Дуб|Светлый")) + ")");
  EXPECT_EQ(g_listing[4], "\tПусто (" + std::string(txt_res_field(13954, 14)) + ")");
  EXPECT_EQ(g_listing[7], "Папок: 1, материалов: 3");
}

TEST_F(OrganiserDlgTest, IdZeroIsKeptUnderMinusOne) {
  EXT_WORK r{};
  MAPSET set{};
  mapset_init(&set, 1);
  set.entries[0].material = gold_;
  unipar_set_to_record(set, &r);
  r.third[0] |= 1;
  ASSERT_EQ(matorg_save_params(0, r), 1);
  EXPECT_EQ(rows("SELECT DISTINCT Key0 FROM RivEdedaduzoStr"), Rows{"-1"});
  std::string look;
  EXPECT_EQ(matorg_load_params(0, &set, &look), 0);
  EXPECT_EQ(look, MatLibLookName(gold_));
  EXPECT_EQ(set.entries[0].material, gold_);
  EXPECT_EQ(matorg_load_params(5, &set, &look), 1);
  EXPECT_EQ(look, "");
  mapset_free(&set);
}


// The pattern page shows the id and the linked look; the render page hides
// its tab and revert for a folder, renames a "<...>" material after a look
// chosen for it, and revert brings back and stores the values as stored.
TEST_F(OrganiserDlgTest, PagesFollowTheSelection) {
  add_rows({"Дуб|", "Дуб|<Элемент 2>", "Дуб|Светлый", "Дуб|Пусто"});
  link("Дуб|Светлый", gold_);
  const std::string bare = std::to_string(id_of("Дуб|Пусто"));
  probe([](CRivEdedaduzoDlg& dlg, plat::TmplDialog&) { EXPECT_EQ(dlg.muster().window()->text(475), "0"); });
  probe([bare](CRivEdedaduzoDlg& dlg, plat::TmplDialog& d) {
    EXPECT_EQ(dlg.muster().window()->text(475), bare);
    EXPECT_EQ(dlg.muster().window()->text(471), "");
    EXPECT_EQ(d.text(474), "");
  });
  probe([this](CRivEdedaduzoDlg& dlg, plat::TmplDialog& d) {
    EXPECT_NE(dlg.muster().window()->text(471), "");
    EXPECT_EQ(d.text(474), MatLibLookName(gold_));
  });
  probe([](CRivEdedaduzoDlg& dlg, plat::TmplDialog&) {
    plat::TmplDialog* w = dlg.render().window();
    EXPECT_FALSE(w->visible(731));
    EXPECT_FALSE(w->visible(203));
    EXPECT_TRUE(w->enabled(202));  // the look of the material shown before is still chosen
    EXPECT_FALSE(w->enabled(201));
  });
  // The stored look (gold) and placement come back over a changed record.
  probe([this](CRivEdedaduzoDlg& dlg, plat::TmplDialog&) {
    CMatRecordPages& pages = dlg.render().pages();
    ASSERT_EQ(pages.records.size(), 1u);
    EXPECT_EQ(pages.records[0]->material[0], silver_);
    pages.records[0]->mapping[0].scale_u = 2.5f;
    pages.ShowSelection();
    dlg.render().window()->send(plat::WM_COMMAND, plat::make_wparam(203, plat::BN_CLICKED), 0);
    EXPECT_EQ(pages.records[0]->material[0], gold_);
    EXPECT_EQ(pages.records[0]->mapping[0].scale_u, 1.0f);
    EXPECT_EQ(pages.place.window()->text(1018), "1");
  });
  const std::string steps = node("") + "press 202\n" + node("Дуб|Пусто") + "press 202\n" + node("Дуб|Светлый") +
                            "press 202\nselect 731 1\n" + node("Дуб") + "press 202\n" + node("Дуб|<Элемент 2>") +
                            pick("Серебро") + node("Дуб|Светлый") + pick("Серебро") + "press 202\npress 1\n";
  EXPECT_EQ(run(steps), 1);
  EXPECT_TRUE(g_probes.empty());
  EXPECT_EQ(rows("SELECT Path FROM RivEdedaduzo WHERE Id > 0 ORDER BY Id"),
            (Rows{"Дуб|", "Дуб|Серебро", "Дуб|Светлый", "Дуб|Пусто"}));
  const std::string looks = "SELECT ParValue FROM RivEdedaduzoStr WHERE ParCode = 1 AND Key0 = ";
  EXPECT_EQ(rows((looks + std::to_string(id_of("Дуб|Серебро"))).c_str()), Rows{MatLibLookName(silver_)});
  EXPECT_EQ(rows((looks + std::to_string(id_of("Дуб|Светлый"))).c_str()), Rows{MatLibLookName(gold_)});
}

// The find lists leave folders out when only materials are asked for; by
// look a material without one is listed under field 14; by id the row is found.
TEST_F(OrganiserDlgTest, FindListsAndFindById) {
  add_rows({"Бук|", "Бук|Ясень", "Бук|Голый", "Дуб|"});
  link("Бук|Ясень", gold_);
  using Entries = std::vector<std::pair<std::string, std::string>>;
  static Entries got[3];
  for (Entries& e : got) e.clear();
  const auto keep = [](int n) {
    return [n](CRivEdedaduzoDlg& dlg, plat::TmplDialog&) {
      for (const FAST_FIND_ENTRY& e : dlg.FindList()) got[n].push_back({e.name, e.second});
    };
  };
  opt_set_int("MatOrginizer.Find.Criteria", 0);
  probe(keep(0));
  EXPECT_EQ(run("press 202\nesc\n"), 0);
  EXPECT_EQ(got[0], (Entries{{"Бук|Ясень", ""}, {"Бук|Голый", ""}}));
  opt_set_int("MatOrginizer.Find.Criteria", 2);
  probe(keep(1));
  EXPECT_EQ(run("press 202\nesc\n"), 0);
  EXPECT_EQ(got[1], (Entries{{MatLibLookName(gold_), "Бук|Ясень"}, {txt_res_field(13954, 14), "Бук|Голый"}}));
  opt_set_int("MatOrginizer.OnlyMat", 0);
  probe(keep(2));
  EXPECT_EQ(run("press 202\nesc\n"), 0);
  EXPECT_EQ(got[2].size(), 4u);
  EXPECT_EQ(got[2][0], (std::pair<std::string, std::string>{txt_res_field(13954, 18), "Бук|"}));
  // By id: the answer selects the row's item; OK hands back its path.
  opt_set_int("MatOrginizer.Find.Criteria", 1);
  std::string path;
  EXPECT_EQ(run("press 201\npress 1\n", &path, 0, "dialog\nset 101 " + std::to_string(id_of("Бук|Голый")) + "\npress 1\n"), 1);
  EXPECT_EQ(path, "Бук|Голый");
  // A number no row has leaves the selection.
  EXPECT_EQ(run("press 201\npress 1\n", &path, 0, "dialog\nset 101 999\npress 1\n"), 1);
  EXPECT_EQ(path, "Бук|Голый");
}

// Choosing modes: what OK and a double-click accept.
TEST_F(OrganiserDlgTest, ChoosingModesAcceptTheirKindOfItem) {
  add_rows({"Бук|", "Бук|Ясень", "Дуб|", "Дуб|Клён"});
  const struct {
    int mode;
    const char* filter;
    const char* start;
    bool ok;
  } cases[] = {
      {CRivEdedaduzoDlg::MODE_MATERIAL, "", "Бук|", false},
      {CRivEdedaduzoDlg::MODE_MATERIAL, "", "Бук|Ясень", true},
      {CRivEdedaduzoDlg::MODE_FOLDER, "", "Бук|Ясень", false},
      {CRivEdedaduzoDlg::MODE_FOLDER, "", "Дуб|", true},
      {CRivEdedaduzoDlg::MODE_MATERIAL | CRivEdedaduzoDlg::MODE_FOLDER, "", "Дуб|", true},
      {CRivEdedaduzoDlg::MODE_MATERIAL | CRivEdedaduzoDlg::MODE_PREFIX, "Дуб|", "Бук|Ясень", false},
      {CRivEdedaduzoDlg::MODE_MATERIAL | CRivEdedaduzoDlg::MODE_PREFIX, "Дуб|", "Дуб|Клён", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " mode " + std::to_string(c.mode));
    g_mode = c.mode;
    g_filter = c.filter;
    std::string path = c.start;
    EXPECT_EQ(run("press 1\nesc\n", &path, c.mode), c.ok ? 1 : 0);
    EXPECT_EQ(path, c.start);
  }
  // Mode 16 starts at the last branch an OK left.
  opt_set_text("MatOrginizer.LastBranch", "Дуб|Клён");
  std::string path = "Бук|";
  EXPECT_EQ(run("press 1\n", &path, CRivEdedaduzoDlg::MODE_MATERIAL | CRivEdedaduzoDlg::MODE_LAST), 1);
  EXPECT_EQ(path, "Дуб|Клён");
}

// The entry table's library check answers 1 only while the organiser runs.
TEST_F(OrganiserDlgTest, TheLibraryCheckHoldsWhileTheOrganiserRuns) {
  organizer_dialog_install();
  EXPECT_EQ(CheckLibrarySelection(), 0);
  EXPECT_EQ(run("press 202\nesc\n"), 0);
  EXPECT_EQ(g_library_check, 1);
  EXPECT_EQ(CheckLibrarySelection(), 0);
}

// The history of the sets dialog: a repeated choice moves to the newest
// place, the others keep their order; a 21st choice drops the oldest.
TEST(OrganiserSetsHistory, RepeatsMoveAndTheOldestGoes) {
  text_init_tables();  // the program's letter case tables
  std::vector<ORG_HISTORY_ENTRY> h;
  for (const char* p : {"a|x", "a|y", "a|z"}) matorg_history_add(h, {p, 15});
  matorg_history_add(h, {"A|X", 15.2});  // the same line, letter case aside
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].path, "a|y");
  EXPECT_EQ(h[1].path, "a|z");
  EXPECT_EQ(h[2].path, "A|X");
  EXPECT_EQ(matorg_history_text(h[2]), "A|X (15\xB0)");
  for (int i = 0; i < 18; ++i) matorg_history_add(h, {"b|" + std::to_string(i), 0});
  ASSERT_EQ(h.size(), 20u);
  EXPECT_EQ(h[0].path, "a|z");
  EXPECT_EQ(h.back().path, "b|17");
}

TEST(OrganiserSetsAngles, AnAngleOffTheStepsIsListedInOrder) {
  const struct {
    double angle;
    std::size_t size;
    int selected;
  } cases[] = {{0, 25, 0}, {7.5, 26, 1}, {360, 25, 24}, {30.005, 25, 2}, {359, 26, 24}};
  for (const auto& c : cases) {
    int selected = -1;
    const std::vector<double> list = matorg_angle_list(c.angle, &selected);
    EXPECT_EQ(list.size(), c.size) << c.angle;
    EXPECT_EQ(selected, c.selected) << c.angle;
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << c.angle;
  }
}

// The sets dialog through its entry: a material dresses the record with its
// look; 360 chosen from the list is 0, typed it stays 360; a material without
// a look empties the record and keeps the angle; OK stores the history.
TEST_F(OrganiserDlgTest, TheSetsDialogDressesTheRecord) {
  sets_dialog_install();
  opt_set_int("RivEdedaduzo.Set.Total", 0);
  add_rows({"Дуб|", "Дуб|Светлый", "Дуб|Голый"});
  link("Дуб|Светлый", gold_);
  EXT_WORK work{};
  work.style = 1;
  work.part_count = 2;
  work.material[0] = silver_;
  const auto dialog = [&](const std::string& steps) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8("dialog\n" + steps)).empty());
    return RunMaterialSets(&work, nullptr, 0, nullptr);
  };
  EXPECT_EQ(dialog(node("Дуб|Светлый") + "select 231 24\npress 1\n"), 1);
  EXPECT_EQ(work.material[0], gold_);
  EXPECT_EQ(work.mapping[0].angle, 0.0f);
  const int parts = work.part_count;  // the record's type's
  std::string kept;
  EXPECT_EQ(opt_get_int("RivEdedaduzo.Set.Total", 0), 1);
  EXPECT_EQ(*opt_get_string(&kept, "RivEdedaduzo.Set.N1", ""), "Дуб|Светлый");
  // The dialog starts at the newest choice; typed, 360 stays.
  EXPECT_EQ(dialog("set 231 360\nfocus 701\npress 1\n"), 1);
  EXPECT_EQ(work.material[0], gold_);
  EXPECT_EQ(work.mapping[0].angle, 360.0f);
  EXPECT_EQ(opt_get_double("RivEdedaduzo.Set.A1", 0), 360.0);
  // No look: the record is emptied, the angle stays.
  EXPECT_EQ(dialog(node("Дуб|Голый") + "press 1\n"), 1);
  EXPECT_EQ(work.material[0], 0);
  EXPECT_EQ(work.part_count, parts);
  EXPECT_EQ(opt_get_int("RivEdedaduzo.Set.Total", 0), 2);
  EXPECT_EQ(opt_get_double("RivEdedaduzo.Set.A2", 0), 360.0);
}

}  // namespace organiser_cases
}  // namespace
