/*
 * Carries one run from the set-up file to an exit code. A malformed file, an empty root or a
 * needed but absent main database ends it before a database is opened. Otherwise the databases are
 * opened and the six stages run in order, a rollback in one not stopping the next. A database that
 * cannot be opened is passed on as null, which its stage reports as skipped.
 */
#include "afterset/core/driver.h"

#include "dabrix/CADODataBase.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/embedded_res.h"
#include "platform/ui/ui.h"

namespace afterset {

namespace {

// A database the stages work on; absent (null) when its file is missing or
// does not open. Closed and released at the end of its scope.
class Database {
 public:
  Database() = default;
  Database(const Dabrix& dabrix, const std::string& path) {
    // Locate gives the UTF-8 name found on disk, whose letter case may differ from the path's; the
    // connection text takes it back in Windows-1251.
    const std::string file = CDirObj::Locate(path);
    if (file.empty() || !dabrix.NewADO_Database) return;
    db_ = dabrix.NewADO_Database();
    if (!db_) return;
    db_->SetShowErrors(0);
    if (!db_->Open(JetConnection(dabrix, plat::utf8_to_cp1251(file)).c_str(), "", "")) Release();
  }
  ~Database() { Release(); }
  Database(const Database&) = delete;
  // The swap leaves the old connection in the temporary, which closes it at the end of the
  // statement; stage 5 replaces its empty database this way.
  Database& operator=(Database&& other) noexcept {
    std::swap(db_, other.db_);
    return *this;
  }
  CADODataBase* get() const { return db_; }

 private:
  void Release() {
    if (!db_) return;
    db_->Close();
    db_->Destroy(1);
    db_ = nullptr;
  }
  CADODataBase* db_ = nullptr;
};

// The empty first entry lets the stage number index the names directly: kStageNames[4] is stage 4.
constexpr const char* kStageNames[] = {
    "",
    "библиотеки материалов (RenderingMat)",
    "строки настроек (exRDT)",
    "прототипы стен (WDefs)",
    "связанные таблицы базы",
    "пути базы (STRoot, STRoots, STPath)",
    "пути Wfront (STRoot, STRoots, STPath)",
};

// A failure before any database is touched: the box and the log say it.
int refuse(RunLog& log, const std::string& text) {
  ShowMessage(text);
  log.Line(text);
  return 1;
}

}  // namespace

int RunStages(const Dabrix& dabrix, CIniFile& setup, Progress& progress, RunLog& log) {
  log.Line("Файл установки " + plat::utf8_to_cp1251(setup.path()));
  if (const plat::ProfileProblem problem = setup.Check(); problem.fault != plat::ProfileFault::none)
    return refuse(log, setup.Describe(problem));
  PathList paths;
  if (!paths.Build(setup.ReadString("Setup", "RootPath")))
    return refuse(log, plat::c_format("%s: не задан RootPath: ничего не изменено",
                                      plat::utf8_to_cp1251(setup.path()).c_str()));
  for (int i = 0; i < 5; ++i) log.Line(plat::c_format("Путь %d: %s", i, paths[i].c_str()));
  // A nonzero value skips stages 1 to 3, the users of the main database, so its absence matters at
  // 0 alone.
  const int keep_main = setup.ReadInt("Setup", "R3xMain");
  if (keep_main == 0 && !CDirObj::FileExists(paths[PathList::kMainDb]))
    return refuse(log, plat::c_format("Нет главной базы данных %s: ничего не изменено",
                                      paths[PathList::kMainDb].c_str()));

  Database main(dabrix, paths[PathList::kMainDb]);
  Database base;  // opened after stage 4, which may put the file back
  Database wfront(dabrix, WfrontDatabasePath(paths));
  plat::UiBackend& ui = plat::ui();
  const plat::CursorHandle previous = ui.set_cursor(ui.wait_cursor());
  StageContext context{dabrix, setup, paths, progress};
  int code = 0;
  for (int k = 1; k <= 6; ++k) {
    const std::string format = plat::program_resources().text(IDS_STAGE);
    progress.StageText(plat::c_format(format.c_str(), k, 6));
    StageOutcome outcome;
    if (k <= 3 && keep_main != 0) {
      outcome = {StageOutcome::Skipped, "R3xMain = " + std::to_string(keep_main)};
    } else {
      switch (k) {
        case 1: outcome = UpdateRenderingMaterials(context, main.get()); break;
        case 2: outcome = UpdateSettingsRows(context, main.get()); break;
        case 3: outcome = UpdateWallDefaults(context, main.get()); break;
        case 4: outcome = RelinkGuideTables(context); break;
        case 5:
          base = Database(dabrix, BaseDatabasePath(paths));
          outcome = UpdateBasePaths(context, base.get());
          break;
        default: outcome = UpdateWfrontPaths(context, wfront.get()); break;
      }
    }
    const std::string head = plat::c_format("Этап %d/6, %s: ", k, kStageNames[k]);
    switch (outcome.kind) {
      case StageOutcome::Done: log.Line(head + "выполнен"); break;
      // A skip leaves the exit code as it is, so a run with an absent Wfront database can still
      // end with 0.
      case StageOutcome::Skipped: log.Line(head + "пропущен: " + outcome.why); break;
      case StageOutcome::RolledBack:
        log.Line(head + "отменен: " + outcome.why);
        // Nothing sets this back: stage 2 rolled back and stages 3 to 6 done still give 1.
        code = 1;
        break;
    }
  }
  ui.set_cursor(previous);
  return code;
}

}  // namespace afterset
