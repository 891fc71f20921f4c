/*
 * Appends cleaned-up lines to a log file that is opened and closed anew for each line, so no
 * handle is held between calls and the lines written so far survive a run that ends early.
 */
#include "afterset/core/log.h"

#include <ctime>
#include <fstream>

#include "platform/files/paths.h"

namespace afterset {

namespace {

std::string now_text() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

}  // namespace

RunLog::RunLog(std::string path) : path_(path.empty() ? DefaultPath() : std::move(path)) {}

std::string RunLog::DefaultPath() { return plat::user_state_folder("Afterset") + "afterset.log"; }

void RunLog::Line(std::string_view text) {
  // The library's reports come in lines and tabs: one line here, one blank between words.
  std::string line;
  for (char c : text) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    // A blank is kept only after a non-blank, so "\r\n\tone\r\n\ttwo" becomes "one two".
    if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  // The folder may not exist yet at the first line.
  plat::make_folders(plat::path_folder(path_));
  std::ofstream(path_, std::ios::binary | std::ios::app) << line << "\r\n";
}

void RunLog::Start() { Line("Запуск " + now_text()); }

void RunLog::End(int code) { Line("Конец " + now_text() + ", код выхода " + std::to_string(code)); }

}  // namespace afterset
