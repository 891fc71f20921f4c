// The output file about to be overwritten, moved aside first ("plan.dxf"
// becomes "plan.~dxf", a name without extension ".~") and moved back when the
// new file could not be written.
#pragma once

// Moves an existing output aside; an older backup of that name goes first.
// 1 (also when there is nothing to move), or 0 after message 5259: the
// export must not go on then.
int export_backup_output(const char* path);
// After a failed write: the partial file goes and the backup takes its name.
void export_restore_output(const char* path);
// After a written export: the backup stays on disk and is forgotten here.
void export_forget_backup();
// The backup remembered (empty: none).
const char* export_backup_name();
