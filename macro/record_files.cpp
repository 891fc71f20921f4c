/*
 * Gives macros access to record files through numbered handles. Commands request their operands
 * one by one with ask, while the built-in functions get evaluated arguments; both reach the file
 * through file_at, over the slots of mac_interp.record_files. open_or_create puts an RCD into a
 * slot and close_file clears the slot and frees it, so a handle is valid between the two. Commands
 * answer 3 on success, else 0 or the request's own code; built-ins answer a value reference or 0.
 * Messages of the file layer are taken from the RCD, which must still be allocated then.
 */
#include "macro/record_files.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/records/rcd.h"
#include "frame/commands/cmdreg.h"
#include "macro/builtins.h"
#include "macro/control.h"
#include "macro/run.h"
#include "macro/scanner.h"
#include "macro/value.h"

namespace {

// The codes run without a gap from 210 to 227, and mac_record_files_set_handlers registers them as
// a range, so a new word must keep the sequence unbroken and the range's end at the last one.
enum : std::int32_t {
  kCreate = 210, kOpen, kClose, kAddNew, kUpdate, kMoveFirst, kMoveLast, kMoveNext, kMovePrevious, kMove,
  kSetValue, kDelete, kSort, kFindFirst, kFindLast, kFindNext, kFindPrevious, kFilter,
};
constexpr std::int32_t kReadOnly = 17416, kTypeText = 17571, kTypeNumber = 17573, kTypeLogical = 17574;
constexpr int kPrompt = 16336;

// Handles count from 1 and slots from 0, which leaves 0 free to mean "no file". A handle out of
// range and one whose slot is empty both give null.
RCD* file_at(int handle) {
  if (handle < 1 || handle > MAC_RECORD_FILES) return nullptr;
  return static_cast<RCD*>(mac_interp.record_files[handle - 1]);
}

// The lowest free slot as a handle; 0 when all are taken.
int free_handle() {
  for (int i = 0; i < MAC_RECORD_FILES; ++i)
    if (!mac_interp.record_files[i]) return i + 1;
  return 0;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool latin_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A field name the table format keeps: 1..10 Latin letters and digits, a letter first.
bool field_name_ok(const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || n > 10 || !latin_letter(name[0])) return false;
  for (std::size_t i = 1; i < n; ++i)
    if (!latin_letter(name[i]) && !(name[i] >= '0' && name[i] <= '9')) return false;
  return true;
}

int ask(std::uint32_t flags, const std::int32_t* keywords = nullptr) {
  return req_ask(keywords, nullptr, txt_load(kPrompt), flags);
}

// The text answer, cut to 255 characters.
std::string answer_text() { return std::string(req_answer_text()).substr(0, MAC_STRING_MAX); }

// Turns the file layer's yes or no into the command's result and shows the file's message on
// failure.
int finish(RCD* file, int ok) {
  if (!ok) rcd_put_message(file);
  return ok ? 3 : 0;
}

// One field description of dbcreate: 1 taken (into *out), 2 the list ended,
// else the command's result.
int ask_field(RCD_FIELD* out) {
  int r = ask(REQ_F_KEYWORD | REQ_F_STRING);
  if (r == REQ_DONE) return 2;
  if (r != REQ_STRING) return r;
  // The name is checked here rather than by the scanner's identifier rule,
  // which would take names the table format cannot hold and refuse "1ABC"
  // with a text that does not say it is the field's name.
  if (!field_name_ok(req_answer_text())) {
    msg_show(13277, req_answer_text(), 0);
    return 0;
  }
  *out = RCD_FIELD{};
  // The copy leaves out the terminating zero, which the cleared structure supplies; the name check
  // above limits it to 10 bytes.
  std::memcpy(out->name, req_answer_text(), std::strlen(req_answer_text()));

  // The type comes either as one of these keywords or as a text, of which the first letter counts
  // in either case: "n" and "Number" both give 'N'.
  const std::int32_t types[] = {KW_DONE, kTypeText, kTypeNumber, kTypeLogical, IDLIST_END};
  r = ask(REQ_F_KEYWORD | REQ_F_STRING, types);
  char type = 0;
  if (r == REQ_KEYWORD) {
    const std::int32_t id = inp_answer.chosen_id;
    type = id == kTypeText ? 'C' : id == kTypeNumber ? 'N' : id == kTypeLogical ? 'L' : 0;
  } else if (r == REQ_STRING) {
    const char c = upper(req_answer_text()[0]);
    if (c == 'C' || c == 'N' || c == 'L') type = c;
  }
  if (!type) {
    // A break by the user ends the command silently; another unusable answer is reported.
    if (r != REQ_BREAK) msg_show(13377, nullptr, 0);
    return 0;
  }
  out->type = type;

  std::uint8_t sizes[2] = {0, 0};  // width, decimals
  const std::uint32_t flags[2] = {type == 'L' ? 0x100A4u : 0x10004u, type == 'N' ? 0x4u : 0xA4u};
  // An empty answer leaves the size at 0, so a numeric field of width 8 with no decimals given
  // becomes 8 and 0.
  for (int i = 0; i < 2; ++i) {
    r = ask(flags[i]);
    if (r == REQ_INTEGER)
      sizes[i] = static_cast<std::uint8_t>(req_answer_short());
    else if (r != REQ_EMPTY)
      return r;
  }
  // Decimals mean nothing for a text field, and a logical field has the fixed width 1, so what was
  // entered for them is overridden before the check.
  if (type == 'C') sizes[1] = 0;
  if (type == 'L') sizes[0] = 1, sizes[1] = 0;
  // Also catches a width of 0, since the decimals are then at least equal to it. Width 5 with 4
  // decimals passes, 5 with 5 is refused.
  if (sizes[1] >= sizes[0]) {
    msg_show(13377, nullptr, 0);
    return 0;
  }
  out->width = sizes[0];
  out->decimals = sizes[1];
  return 1;
}

int open_or_create(bool create) {
  int r = ask(REQ_F_VARIABLE);
  if (r != REQ_VARIABLE) return r;
  MAC_REF target = 0;
  // The reference is copied out at once because the following requests use the same answer
  // structure.
  std::memcpy(&target, inp_answer.data, sizeof target);
  const double zero = 0;
  // The variable is set to 0 before anything else can fail, so after a failed command it holds a
  // number that file_at refuses, not an old handle.
  if (!mac_store_value(target, MAC_NUMBER, &zero)) return 0;

  r = ask(REQ_F_STRING);
  if (r != REQ_STRING) return r;
  const std::string name = answer_text();

  std::vector<RCD_FIELD> fields;
  std::string filter;
  int read_only = 0;
  if (create) {
    // Fields are collected until ask_field reports the end of the list with 2; any other result
    // than 1 ends the command before a file is touched.
    for (;;) {
      RCD_FIELD f;
      r = ask_field(&f);
      if (r == 2) break;
      if (r != 1) return r;
      fields.push_back(f);
    }
    if (fields.empty()) return r;
  } else {
    std::int32_t options[] = {kReadOnly, IDLIST_END};
    for (;;) {
      r = ask(REQ_F_EMPTY_STRING | REQ_F_STRING | REQ_F_KEYWORD | REQ_F_COMMA_EMPTY, options);
      if (r != REQ_KEYWORD || inp_answer.chosen_id != kReadOnly) break;
      read_only = 1;
      // Once chosen, the keyword is switched off in the list, so the next round offers it no more
      // and waits for the filter or the end.
      optlist_set_enabled(0, options, kReadOnly);
    }
    // A text is the filter; ending the input or answering with nothing opens the file with an
    // empty filter.
    if (r == REQ_STRING)
      filter = answer_text();
    else if (r != REQ_DONE && r != REQ_EMPTY)
      return r;
  }

  auto* file = static_cast<RCD*>(VMalloc(static_cast<std::int32_t>(sizeof(RCD))));
  const int handle = free_handle();
  if (!handle) {
    msg_show(13390, nullptr, 0);
    VFree(file);
    return 0;
  }
  const int ok = create ? rcd_create(file, nullptr, name.c_str(), fields.data(), static_cast<int>(fields.size()))
                        : rcd_open(file, nullptr, name.c_str(), filter.c_str(), read_only);
  if (!ok) {
    // The order matters: the message is read from the RCD, then it is closed, then its memory is
    // released. The slot has not been filled yet, so no handle refers to it.
    rcd_put_message(file);
    rcd_close(file);
    VFree(file);
    return 0;
  }
  // From here the slot owns the RCD, until close_file takes it out.
  mac_interp.record_files[handle - 1] = file;
  const double number = handle;
  mac_store_value(target, MAC_NUMBER, &number);
  return 3;
}

// The handle must have passed file_at already, as the slot is used here without a check.
int close_file(int handle) {
  RCD* file = file_at(handle);
  // Emptied before closing, so the handle is free again even when rcd_close fails.
  mac_interp.record_files[handle - 1] = nullptr;
  const int ok = rcd_close(file);
  if (!ok) rcd_put_message(file);
  VFree(file);
  return ok ? 3 : 0;
}

// dbsetvalue after its handle.
int set_value(RCD* file) {
  // The field is given by position or by name; a name is resolved to its position before the value
  // is requested.
  int r = ask(REQ_F_STRING | REQ_F_NUMBER);
  std::int16_t field = 0;
  if (r == REQ_INTEGER) {
    field = req_answer_short();
  } else if (r == REQ_STRING) {
    if (!rcd_field_index(file, req_answer_text(), &field)) return finish(file, 0);
  } else {
    return r;
  }
  RCD_FIELD info;
  if (!rcd_field_info(file, field, &info)) return finish(file, 0);
  r = ask(REQ_F_EMPTY_STRING | REQ_F_STRING | REQ_F_REAL | REQ_F_NUMBER);
  if (r != REQ_REAL && r != REQ_STRING) return r;
  const bool text_field = info.type == 'C' || info.type == 'c';
  // rcd_put gets either characters or a pointer to a double, so the kind of answer must match the
  // field. The text "12" for a numeric field is refused, and a logical field takes a number.
  if (text_field != (r == REQ_STRING)) {
    msg_show(13392, info.name, 0);
    return 0;
  }
  if (r == REQ_STRING) return finish(file, rcd_put(file, field, answer_text().c_str()));
  const double x = req_answer_number();
  return finish(file, rcd_put(file, field, &x));
}

int move(RCD* file) {
  double values[2] = {0, 0};  // count, bookmark
  for (double& v : values) {
    const int r = ask(REQ_F_REAL | REQ_F_NUMBER);
    if (r != REQ_REAL) return r;
    v = std::trunc(req_answer_number());
    // Written as a negated comparison so that NaN is caught too. Values are clamped to what the
    // 32-bit cast can hold: 3e9 becomes 2147483647, while -2.7 was already cut to -2.
    if (!(std::fabs(v) <= 2147483647.0)) v = v < 0 ? -2147483647.0 : 2147483647.0;
  }
  return finish(file, rcd_skip(file, static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1])));
}

