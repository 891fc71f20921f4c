#include "ui/prompts/fileprompt.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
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
constexpr int kNotRegularFile = 30162;
constexpr std::int32_t kOverwrite = 17070;
constexpr int kNoBackup = 5259;

// The kept bytes of the pending file while the new one is written.
std::string g_backup_kept;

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

void inp_complete_path(const char* typed, const char* default_path, char* out) {
  const std::string text = typed ? typed : "";
  if (text.size() > 2 && separator(text[0]) && separator(text[1])) {
    copy_path(text, out);
    return;
  }
  const std::string base_folder = folder_of(default_path ? default_path : "");
  std::string folder = folder_of(text);
  if (folder.empty())
    folder = base_folder;
  else if (!separator(folder[0]))
    folder = base_folder + folder;
  if (folder.size() > kFolderMax) folder.resize(kFolderMax);
  copy_path(folder + name_of(text), out);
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
      char completed[PATH_BUFFER_SIZE];
      inp_complete_path(req_answer_text(), path, completed);
      chosen = completed;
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
    if (chosen.size() > kPathMax) chosen.resize(kPathMax);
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

void inp_backup_name(const char* path, char* out) {
  std::string p = path;
  const std::size_t dot = p.rfind('.');
  std::string ext;
  if (dot != std::string::npos && dot >= name_start(p)) {
    ext = p.substr(dot + 1);
    p.resize(dot);
  }
  copy_path(p + ".~" + ext, out);
}

// The old file gets a second name rather than being moved: until the new file
// takes its place, a failure has nothing to undo.
int inp_backup_begin() {
  g_backup_kept.clear();
  if (!inp_overwrite_pending[0]) return 1;
  const std::string old = native(inp_overwrite_pending);
  const std::filesystem::path folder = std::filesystem::path(old).parent_path();
  const std::string kept = (folder / (".~" + std::filesystem::path(old).filename().string() + ".kept")).string();
  std::error_code ec;
  std::filesystem::remove(kept, ec);
  std::filesystem::create_hard_link(old, kept, ec);
  if (ec) {
    ec.clear();
    std::filesystem::copy_file(old, kept, std::filesystem::copy_options::overwrite_existing, ec);
  }
  if (ec) {
    std::filesystem::remove(kept, ec);
    msg_show(kNoBackup, inp_overwrite_pending, 0);
    inp_overwrite_pending[0] = '\0';
    return 0;
  }
  g_backup_kept = kept;
  return 1;
}

void inp_backup_end(int saved) {
  if (!g_backup_kept.empty()) {
    std::error_code ec;
    if (saved) {
      char backup[PATH_BUFFER_SIZE];
      inp_backup_name(inp_overwrite_pending, backup);
      std::filesystem::rename(g_backup_kept, native(backup), ec);
      if (ec) msg_show(kNoBackup, inp_overwrite_pending, 0);
    }
    std::filesystem::remove(g_backup_kept, ec);
  }
  g_backup_kept.clear();
  inp_overwrite_pending[0] = '\0';
}
