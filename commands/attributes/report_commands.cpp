/*
 * Builds report and table definitions from a dialogue and runs saved ones over the drawing's
 * objects. cmd_report gathers the answers as rows of a REPORT and saves them as a .rep file or,
 * for summary fields, an .exd file. cmd_putreport and cmd_dbase load such a file, ask for
 * parameters and objects, and write a .txt or .dbf result; report_run_table_file does the table
 * run with both paths given. The report engine reaches the objects through app_seams, which
 * WalkSeams lends to functions working on g_walk. ReportHolder removes the attribute definitions
 * that a command or a loaded file added.
 */
#include "commands/attributes/report_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "commands/attributes/attr_ask.h"
#include "commands/attributes/attr_commands.h"
#include "core/app/seam_override.h"
#include "core/app/seams.h"
#include "core/containers/macstate.h"
#include "core/files/bfs.h"
#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_attr.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"
#include "ui/prompts/fileprompt.h"
#include "ui/select/sel_prompt.h"

namespace report_cmd {

// kEnd closes every keyword list built here.
constexpr std::int32_t kReport = 90, kPutReport = 92, kDBase = 160, kEnd = 32767;
// The three section ids must stay consecutive: cmd_report computes the section number as k -
// kSection1 + 1, so 17594 gives section 2.
enum : std::int32_t {
  kDone = 17002, kAny = 17003, kConditions = 17598, kAttribute = 17581, kHeading = 17596, kFooter = 17597,
  kSection1 = 17593, kSection2 = 17594, kSection3 = 17595, kTitle = 17285, kSummary = 17614,
  kFieldString = 17571, kFieldValue = 17582, kFieldText = 17583, kFieldDelimiter = 17584,
  kFieldExpression = 17585, kFieldHeading = 17586, kLeft = 17587, kRight = 17588, kCentre = 17589, kFill = 17590,
  kFormatAbsolute = 17592, kFormatRelative = 17591, kFormatPrevious = 17012,
  kKindLines = 17566, kKindNumber = 17573, kKindSwitch = 17574,
};
// ask_positions loads kPromptValue1 + i for i = 0..3, so 16146 to 16149 are all in use although
// only the first has a name.
enum : int {
  kMsgWritten = 12560, kMsgWidthRange = 13238, kMsgSizeRange = 13239, kMsgBadName = 13277, kMsgNotReport = 13278,
  kMsgNotExport = 13279, kMsgUnknown = 13237,
  kPromptTitle = 15574, kPromptLine = 16132, kPromptDecimals = 16136, kPromptWidth = 16135, kPromptField = 16145,
  kPromptValue1 = 16146, kPromptExpression = 16150, kPromptText = 16151, kPromptAttrWithOptions = 16152,
  kPromptAttr = 16153, kPromptHeading = 16154, kPromptMain = 16155, kPromptRepFile = 16156, kPromptTxtFile = 16157,
  kPromptParameters = 16158, kPromptRepObjects = 16159, kPromptSummary = 16195, kPromptSummaryExpression = 16196,
  kPromptSummaryName = 16197, kPromptDbfObjects = 16198, kPromptDbfFile = 16199, kPromptExdFile = 16200,
};
constexpr std::uint32_t kReportKeywordFlags = 1024, kLineFlags = 2105344, kTextOptionFlags = 2106368;
// Limits: characters of the title, header lines (and likewise footer lines), condition lines,
// characters of a summary field's name.
constexpr int kTitleMax = 79, kHeaderMax = 5, kConditionMax = 20, kNameMax = 10;

// Reference 0 stands for an empty text: nothing is stored for it, and item_of turns 0 back into
// "".
std::int32_t store_text(REPORT* r, const std::string& text) {
  return text.empty() ? 0 : vstore_add_string(&r->items, text.c_str());
}

// Gives "" for reference 0 and for one whose length can't be read. The stored length may run past
// the text, so the string is cut at its first zero byte.
std::string item_of(REPORT* r, std::int32_t ref) {
  std::int32_t n = 0;
  if (!ref || !vstore_length(&r->items, ref, &n)) return "";
  std::string s(std::size_t(n), '\0');
  vstore_read(&r->items, ref, s.data());
  s.resize(strnlen(s.c_str(), s.size()));
  return s;
}

// Low byte first, whatever the machine's order: 300 is stored as 44, 1. Only the low 16 bits
// survive, and a negative value goes in as two's complement, so -1 becomes 255, 255.
void put16(std::uint8_t* at, int v) {
  at[0] = std::uint8_t(v & 0xFF);
  at[1] = std::uint8_t((v >> 8) & 0xFF);
}

// Fields are told from the other rows by the order of the kind numbers, so the number given to a
// new row kind decides whether it counts here.
int field_count(const REPORT* r) {
  int n = 0;
  for (std::int32_t i = 0; i < r->rows.count; ++i)
    if (static_cast<const REP_ROW*>(barr_at(&r->rows, i))->head[0] <= REP_ATTRIBUTE) ++n;
  return n;
}

// For rows whose content is text. The four position bytes and the alignment stay zero;
// report_field_ask fills a row of its own when it needs them.
void append_row(REPORT* r, std::uint8_t kind, const std::string& content, const std::string& label, int width,
                int decimals) {
  REP_ROW row{};
  row.head[0] = kind;
  put16(row.head + 7, width);
  put16(row.head + 9, decimals);
  row.content = store_text(r, content);
  row.label = store_text(r, label);
  barr_append(&r->rows, &row);
}

void append_line(REPORT* r, std::uint8_t kind, const std::string& text) { append_row(r, kind, text, "", 0, 0); }

// Reads content as a text reference, so it must not be used for REP_ATTRIBUTE rows, whose content
// is a definition number.
std::vector<std::string> lines_of(REPORT* r, std::uint8_t kind) {
  std::vector<std::string> out;
  for (std::int32_t i = 0; i < r->rows.count; ++i) {
    const auto* row = static_cast<const REP_ROW*>(barr_at(&r->rows, i));
    if (row->head[0] == kind) out.push_back(item_of(r, row->content));
  }
  return out;
}

// Makes a string literal of the text by doubling the quotes inside it: 5" pipe becomes "5"" pipe".
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// One text line (keywords offered); 3 with the text.
int ask_line(int prompt, const std::int32_t* keywords, std::string* out, std::uint32_t flags = kLineFlags) {
  const int r = req_ask(keywords, keywords, txt_load(prompt), flags | (keywords ? REQ_F_KEYWORD : 0u));
  if (r == REQ_STRING) {
    *out = req_answer_text();
    return 3;
  }
  return r;
}

// A whole number low..high, the proposal offered (empty keeps it).
int ask_number(int prompt, int message, int low, int high, int* value) {
  // Repeats until the answer is in range. The check comes before the cut to a whole number: with
  // 1..40, 12.7 gives 12 while 40.5 is refused.
  for (;;) {
    const std::string shown = std::to_string(*value);
    req_reset();
    req_set_prompt(txt_load(prompt));
    req_set_default_text(shown.c_str());
    req_set_flags(2148);
    const int r = req_run();
    // An empty answer keeps the proposal only if that is itself in range; otherwise the range
    // message follows and the question is repeated.
    if ((r == REQ_EMPTY || r == REQ_DONE) && *value >= low && *value <= high) return 3;
    if (r == REQ_INTEGER || r == REQ_REAL) {
      const double x = req_answer_number();
      if (x >= low && x <= high) {
        *value = int(x);
        return 3;
      }
    } else if (r != REQ_EMPTY && r != REQ_DONE && r != REQ_RETRY) {
      return r;
    }
    if (r != REQ_RETRY) msg_show(message, attr_range_text(low, high).c_str(), 0);
    if (cmd_check_break()) return 0;
  }
}

// The four positions of a field: two with formats, two plain numbers.
int ask_positions(std::uint8_t formats[2], int values[4]) {
  // A format keyword only sets the format and asks the same position again, so a user may change
  // it several times before giving the number.
  static const std::int32_t format_options[] = {kFormatAbsolute, kFormatRelative, kFormatPrevious, kEnd};
  for (int i = 0; i < 4; ++i) {
    const bool with_format = i < 2;
    for (;;) {
      const int r = req_ask(with_format ? format_options : nullptr, with_format ? format_options : nullptr,
                            txt_load(kPromptValue1 + i), with_format ? 1124 : 100);
      if (r == REQ_KEYWORD && with_format) {
        const std::int32_t k = inp_answer.chosen_id;
        formats[i] = k == kFormatAbsolute ? 0 : k == kFormatRelative ? 1 : 2;
        continue;
      }
      // Numbers lose their fraction. An empty answer means 0 for the first two positions and -1
      // for the last two, which callers read as "not given".
      if (r == REQ_INTEGER || r == REQ_REAL) values[i] = int(req_answer_number());
      else if (r == REQ_EMPTY || r == REQ_DONE) values[i] = with_format ? 0 : -1;
      else return r;
      break;
    }
  }
  return 3;
}

// ---- the walk over the picked objects ----

struct PickedWalk {
  REPORT* report = nullptr;
  std::vector<ENT_HEADER*> objects;
  std::vector<std::string> conditions;
  // True: one condition that holds is enough. False: all must hold.
  bool any = false;
};
// The run in progress, set and cleared by WalkSeams. walk_picked and conditions_hold dereference
// it unchecked, so they may be called only while a WalkSeams lives.
PickedWalk* g_walk = nullptr;

// Stops at the first condition that settles the matter. After the loop, "any" mode has found none
// that holds and "all" mode none that fails, hence the negated result. An expression that can't be
// evaluated counts as not holding.
bool conditions_hold(ENT_HEADER* object) {
  if (g_walk->conditions.empty()) return true;
  for (const std::string& c : g_walk->conditions) {
    int match = 0;
    const bool holds = sel_eval_attr_expr(object, c.c_str(), &match) == 3 && match;
    if (holds && g_walk->any) return true;
    if (!holds && !g_walk->any) return false;
  }
  return !g_walk->any;
}

// Stands in for the scene walk: the engine sees just the picked objects that meet the conditions,
// in their list order. A visitor returning 0 ends the walk, and the 0 is passed on.
int walk_picked(int (*visit)(void* object, void* data), void* data) {
  for (ENT_HEADER* e : g_walk->objects)
    if (conditions_hold(e) && !visit(e, data)) return 0;
  return 1;
}

int add_line_text(void* list, const char* text) {
  static_cast<std::vector<std::string>*>(list)->push_back(text);
  return 1;
}

// Returns 0 when the definition is unknown or the object carries no value for it. Otherwise the
// definition's type decides which member of out is filled: number, lines or text.
int object_value(void* object, int definition, REP_VALUE* out) {
  const auto* e = static_cast<const ENT_HEADER*>(object);
  const ATTR_DEF* d = blk_lookup(definition);
  const std::int32_t value = d ? obj_attr_find(definition, e) : -1;
  if (value <= 0) return 0;
  out->type = d->type;
  if (d->type == ATTR_NUMBER) {
    attr_value_get(value, &out->number, sizeof out->number);
  } else if (d->type == ATTR_YESNO) {
    // A yes/no value becomes the number 1 or 0, taken from its first byte.
    std::uint8_t bytes[ATTR_YESNO_SIZE] = {};
    attr_value_get(value, bytes, sizeof bytes);
    out->number = bytes[0] ? 1 : 0;
  } else if (d->type == ATTR_LINES) {
    attr_value_list_text(definition, value, &add_line_text, &out->lines);
  } else {
    char text[ATTR_TEXT_MAX + 4] = "";
    attr_value_to_text(definition, value, 0, text, sizeof text);
    out->text = text;
  }
  return 1;
}

// Writes text and line end separately, so a failure of the second write can leave a line without
// its end.
int write_crlf(BFS* stream, const char* text) {
  return bfs_write(stream, std::uint32_t(std::strlen(text)), text) && bfs_write(stream, 2, "\r\n");
}

// The seams of the report walk, lent for the run (a line writer only where
// none is installed).
class WalkSeams {
 public:
  // The walk is kept by pointer and must outlive this object, so callers declare it first. As
  // g_walk holds a single run, two of these must not overlap.
  explicit WalkSeams(PickedWalk* walk)
      : walk_(app_seams.scene_walk_objects, &walk_picked),
        value_(app_seams.scene_object_value, &object_value),
        lines_(app_seams.WriteLineCRLF, app_seams.WriteLineCRLF ? app_seams.WriteLineCRLF : &write_crlf) {
    g_walk = walk;
  }
  ~WalkSeams() { g_walk = nullptr; }
  WalkSeams(const WalkSeams&) = delete;
  WalkSeams& operator=(const WalkSeams&) = delete;

