// The six stages that bring the product's databases up to date, and the
// string-table helpers they use. Stages 1 to 3, 5 and 6 each run inside one
// transaction of their database, so a failing stage leaves its tables as they
// were; stage 4 keeps a copy of the base file and puts it back on failure.
#pragma once

#include <string>

#include "afterset/core/bind.h"
#include "afterset/core/setup.h"

class CADODataBase;

namespace afterset {

// The program's strings (compiled into it, Windows-1251).
enum : int {
  IDS_ABOUT = 101,          // the about item
  IDS_DESCRIPTIONS = 104,   // the settings ids' descriptions, '~' between them
  IDS_CURRENT_SET = 105,    // the comment of the first settings row
  IDS_STAGE = 106,          // "Настройка: этап %d/%d"
  IDS_TITLE = 107,          // the progress window's title while it works
};

// Piece `index` (clamped to 0..250) of string `id` (at most 1023 characters),
// pieces separated by `separator`; past the last separator, the last piece.
std::string LoadStringPiece(int id, int index, char separator = '~');
// The description of a settings id (1..16, 100..199, 1001..1999), else empty.
std::string SettingDescription(int id);

// What the stages show while they run.
class Progress {
 public:
  virtual ~Progress() = default;
  virtual void StageText(const std::string& text) = 0;  // Windows-1251
  virtual void Range(int low, int high) = 0;
  virtual void Position(int pos) = 0;
};

struct StageOutcome {
  enum Kind { Done, Skipped, RolledBack } kind = Done;
  std::string why;  // Skipped and RolledBack: the reason (Windows-1251)
};

struct StageContext {
  const Dabrix& dabrix;
  CIniFile& setup;
  const PathList& paths;
  Progress& progress;
};

StageOutcome UpdateRenderingMaterials(StageContext& c, CADODataBase* main);  // 1
StageOutcome UpdateSettingsRows(StageContext& c, CADODataBase* main);        // 2
StageOutcome UpdateWallDefaults(StageContext& c, CADODataBase* main);        // 3
StageOutcome RelinkGuideTables(StageContext& c);                            // 4
StageOutcome UpdateBasePaths(StageContext& c, CADODataBase* base);           // 5
StageOutcome UpdateWfrontPaths(StageContext& c, CADODataBase* wfront);       // 6

// The base and Wfront databases under the root, and the connection text of a file.
std::string BaseDatabasePath(const PathList& paths);
std::string WfrontDatabasePath(const PathList& paths);
// The connection to the Jet file at `path`, quoted through the library.
std::string JetConnection(const Dabrix& dabrix, const std::string& path);

}  // namespace afterset
