#include "furniture/model/cut_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/binding/libbind.h"
#include "core/files/fileio.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/pathname.h"
#include "frame/commands/cmdreg.h"
#include "furniture/model/cut2.h"
#include "furniture/model/cut_dbf.h"
#include "furniture/model/cut_xml.h"
#include "furniture/model/cut_rules.h"
#include "furniture/model/unit_filters.h"
#include "furniture/panels/cut2_services.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "ui/prompts/fileprompt.h"

namespace {

constexpr std::int32_t kDone = 17002, kDbf = 28641, kCut2 = 28642, kXml = 28643;
constexpr int kFormatPrompt = 29348, kOrderPrompt = 29349, kFilePrompt = 15572, kFilter = 5308, kUnnamed = 5059;
constexpr int kNoBackup = 5259;
constexpr std::uint32_t kFormatFlags = 1024, kOrderFlags = 10592;
constexpr std::size_t kOrderChars = 9;

// The catalogue's export folder followed by the name; the bare name when the
// catalogue names no folder or one that is not there.
std::string default_path(const char* name) {
  const std::string folder = CuttingCatalogueText(13);
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(plat::cp1251_to_utf8(folder), ec)) return name;
  return folder + name;
}

// The replaced file's backup is written once the new file is whole, under a
// name where whatever lies gives way; a folder there, or a folder that takes no
// new file, would lose it. Looked at first: the export stops, the file untouched.
bool backup_can_be_written() {
  if (!inp_overwrite_pending[0]) return true;
  char backup[300];
  prompt_backup_name(inp_overwrite_pending, backup);
  const std::string native = file_native_name(backup);
  const std::string folder = plat::path_folder(native);
  struct stat st;
  const bool blocked = (lstat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ||
                       access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
  if (blocked) msg_show(kNoBackup, inp_overwrite_pending, 0);
  return !blocked;
}

// The file chosen (an existing one confirmed); the writer's result: 3, or 0.
int choose_and_write(std::string proposed, const char* ext, int (*write)(const char*)) {
  char path[260] = {};
  std::snprintf(path, sizeof path, "%s", proposed.c_str());
  const std::string pattern = std::string("*") + ext;
  char filter[256];
  std::snprintf(filter, sizeof filter, txt_load(kFilter), pattern.c_str(), pattern.c_str());
  const std::string prompt = txt_load(kFilePrompt);
  const char* exts[] = {ext, nullptr};
  int index = 1;
  if (inp_resolve_file_path(path, prompt.c_str(), exts, filter, &index, 1) != 3) return 0;
  path_default_ext(path, sizeof path, ext);
  // What lies at the name is looked at first; a table whose old content could
  // not be kept aside is not replaced.
  if (file_write_target_refused(path) || !backup_can_be_written() || !prompt_backup_begin()) {
    prompt_backup_end(0);
    return 0;
  }
  const int written = write(path);
  prompt_backup_end(written);
  return written ? 3 : 0;
}

}  // namespace

int ExportCut2() { return choose_and_write(default_path("NRaskroyCut.cut2"), ".cut2", &WriteCut2File); }

int ExportCuttingXml() {
  if (!lib_bindings.xmlb.New_DOMDocument) return 0;  // no XML library: nothing said
  if (AskCuttingOrderNumber(CuttingOrderText) == 2) return 0;
  // The export folder's text with the extension ".xml" (text 5059 without a folder).
  std::string proposed = default_path("");
  if (proposed.empty()) proposed = txt_load(kUnnamed);
  char path[260] = {};
  std::snprintf(path, sizeof path, "%s", proposed.c_str());
  path_replace_ext(path, sizeof path, ".xml");
  return choose_and_write(path, ".xml", &WriteCuttingXml);
}

int ExportCuttingDbf() {
  const std::string proposed = default_path("J7Ras.dbf");
  req_reset();
  const std::string prompt = txt_load(kOrderPrompt);
  req_set_prompt(prompt.c_str());
  req_set_flags(kOrderFlags);
  const int r = req_run();
  if (r == REQ_STRING) {
    const std::string text = req_answer_text() ? req_answer_text() : "";
    CuttingOrderSet(text.substr(0, kOrderChars).c_str());
  } else if (r == REQ_EMPTY) {
    if (AskCuttingOrderNumber(CuttingOrderText) == 2) return 0;
  } else {
    return 0;
  }
  return choose_and_write(proposed, ".dbf", &WriteCuttingDbf);
}

int CuttingExportCommand() {
  mac_block_counter(1);
  sel_reset_request();
  sel_req.root_finder = &SelectFurnitureRoot;
  static const std::int32_t kOptions[] = {kDone, kDbf, kCut2, kXml, IDLIST_END};
  req_reset();
  req_set_keyword_list(kOptions);
  req_set_option_list(kOptions);
  const std::string prompt = txt_load(kFormatPrompt);
  req_set_prompt(prompt.c_str());
  req_set_flags(kFormatFlags);
  const int r = req_run();
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  if (r == 3) return 3;
  mac_block_counter(0);
  if (r != REQ_KEYWORD) return r;
  switch (inp_answer.chosen_id) {
    case kDbf:
      return ExportCuttingDbf();
    case kCut2:
      return ExportCut2();
    case kXml:
      return ExportCuttingXml();
    default:
      return 6;
  }
}