 private:
  SeamOverride<decltype(app_seams.scene_walk_objects)> walk_;
  SeamOverride<decltype(app_seams.scene_object_value)> value_;
  SeamOverride<decltype(app_seams.WriteLineCRLF)> lines_;
};

// The definitions in use: numbers.
std::vector<std::int32_t> definitions_now() {
  // Follows the chain of used definitions, so the numbers come in chain order and needn't be
  // ascending.
  std::vector<std::int32_t> out;
  for (std::int32_t d = attr_table.used.first; d; d = blk_next(d)) out.push_back(d);
  return out;
}

// Deletes the definitions that were not there before, newest first.
void drop_added(const std::vector<std::int32_t>& before) {
  // The numbers are collected before anything is deleted, so the deletions don't disturb the chain
  // being walked.
  std::vector<std::int32_t> now = definitions_now();
  for (auto it = now.rbegin(); it != now.rend(); ++it)
    if (std::find(before.begin(), before.end(), *it) == before.end()) blk_delete(*it);
}

std::vector<std::int32_t> added_since(const std::vector<std::int32_t>& before) {
  std::vector<std::int32_t> out;
  for (std::int32_t d : definitions_now())
    if (std::find(before.begin(), before.end(), d) == before.end()) out.push_back(d);
  return out;
}

// The report state a command holds; freed however it ends.
struct ReportHolder {
  REPORT r;
  // Taken when the holder is made. It must therefore exist before rep_file_load or
  // attribute_define runs, or their new definitions would pass for old ones and stay.
  std::vector<std::int32_t> before = definitions_now();
  ReportHolder() { rep_init(&r); }
  ~ReportHolder() {
    drop_added(before);
    rep_free(&r);
  }
  ReportHolder(const ReportHolder&) = delete;
  ReportHolder& operator=(const ReportHolder&) = delete;
};

// The flag set by summary fields picks the extension offered. Must run while the holder still
// lives, since its destructor deletes the definitions being saved.
int save_definition(ReportHolder& h) {
  REPORT* r = &h.r;
  const bool exd = (r->head[REP_HEAD_FLAGS] & REP_HEAD_EXPORT) != 0;
  char path[260] = "";
  const int a =
      inp_file_name_prompt_va(path, txt_load(kPromptRepFile), 1, 0, nullptr, exd ? ".exd" : ".rep", nullptr);
  if (a != 3) return a;
  const std::vector<std::int32_t> added = added_since(h.before);
  // The lowest number among the added definitions, so 9, 7 and 8 give 7. With none added it is one
  // past the current count: 5 definitions give 6.
  r->first_definition = added.empty() ? (named_definitions.count ? named_definitions.count() + 1 : 1)
                                      : *std::min_element(added.begin(), added.end());
  if (!bfs_open_replace(&r->stream, path)) return 0;
  if (!rep_file_write(r)) {
    bfs_abandon(&r->stream);
    return 0;
  }
  if (!bfs_close(&r->stream)) return 0;
  msg_show(kMsgWritten, path, 1);
  return 3;
}

// Header or footer lines until done: the first max kept.
int ask_lines(REPORT* r, std::uint8_t kind, int max, bool done_first) {
  static const std::int32_t done[] = {kDone, kEnd};
  // Lines beyond max are still asked for and read, but not stored. When done_first is false the
  // first question has no done keyword, though an empty answer ends the list even there.
  for (int n = 0;; ++n) {
    std::string text;
    const int a = ask_line(kPromptLine, n == 0 && !done_first ? nullptr : done, &text);
    if (a == REQ_KEYWORD || a == REQ_DONE || a == REQ_EMPTY) return 3;
    if (a != 3) return a;
    if (n < max) append_line(r, kind, text);
  }
}

int ask_conditions(REPORT* r) {
  bool any_offered = true;
  for (int n = 0;; ++n) {
    // A negated id keeps its place in the list but is not offered; "any" is withdrawn this way
    // once chosen.
    const std::int32_t options[] = {kDone, any_offered ? kAny : -kAny, kEnd};
    std::string text;
    const int a = ask_line(kPromptLine, options, &text);
    if (a == REQ_KEYWORD && inp_answer.chosen_id == kAny) {
      r->head[REP_HEAD_FLAGS] |= REP_HEAD_ANY_CONDITION;
      any_offered = false;
      // Cancels the loop's increment, so choosing "any" doesn't use up one of the 20 conditions.
      --n;
      continue;
    }
    if (a == REQ_KEYWORD || a == REQ_DONE || a == REQ_EMPTY) return 3;
    if (a != 3) return a;
    if (n < kConditionMax) append_line(r, REP_ROW_CONDITION, text);
  }
}

}  // namespace report_cmd
// The functions below open the helpers' namespace each for itself, so that its
// names stay out of the other units of a unity batch.

