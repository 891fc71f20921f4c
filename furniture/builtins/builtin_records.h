// The module-wide records of the macro built-ins (the current panel and
// profile, the open outline walk, the current element slot): given up when
// the module ends and when a new scene starts.
#pragma once

void furn_builtin_records_reset();
