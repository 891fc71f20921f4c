/*
 * Takes a command's input one item at a time. A caller fills inp_req through the req_set
 * functions, and req_run loops over scan_token, which reads cmd_line.line at cmd_line.pc until an
 * item gives a result code of zero or more. Inside the scanner -1 means the item was used up and
 * reading goes on, and REQ_RETRY means it was refused. At the end of the line next_line fetches
 * more text, and accepted values go to inp_answer. Nested input uses the same globals, so it is
 * bracketed by req_save and req_restore; cmd_line is not in that record, so text a nested reader
 * consumes stays consumed.
 */
#include "macro/scanner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/break_check.h"
#include "core/containers/macstate.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/msg/ui_text.h"
#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "frame/commands/cmdreg.h"
#include "frame/window/frame_state.h"
#include "input/click/click_latch.h"
#include "input/txtlist.h"
#include "macro/cmd_state.h"
#include "macro/command_numbers.h"
#include "macro/input_aids.h"
#include "macro/line_reader.h"
#include "macro/run.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

// All slots start null, so code here tests a slot before calling it and falls back to a fixed
// result.
REQ_LOOP_SEAMS req_loop_seams{};

// Both halves count: defer_rest and put_aside clear macro_feed while the macro itself is still
// running, which is how a prompt gets its answer from the user in the middle of a macro.
bool cmd_macro_feeds() { return cmd_line.macro_feed && mac_is_running(); }