int find_or_filter(RCD* file, std::int32_t word) {
  // An empty text is accepted for the filter but not for the searches.
  const int r = ask(word == kFilter ? REQ_F_STRING | REQ_F_EMPTY_STRING : REQ_F_STRING);
  if (r != REQ_STRING) return r;
  const std::string text = answer_text();
  switch (word) {
    case kFindFirst: return finish(file, rcd_find(file, text.c_str()));
    case kFindLast: return finish(file, rcd_find_last(file, text.c_str()));
    case kFindNext: return finish(file, rcd_find_next(file, text.c_str()));
    case kFindPrevious: return finish(file, rcd_find_prev(file, text.c_str()));
    default: return finish(file, rcd_set_filter(file, text.c_str()));
  }
}

// The common entry of the command handlers: it checks that the statement is allowed, then reads
// the handle, which create and open do not have, and resolves it before any other operand is
// requested.
int record_command(std::int32_t word) {
  if (!mac_statement_allowed(0)) return 0;
  if (word == kCreate || word == kOpen) return open_or_create(word == kCreate);
  const int r = ask(REQ_F_POSITIVE | REQ_F_NUMBER);
  if (r != REQ_INTEGER) return r;
  const int handle = req_answer_short();
  RCD* file = file_at(handle);
  if (!file) {
    msg_show(13391, nullptr, 0);
    return 0;
  }
  switch (word) {
    case kClose: return close_file(handle);
    case kAddNew:
      rcd_blank(file);
      return 3;
    case kUpdate: return finish(file, rcd_update(file));
    case kMoveFirst: return finish(file, rcd_first(file));
    case kMoveLast: return finish(file, rcd_last(file));
    case kMoveNext: return finish(file, rcd_skip_fwd(file));
    case kMovePrevious: return finish(file, rcd_skip_back(file));
    case kMove: return move(file);
    case kSetValue: return set_value(file);
    case kDelete: return finish(file, rcd_delete(file));
    case kSort: return 0;
    // The four searches and the filter are what remains of the codes here.
    default: return find_or_filter(file, word);
  }
}

