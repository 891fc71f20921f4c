#include "ui/dialogs/attrdef.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "core/text/numbers/numtext.h"
#include "core/text/textutil.h"
#include "scene/attr/attr_table.h"

namespace {

enum : int {
  kMsgEmptyName = 13333,
  kMsgNotIdentifier = 13332,
  kMsgNameTaken = 13236,
  kMsgFirstNotNumber = 13324,
  kMsgDecimalsNotNumber = 13325,
  kMsgLengthNotNumber = 13326,
  kMsgWidth = 13327,
  kMsgDecimals = 13328,
  kMsgLength = 13329,
  kMsgDefaultNumber = 13330,
  kMsgDefaultYesNo = 13331,
};
constexpr std::uint8_t kKeptFlags = ATTR_FLAG_SYSTEM | ATTR_FLAG_COLOUR | ATTR_FLAG_TEXT_OPTION;
constexpr std::size_t kYesNoTextMax = 6;

// A whole number filling the text (blanks around it allowed).
bool whole_number(const std::string& text, long* out) {
  const char* start = text_skip_blanks(text.c_str());
  if (!*start) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(start, &end, 10);
  if (errno || end == start || *text_skip_blanks(end)) return false;
  *out = v;
  return true;
}

bool identifier(const std::string& name) {
  if (name.empty() || !text_is_letter_or(static_cast<unsigned char>(name[0]), "_$")) return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return text_is_word_char(static_cast<unsigned char>(c), "_$") != 0; });
}

}  // namespace

int attrdef_read_fields(const ATTRDEF_FIELDS& f, ATTR_DEF_EDIT* r, int* message) {
  *message = 0;
  const auto fail = [message](int text, int control) {
    *message = text;
    return control;
  };
  int width = 0, length = 0;
  std::string true_text, false_text;
  if (f.type == ATTR_YESNO) {
    true_text = f.first.substr(0, kYesNoTextMax);
    false_text = f.second.substr(0, kYesNoTextMax);
    width = length = static_cast<int>(std::max(true_text.size(), false_text.size()));
  } else {
    long a = 0, b = 0;
    if (!whole_number(f.first, &a)) return fail(kMsgFirstNotNumber, ATTRDEF_FIRST);
    if (!whole_number(f.second, &b))
      return fail(f.type == ATTR_NUMBER ? kMsgDecimalsNotNumber : kMsgLengthNotNumber, ATTRDEF_SECOND);
    if (f.type == ATTR_NUMBER) {
      if (a < 1 || a > 16) return fail(kMsgWidth, ATTRDEF_FIRST);
      if (b < 0 || (b != 0 && b > a - 2)) return fail(kMsgDecimals, ATTRDEF_SECOND);
    } else {
      if (a < 1 || a > 40) return fail(kMsgWidth, ATTRDEF_FIRST);
      if (b < 0 || b > 256) return fail(kMsgLength, ATTRDEF_SECOND);
    }
    width = static_cast<int>(a), length = static_cast<int>(b);
  }
  const bool colour = (r->flags & ATTR_FLAG_COLOUR) != 0;
  if (!f.default_text.empty() && (f.type == ATTR_NUMBER || f.type == ATTR_YESNO)) {
    long whole = 0;
    double number = 0;
    std::int16_t error = 0;
    const bool parsed = colour ? whole_number(f.default_text, &whole)
                               : text_parse_number_only(f.default_text.c_str(), &number, &error) != 0;
    if (!parsed) return fail(kMsgDefaultNumber, ATTRDEF_DEFAULT);
    if (colour) number = static_cast<double>(whole);
    if (f.type == ATTR_YESNO && number != 0 && number != 1) return fail(kMsgDefaultYesNo, ATTRDEF_DEFAULT);
  }
  ATTR_DEF_EDIT out;
  out.number = r->number;
  out.default_value = r->default_value;
  out.flags = static_cast<std::uint8_t>(r->flags & kKeptFlags);
  out.name = f.name.substr(0, 12);
  out.prompt = f.prompt.substr(0, 30);
  out.type = f.type;
  if (f.value_list || f.type == ATTR_YESNO) out.flags |= ATTR_FLAG_LIST;
  if (f.type == ATTR_LINES) out.flags &= static_cast<std::uint8_t>(~(ATTR_FLAG_LIST | ATTR_FLAG_DEFAULT));
  out.width = static_cast<std::uint8_t>(width);
  out.length = static_cast<std::uint16_t>(length);
  out.default_text = f.type == ATTR_LINES ? std::string() : f.default_text;
  out.true_text = true_text;
  out.false_text = false_text;
  *r = out;
  return 0;
}

int attrdef_name_message(const std::vector<ATTR_DEF_EDIT>& entries, std::size_t self, const std::string& name) {
  const std::string cut = name.substr(0, 12);
  if (cut.empty()) return self + 1 == entries.size() ? 0 : kMsgEmptyName;
  if (!identifier(cut)) return kMsgNotIdentifier;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (i != self && !entries[i].deleted && text_cmp_nocase(entries[i].name.c_str(), cut.c_str()) == 0)
      return kMsgNameTaken;
  return 0;
}