namespace {

// Used when the request names no keyword list, and tried by other_item as a second list when it
// does, so done and cancel work at keyword prompts that do not list them.
constexpr std::int32_t kDefaultKeywords[] = {KW_DONE, KW_CANCEL, IDLIST_END};
constexpr int kCommandNotAnswer = 13306;

// True only while the coordinate-entry seam runs. Scans nested inside it then skip a further '^'
// instead of starting a second entry, and refuse transparent commands.
bool g_coordinate_entry = false;

char* line() { return cmd_line.line; }
char at_pc() { return cmd_line.line[cmd_line.pc]; }
// With several flags in the mask, one set bit is enough.
bool has(std::uint32_t flag) { return (inp_req.flags & flag) != 0; }

int run_command(std::int32_t number) { return req_loop_seams.run_command ? req_loop_seams.run_command(number) : 0; }

void block_counter(int open) {
  if (req_loop_seams.block_counter) req_loop_seams.block_counter(open);
}

// The end of the line counts as a separator, so a word can be the last thing on it.
// skip_separators is narrower: it passes blanks and tabs but stops at ',' and ';', which are items
// of their own.
bool is_separator(char c) { return c == 0 || c == ' ' || c == ',' || c == '\t' || c == ';'; }


// A scanner message: the text id with the rest of the line; ask again.
int say(int id) {
  // The position is not moved, so the message quotes the line from pc on. Callers that have
  // already advanced pc set it back first if the refused word should show.
  msg_show(id, line() + cmd_line.pc, 0);
  return REQ_RETRY;
}

const std::int32_t* keywords() { return inp_req.keyword_list ? inp_req.keyword_list : kDefaultKeywords; }

// A chosen keyword: 17001 cancels, 17002 finishes, others are the answer.
int keyword_result(std::int32_t id) {
  if (id == KW_CANCEL) {
    msg_show(13006, nullptr, 0);
    return REQ_BREAK;
  }
  // Cancel and done return before chosen_id is written, so it holds this keyword only with
  // REQ_KEYWORD.
  if (id == KW_DONE) return REQ_DONE;
  inp_answer.chosen_id = id;
  skip_item_end();
  return REQ_KEYWORD;
}

// The id is compared again after the lookup, so a record other than the one asked for does not
// count as a match.
bool word_is(std::int32_t keyword_id) {
  const KEYWORD_RECORD* k = keyword_find(keyword_id);
  return k && k->id == keyword_id && keyword_match_word(k, line() + cmd_line.pc) >= 0;
}

bool word_is_command(std::int32_t number) {
  const CMD_RECORD* c = cmd_find(number);
  return c && c->number == number && cmd_match_word(c, line() + cmd_line.pc) >= 0;
}

// Runs a transparent command whose word the line gave as a prefix.
int prefixed_transparent(std::int32_t number) {
  INP_REQ saved;
  // The command makes requests of its own in inp_req, so the interrupted request has to be put
  // back before scanning goes on.
  req_save(&saved);
  const int r = run_command(number);
  req_restore(&saved);
  // 2 and 3 both become REQ_LABEL, which prefixed_command_item takes as "read on"; other results
  // end the interrupted request as they are.
  return r == 2 || r == 3 ? REQ_LABEL : r;
}

// '[' ... ']' outside group mode: the whole group is skipped, strings whole.
int skip_group() {
  int depth = 0;
  // A local position is used so that pc still stands on the opening '[' if the group or a string
  // in it is never closed. For [a "]" [b]] x the bracket in the string is passed over, depth goes
  // 1, 2, 1, 0, and pc ends just after the last ']'.
  std::int16_t p = cmd_line.pc;
  for (;;) {
    const char c = line()[p];
    if (c == '\0') return say(13292);
    if (c == '"') {
      for (++p; line()[p] != '"'; ++p) {
        if (line()[p] == '\0') return say(13048);
        // A backslash takes the next character with it, so \" does not end the string. The test
        // for a following character keeps a backslash at the end of the line from stepping over
        // the terminator.
        if (line()[p] == '\\' && line()[p + 1]) ++p;
      }
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      cmd_line.pc = static_cast<std::int16_t>(p + 1);
      return -1;
    }
    ++p;
  }
}

// ':' outside the command loop: the rest of the line waits as the innermost
// counted block's deferred text while the user answers the prompt.
int defer_rest() {
  CMD_STATE& s = cmd_state;
  if (s.depth == 0) return say(13291);
  CMD_BLOCK& b = s.blocks[s.depth - 1];
  // A block holds at most one deferred text; a value of zero or more is its offset in
  // cmd_line.deferred.
  if (b.deferred >= 0) return say(13290);
  const char* rest = line() + cmd_line.pc + 1;
  const int n = static_cast<int>(std::strlen(rest));
  // The texts lie end to end, each with its terminator, and deferred_length is the next free
  // offset. With 0 in use, a rest of "b c" (n = 3) takes 4 bytes, gets offset 0 and leaves
  // deferred_length at 4.
  if (s.deferred_length + n + 1 > static_cast<int>(sizeof cmd_line.deferred)) return say(13026);
  std::memcpy(cmd_line.deferred + s.deferred_length, rest, static_cast<std::size_t>(n) + 1);
  b.deferred = static_cast<std::int16_t>(s.deferred_length);
  s.deferred_length += n + 1;
  // An empty line sends the next scan to next_line, and with macro_feed cleared that does not draw
  // on the macro, so the prompt goes to the user.
  line()[0] = '\0';
  cmd_line.pc = 0;
  cmd_line.macro_feed = 0;
  return -1;
}

// ':' in the command loop: the rest of the line is put aside while the user types commands.
void put_aside() {
  ++cmd_line.pc;
  // While one remainder is waiting, a further ':' is just passed over; saving again would
  // overwrite the text already put aside.
  if (cmd_state.put_aside) return;
  std::snprintf(cmd_line.remainder, sizeof cmd_line.remainder, "%s", line() + cmd_line.pc);
  line()[0] = '\0';
  cmd_line.pc = 0;
  cmd_line.macro_feed = 0;
  cmd_state.put_aside = 1;
  inp_req.input_mode = static_cast<std::int16_t>(inp_req.input_mode | 8);
  // From here an empty line typed by the user answers REQ_EMPTY with REQ_EMPTY_LINE instead of
  // REQ_DONE.
  inp_req.flags |= REQ_F_LINE_EMPTY;
  req_set_prompt(txt_load(16041));
}

// Borders count as inside, so a click on an edge shared by two views matches both, and the search
// in take_click settles on the lower index.
bool click_in(int view) {
  const std::int16_t* r = views_state.view_screen_rects[view];
  return inp_click.x >= r[0] && inp_click.x <= r[2] && inp_click.y >= r[1] && inp_click.y <= r[3];
}

// A view click the line reader brought: outside the current view it makes
// the view under it current (kept only with input mode 2), and a kept click
// becomes the answer's point.
void take_click() {
  const int mode = inp_req.input_mode;
  // A negative input mode skips the view check, and the click is then read in the current view
  // wherever it fell.
  if (mode >= 0 && views_state.view_current && !click_in(views_state.view_current_index)) {
    int found = -1;
    for (int v = 0; v < VIEW_COUNT && found < 0; ++v)
      if (view_slot_usable(v, !has(REQ_F_ANY_VIEW)) && click_in(v)) found = v;
    // Mode bit 4 forbids changing views: a click outside the current one is dropped, just like a
    // click that hit no usable view.
    if (found < 0 || (mode & 4)) {
      inp_click_clear();
      return;
    }
    view_set_current(found);
    if (!(mode & 2)) {
      inp_click_clear();
      return;
    }
  }
  // This comes after any view change, so the point is computed in the view that was clicked. With
  // no current view it stays at 0, 0, 0 and only the screen position carries information.
  D_POINT p{};
  if (views_state.view_current) view_unproject_point(inp_click.x, inp_click.y, &p);
  inp_answer.point[0] = p.x;
  inp_answer.point[1] = p.y;
  inp_answer.point[2] = p.z;
  inp_answer.screen_x = inp_click.x;
  inp_answer.screen_y = inp_click.y;
}

// The end of the line: the next line from the macro, the start-up buffer or the user.
int next_line() {
  // Groups opened with '[' do not carry over to the next line, so a ']' there without its own '['
  // is refused.
  cmd_line.bracket_depth = 0;
  // A click latched while no reader waited has no point of its own yet (the
  // reader's are taken as it returns): taken here, the answer is never an
  // older click's.
  if (inp_click.pending && has(REQ_F_POINT)) take_click();
  // Tested again because take_click may have dropped the click or used it only to change the view.
  if (inp_click.pending && has(REQ_F_POINT)) {
    // A click in a perspective view answers only a request with REQ_F_ANY_VIEW, and a hidden view
    // is refused in both cases.
    if (views_state.view_current && (has(REQ_F_ANY_VIEW) || !view_is_perspective(views_state.view_current)) &&
        !(views_state.view_current->flags & VIEW_HIDDEN)) {
      inp_click.pending = 0;  // the click flag stays for the echo of the answer
      return REQ_POINT;
    }
    inp_click_clear();
    return say(13217);
  }
  if (has(REQ_F_END_EMPTY)) {
    inp_answer.empty_reason = REQ_EMPTY_END;
    return REQ_EMPTY;
  }
  if (inp_click.pending && has(REQ_F_SECOND)) return REQ_SECOND;
  // Names the interrupted command once, as the flag is cleared below. While the last line came
  // from the start-up buffer or a macro feeds the line, the message waits.
  if (cmd_state.resume && !cmd_state.startup_line && !cmd_macro_feeds()) {
    const CMD_RECORD* c = cmd_find(cmd_state.interrupted);
    msg_show(13103, c ? c->name : nullptr, 1);
    cmd_state.resume = 0;
  }
  if (cmd_macro_feeds()) {
    // 0 breaks the request and 3 means a line is ready. On any other result a session gets
    // REQ_MACRO_END, and otherwise control falls through to the start-up buffer and the user.
    const int r = mac_next_line();
    if (r == 0) return REQ_BREAK;
    if (r == 3) {
      // No echo while an archive password is set, so the macro's lines are not shown then.
      if (macro_state.mac_echo && !mac_archive_password_set()) msg_show(13001, line(), 4);
      return -1;
    }
    if (cmd_state.session) return REQ_MACRO_END;
  }
  // Only a request that takes commands draws on the start-up buffer, so a queued line cannot be
  // swallowed as the answer to a prompt inside a command.
  if (has(REQ_F_COMMAND) && req_loop_seams.startup_line && req_loop_seams.startup_line(line())) {
    cmd_line.pc = 0;
    if (macro_state.mac_echo) msg_show(13001, line(), 4);
    cmd_state.startup_line = 1;
    return -1;
  }
  cmd_state.startup_line = 0;
  // The extra bits go into a local copy, so the request's own input_mode stays as the caller set
  // it.
  int mode = inp_req.input_mode;
  if (has(REQ_F_LINE_EMPTY)) mode |= 0x40;
  if (has(REQ_F_POSTED)) mode |= 0x100;
  // The user is asked: no break until the line is taken and its work runs.
  inp_click_clear();
  user_break_prompt();
  // Without a line reader the result is REQ_END, which req_run treats as the end of input.
  const int r = macro_seams.read_line ? macro_seams.read_line(inp_req.prompt, inp_req.option_list, inp_req.int_list,
                                                              inp_req.default_text, inp_req.line_callback, mode)
                                      : REQ_END;
  user_break_arm();
  switch (r) {
    // The user gave an empty line. If the request does not take that as an answer it means done,
    // and the enter flag tells this apart from a done given by keyword or ';'.
    case 2:
      if (has(REQ_F_LINE_EMPTY)) {
        inp_answer.empty_reason = REQ_EMPTY_LINE;
        return REQ_EMPTY;
      }
      cmd_state.enter = 1;
      return REQ_DONE;
    case 3:
      // The click is not answered here. If the line is still empty, the next pass comes back to
      // next_line, whose first tests turn the click into REQ_POINT.
      if (inp_click.pending) take_click();
      return -1;
    case REQ_END: return REQ_END;
    case REQ_POSTED:
      if (has(REQ_F_POSTED)) return REQ_POSTED;
      return has(REQ_F_SECOND) ? REQ_SECOND : REQ_RETRY;
    default: return REQ_BREAK;
  }
}

int number_answer(double x) {
  // Written as a negated comparison so that a NaN is refused along with zero and negative numbers.
  if (has(REQ_F_POSITIVE) && !(x > 0)) return say(12528);
  if (!has(REQ_F_REAL)) {
    // Without REQ_F_REAL the answer must be whole and lie within -32767 to 32767: 3.5 stops here
    // and 40000 at the next test.
    if (x != std::trunc(x)) return say(13104);
    if (std::fabs(x) > 32767) return say(13105);
    const auto n = static_cast<std::int16_t>(x);
    // Overwrites the first two bytes of the double in data, so after REQ_INTEGER the value must be
    // read as 16 bits; size says 2.
    std::memcpy(inp_answer.data, &n, 2);
    inp_answer.size = 2;
  }
  // The caller's check runs last, on a value that has passed the built-in tests. Its refusal is
  // not given a message here.
  if (inp_req.check_number && !inp_req.check_number(x)) return REQ_RETRY;
  return has(REQ_F_REAL) ? REQ_REAL : REQ_INTEGER;
}

int string_answer() {
  char* s = reinterpret_cast<char*>(inp_answer.data);
  if (!s[0] && !has(REQ_F_EMPTY_STRING)) return say(13063);
  if (has(REQ_F_IDENTIFIER)) {
    char copy[256];
    // The identifier check gets a copy, so the string in the answer keeps its bytes whatever the
    // check does to its buffer.
    std::snprintf(copy, sizeof copy, "%s", s);
    if (!mac_check_identifier(copy, 0)) {
      mac_call_error_hook(nullptr);
      return REQ_RETRY;
    }
  }
  // The text points into inp_answer.data and is not a copy, so it holds only until the next answer
  // is written there.
  inp_answer.text = s;
  return REQ_STRING;
}

// Step e: a value expression, classified by its tag and what the request takes.
// A coordinate typed before '<' (polar "5<90"): the number alone, so that
// '<' stays the polar prefix instead of a comparison.
bool polar_length_item() {
  const bool coordinate = has(REQ_F_POINT) || (has(REQ_F_KEYWORD) && idlist_contains(keywords(), KW_POLAR));
  // The request must take reals as well as coordinates; otherwise the text goes to the evaluator
  // whole.
  if (!coordinate || !has(REQ_F_REAL)) return false;
  double x = 0;
  const char* end = text_parse_number(line() + cmd_line.pc, &x, 0);
  if (!end) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '<') return false;
  inp_answer.head = {MAC_NUMBER, 0, nullptr};
  std::memcpy(inp_answer.data, &x, sizeof x);
  inp_answer.size = sizeof x;
  // For "5 <90" the answer is 5 and pc stops on '<'. The next scan meets '<' first and
  // prefix_keyword turns it into KW_POLAR.
  cmd_line.pc = static_cast<std::int16_t>(end - line());
  return true;
}

