#include "macro/file_builtins.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/dirobj.h"
#include "core/text/ftype.h"
#include "macro/builtins.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace {

// The folder object shows its box only for an owner window; headless there is
// none, so the box of a failed call is shown here, once, with its last text.
int show_failure(const std::string& text) {
  plat::ui().message_box(plat::ui().main_window(), text.c_str(), "DirObj Error", plat::MB_OK | plat::MB_ICONERROR);
  return 0;
}

int answer(const CDirObj& dir, int done) {
  if (!done && !dir.Error().empty()) show_failure(dir.Error());
  return done;
}

// Mode 0 removes only an empty folder: the folder object's own mode 0 would
// first delete the files it holds. A folder that cannot be listed is left to
// the folder object to report.
int remove_empty_folder(CDirObj& dir, const char* folder) {
  std::vector<std::string> files, folders;
  std::string full;
  if (dir.ListFiles("*.*", folder, files, false) && dir.ListFolders(folder, folders, true) &&
      (!files.empty() || !folders.empty()) && path_resolve(folder, full))
    return show_failure(plat::utf8_to_cp1251(std::strerror(ENOTEMPTY)) + " " + full + (full.back() == '/' ? "" : "/"));
  return answer(dir, dir.RemoveFolder(folder, 0));
}

int do_file_work(int code, const char* a, const char* b, const char* c, std::int16_t mode) {
  CDirObj dir;
  switch (code) {
    case 395: return answer(dir, dir.RemoveFile(a));
    case 396: return answer(dir, dir.CreateFile(a));
    case 397: return answer(dir, dir.CopyFile(a, b, c));
    case 398: return answer(dir, dir.RenameFile(a, b));
    case 399: return answer(dir, dir.MoveFile(a, b));
    case 405: return answer(dir, dir.FileExist(a));
    case 485: return answer(dir, dir.FolderExist(a));
    case 486: return answer(dir, dir.CreateFolder(a));
    case 487: return mode >= 0 && mode <= 2 ? answer(dir, dir.CopyFolder(a, b, mode)) : 0;
    case 488: return answer(dir, dir.EmptyFolder(a, b));
    case 489: return mode == 0 ? remove_empty_folder(dir, a) : mode == 1 ? answer(dir, dir.RemoveFolder(a, 1)) : 0;
    case 490: return answer(dir, dir.RenameFolder(a, b));
    case 491: return answer(dir, dir.MoveFolder(a, b));
    default: return 0;
  }
}

// Texts the function takes after its first, and whether its last optional
// argument is a mode number.
struct Shape {
  std::int16_t code;
  int texts;
  bool mode;
};
constexpr Shape kShapes[] = {
    {395, 1, false}, {396, 1, false}, {397, 3, false}, {398, 2, false}, {399, 2, false},
    {405, 1, false}, {485, 1, false}, {486, 1, false}, {487, 2, true},  {488, 2, false},
    {489, 1, true},  {490, 2, false}, {491, 2, false},
};

}  // namespace

int file_builtin(int code, int count, void* arguments) {
  MAC_REF* args = mac_args(arguments);
  const Shape* shape = nullptr;
  for (const Shape& s : kShapes)
    if (s.code == code) shape = &s;
  if (!shape) {
    mac_set_error(MAC_ERR_INTERNAL, nullptr);
    return 0;
  }
  // A missing text stays empty: the folder object reads an empty target name
  // as the source's and an empty mask as "*.*".
  char texts[3][MAC_STRING_MAX + 1] = {"", "", ""};
  std::int16_t mode = 0;
  int used = 0;
  for (; used < count && used < shape->texts; ++used)
    if (!mac_get_string_arg(args[used], texts[used])) return 0;
  if (shape->mode && used < count && !mac_get_short(args[used++], &mode)) return 0;
  // Arguments past the ones the function takes are not read.
  for (int i = used; i < count; ++i) mac_release_temp(args[i]);
  const int done = do_file_work(code, texts[0], texts[1], texts[2], mode);
  return mac_number_result(done);
}

void mac_file_builtins_install() {
  std::int16_t codes[sizeof kShapes / sizeof kShapes[0] + 1];
  int n = 0;
  for (const Shape& s : kShapes) codes[n++] = s.code;
  codes[n] = -1;
  mac_builtin_set_handler(&file_builtin, codes);
}
