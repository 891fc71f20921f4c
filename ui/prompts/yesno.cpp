/*
 * Asks yes/no and similar keyword questions through the input request. The request is reset first,
 * then given its lists, prompt and flags and run, and the list pointers are taken back afterwards
 * because the lists are local. inp_ask_keyword_question turns an empty answer into a message box,
 * and req_ask_body_repair rests on req_ask_yes_no.
 */
#include "ui/prompts/yesno.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "ui/prompts/number_ask.h"

namespace {

constexpr std::int32_t kNo = 17106, kYes = 17105, kUndo = 17007, kOff = 17032, kOn = 17031;

// The prompt without its outer blanks, cut, with '?' unless it ends in '?' or ':'.
std::string question(const char* prompt) { return req_prompt_shape(prompt, '?'); }

}  // namespace

int req_ask_yes_no(int* value, const char* prompt, int with_third, int extra_flag, int no_default,
                   const std::int32_t* more_keywords, int alt_words) {
  // The position is the value: 0 no, 1 yes, 2 undo, which the default lookup relies on. Extra
  // keywords go to the longer list, so they can be answered but not offered as the default.
  std::vector<std::int32_t> answers{alt_words ? kOff : kNo, alt_words ? kOn : kYes};
  if (with_third) answers.push_back(kUndo);
  std::vector<std::int32_t> list = answers;
  for (const std::int32_t* k = more_keywords; k && *k != IDLIST_END; ++k) list.push_back(*k);
  list.push_back(IDLIST_END);

  const std::string text = question(prompt);  // before anything else fetches a text
  req_reset();
  req_set_option_list(list.data());
  req_set_keyword_list(list.data());
  req_set_prompt(text.c_str());
  std::uint32_t flags = extra_flag ? REQ_F_KEYWORD | REQ_F_SECOND : REQ_F_KEYWORD;
  std::string shown;
  if (!no_default) {
    // A negative value offers yes, and one too large the last answer: 5 becomes 2, or 1 without
    // the third answer.
    const int at = std::min<int>(std::clamp(*value < 0 ? 1 : *value, 0, 2), static_cast<int>(answers.size()) - 1);
    const KEYWORD_RECORD* k = keyword_find(answers[static_cast<std::size_t>(at)]);
    shown = k && k->keyword ? k->keyword : "";
    req_set_default_text(shown.c_str());
    flags |= REQ_F_GROUPS | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY;
  }
  req_set_flags(flags);
  const int r = req_run();
  // The texts and lists given live only here.
  req_set_default_text("");
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  if (r == REQ_EMPTY) return 3;
  if (r != REQ_KEYWORD) return r;
  const std::int32_t id = inp_answer.chosen_id;
  if (id == kYes || id == kOn) {
    *value = 1;
    return 3;
  }
  if (id == kNo || id == kOff) {
    *value = 0;
    return 3;
  }
  // Undo and the caller's own keywords leave *value alone.
  return r;
}

std::int32_t inp_ask_keyword_question(int text_id, std::int32_t answer_id, const char* argument) {
  std::string text = txt_load(text_id);
  if (argument && *argument) text += std::string(" ") + argument;
  const std::string shown = question(text.c_str());
  const std::int32_t list[] = {answer_id, KW_CANCEL, IDLIST_END};
  req_reset();
  req_set_option_list(list);
  req_set_keyword_list(list);
  req_set_prompt(shown.c_str());
  req_set_flags(REQ_F_KEYWORD | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY);
  const int r = req_run();
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  if (r == REQ_KEYWORD) return inp_answer.chosen_id == answer_id ? answer_id : KW_CANCEL;
  // Breaks and the like count as cancel; an empty answer goes on to the box.
  if (r != REQ_EMPTY) return KW_CANCEL;
  const int answer = plat::ui().message_box(nullptr, shown.c_str(), txt_load(4000),
                                            plat::MB_YESNO | plat::MB_ICONQUESTION);
  return answer == plat::IDYES ? answer_id : KW_CANCEL;
}

int req_ask_body_repair() {
  constexpr int kRepairPrompt = 15685;
  int yes = 0;
  // Both tests are needed: 3 also covers an empty answer, which leaves the starting 0.
  return req_ask_yes_no(&yes, txt_load(kRepairPrompt), 0, 0, 0, nullptr, 0) == 3 && yes == 1 ? 1 : 0;
}