int value_item(bool word) {
  // Evaluation advances the local position at, and pc follows only once the answer is accepted, so
  // a refused item is still whole on the line for the message.
  const std::int16_t start = cmd_line.pc;
  std::int16_t at = start;
  inp_answer.text = nullptr;
  if (polar_length_item()) {
    const int r = number_answer(req_answer_number());
    // polar_length_item has already moved pc past the number, so a refusal has to take it back.
    if (r == REQ_RETRY) cmd_line.pc = start;
    return r;
  }
  if (!mac_eval_typed(line(), &at, has(REQ_F_ARRAY), has(REQ_F_VOID), &inp_answer.head, &inp_answer.size,
                      inp_answer.data, sizeof inp_answer.data)) {
    // A request with REQ_F_SECOND gets control back without a message, to make its own sense of
    // the text.
    if (has(REQ_F_SECOND)) return REQ_SECOND;
    if (word && has(REQ_F_COMMAND)) {
      // The scanner's message replaces the evaluator's, so the pending evaluation error is cleared
      // rather than left to surface later.
      mac_set_error(MAC_ERR_NONE, nullptr);
      return say(13002);
    }
    if (word && has(REQ_F_KEYWORD)) {
      mac_set_error(MAC_ERR_NONE, nullptr);
      // A command word where the prompt takes none (a macro's "quit;" after
      // "select all"): the prompt that was waiting is named.
      std::int16_t at_word = start;
      if (inp_req.prompt[0] && cmd_scan_word(line(), &at_word, nullptr) != CMD_NO_MATCH) {
        // Works on a copy, so stripping the trailing colons and blanks leaves the request's prompt
        // intact: "Pick point: " becomes "Pick point" in the message.
        std::string prompt = inp_req.prompt;
        while (!prompt.empty() && (prompt.back() == ':' || prompt.back() == ' ')) prompt.pop_back();
        char text[MSG_TEXT_MAX + 1];
        std::snprintf(text, sizeof text, txt_load(kCommandNotAnswer), prompt.c_str());
        const std::string shown = std::string(text) + ": " + (line() + cmd_line.pc);
        msg_show(TXT_ID_BARE, shown.c_str(), 0);
        return REQ_RETRY;
      }
      return say(13020);
    }
    mac_call_error_hook(nullptr);
    return REQ_RETRY;
  }
  const std::uint8_t tag = inp_answer.head.tag;
  enum { NUMBER, STRING, OBJECT, OTHER, REFUSED } kind = REFUSED;
  // Tag 0 is tested first because strchr would find it at the list's terminator and accept it. A
  // tag accepted here needs no flag of its own; otherwise each kind depends on its request flag.
  const bool by_kind = has(REQ_F_ANY_TAG) || (inp_req.accept_tags && tag && std::strchr(inp_req.accept_tags, tag));
  if (by_kind)
    kind = tag == MAC_NUMBER ? NUMBER : tag == MAC_STRING ? STRING : tag == MAC_OBJECT ? OBJECT : OTHER;
  else if ((tag == MAC_ARRAY_TAG && has(REQ_F_ARRAY)) || (tag == MAC_VOID && has(REQ_F_VOID)))
    kind = OTHER;
  else if (tag == MAC_NUMBER && has(REQ_F_REAL | REQ_F_NUMBER))
    kind = NUMBER;
  else if (tag == MAC_STRING && has(REQ_F_STRING))
    kind = STRING;
  else if (tag == MAC_OBJECT && has(REQ_F_OBJECT))
    kind = OBJECT;
  if (kind == REFUSED) {
    cmd_line.pc = start;
    return say(13023);
  }
  int r;
  if (kind == NUMBER) {
    double x = 0;
    // Copied out before number_answer, which may overwrite part of data with the 16-bit form.
    std::memcpy(&x, inp_answer.data, 8);
    r = number_answer(x);
  } else if (kind == STRING) {
    r = string_answer();
  } else {
    // REQ_ARRAY also stands for void and other accepted tags that have no result of their own;
    // head.tag tells which one it is.
    r = kind == OBJECT ? REQ_OBJECT : REQ_ARRAY;
  }
  if (r != REQ_RETRY) {
    cmd_line.pc = at;
    skip_item_end();
  }
  return r;
}