bool report_field_name_valid(const char* name) {
  using namespace report_cmd;
  // Accepts 1 to 10 characters, a Latin letter first, then Latin letters or digits: WALLAREA10
  // passes, AREA_1 and 2ND do not. The ranges are spelled out so that the locale can't let other
  // letters in. name must not be null.
  const std::size_t n = std::strlen(name);
  if (n == 0 || n > std::size_t(kNameMax)) return false;
  const auto latin = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!latin(name[0])) return false;
  for (std::size_t i = 1; i < n; ++i)
    if (!latin(name[i]) && !(name[i] >= '0' && name[i] <= '9')) return false;
  return true;
}

// Asks for one field in three stages: its kind (with an optional heading), its positions, then its
// content. Returns 2 when the user is finished with fields, 3 to go on with the next, 0 on
// failure; other request codes are passed through.
int report_field_ask(REPORT* r, int section) {
  using namespace report_cmd;
  std::string heading;
  int kind = -1;
  for (;;) {
    const std::int32_t options[] = {kDone, kFieldString, kAttribute, kFieldValue, kFieldText, kFieldDelimiter,
                                    kFieldExpression, heading.empty() ? kFieldHeading : -kFieldHeading, kEnd};
    const int a = req_ask(options, options, txt_load(kPromptField), kReportKeywordFlags);
    if (a != REQ_KEYWORD) return a == REQ_DONE || a == REQ_EMPTY ? 2 : a;
    const std::int32_t k = inp_answer.chosen_id;
    if (k == kDone) return 2;
    if (k == kFieldHeading) {
      const int t = ask_line(kPromptText, nullptr, &heading, REQ_F_STRING);
      if (t != 3) return t;
      continue;
    }
    // Kinds from here on: 0 string, 1 attribute, 2 value, 3 text, 4 delimiter, 5 expression. Kind
    // 5 skips the positions and keeps the defaults below.
    kind = k == kFieldString ? 0 : k == kAttribute ? 1 : k == kFieldValue ? 2 : k == kFieldText ? 3
         : k == kFieldDelimiter ? 4 : 5;
    break;
  }
  std::uint8_t formats[2] = {0, 0};
  int values[4] = {0, 0, -1, -1};
  if (kind != 5) {
    const int p = ask_positions(formats, values);
    if (p != 3) return p;
  }
  // The expression, with the alignment options until one is chosen.
  std::uint8_t option = 0;
  bool offered = true;
  std::string expression;
  for (;;) {
    // Right, centre and fill are offered only if a width was given; without one, left is the only
    // alignment.
    const bool wide = values[2] > 0;
    const std::int32_t options[] = {kLeft, wide ? kRight : -kRight, wide ? kCentre : -kCentre,
                                    wide ? kFill : -kFill, kEnd};
    const std::int32_t* list = offered ? options : nullptr;
    int a = 0;
    if (kind == 1) {
      a = text_line_ask(list, list, txt_load(offered ? kPromptAttrWithOptions : kPromptAttr), 0,
                        list ? REQ_F_KEYWORD : 0u);
      if (a == 3) expression = req_answer_text();
    } else {
      a = ask_line(offered ? kPromptExpression : kPromptText, list, &expression,
                   kind == 3 ? 9216u : kTextOptionFlags);
    }
    if (a == REQ_KEYWORD && offered) {
      const std::int32_t k = inp_answer.chosen_id;
      option = std::uint8_t(k == kLeft ? 0 : k == kRight ? 1 : k == kCentre ? 2 : 3);
      // One alignment per field: after it the content is asked again without keywords, under the
      // shorter prompt.
      offered = false;
      continue;
    }
    if (a != 3) return a;
    break;
  }
  if (kind == 3) {
    // Kind 3: a chain of texts, asked until done.
    static const std::int32_t done[] = {kDone, kEnd};
    // Pieces are joined by a blank: "Total" and "area" give "Total area". Whatever answer isn't a
    // text ends the chain.
    for (;;) {
      std::string more;
      const int a = ask_line(kPromptText, done, &more, kTextOptionFlags);
      if (a != 3) break;
      expression += " " + more;
    }
  }
  // Counted before the row is appended, so the third field without a heading is labelled F3.
  const int number = field_count(r) + 1;
  std::string label = heading.empty() ? "F" + std::to_string(number) : heading;
  int width = values[2], decimals = std::max(values[3], 0);
  std::uint8_t row_kind = REP_TEXT;
  std::string content = expression;
  switch (kind) {
    case 1: {
      const std::int32_t d = blk_find_by_name(expression.c_str());
      if (!d) {
        msg_show(kMsgUnknown, expression.c_str(), 0);
        return 3;
      }
      // An attribute without a heading is labelled with its definition's name instead of an F
      // number.
      if (heading.empty()) label = blk_at(d)->name;
      row_kind = REP_ATTRIBUTE;
      break;
    }
    case 2: row_kind = REP_NUMBER, width = width > 0 ? width : 10; break;
    case 3:
    // Fixed text is stored as a quoted literal, but the width is measured without the added
    // quotes, and a smaller width given by the user is raised to fit.
    case 4: content = quoted(expression), width = std::max<int>(width, int(expression.size())); break;
    default: width = width > 0 ? width : 20; break;
  }
  // Layout of head: 0 kind, 1 format and 2-3 value of the first position, 4 and 5-6 the same for
  // the second, 7-8 width, 9-10 decimals, 11 alignment.
  REP_ROW row{};
  row.head[0] = row_kind;
  row.head[1] = formats[0];
  put16(row.head + 2, values[0]);
  row.head[4] = formats[1];
  put16(row.head + 5, values[1]);
  // Width is held to 1..255, so a fixed text of 300 characters gets 255.
  put16(row.head + 7, std::clamp(width, 1, 255));
  put16(row.head + 9, decimals);
  row.head[11] = option;
  if (row_kind == REP_ATTRIBUTE) {
    // For an attribute, content holds the definition's number; for other kinds, a reference into
    // the report's text store. Readers must look at the kind first.
    row.content = blk_find_by_name(expression.c_str());
  } else {
    row.content = store_text(r, content);
  }
  row.label = store_text(r, label);
  if (!barr_append(&r->rows, &row)) return 0;
  // Counts the field in its section only after the row has gone in; a section outside 1..3 is not
  // counted.
  if (section >= 1 && section <= 3) ++r->head[REP_HEAD_SECTIONS + section - 1];
  return 3;
}

