// The event-hook plug-in: a library named in the module options (group 4 of
// the option tables) whose functions take over catalogue slots 0, 1, 4, 15, 19
// and 20 through forwarders. The library is loaded only from the program's
// plug-in folder by the base name of the stored path (plugin_path_of).
//
// A C++ exception from a plug-in function is caught at the call (a box with
// the library and the function, result -1); a crash is not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "furniture/catalogue/obdb.h"
#include "platform/libraries/dynlib.h"

struct PROP_DESC;

struct BE_ITEM {
  std::int32_t code;
  std::string name;
  DbBlockFn function;  // null when not found
};

class EventDll {
 public:
  static constexpr std::int32_t kCodes[6] = {0, 1, 4, 15, 19, 20};

  // Allocates the object and runs Init.
  static EventDll* Create();
  int Init();
  // The path from the rows (Key1 4, Key2 1, ParCode 1), then each event's
  // function name (Key2 2, ParCode = event); 1, 0 when a read fails.
  int Load();
  // Puts the forwarders of the found functions into OBdbFunc and marks the
  // slots as served (event 0 takes slot 18 too); 0 without a library.
  int BindEvents();
  // The first item of the event with a function: its result; -1 after an
  // exception (with the box), 0 without such an item.
  int Call(int event, DB_PARAM_BLOCK* argument);
  int Unload();
  // The group back through the options connection, every item when all,
  // else only those with a name. 1.
  int Save(int all);
  // The options page's rows (items + 1), VMalloc'd.
  void DescribeRows(int* count, PROP_DESC** rows) const;

  std::string path;
  plat::DynLib lib;
  std::vector<BE_ITEM> items;
  int count = 0;
  std::int32_t connected = 0;
};
void EventDllFree();

// The full path a stored library name is loaded from: the program's plug-in
// folder and "lib<base>.so"; a folder part is dropped and journalled. Empty
// for an empty name.
std::string plugin_path_of(const std::string& stored);

// "%s '%s'" of text 29345 item 4 and text 28754 item (event), then item 5
// (found) or 6 (not found); the id is event * 2 + found.
void EventRowCaption(char* out, int size, int encoded_id);

int EventForward0(DB_PARAM_BLOCK* b);
int EventForward1(DB_PARAM_BLOCK* b);
int EventForward4(DB_PARAM_BLOCK* b);
int EventForward15(DB_PARAM_BLOCK* b);
int EventForward19(DB_PARAM_BLOCK* b);
int EventForward20(DB_PARAM_BLOCK* b);
int EventSetConnected(int connected);
