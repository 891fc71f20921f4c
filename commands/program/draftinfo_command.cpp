/*
 * Builds drafting definitions from typed answers and stores them as packed byte entries in the
 * draft record. cmd_draftinfo picks a kind, entries_of_kind loops over its entries, and one
 * draft_entry_kind function fills the shared buffer before store_entry hands it to the list. Small
 * integers steer the loops: 3 means go on, 2 means this kind is finished, 6 means a rename or
 * delete was asked for, and another result is passed up and ends the command. The definitions file
 * is written only when the main question is answered with done.
 */
#include "commands/program/draftinfo_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/drafting/draft_info.h"
#include "ui/prompts/value_prompts.h"

namespace {

// A whole-number answer holds a 16-bit value, a real one a double.
double answer_value(int r) { return r == REQ_INTEGER ? req_answer_short() : req_answer_number(); }

constexpr std::int32_t kDraftinfo = 170, kDone = 17002, kArrow = 17670, kShape = 17673, kLineType = 17671,
                       kHatch = 17672, kRename = 17071, kDelete = 17530;
constexpr int kPromptMain = 16155, kPromptName = 16153, kPromptValues = 16250;
constexpr int kMsgRange = 13335, kMsgTooLong = 13336, kMsgMissing = 13332, kMsgNoStore = 13012;
constexpr int kMsgWritten = 12560, kMsgWriteError = 12559, kMsgCannotOpen = 13008;
constexpr std::uint32_t kFlagsByte = 2052, kFlagsReal = 6, kFlagsPositive = 65542, kFlagsName = 9216,
                        kFlagsPlainName = 8192, kFlagsMain = 1024, kFlagsFactor = 65798, kFlagsFirst = 22,
                        kFlagsLater = 262;
constexpr int kNameBytes = 8, kDataStart = 9;
// The first two are offsets within an entry, both inside the 10001-byte buffer; the third is the
// number of values one hatch group can hold.
constexpr int kStrokeLimit = 9999, kHatchLimit = 9998, kGroupMax = 15;

int list_of_kind(int kind) { return kind; }  // kinds 2..5 are the draft lists of those numbers

std::string value_prompt() { return txt_res_field(kPromptValues, 0); }

// Runs one question from a reset request. The same list gives the options shown and the words
// accepted, and it is taken back afterwards so that the next request does not inherit it.
int ask(const char* prompt, const std::int32_t* keywords, std::uint32_t flags) {
  req_reset();
  req_set_prompt(prompt);
  req_set_option_list(keywords);
  req_set_keyword_list(keywords);
  req_set_flags(flags);
  const int r = req_run();
  req_set_option_list(nullptr);
  req_set_keyword_list(nullptr);
  return r;
}

// Clears nine bytes first, because the buffer may still hold an earlier entry. A name is cut after
// eight bytes, so "ARROWHEAD1" is stored as "ARROWHEA", and byte 8 ends the string.
void put_name(std::vector<std::uint8_t>& buffer, const char* name) {
  std::fill(buffer.begin(), buffer.begin() + kDataStart, 0);
  for (int i = 0; i < kNameBytes && name[i]; ++i) buffer[i] = static_cast<std::uint8_t>(name[i]);
}

// The name question of an entry: 3 with the name in the buffer, 2 for
// "done", 6 with a list keyword, else the request's result.
int ask_entry_name(std::vector<std::uint8_t>& buffer, std::int32_t* keyword) {
  static const std::int32_t kWords[] = {kRename, kDelete, kDone, IDLIST_END};
  const int r = ask(txt_load(kPromptName), kWords, kFlagsName);
  // The request can end with its own done result or with the word for done; both stop this kind.
  if (r == REQ_DONE) return 2;
  if (r == REQ_KEYWORD) {
    if (inp_answer.chosen_id == kDone) return 2;
    *keyword = inp_answer.chosen_id;
    return 6;
  }
  if (r != REQ_STRING) return r;
  put_name(buffer, req_answer_text());
  return 3;
}

// Bytes put one after another, the stroke limit checked.
struct Writer {
  std::vector<std::uint8_t>& buffer;
  // Offset of the next byte to write, which after the last one is also the entry's size.
  int at;
  // First offset that may not be written.
  int limit;
  // False until the first point, because the box bytes hold zeros before that and not a real
  // extent.
  bool box_set = false;
  bool put(int v) {
    if (at >= limit) {
      msg_show(kMsgTooLong, nullptr, 0);
      return false;
    }
    // Negative values are stored in two's complement: -126 becomes the byte 130.
    buffer[static_cast<std::size_t>(at++)] = static_cast<std::uint8_t>(static_cast<std::int8_t>(v));
    return true;
  }
  // A value asked and put; 3, or the question's result.
  int ask_put(int min, int max, int* v) {
    // The bounds change places here, as draft_ask_byte takes the maximum first.
    const int r = draft_ask_byte(max, v, min);
    // Whatever else the question returned becomes 0, so a break and an ended request look the same
    // to the callers.
    if (r != 3) return 0;
    return put(*v) ? 3 : 0;
  }
  // Grows the box in bytes 10 to 13, kept as smallest x, largest x, smallest y, largest y. The
  // points (5, 3) and (-2, 8) give 5, 5, 3, 3 and then -2, 5, 3, 8.
  void widen(int x, int y) {
    // Read back as signed; otherwise a stored -2 would compare as 254.
    auto b = [&](int i) { return static_cast<int>(static_cast<std::int8_t>(buffer[static_cast<std::size_t>(i)])); };
    auto set = [&](int i, int v) { buffer[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::int8_t>(v)); };
    if (!box_set) {
      set(10, x), set(11, x), set(12, y), set(13, y);
      box_set = true;
      return;
    }
    set(10, std::min(b(10), x)), set(11, std::max(b(11), x));
    set(12, std::min(b(12), y)), set(13, std::max(b(13), y));
  }
};

// The commands of kinds 2 and 3 up to the closing 0; 3 with the size.
int ask_strokes(Writer& w, int last_command, bool box, int* size) {
  // Command bytes and their values form one stream. For kind 2 the answers 1, 0, 0, 10, 5, 127, 0
  // fill bytes 17 to 23: the command, two points, the end of its list and the closing 0. The size
  // is then 24 and the box 0, 10, 0, 5.
  for (;;) {
    int command = 0;
    if (w.ask_put(0, last_command, &command) != 3) return 0;
    // ask_put has already stored this 0, so the size includes it.
    if (command == 0) {
      *size = w.at;
      return 3;
    }
    // Command 5 takes a single pair, which does not widen the box. Kind 3 allows commands only up
    // to 4 and cannot get here.
    if (command == 5) {
      int v = 0;
      if (w.ask_put(-126, 126, &v) != 3 || w.ask_put(-126, 126, &v) != 3) return 0;
      continue;
    }
    for (;;) {
      int x = 0, y = 0;
      if (w.ask_put(-127, 127, &x) != 3) return 0;
      // 127 or -127 in the x place ends the list and is itself stored as the end mark, which is
      // why coordinates stop at 126 either way.
      if (x == 127 || x == -127) break;
      if (w.ask_put(-126, 126, &y) != 3) return 0;
      if (box) w.widen(x, y);
      // Command 1 takes a second point in each round, and that one counts for the box too.
      if (command == 1) {
        int x2 = 0, y2 = 0;
        if (w.ask_put(-126, 126, &x2) != 3 || w.ask_put(-126, 126, &y2) != 3) return 0;
        if (box) w.widen(x2, y2);
      }
    }
  }
}

int store_entry(int kind, const std::vector<std::uint8_t>& buffer, int size) {
  // Only the first size bytes belong to the entry; what follows in the buffer may be left from an
  // earlier one.
  if (draft_set_named(list_of_kind(kind), buffer.data(), size)) return 3;
  msg_show(kMsgNoStore, nullptr, 0);
  return 0;
}

int entry_of_kind(int kind, std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword) {
  switch (kind) {
    case 2: return draft_entry_kind2(buffer, size, keyword);
    case 3: return draft_entry_kind3(buffer, size, keyword);
    case 4: return draft_entry_kind4(buffer, size, keyword);
    default: return draft_entry_kind5(buffer, size, keyword);
  }
}

// The entries of one kind until "done"; 3 back to the main question, else
// the result that ends the command.
int entries_of_kind(int kind, std::vector<std::uint8_t>& buffer) {
  for (;;) {
    int size = 0;
    std::int32_t keyword = 0;
    const int r = entry_of_kind(kind, buffer, &size, &keyword);
    // Finishing a kind is a success for cmd_draftinfo, which then asks its main question again.
    if (r == 2) return 3;
    if (r == 3) {
      if (store_entry(kind, buffer, size) != 3) return 0;
      continue;
    }
    if (r == 6) {
      const int done = keyword == kRename ? draft_entry_rename(kind) : draft_entry_delete(kind);
      // A rename or delete that does not end with 3, for example because its name question was
      // ended, leaves the whole command.
      if (done != 3) return done;
      continue;
    }
    return r;
  }
}

// A name of an entry in the kind's list: 3 with its block, else the result.
int ask_existing(int kind, std::int32_t* block, std::string* name) {
  for (;;) {
    const int r = ask(txt_load(kPromptName), nullptr, kFlagsPlainName);
    if (r != REQ_STRING) return r;
    *name = std::string(req_answer_text()).substr(0, kNameBytes);
    // A failed search ends with 0 at once, while a search that works but finds no block leads to
    // the message and another try.
    if (!draft_list_find(list_of_kind(kind), name->c_str(), block)) return 0;
    if (*block) return 3;
    msg_show(kMsgMissing, name->c_str(), 0);
    if (cmd_check_break()) return 0;
  }
}

}  // namespace