// Turns the 2 that ends the fields into 3, so the caller goes on with its menu.
int report_fields_ask(REPORT* r, int section, int* added) {
  using namespace report_cmd;
  for (;;) {
    const int a = report_field_ask(r, section);
    if (a == 2) return 3;
    if (a != 3) return a;
    ++*added;
  }
}

// Asks for one column of a table. A keyword sets the type and then asks width, decimals and
// expression; text typed at once is kind 4, taken as the expression with width 30. Returns 2 when
// finished, 3 with the row appended, 0 on failure, other request codes as they come.
int report_summary_field_ask(REPORT* r, int not_first) {
  using namespace report_cmd;
  const std::int32_t options[] = {not_first ? kDone : -kDone, kFieldString, kKindLines, kKindNumber, kKindSwitch,
                                  kEnd};
  std::string expression;
  int a = ask_line(kPromptSummary, options, &expression, kTextOptionFlags);
  int kind = 4, width = 30, decimals = 0;
  if (a == REQ_KEYWORD) {
    const std::int32_t k = inp_answer.chosen_id;
    if (k == kDone) return 2;
    kind = k == kFieldString ? 0 : k == kKindNumber ? 1 : k == kKindSwitch ? 2 : 3;
    // Indexed by kind: 0 string, 1 number, 2 switch, 3 lines. A switch is fixed at width 1, so its
    // width isn't asked.
    const int proposed[4] = {15, 10, 1, 10}, high[4] = {40, 15, 1, 40};
    width = proposed[kind];
    if (kind != 2) {
      a = ask_number(kPromptWidth, kMsgWidthRange, 1, high[kind], &width);
      if (a != 3) return a;
    }
    if (kind == 1) {
      // Decimals leave at least two characters of the width: width 10 allows up to 8, and widths 1
      // and 2 allow none.
      a = ask_number(kPromptDecimals, kMsgSizeRange, 0, std::max(0, width - 2), &decimals);
      if (a != 3) return a;
    }
    a = ask_line(kPromptSummaryExpression, nullptr, &expression, REQ_F_STRING);
    if (a != 3) return a;
  } else if (a != 3) {
    return a == REQ_DONE || a == REQ_EMPTY ? 2 : a;
  }
  std::string name;
  for (;;) {
    // Only an expression typed directly is proposed as the name. It must still pass the name
    // check: Area is accepted by an empty answer, Area*2 brings the message and the question
    // again.
    const bool proposes = kind == 4;
    req_reset();
    req_set_prompt(txt_load(kPromptSummaryName));
    if (proposes) req_set_default_text(quoted(expression).c_str());
    req_set_flags(REQ_F_STRING | (proposes ? 96u : 0u));
    a = req_run();
    if (a == 2) return 2;
    if ((a == REQ_EMPTY || a == REQ_DONE) && proposes) name = expression;
    else if (a == REQ_STRING) name = req_answer_text();
    else return a;
    if (report_field_name_valid(name.c_str())) break;
    msg_show(kMsgBadName, name.c_str(), 0);
    if (cmd_check_break()) return 0;
  }
  std::uint8_t row_kind = REP_TEXT;
  // Directly typed text that names an existing attribute becomes an attribute column; otherwise it
  // is a text column with that expression.
  if (kind == 4) {
    if (blk_find_by_name(expression.c_str())) row_kind = REP_ATTRIBUTE;
  } else {
    row_kind = kind == 1 ? REP_NUMBER : kind == 2 ? REP_LOGICAL : REP_TEXT;
  }
  REP_ROW row{};
  row.head[0] = row_kind;
  put16(row.head + 7, width);
  put16(row.head + 9, decimals);
  row.content = row_kind == REP_ATTRIBUTE ? blk_find_by_name(expression.c_str()) : store_text(r, expression);
  row.label = store_text(r, name);
  return barr_append(&r->rows, &row) ? 3 : 0;
}