// A handler takes no arguments, so the word is built into the function as a template parameter,
// one instance for each command.
template <std::int32_t Word>
int command() {
  return record_command(Word);
}

// Receives the offsets 0, 1, 2 and so on, and adds kCreate to each: offset 2 registers
// command<212>, which is kClose.
template <std::int32_t... Words>
void set_handlers(std::integer_sequence<std::int32_t, Words...>) {
  (cmd_set_handler(kCreate + Words, &command<kCreate + Words>), ...);
}

MAC_REF fail_quiet(int code = MAC_ERR_NONE, const char* name = nullptr) {
  mac_set_error(code, name);
  return 0;
}

// The file's message has been put out here, so the interpreter's error is set without a code of
// its own.
MAC_REF fail_reported(RCD* file) {
  rcd_put_message(file);
  return fail_quiet();
}

// A field argument: a position, or a name through the file.
bool field_arg(RCD* file, MAC_REF arg, std::int16_t* field) {
  // On false the error has been dealt with, so callers just return 0.
  std::uint8_t tag = 0;
  if (!mac_get_type_tag(arg, &tag)) return false;
  // Unset and void values get their own errors from the number reader.
  if (tag == MAC_NUMBER || tag <= 2 || tag == MAC_VOID) return mac_get_short(arg, field) != 0;
  if (tag == MAC_STRING) {
    char name[MAC_STRING_MAX + 1];
    if (!mac_get_string_arg(arg, name)) return false;
    if (rcd_field_index(file, name, field)) return true;
    fail_reported(file);
    return false;
  }
  // Other types are not passed to a getter, so the temporary is released here before the type
  // error is set.
  mac_release_temp(arg);
  fail_quiet(MAC_ERR_TYPE, "DBGETVALUE");
  return false;
}