// A keyword given by an abbreviation alone yields to a variable of exactly
// that name holding an object where the request takes objects: after
// "#a box ...", "a" at a prompt whose keywords hold "all" is the box. A
// keyword spelled whole still wins.
bool object_variable_wins(std::int16_t start, std::int32_t keyword_id) {
  if (!has(REQ_F_OBJECT)) return false;
  const char* word = line() + start;
  const int n = ident_length(word);
  // A keyword no longer than the typed word was spelled whole, and it wins. For "a" against "all",
  // 1 is less than 3, so the variable is looked up; for "all" the lengths are equal and the
  // keyword stands.
  const KEYWORD_RECORD* k = keyword_find(keyword_id);
  if (n <= 0 || n > MAC_NAME_MAX || !k || !k->keyword || std::strlen(k->keyword) <= static_cast<std::size_t>(n))
    return false;
  char name[MAC_NAME_MAX + 1];
  std::memcpy(name, word, static_cast<std::size_t>(n));
  name[n] = '\0';
  MAC_VAR var{};
  return mac_find_var_record(name, &var, nullptr) && var.value.tag == MAC_OBJECT;
}

// A word that is no keyword of a prompt taking nothing else. Typed by the
// user (not fed by a macro), a command word ends the running command and the
// line runs as a command next: nothing else would leave such a prompt when
// the input cannot press Esc (standard input).
int refused_word(std::int16_t start) {
  cmd_line.pc = start;
  const int r = say(13121);
  // Ending the command is only for typed input at a prompt that takes neither commands nor
  // REQ_F_SECOND. Elsewhere the refusal is an ordinary retry.
  if (has(REQ_F_COMMAND | REQ_F_SECOND) || cmd_macro_feeds() || !req_loop_seams.queue_line) return r;
  std::int16_t at = start;
  if (cmd_scan_word(line(), &at, nullptr) == CMD_NO_MATCH) return r;
  if (!req_loop_seams.queue_line(line() + start, nullptr)) return r;
  // The text now waits in the start-up buffer, so the line is emptied to keep it from being read
  // twice. If queueing failed, the line stays and the prompt asks again.
  cmd_line.line[0] = '\0';
  cmd_line.pc = 0;
  return REQ_BREAK;
}

