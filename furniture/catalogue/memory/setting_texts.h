// The module's numbered setting texts (ids 1..199): from the table "exRDT" of
// the main database when it has one (and the texts file is not asked for),
// else from "ORDEL.RDT" in the data folder, whose line n holds text n. A
// table holds several sets of texts told apart by "Who"; the set in use is
// kept in the row Id 1 / Who -1 and can be switched once through the setting
// "M.Init.nRDTSet".
//
// Texts are Windows-1251 as stored. Readers fail with 0 and an empty result;
// they report nothing themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/catalogue/memory/records.h"

struct RDT_STATE {
  std::int32_t who = 0;  // the current text set, 0 at each lookup of the source
};
extern RDT_STATE rdt_state;

// The data folder (UTF-8, with its separator): the program folder.
std::string catmem_data_folder();

enum : int { RDT_FILE = 0, RDT_TABLE = 1 };
// Chooses the source: "exRDT" (mode 1) or the path of "ORDEL.RDT" (mode 0,
// UTF-8). 1 when there is one.
int RdtLocateSource(std::string* source, int* mode);
// One text into *text; its length, 0 when there is none.
int RdtReadText(std::string* text, int id, const std::string& source, int mode);
// The texts first..last in id order (the file gives every id, empty past its
// end); the count read, 0 on failure (what a table gave before a failed row stays).
int RdtReadTextRange(int first, std::vector<_ONE_RDT>* out, const std::string& source, int last, int mode);
// A doubled backslash becomes one, then a text of more than one character in
// double quotes loses them.
std::string RdtCleanText(const std::string& text);
// Reads text id and cleans it.
std::string RdtReadClean(int id, const std::string& source, int mode);

// A text that names a file or folder as a path of this system (UTF-8): '\'
// and '/' both separate, a drive letter is dropped, a relative path is taken
// from the program folder, and each part is found without regard to case
// when the exact name is not there. A folder keeps its trailing separator.
std::string catmem_native_path(const std::string& text);
// The same for a native path (UTF-8, '/' separators).
std::string catmem_resolve_path(std::string native);
