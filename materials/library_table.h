// The material table object of the macro language (HTMatTable): opening and
// closing library files in the material manager from a macro.
#pragma once

// Mode 1 opens the file, 2 closes it. Flags: 1 no messages, 2 an ".iml" file
// opens as a material library, 4 an open one is closed and opened again.
// 0 done; -2 no such file, -3 an ".iml" without flag 2, -4 already open,
// -5 no full path, -6 no picture index, -7 damaged, -9 not open (close),
// -98 any other failure, -99 no manager or another mode.
int matlib_library_table(int mode, const char* file, int flags);