// A typed real is accepted if it is whole: 3.0 passes, 2.5 is refused. Mind the parameter order,
// max before min.
int draft_ask_byte(int max, int* out, int min) {
  const std::string prompt = value_prompt();
  for (;;) {
    const int r = ask(prompt.c_str(), nullptr, kFlagsByte);
    if (r != REQ_INTEGER && r != REQ_REAL) return r;
    const double v = answer_value(r);
    // The range is tested before the cast, because converting a double that int cannot hold is
    // undefined in C++.
    if (v >= min && v <= max && v == static_cast<int>(v)) {
      *out = static_cast<int>(v);
      return 3;
    }
    msg_show(kMsgRange, range_words(min, max).c_str(), 0);
    if (cmd_check_break()) return 0;
  }
}

// Asks once and leaves the positive check to the request's flags; the value is not tested here.
int draft_ask_real(int positive, double* out) {
  const std::string prompt = value_prompt();
  const int r = ask(prompt.c_str(), nullptr, positive ? kFlagsPositive : kFlagsReal);
  if (r != REQ_INTEGER && r != REQ_REAL) return r;
  *out = answer_value(r);
  return 3;
}

// After the name come byte 9, the box in bytes 10 to 13, bytes 14 to 16, and the strokes from 17.
int draft_entry_kind2(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword) {
  const int named = ask_entry_name(buffer, keyword);
  if (named != 3) return named;
  Writer w{buffer, kDataStart, kStrokeLimit};
  // Clears the box as well, which is otherwise written only once a point has been entered.
  std::fill(buffer.begin() + 9, buffer.begin() + 17, 0);
  int v = 0;
  // Each row holds a byte offset, its minimum and its maximum. Rows follow the order of the
  // questions, not of the entry: byte 15 is asked before 14.
  static const int kOrder[4][3] = {{9, 1, 126}, {15, -126, 0}, {14, 0, 126}, {16, 0, 1}};
  for (const auto& field : kOrder) {
    if (draft_ask_byte(field[2], &v, field[1]) != 3) return 0;
    buffer[static_cast<std::size_t>(field[0])] = static_cast<std::uint8_t>(static_cast<std::int8_t>(v));
  }
  // The fixed bytes were stored without the Writer, so its offset has to be moved behind them.
  w.at = 17;
  return ask_strokes(w, 5, true, size);
}