// The caller must start added at 0: it decides whether done is offered and whether the end is
// reported as 3 or, with no column, as 2.
int report_summary_fields_ask(REPORT* r, int* added) {
  using namespace report_cmd;
  for (;;) {
    const int a = report_summary_field_ask(r, *added > 0);
    if (a == 2) return *added > 0 ? 3 : 2;
    if (a != 3) return a;
    ++*added;
  }
}

// Runs a menu until done. Each option except the attribute one can be chosen once, and section
// fields and summary fields exclude each other. Leaving with no field returns 2 without saving,
// and attributes defined on the way are deleted with h.
int cmd_report() {
  using namespace report_cmd;
  ReportHolder h;
  REPORT* r = &h.r;
  r->text_kind = 1;
  r->selection_mode = 2;
  std::vector<std::int32_t> options = {kDone, kConditions, kAttribute, kHeading, kFooter, kSection1, kSection2,
                                       kSection3, kTitle, kSummary, kEnd};
  const auto disable = [&options](std::int32_t k) {
    for (std::int32_t& o : options)
      if (o == k) o = -k;
  };
  int fields = 0;
  int result = 2;
  for (;;) {
    // Done is offered only once there is a field to save.
    options[0] = fields > 0 ? kDone : -kDone;
    const int a = req_ask(options.data(), options.data(), txt_load(kPromptMain), kReportKeywordFlags);
    std::int32_t k = a == REQ_KEYWORD ? inp_answer.chosen_id : 0;
    if (a == REQ_DONE || a == REQ_EMPTY || a == REQ_END || k == kDone) break;
    if (a != REQ_KEYWORD) return a;
    int step = 3;
    switch (k) {
      case kTitle: {
        std::string title;
        step = ask_line(kPromptTitle, nullptr, &title);
        if (step == 3) std::snprintf(r->title, sizeof r->title, "%.*s", kTitleMax, title.c_str());
        break;
      }
      case kHeading: {
        std::string heading;
        step = ask_line(kPromptHeading, nullptr, &heading);
        if (step == 3) {
          append_line(r, REP_ROW_HEADING, heading);
          step = ask_lines(r, REP_ROW_HEADER, kHeaderMax, true);
        }
        break;
      }
      case kFooter: step = ask_lines(r, REP_ROW_FOOTER, kHeaderMax, false); break;
      case kConditions: step = ask_conditions(r); break;
      case kSection1:
      case kSection2:
      case kSection3: {
        int added = 0;
        step = report_fields_ask(r, k - kSection1 + 1, &added);
        fields += added;
        // The report is now a printed one, so table columns are withdrawn.
        if (added) disable(kSummary);
        break;
      }
      case kSummary: {
        int added = 0;
        step = report_summary_fields_ask(r, &added);
        fields += added;
        // Table columns make this an export definition: save_definition then offers .exd, and
        // run_definition accepts it only for a table.
        if (added) {
          r->head[REP_HEAD_FLAGS] |= REP_HEAD_EXPORT;
          disable(kSection1), disable(kSection2), disable(kSection3);
        }
        break;
      }
      case kAttribute:
        step = attribute_define();
        // A 2 from attribute_define ends the whole menu: -1 leaves the loop, and fields gathered
        // so far are saved as after done.
        if (step == 2) {
          result = fields > 0 ? 3 : 2;
          step = -1;
        }
        break;
      default: break;
    }
    if (step == -1) break;
    if (step == 0 || step == REQ_END) return step == REQ_END ? 2 : 0;
    if (k != kAttribute) disable(k);
  }
  (void)result;
  if (fields == 0) return 2;
  return save_definition(h);
}