MAC_REF get_value(RCD* file, int count, const MAC_REF* args) {
  std::int16_t field = 0;
  if (!field_arg(file, args[1], &field)) return 0;
  RCD_FIELD info;
  if (!rcd_field_info(file, field, &info)) return fail_reported(file);
  void* value = rcd_get_alloc(file, field);
  if (!value) {
    // With a third argument, an empty numeric field is not an error: that argument itself becomes
    // the result.
    if (file->error == RCD_ERR_EMPTY_NUMBER && count > 2) return args[2];
    return fail_reported(file);
  }
  const bool text = info.type == 'C' || info.type == 'c';
  // The field's type decides how the buffer is read, as characters or as a double; the buffer is
  // freed after the result has been made from it.
  const MAC_REF result = mac_set_result(text ? MAC_STRING : MAC_NUMBER, value);
  VFree(value);
  return result;
}

}  // namespace

int record_file_builtin(int code, int count, void* arguments) {
  const MAC_REF* args = mac_args(arguments);
  // Refused outside a running macro, before any argument is read.
  if (!mac_is_running()) {
    msg_show(13283, nullptr, 0);
    return fail_quiet();
  }
  std::int16_t handle = 0;
  if (!mac_get_short(args[0], &handle)) return 0;
  RCD* file = file_at(handle);
  if (!file) {
    msg_show(13391, nullptr, 0);
    return fail_quiet();
  }
  // These codes need no field description. 147 to 150 leave the switch and share the lookup below.
  switch (code) {
    case 139: return mac_number_result(rcd_count(file));
    case 140: return mac_number_result(rcd_field_count(file));
    case 141: return get_value(file, count, args);
    case 142: return mac_number_result(rcd_bof(file) ? 1 : 0);
    case 143: return mac_number_result(rcd_eof(file) ? 1 : 0);
    case 144: return mac_number_result(rcd_recno(file));
    case 145: return mac_number_result(rcd_not_found(file) ? 1 : 0);
    case 146: {
      char name[MAC_STRING_MAX + 1];
      if (!mac_get_string_arg(args[1], name)) return 0;
      std::int16_t n = 0;
      return rcd_field_index(file, name, &n) ? mac_number_result(n) : fail_reported(file);
    }
    default: break;
  }
  std::int16_t field = 0;
  // 147 answers a field's name, so it takes a position alone; 148 to 150 accept a position or a
  // name.
  if (code == 147 ? !mac_get_short(args[1], &field) : !field_arg(file, args[1], &field)) return 0;
  RCD_FIELD info;
  if (!rcd_field_info(file, field, &info)) return fail_reported(file);
  switch (code) {
    case 147: return mac_set_result(MAC_STRING, info.name);
    case 148: {
      const char letter[2] = {info.type, '\0'};
      return mac_set_result(MAC_STRING, letter);
    }
    case 149: return mac_number_result(info.width);
    default: return mac_number_result(info.decimals);
  }
}

void mac_record_files_set_handlers() {
  static const std::int16_t builtin_codes[] = {139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, -1};
  // The length is 227 - 210 + 1 = 18, one handler for each command word.
  set_handlers(std::make_integer_sequence<std::int32_t, kFilter - kCreate + 1>{});
  mac_builtin_set_handler(&record_file_builtin, builtin_codes);
}
