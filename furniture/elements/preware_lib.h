// Prepared-part libraries: ready-made furniture parts the user picks instead
// of building them. The libraries and their parts stand in two keyed
// parameter tables of the main database (Key1, Key2, ParCode, ParValue; one
// of numbers, one of texts, named by text 13989 fields 0 and 1):
//   numbers  Key1 1, ParCode 1 / 2: the keys of the current library / part;
//            Key1 5, Key2 library key: one row a part, its key as the value;
//   texts    Key1 2, Key2 library key, ParCode 1..3: the library's three texts;
//            Key1 3 / 4, Key2 library key, ParCode part key: the part's
//            name / second text.
// Read whole at start-up through the module's connection to the main
// database; a load that fails leaves no library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects/dbhelp.h"

struct _PREWAREDETAIL {
  std::int32_t zero = 0;
  std::string name;
  std::string second;
  std::int32_t key = -1;
};

struct _PREWARELIB {
  std::int32_t zero = 0;
  std::string name;
  std::string second;
  std::string third;
  std::int32_t key = -1;
  std::vector<_PREWAREDETAIL> parts;
};

// What a stored reference names, mapped onto the libraries.
struct PREWARE_REFERENCE {
  std::int32_t library_index;
  char library_name[256];
  std::int32_t part_index;
  std::int32_t library_key;
  char part_name[256];
  std::int32_t part_key;
};

class PrewareLib {
 public:
  // Queries both tables once, makes the (empty) library list; 1.
  int Init();
  // 1 loaded; 0 failed, everything cleared again.
  int QueryParams();
  void Clear();
  void Destroy();

  int CurrentLibrary() const { return current_library_; }
  int CurrentPart() const { return current_part_; }
  // 1, or 0 for an index not below the count (a negative one sets -1).
  int SetCurrentLibrary(int index);
  int LibraryCount() const { return libraries_ ? static_cast<int>(libraries_->size()) : 0; }
  // The first library of that name (letter case ignored), or -1.
  int FindLibrary(const char* name) const;
  // The first part of the library with that key, or -1.
  int FindPart(int library, std::int32_t key) const;
  // "?" for an index that names no library.
  const char* LibraryName(int index) const;
  const char* LibraryThirdText(int index) const;
  const char* CurrentLibraryThirdText() const { return LibraryThirdText(current_library_); }
  const _PREWARELIB* Library(int index) const;

  // The packed reference (byte 1, the library name, pairs of code and value
  // texts, byte 1; code 1 the library key, 2 the part key) into the record:
  // the library found by its name and its part by the part key. 1 when the
  // text was read, 0 when it is no reference (the record zeroed).
  int MapReference(PREWARE_REFERENCE* out, std::string_view packed) const;

 private:
  int state_ = 0;
  std::unique_ptr<std::vector<_PREWARELIB>> libraries_;
  int current_library_ = -1;
  int current_part_ = -1;
};

// A new library set after Init (null when none could be made).
std::unique_ptr<PrewareLib> PrewareLibCreate();

// The program's libraries: made and read when the work starts, destroyed at
// the module's end; null before and after.
PrewareLib* furn_preware_lib();
void PrewareLibStart();
void PrewareLibRelease();

// Runs a statement with its values against the main database (the module's
// connection) into its recordset; 1 when the rows could be opened.
int app_main_db_request(const std::string& statement, const std::vector<DB_VALUE>& values);