// Items that begin with a letter or anything else the special characters leave.
int other_item() {
  // Comes before keyword and command matching, so a label may be spelled like one of them.
  if (has(REQ_F_LABEL)) {
    std::int32_t number = 0;
    return label_lookup(&number);
  }
  const bool word = word_at_pc() != 0;
  if (word) {
    if (word_is(KW_QUERY)) {
      while (!is_separator(at_pc())) ++cmd_line.pc;
      return -1;
    }
    for (std::int32_t id = KW_STATEMENT_FIRST; id <= KW_STATEMENT_LAST; ++id) {
      if (!word_is(id)) continue;
      while (!is_separator(at_pc())) ++cmd_line.pc;
      // The statement's command reads its own arguments from the line, so pc must stand on the
      // first of them before it runs.
      skip_separators();
      INP_REQ saved;
      req_save(&saved);
      // Maps the keyword range to command numbers: 17654 gives 100 and 17659 gives 105. Result 3
      // means the statement is finished and scanning goes on.
      const int r = run_command(id - 17554);
      req_restore(&saved);
      return r == 3 ? -1 : r;
    }
    // Decides whether a word that matches no command or keyword is refused at once or may still be
    // a variable, label or expression further down.
    const bool takes_value = has(REQ_F_TAKES_VALUE);
    if (has(REQ_F_COMMAND)) {
      const std::int32_t n = cmd_scan_word(line(), &cmd_line.pc, nullptr);
      if (n != CMD_NO_MATCH) {
        inp_answer.chosen_id = n;
        skip_item_end();
        return REQ_COMMAND;
      }
      if (!takes_value) return say(13002);
    }
    if (has(REQ_F_KEYWORD)) {
      // Scanning moves pc, so the start is kept for the two cases where the word must be read
      // again or quoted in a message.
      const std::int16_t start = cmd_line.pc;
      std::int32_t id = cmd_scan_word(line(), &cmd_line.pc, keywords());
      // The request's own list is tried first, so its keywords win over done and cancel when an
      // abbreviation fits both.
      if (id == CMD_NO_MATCH && inp_req.keyword_list) id = cmd_scan_word(line(), &cmd_line.pc, kDefaultKeywords);
      if (id != CMD_NO_MATCH && object_variable_wins(start, id)) {
        cmd_line.pc = start;
      } else {
        if (id != CMD_NO_MATCH) return keyword_result(id);
        if (!takes_value) return refused_word(start);
      }
    }
  }
  const int n = ident_length(line() + cmd_line.pc);
  // A name followed directly by ':' marks a label and is passed over in a macro: at "loop: x" n is
  // 4 and pc moves 5, past the colon. A typed line may not hold one.
  if (n > 0 && line()[cmd_line.pc + n] == ':') {
    if (!cmd_macro_feeds()) return say(13286);
    cmd_line.pc = static_cast<std::int16_t>(cmd_line.pc + n + 1);
    return -1;
  }
  if (has(REQ_F_GLOBALS)) return mac_declare_global() ? REQ_GLOBALS : REQ_BREAK;
  if (has(REQ_F_VARIABLE)) {
    std::int16_t at = cmd_line.pc;
    const MAC_REF ref = mac_eval_target(line(), &at, has(REQ_F_ARRAY_DEF));
    if (!ref) {
      if (has(REQ_F_SECOND)) return REQ_SECOND;
      mac_call_error_hook(nullptr);
      return REQ_RETRY;
    }
    // The answer holds the reference to the variable, not its value.
    std::memcpy(inp_answer.data, &ref, sizeof ref);
    cmd_line.pc = at;
    skip_item_end();
    return REQ_VARIABLE;
  }
  if (has(REQ_F_ARRAY_DEF)) {
    std::int16_t at = cmd_line.pc;
    if (!mac_define_array_at(line(), &at)) {
      mac_call_error_hook(nullptr);
      return REQ_RETRY;
    }
    cmd_line.pc = at;
    skip_item_end();
    return REQ_ARRAY_DEF;
  }
  if (has(REQ_F_WHOLE)) {
    std::int16_t at = cmd_line.pc;
    macro_state.inp_answer_whole.resize(MAC_DATA_MAX);
    std::int32_t size = 0;
    if (!mac_eval_typed(line(), &at, 1, 1, &inp_answer.head, &size, macro_state.inp_answer_whole.data(),
                        MAC_DATA_MAX)) {
      mac_call_error_hook(nullptr);
      return REQ_RETRY;
    }
    // The full value stays in inp_answer_whole. inp_answer.data receives only as much as fits,
    // while size gives the full length and so may exceed what data holds.
    macro_state.inp_answer_whole.resize(static_cast<std::size_t>(size));
    inp_answer.size = size;
    std::memcpy(inp_answer.data, macro_state.inp_answer_whole.data(),
                std::min<std::size_t>(macro_state.inp_answer_whole.size(), sizeof inp_answer.data));
    cmd_line.pc = at;
    skip_item_end();
    return REQ_WHOLE;
  }
  if (has(REQ_F_EVALUATES)) return value_item(word);
  return has(REQ_F_SECOND) ? REQ_SECOND : say(13017);
}

int prefix_keyword(std::int32_t id) {
  if (has(REQ_F_KEYWORD) && idlist_contains(keywords(), id)) {
    // Just the prefix character is taken, with no skipping after it, so what follows is left for
    // the next request.
    ++cmd_line.pc;
    if (id == KW_CANCEL) {
      msg_show(13006, nullptr, 0);
      return REQ_BREAK;
    }
    if (id == KW_DONE) return REQ_DONE;
    inp_answer.chosen_id = id;
    return REQ_KEYWORD;
  }
  return has(REQ_F_SECOND) ? REQ_SECOND : say(13121);
}

