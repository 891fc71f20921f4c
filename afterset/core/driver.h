// One run of the updater over the set-up file: the checks, the path list, the
// databases and the six stages, with what happened in the log.
#pragma once

#include "afterset/core/bind.h"
#include "afterset/core/log.h"
#include "afterset/core/setup.h"
#include "afterset/core/stages.h"

namespace afterset {

// The exit code: 0 when every stage that ran succeeded; 1 for a malformed or
// missing set-up file, an empty RootPath, a missing main database with
// R3xMain 0 (nothing changed in these three) or a rolled-back stage (the later
// stages still run).
int RunStages(const Dabrix& dabrix, CIniFile& setup, Progress& progress, RunLog& log);

}  // namespace afterset
