/*
 * Runs five statements of the macro language by asking for their operands prompt by prompt and
 * turning the outcome into a handler result: 3 for done, another number when a prompt ends the
 * statement early. Each prompt leaves its answer in the shared inp_answer, so a handler copies
 * what it still needs before it asks again. The getvar handler ends in mac_store_output_value,
 * writestr gathers lines for a file, and alternative passes its title to a menu function. The
 * registry learns of the handlers through mac_statements_set_handlers.
 */
#include "macro/statements.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/fileio.h"
#include "core/msg/txt.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "input/numtext.h"
#include "macro/choice.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/files/winerr.h"

namespace {

constexpr std::int32_t kLet = 105, kDefarrays = 91, kGetvar = 164, kAlternative = 162, kWritestr = 179;
constexpr std::int32_t kDefaultKeyword = 17578;
constexpr std::uint32_t kAnyValue = REQ_F_ANY_TAG | REQ_F_EXPRESSION | REQ_F_STRING | REQ_F_OBJECT | REQ_F_NUMBER |
                                    REQ_F_REAL;

// The value of the last answer, whole.
struct Answer {
  std::uint8_t tag = 0;
  std::vector<std::uint8_t> data;
};

// The size is clamped to the range from 0 to the buffer's size, so a negative one gives empty
// data. A string gets a NUL added, because getvar reads the bytes as a C string.
Answer take_answer() {
  Answer a;
  a.tag = inp_answer.head.tag;
  const std::size_t n = static_cast<std::size_t>(std::max<std::int32_t>(0, std::min<std::int32_t>(inp_answer.size, sizeof inp_answer.data)));
  a.data.assign(inp_answer.data, inp_answer.data + n);
  if (a.tag == MAC_STRING) a.data.push_back(0);
  return a;
}

bool is_value(int r) { return r == REQ_REAL || r == REQ_OBJECT || r == REQ_ARRAY || r == REQ_STRING; }

}  // namespace

int cmd_let() {
  const int r = req_ask(nullptr, nullptr, txt_load(15657), kAnyValue | REQ_F_EMPTY_STRING | REQ_F_VOID);
  // The value itself is not looked at here: one of the four value results counts as success, and
  // another result, such as a break, goes back unchanged.
  return is_value(r) ? 3 : r;
}

int cmd_defarrays() {
  const std::int32_t keywords[] = {KW_DONE, IDLIST_END};
  int defined = 0;
  for (;;) {
    const int r = req_ask(keywords, nullptr, txt_load(16144), REQ_F_ARRAY_DEF | REQ_F_KEYWORD);
    if (r == REQ_ARRAY_DEF) {
      ++defined;
      continue;
    }
    // Ending the list before a single array was defined answers 2 instead of 3.
    if (r == REQ_DONE) return defined ? 3 : 2;
    return r;
  }
}

int cmd_getvar() {
  if (req_ask(nullptr, nullptr, txt_load(16207), REQ_F_STRING) != REQ_STRING) return 0;
  const std::string prompt = req_answer_text();
  const std::int32_t keywords[] = {kDefaultKeyword, IDLIST_END};
  int r = req_ask(keywords, keywords, prompt.c_str(), kAnyValue | REQ_F_KEYWORD);
  if (r == REQ_BREAK || r == REQ_DONE) return r;
  Answer value;
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kDefaultKeyword) {
    // The keyword leads to two prompts with the same text: this one takes the default, the next
    // offers it for confirmation.
    r = req_ask(nullptr, nullptr, prompt.c_str(), kAnyValue);
    if (r == REQ_BREAK || r == REQ_DONE) return r;
    if (!is_value(r)) return 0;
    value = take_answer();
    // Stays empty for a default that is neither number nor string; such a default is still kept in
    // value.
    char shown[TEXT_QUOTE_SIZE] = "";
    if (value.tag == MAC_NUMBER) {
      double x = 0;
      std::memcpy(&x, value.data.data(), 8);
      num_text_auto(x, shown);
    } else if (value.tag == MAC_STRING) {
      text_quote(reinterpret_cast<const char*>(value.data.data()), shown);
    }
    req_reset();
    req_set_prompt(prompt.c_str());
    req_set_default_text(shown);
    req_set_flags(kAnyValue | REQ_F_SEMI_EMPTY | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY);
    r = req_run();
    // Cleared ahead of every return below, so that this default is not left behind for a later
    // request.
    req_set_default_text("");
    if (r == REQ_BREAK || r == REQ_DONE) return r;
    // An empty answer keeps the default as its original bytes; it is not read back from the text
    // shown.
    if (r != REQ_EMPTY) {
      if (!is_value(r)) return 0;
      value = take_answer();
    }
  } else {
    if (!is_value(r)) return 0;
    value = take_answer();
  }
  return mac_store_output_value(value.tag, value.data.data()) ? 3 : 0;
}

int cmd_alternative() {
  if (req_ask(nullptr, nullptr, txt_load(16207), REQ_F_STRING | REQ_F_EMPTY_STRING) != REQ_STRING) return 0;
  const std::string title = req_answer_text();
  const std::int32_t kinds[] = {ALT_KEYS, ALT_LIST, ALT_BOX, ALT_PICTURES, ALT_INFO, IDLIST_END};
  const int r = req_ask(kinds, kinds, txt_load(16208), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  switch (inp_answer.chosen_id) {
    case ALT_KEYS: return alt_menu_options(title.c_str());
    case ALT_LIST: return alt_menu_list(title.c_str());
    case ALT_BOX: return alt_menu_box(title.c_str());
    case ALT_PICTURES: return alt_menu_pictures(title.c_str());
    case ALT_INFO: return alt_menu_list_dialog(title.c_str());
    default: return 0;
  }
}

int cmd_writestr() {
  if (req_ask(nullptr, nullptr, txt_load(15658), REQ_F_STRING) != REQ_STRING) return 0;
  const std::string target = req_answer_text();
  if (target.empty()) return 0;
  const std::int32_t keywords[] = {KW_DONE, IDLIST_END};
  std::string text;
  int r;
  for (;;) {
    r = req_ask(keywords, nullptr, txt_load(16151), REQ_F_EMPTY_STRING | REQ_F_STRING | REQ_F_NUMBER | REQ_F_REAL);
    char line[TEXT_QUOTE_SIZE];
    if (r == REQ_REAL) {
      num_text_default(req_answer_number(), 1, line);
    } else if (r == REQ_STRING) {
      // A text that does not fit into TEXT_QUOTE_SIZE with its NUL is cut here.
      std::snprintf(line, sizeof line, "%s", req_answer_text());
    } else {
      break;
    }
    text += line;
    text += "\r\n";
  }
  // Only a whole list reaches the file, and the platform's one writer decides
  // how: through a link to its file, a new file renamed over the old; a
  // device, FIFO or folder is refused and told by name and cause.
  if (r != REQ_DONE) return 0;
  if (plat::write_file_atomic(file_native_name(target.c_str()), text)) return 3;
  // Reads the errno of the failed write, so nothing that may change it belongs in between.
  file_say_not_written(target.c_str(), errno);
  return 0;
}

void mac_statements_set_handlers() {
  cmd_set_handler(kLet, &cmd_let);
  cmd_set_handler(kDefarrays, &cmd_defarrays);
  cmd_set_handler(kGetvar, &cmd_getvar);
  cmd_set_handler(kAlternative, &cmd_alternative);
  cmd_set_handler(kWritestr, &cmd_writestr);
}