namespace report_cmd {

// The report's text lines: the title, the heading and header lines, the
// result rows laid out in a work file, the footer lines.
int write_text(REPORT* r, const std::string& out_path) {
  const char* folder = std::getenv("TMPDIR");
  std::string native = std::string(folder && *folder ? folder : "/tmp") + "/ordel_rep_XXXXXX";
  const int fd = mkstemp(native.data());
  if (fd < 0) return 0;
  ::close(fd);
  // The work file has two spellings: the report code takes its path in code page 1251, the system
  // calls here take UTF-8.
  const std::string work = plat::utf8_to_cp1251(native);
  const int laid = rep_page_run(r, work.c_str());
  std::ifstream in(native, std::ios::binary);
  std::stringstream rows;
  rows << in.rdbuf();
  in.close();
  // Removed before the result is checked, so a failed layout leaves no work file behind.
  std::remove(native.c_str());
  if (!laid) return 0;
  std::string text;
  // Cuts a line to 256 bytes, then drops its trailing blanks; a line of blanks only becomes an
  // empty one. The laid out rows are added as they are, without passing through here.
  const auto add = [&text](const std::string& line) {
    std::string cut = line.substr(0, 256);
    const std::size_t end = cut.find_last_not_of(' ');
    text += (end == std::string::npos ? std::string() : cut.substr(0, end + 1)) + "\r\n";
  };
  if (r->title[0]) add(r->title);
  for (const std::string& l : lines_of(r, REP_ROW_HEADING)) add(l);
  for (const std::string& l : lines_of(r, REP_ROW_HEADER)) add(l);
  text += rows.str();
  for (const std::string& l : lines_of(r, REP_ROW_FOOTER)) add(l);
  return plat::write_file_atomic(plat::cp1251_to_utf8(out_path), text) ? 1 : 0;
}

// The interpreter's stacks as they were, put back however the run ends.
struct StacksMark {
  // The counts are taken at declaration, so the mark must stand before anything that adds macro
  // variables. Without an interpreter state they are 0.
  std::int32_t l1 = mac_state ? mac_state->array1.count : 0, la = mac_state ? mac_state->block_a.count : 0;
  std::int32_t l2 = mac_state ? mac_state->array2.count : 0, lb = mac_state ? mac_state->block_b.count : 0;
  std::int32_t l3 = mac_state ? mac_state->array3.count : 0;
  ~StacksMark() {
    if (!mac_state) return;
    mac_state_unwind2(l1, la);
    mac_state_unwind3(l2, lb, l3);
  }
};

// rep_run takes no path: r->stream has to be open before it starts. After a failed run the stream
// is abandoned instead of closed.
int write_table(REPORT* r, const char* path) {
  if (!bfs_open_replace(&r->stream, path)) return 0;
  if (!rep_run(r)) {
    bfs_abandon(&r->stream);
    return 0;
  }
  return bfs_close(&r->stream);
}

// The order matters: the file is loaded and its kind checked, parameters are set, objects picked,
// the seams lent, and only then are rows selected. The output name is asked last, so a failed
// selection never gets that far.
int run_definition(bool table) {
  char path[260] = "";
  int a = inp_file_name_prompt_va(path, txt_load(table ? kPromptExdFile : kPromptRepFile), 0, 0, nullptr,
                                  table ? ".exd" : ".rep", nullptr);
  if (a != 3) return a;
  ReportHolder h;
  REPORT* r = &h.r;
  if (!rep_file_load(path, r)) return 0;
  const bool exd = (r->head[REP_HEAD_FLAGS] & REP_HEAD_EXPORT) != 0;
  // A .rep can't be run as a table nor an .exd as a text report, whatever the file's extension
  // says: the flag stored in it decides.
  if (exd != table) {
    msg_show(table ? kMsgNotExport : kMsgNotReport, path, 0);
    return 0;
  }
  const StacksMark unwind;
  const std::vector<std::int32_t> brought = added_since(h.before);
  // Definitions that came with the file serve as its parameters: their values are asked for and
  // become macro variables. If the question isn't answered with 3, no variable is set and the run
  // goes on.
  if (!brought.empty()) {
    const std::int32_t set = attr_set_of_definitions(brought);
    std::int32_t given = 0;
    if (set && attr_values_ask(kPromptParameters, set, &given, 0, nullptr, 0) == 3)
      for (const ATTR_PAIR& p : attr_set_pairs(given)) attr_to_macro_var(p.definition, p.value);
  }
  sel_reset_request();
  a = inp_select_objects_default(txt_load(table ? kPromptDbfObjects : kPromptRepObjects));
  if (a != 3) return a;
  PickedWalk walk;
  walk.report = r;
  // links[1] chains the selection. Copying it makes the walk independent of later changes to that
  // chain.
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) walk.objects.push_back(e);
  sel_unhighlight_all();
  walk.conditions = lines_of(r, REP_ROW_CONDITION);
  walk.any = (r->head[REP_HEAD_FLAGS] & REP_HEAD_ANY_CONDITION) != 0;
  // Without a grouping of its own every distinct object is a row of its own.
  if (r->grouping.empty())
    for (std::int32_t d : definitions_now()) r->grouping.push_back(store_text(r, blk_at(d)->name));
  WalkSeams seams(&walk);
  if (!rep_select(r)) return 0;
  char out[260] = "";
  std::string stem = path;
  const std::size_t dot = stem.find_last_of('.');
  const std::size_t slash = stem.find_last_of("/\\");
  // Only a dot after the last slash starts an extension: plans/doors.rep proposes plans/doors.txt,
  // while v1.2/doors keeps its whole stem.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) stem.resize(dot);
  std::snprintf(out, sizeof out, "%s%s", stem.c_str(), table ? ".dbf" : ".txt");
  a = inp_file_name_prompt_va(out, txt_load(table ? kPromptDbfFile : kPromptTxtFile), 1, 0, nullptr,
                              table ? ".dbf" : ".txt", nullptr);
  if (a != 3) return a;
  if (!(table ? write_table(r, out) : write_text(r, out))) return 0;
  msg_show(kMsgWritten, out, 1);
  return 3;
}

}  // namespace report_cmd