// Everything goes through the Writer: bytes 9 and 10, six signed bytes at 11 to 16, then the
// strokes. No box is kept, and passing false stops ask_strokes from overwriting bytes 10 to 13.
int draft_entry_kind3(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword) {
  const int named = ask_entry_name(buffer, keyword);
  if (named != 3) return named;
  Writer w{buffer, kDataStart, kStrokeLimit};
  int v = 0;
  if (w.ask_put(1, 126, &v) != 3 || w.ask_put(0, 1, &v) != 3) return 0;
  for (int i = 0; i < 6; ++i)
    if (w.ask_put(-127, 127, &v) != 3) return 0;
  return ask_strokes(w, 4, false, size);
}

int draft_entry_kind4(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword) {
  const int named = ask_entry_name(buffer, keyword);
  if (named != 3) return named;
  int count = 0;
  // At most ten values of eight bytes follow the count, so the longest entry is 90 bytes and needs
  // no limit check.
  if (draft_ask_byte(10, &count, 0) != 3) return 0;
  buffer[kDataStart] = static_cast<std::uint8_t>(count);
  for (int i = 0; i < count; ++i) {
    double v = 0;
    // Only the first value has to be positive.
    if (draft_ask_real(i == 0, &v) != 3) return 0;
    // Copied bytewise, since offset 10 is not aligned for a double.
    std::memcpy(buffer.data() + 10 + 8 * i, &v, 8);
  }
  *size = 10 + 8 * count;
  return 3;
}

