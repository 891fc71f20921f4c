// Building a project: the modules of its description joined into one script,
// packed and written as a compiled script project file (".vzp"), and the
// compilation record MAIN_COMPILED of the description updated.
//
// Failures: BuildProject returns 0 when the build stops, with the user's
// message where there is one ("Модуль %s не найден!", "Не указан файл", the
// file error, the binding's own); a build that stops leaves the description
// file as it was and writes no compiled file.
#pragma once

#include <ctime>
#include <string>

#include "tesmar/core/project.h"

namespace tesmar {

struct BuildRequest {
  std::string description;  // path of the project description
  std::string language;     // "VBScript" gives language 0, anything else 1
  std::string function;
  std::string parameters;
  std::string output;       // path of the compiled file
  // The start module chosen in place of the description's MAIN_MODULS (the
  // properties dialog's current row); null: the description's.
  const std::string* start_module = nullptr;
};

// "%d/%d/%d - %d:%d:%d": year, month, day, hour, minute, second, unpadded.
std::string build_date_text(const std::tm& local);

// 1 when the description was saved after the build, else 0. The build date
// goes to *build_date when given (the properties dialog shows it).
int BuildProject(const TalkMan& manager, const BuildRequest& request, std::string* build_date = nullptr);

}  // namespace tesmar