// Makes a table without asking for files or objects, though parameters may still be asked. Returns
// 1 or 0, not the commands' 3. Objects come from the whole scene or the current selection, which
// needn't be picked anew.
int report_run_table_file(const char* path, const char* out, int all_objects) {
  using namespace report_cmd;
  if (!path || !out || access(plat::cp1251_to_utf8(path).c_str(), R_OK) != 0) return 0;
  ReportHolder h;
  REPORT* r = &h.r;
  const StacksMark unwind;
  if (!rep_file_load(path, r)) return 0;
  if (!(r->head[REP_HEAD_FLAGS] & REP_HEAD_EXPORT)) {
    msg_show(kMsgNotExport, path, 0);
    return 0;
  }
  const std::vector<std::int32_t> brought = added_since(h.before);
  if (!brought.empty()) {
    const std::int32_t set = attr_set_of_definitions(brought);
    std::int32_t given = 0;
    // Stricter than run_definition: without answered parameters no table is made.
    if (!set || attr_values_ask(kPromptParameters, set, &given, 0, nullptr, 0) != 3) return 0;
    for (const ATTR_PAIR& p : attr_set_pairs(given)) attr_to_macro_var(p.definition, p.value);
  }
  PickedWalk walk;
  walk.report = r;
  const ENT_LIST& list = all_objects ? scene_state.scene_objects : scene_state.scene_selection;
  // The link index must match the list: links[0] chains the scene's objects, links[1] the
  // selection.
  const int link = all_objects ? 0 : 1;
  for (ENT_HEADER* e = list.first; e; e = e->links[link].next) walk.objects.push_back(e);
  walk.conditions = lines_of(r, REP_ROW_CONDITION);
  walk.any = (r->head[REP_HEAD_FLAGS] & REP_HEAD_ANY_CONDITION) != 0;
  if (r->grouping.empty())
    for (std::int32_t d : definitions_now()) r->grouping.push_back(store_text(r, blk_at(d)->name));
  WalkSeams seams(&walk);
  // A failure at this stage also removes a file that stood under out before, so no older table can
  // be taken for this run's result.
  if (!rep_select(r) || !write_table(r, out)) {
    std::remove(plat::cp1251_to_utf8(out).c_str());
    return 0;
  }
  msg_show(kMsgWritten, out, 1);
  return 1;
}

int cmd_putreport() { return report_cmd::run_definition(false); }

int cmd_dbase() { return report_cmd::run_definition(true); }
