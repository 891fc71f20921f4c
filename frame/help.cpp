/*
 * Resolves help calls to HTML pages on disk, journals them and passes them on for display. The
 * help_show functions and help_open_start go through call, which picks the seam or html_help;
 * html_help gets its page from help_page_path. A keyword or topic call that returns 0 falls back
 * to the start page of the same help file. help_set_paths has to run first, because the file names
 * are empty until then.
 */
#include "frame/help.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "frame/seams.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"

namespace {

std::int32_t help_current_topic = 0;

enum : int { kDisplayTopic = HELP_DISPLAY_TOPIC, kHelpContext = HELP_CONTEXT };
constexpr std::size_t kKeywordMax = 64;

std::string g_files[2];

int call(int which, int command, std::intptr_t data) {
  return frame_seams.help.html_call ? frame_seams.help.html_call(nullptr, help_file(which), command, data)
                                    : html_help(nullptr, help_file(which), command, data);
}

bool is_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The help folder of a help file (UTF-8, ending with '/').
std::string help_folder(const char* file) {
  // A null file is treated as an empty name.
  std::string folder = plat::path_to_native(plat::cp1251_to_utf8(file ? file : ""));
  const std::string chm = ".chm";
  // A name ending in "Abc.chm" gives "Abc.help/". The comparison is case-sensitive, so "Abc.CHM"
  // at this point would give "Abc.CHM.help/".
  if (folder.size() >= chm.size() && folder.compare(folder.size() - chm.size(), chm.size(), chm) == 0)
    folder.resize(folder.size() - chm.size());
  return folder + ".help/";
}

// A page name the folder may hold: relative, without a step out of it.
bool safe_page(const std::string& page) {
  if (page.empty() || page.front() == '/' || page.front() == '\\') return false;
  std::string step;
  // Runs one position past the end so that the last step is compared too: "a/.." is refused, while
  // "a..b/c.htm" passes because only a whole step of ".." counts.
  for (std::size_t i = 0; i <= page.size(); ++i) {
    if (i == page.size() || page[i] == '/' || page[i] == '\\') {
      if (step == "..") return false;
      step.clear();
    } else {
      step += page[i];
    }
  }
  return true;
}

// The page of a context topic from the folder's map; empty when it has none.
std::string context_page(const std::string& folder, std::intptr_t topic) {
  std::ifstream map(folder + "context.txt");
  std::string line;
  while (std::getline(map, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    long long number = 0;
    std::string page;
    // The first matching line wins. Lines that do not start with a number and a page are skipped,
    // and a page name ends at the first space.
    if (fields >> number >> page && number == static_cast<long long>(topic)) return page;
  }
  return {};
}

// The words of a call for the journal: "keyword Naznach.htm", "topic 12105", "start".
std::string call_words(int command, std::intptr_t data) {
  if (command == kHelpContext) return "topic " + std::to_string(static_cast<long long>(data));
  if (command == kDisplayTopic)
    return data ? "page " + std::string(reinterpret_cast<const char*>(data)) : std::string("start");
  return "command " + std::to_string(command);
}

void topic_in(int which, std::int32_t topic) {
  if (!call(which, kHelpContext, topic)) help_open_start(which);
}

}  // namespace

std::string help_page_path(const char* file, int command, std::intptr_t data) {
  const std::string folder = help_folder(file);
  std::string page;
  if (command == kDisplayTopic) page = data ? plat::cp1251_to_utf8(reinterpret_cast<const char*>(data)) : "index.htm";
  else if (command == kHelpContext) page = context_page(folder, data);
  // A page may name a place in it ("page.htm#part"); the file is the page.
  const std::string name = page.substr(0, page.find('#'));
  // Both tests use the name without its "#part", while the returned path keeps the part for the
  // viewer. A command other than the two known ones leaves the page empty, which safe_page
  // refuses.
  if (!safe_page(name) || !is_file(folder + name)) return {};
  return folder + page;
}

int html_help(void*, const char* file, int command, std::intptr_t data) {
  const std::string page = help_page_path(file, command, data);
  const std::string whole = file ? file : "";
  const std::size_t slash = whole.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
  // A page that was found contains at least the slash ending the help folder, so the position is
  // valid wherever it is used.
  const std::size_t cut = page.find_last_of('/');
  plat::headless_ui().journal("help " + name + ": " + call_words(command, data) + " -> " +
                              (page.empty() ? std::string("(none)") : plat::utf8_to_cp1251(page.substr(cut + 1))));
  if (page.empty()) return 0;
  // With no viewer in the seam, a page that exists counts as shown.
  return frame_seams.help.show_page ? frame_seams.help.show_page(page.c_str()) : 1;
}

void help_set_paths(const char* program_path, const char* stem) {
  g_files[0] = std::string(program_path) + stem + ".chm";
  g_files[1] = std::string(program_path) + "J72" + stem + ".chm";
}

// Any number other than 2 selects the first file. The pointer lasts until help_set_paths changes
// the names.
const char* help_file(int which) { return g_files[which == 2 ? 1 : 0].c_str(); }

void help_open_start(int which) { call(which, kDisplayTopic, 0); }

void help_show_keyword(const char* keyword) {
  // The copy must live until the call returns, because only its address travels in the integer
  // argument. In html_help an empty keyword is an empty page name, not the start page, so it
  // resolves to nothing and the fallback below opens the start page.
  const std::string word = std::string(keyword ? keyword : "").substr(0, kKeywordMax);
  if (!call(1, kDisplayTopic, reinterpret_cast<std::intptr_t>(word.c_str()))) help_open_start(1);
}

// The plain name goes to help file 2, and help_show_topic2 goes to file 1.
void help_show_topic(std::int32_t topic) { topic_in(2, topic); }

void help_show_topic2(std::int32_t topic) { topic_in(1, topic); }

void help_show_context(int flag) {
  // With a positive flag, topic 12999 opens in file 2 and topic 13000 in file 1; with flag 0 or
  // less, both open in file 1.
  if (flag > 0 && help_current_topic < 13000) help_show_topic(help_current_topic);
  else help_show_topic2(help_current_topic);
}

std::int32_t help_current_topic_value() { return help_current_topic; }

void help_set_current_topic(std::int32_t topic) { help_current_topic = topic; }