// Byte 9 counts the groups, and each group is a count byte with its doubles. Factor 2 and the
// answers 45, 1, 3 and an empty one store the count 3 and 45, 2, 6, which is 25 bytes from offset
// 10; ending there gives one group and size 35.
int draft_entry_kind5(std::vector<std::uint8_t>& buffer, int* size, std::int32_t* keyword) {
  const int named = ask_entry_name(buffer, keyword);
  if (named != 3) return named;
  const std::string prompt = value_prompt();
  double factor = 1;
  int r = ask(prompt.c_str(), nullptr, kFlagsFactor);
  if (r == REQ_INTEGER || r == REQ_REAL) factor = answer_value(r);
  else if (r != REQ_EMPTY) return 0;
  int groups = 0, at = 10;
  for (;;) {
    // The first value of a group, or "," (or the end) for the entry's end.
    r = ask(prompt.c_str(), nullptr, kFlagsFirst);
    if (r == REQ_SECOND || r == REQ_DONE) {
      // An entry without a group is not accepted.
      if (!groups) return 0;
      buffer[kDataStart] = static_cast<std::uint8_t>(groups);
      *size = at;
      return 3;
    }
    if (r != REQ_INTEGER && r != REQ_REAL) return 0;
    // Leaves room for the count byte, filled in when the group's length is known.
    const int count_at = at++;
    int count = 0;
    double v = answer_value(r);
    for (;;) {
      if (at + 8 > kHatchLimit) {
        msg_show(kMsgTooLong, nullptr, 0);
        return 0;
      }
      std::memcpy(buffer.data() + at, &v, 8);
      at += 8;
      // The fifteenth value closes the group without a further question.
      if (++count == kGroupMax) break;
      r = ask(prompt.c_str(), nullptr, kFlagsLater);
      if (r == REQ_EMPTY) break;
      if (r != REQ_INTEGER && r != REQ_REAL) return 0;
      // The factor applies from the second value on; the first is stored as typed.
      v = answer_value(r) * factor;
    }
    buffer[static_cast<std::size_t>(count_at)] = static_cast<std::uint8_t>(count);
    // The number of groups has to fit the single byte 9, so a 256th group fails.
    if (++groups > 255) return 0;
  }
}

