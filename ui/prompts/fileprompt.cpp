#include "ui/prompts/fileprompt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/app/app_record.h"
#include "core/files/fileio.h"
#include "core/files/filetest.h"
#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/text/textutil.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "ui/files/filedlg.h"
#include "ui/prompts/yesno.h"

namespace {

constexpr std::size_t kPathMax = PATH_BUFFER_SIZE - 1;
constexpr std::size_t kFolderMax = 255;

bool separator(char c) { return c == '/' || c == '\\'; }

std::size_t name_start(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? 0 : cut + 1;
}

std::string folder_of(const std::string& path) { return path.substr(0, name_start(path)); }
std::string name_of(const std::string& path) { return path.substr(name_start(path)); }
bool has_extension(const std::string& path) { return name_of(path).find('.') != std::string::npos; }

void copy_path(const std::string& from, char* to) {
  const std::size_t n = std::min(from.size(), kPathMax);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

const char* extension(const char* const* list, int index) {
  if (!list || index < 1) return "";
  for (int i = 1; list[i - 1]; ++i)
    if (i == index) return list[i - 1];
  return "";
}

// The dialog for the path: with a filter the filter chosen gives the
// extension index; without, the pattern is the one filter. 1 chosen, 0 not.
bool run_dialog(std::string& path, const std::string& pattern, int* ext_index, const char* prompt, int saving,
                const char* filter) {
  char buffer[PATH_BUFFER_SIZE];
  copy_path(path, buffer);
  plat::CursorHandle cursor = plat::ui().set_cursor(nullptr);
  int chosen;
  if (filter) {
    chosen = file_dialog_filtered(filter, *ext_index, buffer, prompt, saving);
    if (chosen) *ext_index = chosen;
  } else {
    const std::string own = pattern + "|" + pattern + "|";
    chosen = file_dialog_filtered(own.c_str(), 1, buffer, prompt, saving);
  }
  plat::ui().set_cursor(cursor);
  if (!chosen) return false;
  path = buffer;
  return true;
}

constexpr int kReplaceQuestion = 15501;
constexpr int kFileErrorBase = 200;
constexpr int kNotRegularFile = 30162;
constexpr std::int32_t kOverwrite = 17070;
constexpr int kNoBackup = 5259;

// The old bytes of the pending file while the new one is written.
std::optional<std::string> g_backup_kept;
// Files the program writes are at most this long (the streams' 32-bit offsets).
constexpr std::uint64_t kBackupMax = 0xFFFFFFFFull;

// The extensions of a variable argument list up to its null, the null kept.
std::vector<const char*> extensions_of(std::va_list args) {
  std::vector<const char*> list;
  while (const char* ext = va_arg(args, const char*)) list.push_back(ext);
  list.push_back(nullptr);
  return list;
}

std::string native(const std::string& path) { return plat::path_to_native(plat::cp1251_to_utf8(path)); }

}  // namespace

char inp_overwrite_pending[260] = "";

namespace {

// The typed text completed from the default path, whatever its length.
std::string completed(const char* typed, const char* default_path) {
  const std::string text = typed ? typed : "";
  if (text.size() > 2 && separator(text[0]) && separator(text[1])) return text;
  const std::string base_folder = folder_of(default_path ? default_path : "");
  std::string folder = folder_of(text);
  if (folder.empty())
    folder = base_folder;
  else if (!separator(folder[0]))
    folder = base_folder + folder;
  return folder + name_of(text);
}

}  // namespace

void prompt_complete_path(const char* typed, const char* default_path, char* out) {
  std::string path = completed(typed, default_path);
  const std::string name = name_of(path);
  std::string folder = folder_of(path);
  if (folder.size() > kFolderMax) folder.resize(kFolderMax);
  copy_path(folder + name, out);
}

int inp_file_name_prompt(int* ext_index, std::uint32_t flags, char* path, const char* prompt,
                         const char* const* ext_list, int saving, int no_block, const char* filter) {
  if (!filter) *ext_index = 1;
  if (!no_block) mac_block_counter(1);
  auto finish = [&](int r) {
    if (!no_block) mac_block_counter(0);
    return r;
  };
  for (;;) {
    req_reset();
    req_set_prompt(prompt);
    req_set_flags(flags | REQ_F_STRING | REQ_F_NO_BLOCK | REQ_F_END_EMPTY | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY);
    const int r = req_run();
    std::string chosen;
    bool dialog = false;
    if (r == REQ_STRING) {
      chosen = completed(req_answer_text(), path);
      const std::string name = name_of(chosen);
      dialog = name.empty() || name.find_first_of("*?") != std::string::npos;
    } else if (r == REQ_EMPTY) {
      chosen = path;
      dialog = true;
    } else {
      return finish(r);
    }
    if (dialog) {
      std::string pattern = "*";
      const std::string name = name_of(chosen);
      if (name.find_first_of("*?") != std::string::npos) {
        pattern = name;
        chosen = folder_of(chosen);
      } else if (r == REQ_EMPTY) {
        chosen = folder_of(chosen);
      }
      if (name_of(chosen).empty() && saving && app_record && app_record->scene_file[0])
        chosen += name_of(app_record->scene_file);
      if (!has_extension(pattern)) pattern += extension(ext_list, *ext_index);
      if (filter && saving && has_extension(chosen)) chosen.erase(chosen.rfind('.'));
      if (!run_dialog(chosen, pattern, ext_index, prompt, saving, filter)) return finish(0);
    }
    if (!has_extension(chosen)) chosen += extension(ext_list, *ext_index);
    // A path the program's names cannot hold is refused, never cut short.
    if (chosen.size() > kPathMax) {
      file_report(kFileErrorBase + plat::kErrorFilenameExcedRange, chosen.c_str());
      if (cmd_check_break()) return finish(0);
      continue;
    }
    // A member of an archive ("a.zip|m.mac") is the reader's to find.
    const std::string file = chosen.substr(0, chosen.find('|'));
    if (!saving && !file_exists(file.c_str(), 0)) {
      // A folder is there, but no file.
      msg_show(file_find_folder(file.c_str()) ? kNotRegularFile : 12529, chosen.c_str(), 0);
      if (cmd_check_break()) return finish(0);
      continue;
    }
    copy_path(chosen, path);
    if (dialog) {
      char quoted[TEXT_QUOTE_SIZE];
      text_quote(path, quoted);
      msg_show(13001, quoted, 4);
    }
    return finish(3);
  }
}

int inp_file_name_prompt_simple(int* ext_index, char* path, const char* prompt, const char* const* ext_list,
                                int saving, int no_block, const char* filter) {
  return inp_file_name_prompt(ext_index, 0, path, prompt, ext_list, saving, no_block, filter);
}

int inp_file_name_prompt_va(char* path, const char* prompt, int saving, int no_block, const char* filter, ...) {
  std::va_list args;
  va_start(args, filter);
  const std::vector<const char*> list = extensions_of(args);
  va_end(args);
  int index = 1;
  return inp_file_name_prompt(&index, 0, path, prompt, list.data(), saving, no_block, filter);
}

int inp_resolve_file_path(char* path, const char* prompt, const char* const* ext_list, const char* filter, int* index,
                          int force) {
  inp_overwrite_pending[0] = '\0';
  mac_block_counter(1);
  auto finish = [](int r) {
    mac_block_counter(0);
    return r;
  };
  const std::string given = path;
  if (force || folder_of(given).empty() || name_of(given).empty()) {
    const int r = inp_file_name_prompt(index, 0, path, prompt, ext_list, 1, 0, filter);
    if (r != 3) return finish(r);
  }
  if (file_access_check(path, 0) != 0) return finish(3);
  if (inp_ask_keyword_question(kReplaceQuestion, kOverwrite, path) != kOverwrite) return finish(0);
  copy_path(path, inp_overwrite_pending);
  return finish(3);
}

int inp_resolve_file_path_simple(char* path, const char* prompt, const char* const* ext_list, const char* filter,
                                 int* index) {
  return inp_resolve_file_path(path, prompt, ext_list, filter, index, 0);
}

int inp_resolve_file_path_va(char* path, const char* prompt, const char* filter, int force, ...) {
  std::va_list args;
  va_start(args, force);
  const std::vector<const char*> list = extensions_of(args);
  va_end(args);
  int index = 1;
  return inp_resolve_file_path(path, prompt, list.data(), filter, &index, force);
}

void prompt_backup_name(const char* path, char* out) {
  std::string p = path;
  const std::size_t dot = p.rfind('.');
  std::string ext;
  if (dot != std::string::npos && dot >= name_start(p)) {
    ext = p.substr(dot + 1);
    p.resize(dot);
  }
  copy_path(p + ".~" + ext, out);
}

// The old file's bytes (through a link, the file it names) are held while the
// new file is written: nothing is made beside the old file until the save is
// whole, and the backup is then written as every rewrite is, under a private
// temporary name renamed over whatever lies at the backup's name.
int prompt_backup_begin() {
  g_backup_kept.reset();
  if (!inp_overwrite_pending[0]) return 1;
  std::optional<std::string> bytes = plat::read_file(native(inp_overwrite_pending), kBackupMax);
  // Written after the new file, the backup must have a place: a folder at its
  // name, or a folder that takes no new file, would lose the old bytes.
  char backup[PATH_BUFFER_SIZE];
  prompt_backup_name(inp_overwrite_pending, backup);
  const std::string name = native(backup), folder = plat::path_folder(name);
  struct stat st;
  if (bytes && ((lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ||
                access(folder.empty() ? "." : folder.c_str(), W_OK) != 0))
    bytes.reset();
  if (!bytes) {
    msg_show(kNoBackup, inp_overwrite_pending, 0);
    inp_overwrite_pending[0] = '\0';
    return 0;
  }
  g_backup_kept = std::move(bytes);
  return 1;
}

void prompt_backup_end(int saved) {
  if (g_backup_kept && saved) {
    char backup[PATH_BUFFER_SIZE];
    prompt_backup_name(inp_overwrite_pending, backup);
    if (!plat::write_file_atomic(native(backup), *g_backup_kept, plat::WriteTarget::replace_name))
      msg_show(kNoBackup, inp_overwrite_pending, 0);
  }
  g_backup_kept.reset();
  inp_overwrite_pending[0] = '\0';
}