int semicolon() {
  if (has(REQ_F_SEMI_EMPTY)) {
    ++cmd_line.pc;
    inp_answer.empty_reason = REQ_EMPTY_SEMI;
    return REQ_EMPTY;
  }
  // The ';' stays on the line here, so the next request meets it as well and one ';' can finish
  // several prompts in a row.
  return has(REQ_F_SECOND) ? REQ_SECOND : REQ_DONE;
}

}  // namespace

namespace {

// Everything of a fresh request but its prompt.
void reset_all_but_prompt() {
  inp_req.default_text = "";
  // The request holds bare pointers to callers' lists, so those of the previous request must not
  // survive into the next.
  inp_req.option_list = inp_req.int_list = inp_req.keyword_list = nullptr;
  inp_req.flags = 0;
  inp_req.input_mode = 0;
  inp_req.cursor = 1;  // the standard arrow
  inp_req.point_callback = inp_req.draw_callback = inp_req.aux_callback = nullptr;
  inp_req.line_callback = nullptr;
  inp_req.after_command = nullptr;
  inp_req.check_number = nullptr;
  inp_req.accept_tags = nullptr;
  inp_req.preview_callback_1 = inp_req.preview_callback_2 = nullptr;
  inp_req.label_count = 0;
  inp_req.default_text_builder = &req_default_text_build;
}

}  // namespace

void req_reset() {
  reset_all_but_prompt();
  // Fetched into storage of its own: the caller's prompt may lie in the
  // texts' shared buffer (req_ask(..., txt_load(id), ...)).
  char prompt[sizeof inp_req.prompt];
  txt_lang_string(15654, prompt, sizeof prompt);
  req_set_prompt(prompt);
}

// Copies the text, cutting it to the field, and takes null as empty. A ':' is added to texts of 1
// to 125 characters that do not already end in ':' or '?': "Pick point" has length 10, so the
// colon goes to index 10 and the terminator to 11.
void req_set_prompt(const char* text) {
  const std::size_t n = std::min<std::size_t>(text ? std::strlen(text) : 0, sizeof inp_req.prompt - 1);
  std::memcpy(inp_req.prompt, text ? text : "", n);
  inp_req.prompt[n] = '\0';
  if (n > 0 && n <= 125 && text[n - 1] != ':' && text[n - 1] != '?') {
    inp_req.prompt[n] = ':';
    inp_req.prompt[n + 1] = '\0';
  }
}

// The list, tag and default-text setters keep the pointer without copying, so what they are given
// must stay alive as long as the request is used. Only the prompt is copied.
void req_set_option_list(const std::int32_t* list) { inp_req.option_list = list; }
void req_set_int_list(const std::int32_t* list) { inp_req.int_list = list; }
void req_set_keyword_list(const std::int32_t* list) { inp_req.keyword_list = list; }
void req_set_default_text(const char* text) { inp_req.default_text = text ? text : ""; }
void req_set_flags(std::uint32_t flags) { inp_req.flags = flags; }
// Bits of the mode read in this scanner: 1 lets ':' put the rest of the line aside, 2 keeps a
// click that changed the view, and 4 forbids changing it. put_aside adds 8.
void req_set_short_param(std::int16_t input_mode) { inp_req.input_mode = input_mode; }
void req_set_cursor(std::int32_t cursor) { inp_req.cursor = cursor; }
void req_set_point_callback(ReqPointFn f) { inp_req.point_callback = f; }
void req_set_draw_callback(ReqPointFn f) { inp_req.draw_callback = f; }
void req_set_aux_callback(ReqPointFn f) { inp_req.aux_callback = f; }
void req_set_line_callback(ReqLineFn f) { inp_req.line_callback = f; }
void req_set_after_command(int (*f)()) { inp_req.after_command = f; }
void req_set_check_callback(int (*f)(double)) { inp_req.check_number = f; }
void req_set_accept_tags(const char* tags) { inp_req.accept_tags = tags; }
void req_set_preview_callbacks(ReqPreviewFn first, ReqPreviewFn second) {
  inp_req.preview_callback_1 = first;
  inp_req.preview_callback_2 = second;
}
int req_call_preview_1(int x, int y, double* point) {
  return inp_req.preview_callback_1 ? inp_req.preview_callback_1(x, y, point) : 0;
}
int req_call_preview_2(int x, int y, double* point) {
  return inp_req.preview_callback_2 ? inp_req.preview_callback_2(x, y, point) : 0;
}

void req_save(INP_REQ* out) {
  // The point state, stage word and anchors live outside the request. They are written into it
  // first, so that the single copy below carries them too.
  inp_req.saved_point_state = inp_point_state;
  inp_req.saved_point_word = macro_state.inp_point_word;
  inp_req.saved_anchors = anchors_state.view_anchors;
  *out = inp_req;
}

void req_restore(const INP_REQ* request) {
  // Replaces the whole record, so settings made since req_save are lost, including flags that
  // req_run has cleared.
  inp_req = *request;
  inp_point_state = inp_req.saved_point_state;
  macro_state.inp_point_word = inp_req.saved_point_word;
  anchors_state.view_anchors = inp_req.saved_anchors;
}

int req_ask(const std::int32_t* keyword_list, const std::int32_t* option_list, const char* prompt,
               std::uint32_t flags) {
  // The standard prompt of req_reset would be replaced at once.
  reset_all_but_prompt();
  req_set_keyword_list(keyword_list);
  req_set_option_list(option_list);
  req_set_prompt(prompt);
  req_set_flags(flags);
  // Fields other than the four arguments are at their reset values. A caller that needs callbacks,
  // accepted tags or an input mode has to use req_reset, the setters and req_run.
  return req_run();
}

