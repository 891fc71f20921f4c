#include "frame/help.h"

#include <string>

#include "frame/seams.h"

namespace {

std::int32_t help_current_topic = 0;

enum : int { kDisplayTopic = 0, kHelpContext = 15 };
constexpr std::size_t kKeywordMax = 64;

std::string g_files[2];

int call(int which, int command, std::intptr_t data) {
  return frame_seams.help.html_call ? frame_seams.help.html_call(nullptr, help_file(which), command, data) : 0;
}

void topic_in(int which, std::int32_t topic) {
  if (!call(which, kHelpContext, topic)) help_open_start(which);
}

}  // namespace

void help_set_paths(const char* program_path, const char* stem) {
  g_files[0] = std::string(program_path) + stem + ".chm";
  g_files[1] = std::string(program_path) + "J72" + stem + ".chm";
}

const char* help_file(int which) { return g_files[which == 2 ? 1 : 0].c_str(); }

void help_open_start(int which) { call(which, kDisplayTopic, 0); }

void help_show_keyword(const char* keyword) {
  const std::string word = std::string(keyword ? keyword : "").substr(0, kKeywordMax);
  if (!call(1, kDisplayTopic, reinterpret_cast<std::intptr_t>(word.c_str()))) help_open_start(1);
}

void help_show_topic(std::int32_t topic) { topic_in(2, topic); }

void help_show_topic2(std::int32_t topic) { topic_in(1, topic); }

void help_show_context(int flag) {
  if (flag > 0 && help_current_topic < 13000) help_show_topic(help_current_topic);
  else help_show_topic2(help_current_topic);
}

std::int32_t help_current_topic_value() { return help_current_topic; }

void help_set_current_topic(std::int32_t topic) { help_current_topic = topic; }
