/*
 * Collects a text one line per request, then packs the lines into a single heap block for the
 * caller. Each round offers the matching line of the old text as its default, and the packing is
 * shared with callers that already hold their lines.
 */
#include "ui/prompts/text_block_prompt.h"

#include <cstdlib>
#include <cstring>

#include "frame/commands/cmdreg.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/drafting.h"

std::vector<char> text_block_from_lines(const std::vector<std::string>& lines) {
  std::vector<char> out;
  // A single line needs no marks: "AB" is stored as A, B, 0, three bytes.
  if (lines.size() == 1) {
    out.assign(lines[0].begin(), lines[0].end());
    out.push_back(0);
    return out;
  }
  // Lines "A" and "B" become mark, A, 0, B, 0, mark, six bytes; no lines leave just the two marks.
  out.push_back(DRAFT_TEXT_LIST_MARK);
  for (const std::string& line : lines) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back(0);
  }
  out.push_back(DRAFT_TEXT_LIST_MARK);
  return out;
}

int inp_text_block(const char* prompt, const char* start_text, char** text, int* length, int flag) {
  *text = nullptr;
  *length = 0;
  const char* start_lines[DRAFT_TEXT_MAX_LINES];
  draft_text_split_lines(start_text, start_lines);
  static const std::int32_t kDone[] = {KW_DONE, IDLIST_END};
  std::vector<std::string> lines;
  while (lines.size() < static_cast<std::size_t>(DRAFT_TEXT_MAX_LINES)) {
    req_reset();
    req_set_prompt(prompt ? prompt : "");
    req_set_keyword_list(kDone);
    req_set_option_list(kDone);
    // The number of lines taken so far is also the index of the next default; the loop condition
    // keeps it inside the array.
    const char* shown = start_lines[lines.size()];
    req_set_default_text(shown ? shown : "");
    req_set_flags(static_cast<std::uint32_t>(flag) | REQ_F_STRING | REQ_F_KEYWORD | REQ_F_LINE_EMPTY |
                  REQ_F_COMMA_EMPTY | REQ_F_SEMI_EMPTY);
    const int r = req_run();
    req_set_keyword_list(nullptr);
    req_set_option_list(nullptr);
    req_set_default_text("");
    if (r == REQ_STRING) {
      // A control byte would break the stored form.
      std::string line = req_answer_text();
      for (char& c : line)
        if (c == DRAFT_TEXT_LIST_MARK) c = ' ';
      lines.push_back(std::move(line));
      continue;
    }
    // "done" ends the text as an empty answer does.
    if (r != REQ_EMPTY && r != REQ_DONE && !(r == REQ_KEYWORD && inp_answer.chosen_id == KW_DONE)) return r;
    break;
  }
  if (lines.empty()) return REQ_EMPTY;
  const std::vector<char> stored = text_block_from_lines(lines);
  *text = static_cast<char*>(std::malloc(stored.size()));
  // When memory runs out the result is 0 and *length stays 0.
  if (!*text) return 0;
  std::memcpy(*text, stored.data(), stored.size());
  *length = static_cast<int>(stored.size());
  return 3;
}