int req_run() {
  CMD_STATE& s = cmd_state;
  inp_answer.empty_reason = REQ_EMPTY_NONE;
  if (!frame_state.command_loop_flag) {
    s.end_of_input = 1;
    return REQ_BREAK;
  }
  // An error left by a block is reported at the next request and cleared first thing, so it breaks
  // one request only.
  if (s.block_error) {
    if (req_loop_seams.report_error) req_loop_seams.report_error(s.block_error, 0);
    s.block_error = 0;
    return REQ_BREAK;
  }
  // A due text becomes a queued command line, and breaking this request lets the running command
  // end so that the line can be reached.
  if (s.due) {
    s.due = 0;
    if (!req_loop_seams.queue_line || !req_loop_seams.queue_line(s.due_text, nullptr)) msg_show(13027, s.due_text, 0);
    return REQ_BREAK;
  }
  const bool counted = !has(REQ_F_NO_BLOCK | REQ_F_NO_BLOCK2 | REQ_F_SECOND);
  if (counted) block_counter(1);
  int r;
  while ((r = scan_token()) == REQ_RETRY) {
    if (!req_loop_seams.check_break || req_loop_seams.check_break()) return REQ_BREAK;
    // These requests get the refusal back instead of asking again, so their caller decides what to
    // do.
    if (has(REQ_F_NO_BLOCK2 | REQ_F_SECOND)) {
      if (counted) block_counter(0);
      return REQ_RETRY;
    }
    // After a refused item, the end of the line or a ';' must not pass as a deliberate empty
    // answer, so the repeated scan asks for input instead.
    inp_req.flags &= ~(REQ_F_END_EMPTY | REQ_F_SEMI_EMPTY);
  }
  if (r == REQ_END) {
    // The caller sees a plain REQ_BREAK; end_of_input is what tells it from a cancel.
    s.end_of_input = 1;
    return REQ_BREAK;
  }
  if (counted) block_counter(0);
  return r;
}

namespace {

// The items a scan reads one at a time: the answer, or kReadOn to read on.
constexpr int kReadOn = -1;

// A request that takes a brace block: only a macro's '{' answers it.
int brace_item() {
  if (!cmd_macro_feeds()) {
    msg_show(13291, line() + cmd_line.pc, 0);
    return REQ_BREAK;
  }
  // The '{' is left on the line for the caller. An empty rest reads on instead, so the brace may
  // stand on a later line of the macro.
  if (at_pc() == '{') return REQ_LABEL;
  if (at_pc() != '\0') {
    msg_show(13299, line() + cmd_line.pc, 0);
    return REQ_BREAK;
  }
  return kReadOn;
}

// A transparent command ('): run in the middle of the request, which
// answers after it when it asks to.
int transparent_item() {
  if (g_coordinate_entry) return say(13214);
  // A quote met while a transparent command is running does not nest: it is noted in
  // transparent_asked and handled like a ';'.
  if (cmd_state.transparent_running) {
    cmd_state.transparent_asked = 1;
    return semicolon();
  }
  ++cmd_line.pc;
  int r;
  {
    INP_REQ saved;
    req_save(&saved);
    r = req_loop_seams.transparent_reader ? req_loop_seams.transparent_reader() : REQ_BREAK;
    req_restore(&saved);
  }
  if (r != REQ_LABEL) return r;
  // Read after the restore, so this is the interrupted request's callback and not one set by the
  // transparent command.
  if (inp_req.after_command && inp_req.after_command()) return REQ_AFTER;
  return kReadOn;
}

int comma_item() {
  // The comma after an item is consumed with it by skip_item_end, so one met here stands for a
  // left-out value. In "5,,7" the first goes with the 5 and the second gives REQ_EMPTY.
  if (has(REQ_F_COMMA_EMPTY)) {
    ++cmd_line.pc;
    inp_answer.empty_reason = REQ_EMPTY_COMMA;
    return REQ_EMPTY;
  }
  return has(REQ_F_SECOND) ? REQ_SECOND : say(has(REQ_F_COMMAND) ? 13019 : 13018);
}

// A point typed in the coordinate entry (^).
int coordinate_item() {
  if (!has(REQ_F_POINT)) return has(REQ_F_SECOND) ? REQ_SECOND : say(13213);
  ++cmd_line.pc;
  if (g_coordinate_entry) return kReadOn;
  if (!macro_seams.req_coordinate_entry) return say(13217);
  INP_REQ saved;
  req_save(&saved);
  // Set only around the call, because the entry may scan items itself and those scans must see it.
  g_coordinate_entry = true;
  double point[3] = {0, 0, 0};
  const int e = macro_seams.req_coordinate_entry(point);
  g_coordinate_entry = false;
  req_restore(&saved);
  // REQ_LABEL is the entry's sign of a finished point; any other result is passed on and the
  // answer's point is left alone.
  if (e != REQ_LABEL) return e;
  std::memcpy(inp_answer.point, point, sizeof point);
  inp_click_clear();  // typed: the last click's latch is not this point's
  return REQ_POINT;
}

// '*' (a macro) or '#' (a set name): a command, run transparently where it may be.
int prefixed_command_item() {
  const std::int32_t number = at_pc() == '*' ? kCommandMacro : kCommandSetname;
  const bool transparent = (cmd_get_flags(number) & CM_TR) != 0;
  // A request that takes commands gets the number as its answer even for a transparent command;
  // elsewhere only one marked CM_TR may run, in the middle of the request.
  if (transparent && !has(REQ_F_COMMAND)) {
    ++cmd_line.pc;
    const int r = prefixed_transparent(number);
    return r != REQ_LABEL ? r : kReadOn;
  }
  if (has(REQ_F_COMMAND)) {
    ++cmd_line.pc;
    inp_answer.chosen_id = number;
    return REQ_COMMAND;
  }
  return say(13021);
}

// One item by its first character.
int scan_item() {
  switch (at_pc()) {
    case '\0': return next_line();
    case '\'': return transparent_item();
    case ',': return comma_item();
    case ':':
      if (inp_req.input_mode & 1) {
        put_aside();
        return kReadOn;
      }
      return defer_rest();
    case ';':
      if (has(REQ_F_SKIP_SEMI)) {
        ++cmd_line.pc;
        return kReadOn;
      }
      return semicolon();
    case '[':
      // With REQ_F_GROUPS the brackets are only counted and their contents are scanned as ordinary
      // items; without it the group is skipped unread.
      if (has(REQ_F_GROUPS)) {
        ++cmd_line.pc;
        ++cmd_line.bracket_depth;
        return kReadOn;
      }
      return skip_group();
    case ']':
      if (cmd_line.bracket_depth > 0) {
        ++cmd_line.pc;
        --cmd_line.bracket_depth;
        return kReadOn;
      }
      return say(13293);
    case '^': return coordinate_item();
    case '{':
    case '}':
      if (!cmd_macro_feeds()) return say(13300);
      ++cmd_line.pc;
      return kReadOn;
    case '@': return prefix_keyword(KW_RELATIVE);
    case '<': return prefix_keyword(KW_POLAR);
    case '?': ++cmd_line.pc; return kReadOn;
    case '*':
    case '#': return prefixed_command_item();
    default: return other_item();
  }
}

}  // namespace