int draft_entry_delete(int kind) {
  const int r = ask(txt_load(kPromptName), nullptr, kFlagsPlainName);
  if (r != REQ_STRING) return r;
  std::int32_t block = 0;
  const std::string name = std::string(req_answer_text()).substr(0, kNameBytes);
  if (draft_list_find(list_of_kind(kind), name.c_str(), &block) && block) draft_list_remove(list_of_kind(kind), block);
  return 3;
}

// Stores a renamed copy first and removes the old entry only afterwards, so a failed store leaves
// the old one in its list.
int draft_entry_rename(int kind) {
  std::int32_t block = 0;
  std::string old_name;
  int r = ask_existing(kind, &block, &old_name);
  if (r != 3) return r;
  r = ask(txt_load(kPromptName), nullptr, kFlagsPlainName);
  if (r != REQ_STRING) return r;
  std::int32_t length = 0;
  std::uint8_t* copy = draft_block_copy(block, &length);
  // put_name clears nine bytes, so a shorter block cannot take a new name. free accepts the null
  // of a failed copy.
  if (!copy || length < kDataStart) {
    std::free(copy);
    return 0;
  }
  std::vector<std::uint8_t> entry(copy, copy + length);
  std::free(copy);
  put_name(entry, req_answer_text());
  if (!draft_set_named(list_of_kind(kind), entry.data(), length)) {
    msg_show(kMsgNoStore, nullptr, 0);
    return 0;
  }
  // The new name may be the old one in other letters: the stored copy stays.
  std::int32_t renamed = 0;
  // Byte 8 is 0, so the start of the entry can be searched for as a C string.
  if (draft_list_find(list_of_kind(kind), reinterpret_cast<const char*>(entry.data()), &renamed) && renamed != block)
    draft_list_remove(list_of_kind(kind), block);
  return 3;
}

int cmd_draftinfo() {
  if (!drafting_state.draft_info && !draft_info_create()) {
    msg_show(kMsgNoStore, nullptr, 0);
    return 0;
  }
  std::vector<std::uint8_t> buffer(DRAFT_ENTRY_MAX);
  static const std::int32_t kWords[] = {kDone, kArrow, kShape, kLineType, kHatch, IDLIST_END};
  for (;;) {
    // Leaving with any result but a word or done returns before the file is written.
    const int r = ask(txt_load(kPromptMain), kWords, kFlagsMain);
    // "done" ends the request with 2 by itself.
    if (r != REQ_KEYWORD && r != REQ_DONE) return r;
    const std::int32_t word = r == REQ_DONE ? kDone : inp_answer.chosen_id;
    if (word == kDone) {
      int error = DRAFT_OK;
      if (draft_info_write(&error)) {
        msg_show(kMsgWritten, drafting_state.draft_info->file_path, 1);
        return 3;
      }
      msg_show(error == DRAFT_ERR_DATA ? kMsgNoStore : error == DRAFT_ERR_OPEN ? kMsgCannotOpen : kMsgWriteError,
               drafting_state.draft_info->file_path, 0);
      return 0;
    }
    // Done was handled above, so the word left over after the three tests is the one for hatches.
    const int kind = word == kArrow ? 2 : word == kShape ? 3 : word == kLineType ? 4 : 5;
    const int done = entries_of_kind(kind, buffer);
    if (done != 3) return done;
  }
}

void draftinfo_set_handler() { cmd_set_handler(kDraftinfo, &cmd_draftinfo); }
