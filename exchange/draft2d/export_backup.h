// What the drawing export shares with the rest of the exchange: the output
// file about to be overwritten, moved aside first ("plan.dxf" becomes
// "plan.~dxf", a name without extension ".~") and moved back when the new
// file could not be written; the picture size limits and the bitmap kinds.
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

// 1 for the kinds the rendered-raster export writes (7, 305, 306, 307).
int is_bitmap_export_format(int code);
// A picture side brought into 2..5000.
int export2d_picture_side(int pixels);
// The border width question's check: whole numbers -50..50; else field 1 of
// text 13980 is shown and 0.
int export2d_border_width_check(const char* typed);
