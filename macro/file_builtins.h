// The file and folder built-ins (codes 395..399, 405, 485..491): one handler
// that reads the arguments and hands the work to a fresh folder object; the
// answer, 1 done or 0 not, is the result. A failure of the file system shows
// the folder object's box and gives 0; only a wrong argument kind is an error.
#pragma once

int file_builtin(int code, int count, void* arguments);
// Sets file_builtin on the thirteen rows of the built-in table.
void mac_file_builtins_install();
