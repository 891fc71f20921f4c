/*
 * Opens or closes one library or picture file in the material manager for a macro and turns each
 * failure into a negative code, with a message unless the caller asked for quiet. The name is
 * resolved to a full path and looked up among the loaded files; closing needs a hit, opening a
 * miss or the reopen flag. The test for the file on disk sits after the close branch, so closing
 * does not depend on it.
 */
#include "materials/library_table.h"

#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/ftype.h"
#include "core/text/resfield.h"
#include "materials/manager/manager.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"

namespace {

constexpr int kTableTexts = 13722;  // already open~.iml refused~not opened~not closed~not open
constexpr int kNoFile = 13007;
constexpr int kTableLibraryKind = 16;
constexpr int kFlagQuiet = 1, kFlagOwnKind = 2, kFlagReopen = 4;

void table_message(int flags, int id, const std::string& text) {
  if (!(flags & kFlagQuiet)) msg_show(id, text.c_str(), 0);
}

// Item picks one '~' piece of the text above: item 4 with a path gives "not open: <path>".
void table_item_message(int flags, int item, const std::string& text) {
  if (flags & kFlagQuiet) return;
  std::string line = txt_res_field(kTableTexts, item);
  if (!text.empty()) line += ": " + text;
  msg_show(TXT_ID_BARE, line.c_str(), 0);
}

}  // namespace

int matlib_library_table(int mode, const char* file, int flags) {
  MatLibManager* m = matlib_manager();
  if (!m || (mode != 1 && mode != 2)) return -99;
  const std::string name = file ? file : "";
  std::string full;
  if (!path_resolve(name.c_str(), full)) {
    table_message(flags, kNoFile, name);
    return -5;
  }
  const bool library = ftype_of_name(full.c_str()) == kTableLibraryKind;
  int error = 0;
  std::string item_name;
  std::int32_t open = m->FindLoadedFile(1, full.c_str(), &error, &item_name);
  // A picture of another file under the same name is not this file.
  if (open && !library) {
    const char* path = m->ItemAt(open)->FilePath();
    if (!path || full != path) open = 0;
  }
  if (mode == 2) {
    if (!open) {
      table_item_message(flags, 4, full);
      return -9;
    }
    // Folders the file leaves empty go with it.
    int flag = 0;
    const std::int32_t root = m->DeletableRoot(open, &flag);
    m->DeleteItem(root ? root : open);
    // Success is judged by the file's own item, whichever of root or file was deleted.
    if (m->IsValidItem(open)) {
      table_item_message(flags, 3, full);
      return -8;
    }
    m->list_changed = 1;
    return 0;
  }
  if (!plat::file_exists(plat::cp1251_to_utf8(full))) {
    table_message(flags, kNoFile, full);
    return -2;
  }
  // This comes after the existence test, so reopening a file that has vanished returns -2 and
  // leaves the loaded one in place.
  if (open && (flags & kFlagReopen)) {
    m->DeleteItem(open);
    open = 0;
  }
  if (open) {
    table_item_message(flags, 0, full + " (" + item_name + ")");
    return -4;
  }
  if (library && !(flags & kFlagOwnKind)) {
    table_item_message(flags, 1, full);
    return -3;
  }
  std::string error_text;
  if (m->LoadFile(full.c_str(), nullptr, &error, &error_text)) return 0;
  // The manager's error numbers here double as message ids.
  switch (error) {
    case 4294: table_message(flags, error, error_text); return -4;
    case 4288: table_message(flags, error, error_text); return -6;
    case 4289: table_message(flags, error, error_text); return -7;
    default: table_item_message(flags, 2, full); return -98;
  }
}