int scan_token() {
  for (;;) {
    skip_separators();
    // An else is permitted only directly after what allowed it, so any other item withdraws the
    // permission. The end of a line does not, which lets the else stand on the next line.
    if (macro_state.mac_else_allowed && at_pc() && !(word_is_command(kCommandElse) && word_at_pc()))
      macro_state.mac_else_allowed = 0;
    if (has(REQ_F_BRACE)) {
      const int r = brace_item();
      if (r != kReadOn) return r;
    }
    const int r = scan_item();
    if (r >= 0) return r;
  }
}

void skip_separators() {
  while (at_pc() == ' ' || at_pc() == '\t') ++cmd_line.pc;
  // Two slashes at the start of an item begin a comment. The line itself is cut there, so the rest
  // is gone for later scans too.
  if (at_pc() == '/' && line()[cmd_line.pc + 1] == '/') line()[cmd_line.pc] = '\0';
}

void skip_item_end() {
  skip_separators();
  // Takes one comma at most, so a second one remains to mark an empty value.
  if (at_pc() == ',') ++cmd_line.pc;
}

int word_at_pc() {
  const char* p = line() + cmd_line.pc;
  bool letter = false;
  int n = 0;
  for (; txt_char_classes[static_cast<unsigned char>(p[n])] != 0; ++n)
    letter |= txt_char_classes[static_cast<unsigned char>(p[n])] == 1;
  // The run must reach a separator and hold a class 1 character somewhere, whereas ident_length
  // insists on class 1 at the first position.
  return n > 0 && letter && is_separator(p[n]) ? 1 : 0;
}

int ident_length(const char* text) {
  if (txt_char_classes[static_cast<unsigned char>(text[0])] != 1) return 0;
  int n = 0;
  while (txt_char_classes[static_cast<unsigned char>(text[n])] != 0) ++n;
  return n;
}

int label_lookup(std::int32_t* number) {
  const char* p = line() + cmd_line.pc;
  const int n = ident_length(p);
  // The name must end at a separator, so a label with other characters attached is refused rather
  // than matched by its beginning.
  if (n == 0 || !is_separator(p[n])) return say(13288);
  if (n > MAC_NAME_MAX) return say(13267);
  char name[MAC_NAME_MAX + 1];
  std::memcpy(name, p, static_cast<std::size_t>(n));
  name[n] = '\0';
  const int found = mac_find_label(name, number);
  // A negative result breaks the request, while 0, an unknown label, only asks again.
  if (found < 0) {
    msg_show(13282, "GOTO", 0);
    return REQ_BREAK;
  }
  if (!found) return say(13287);
  std::memcpy(inp_answer.data, number, sizeof *number);
  cmd_line.pc = static_cast<std::int16_t>(cmd_line.pc + n);
  skip_item_end();
  return REQ_LABEL;
}

int mac_declare_global() {
  const char* at = cmd_line.line + cmd_line.pc;
  const int n = ident_length(at);
  char name[TXTLIST_LINE_MAX + 1];
  std::memcpy(name, at, static_cast<std::size_t>(n));
  name[n] = '\0';
  if (n == 0) {
    mac_set_error(MAC_ERR_SYNTAX, nullptr);
  } else if (mac_check_identifier(name, 1)) {
    const char after = at[n];
    if (mac_interp.is_terminator && !mac_interp.is_terminator(after)) {
      mac_set_error(MAC_ERR_SYNTAX, nullptr);
    } else {
      const int length = static_cast<int>(std::strlen(name));
      const auto* names = static_cast<const MAC_GLOBAL_NAME*>(mac_state->array3.data);
      bool known = false;
      // Names below global_name_floor are not searched, so a name declared there does not count as
      // known and gets a new record in this level.
      for (std::int32_t i = mac_state->array3.count - 1; i >= mac_interp.global_name_floor && i >= 0; --i)
        known = known || (names[i].length == length && std::memcmp(names[i].name, name, static_cast<std::size_t>(length)) == 0);
      if (!known) {
        MAC_GLOBAL_NAME record{};
        std::memcpy(record.name, name, static_cast<std::size_t>(length));
        record.length = static_cast<std::uint8_t>(length);
        garr_append(&mac_state->array3, &record);
      }
      // Reached for a known name too: declaring it again succeeds without adding a record. On
      // failure pc is not moved.
      cmd_line.pc = static_cast<std::int16_t>(cmd_line.pc + n);
      skip_item_end();
      return 1;
    }
  }
  mac_call_error_hook(nullptr);
  return 0;
}
