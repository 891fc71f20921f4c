/*
 * Converts text values between their stored bytes and a list of lines, and works out how far the
 * lines of a text reach below the first. Splitting and joining mirror each other: a single line is
 * stored plain, several lines between two marks.
 */
#include "commands/text/text_value.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"

namespace {
constexpr int kMsgNoMemory = 13012;
}  // namespace

std::int32_t text_value_length(const char* value) { return value ? draft_text_stored_length(value) : 0; }

std::int32_t text_value_to_list(const char* value, std::int32_t length, TXT_LIST* list) {
  if (!value || length <= 0) return 0;
  std::vector<std::string> lines;
  if (value[0] != DRAFT_TEXT_LIST_MARK) {
    lines.emplace_back(value, strnlen(value, static_cast<std::size_t>(length)));
  } else {
    // Bounded by the length: a value without its closing mark ends there.
    std::int32_t i = 1;
    while (i < length && value[i] != DRAFT_TEXT_LIST_MARK) {
      const std::size_t n = strnlen(value + i, static_cast<std::size_t>(length - i));
      lines.emplace_back(value + i, n);
      // Steps over the line and its zero. For 01 'A' 00 'B' 'C' 00 01, length 7, i goes 1, 3, 6
      // and stops at the closing mark with two lines.
      i += static_cast<std::int32_t>(n) + 1;
    }
  }
  for (const std::string& l : lines)
    if (!txtlist_add(list, l.c_str())) {
      // Lines added before the failure stay in the list; the caller frees it.
      msg_show(kMsgNoMemory, nullptr, 0);
      return 0;
    }
  return static_cast<std::int32_t>(lines.size());
}

char* text_entity_get_string(const TXT_LIST* list, std::int32_t* length) {
  const std::int32_t count = list ? txtlist_count(list) : 0;
  if (length) *length = 0;
  if (count <= 0) return nullptr;
  std::string value;
  char line[TXTLIST_LINE_MAX + 1];
  if (count == 1) {
    txtlist_get(list, 1, line);
    value = line;
    value.push_back('\0');
  } else {
    value.push_back(DRAFT_TEXT_LIST_MARK);
    for (std::int32_t n = 1; n <= count; ++n) {
      txtlist_get(list, n, line);
      value += line;
      value.push_back('\0');
    }
    value.push_back(DRAFT_TEXT_LIST_MARK);
  }
  // One zero more, so that the value also reads as a C string.
  auto* out = static_cast<char*>(std::malloc(value.size() + 1));
  if (!out) {
    msg_show(kMsgNoMemory, nullptr, 0);
    return nullptr;
  }
  std::memcpy(out, value.data(), value.size());
  out[value.size()] = '\0';
  // The extra zero is not counted: the single line "A" has length 2 in a block of 3 bytes.
  if (length) *length = static_cast<std::int32_t>(value.size());
  return out;
}

double text_line_offsets(const TEXT_REC* text, std::int32_t lines, double* line_height) {
  const TEXT_STYLE style = text->style;
  const double h = draft_text_height() * style.height;
  if (line_height) *line_height = h;
  std::int32_t n = 0;
  const std::uint8_t* font = draft_font_bytes(text->font, &n);
  SHAPE_FONT_HEAD head{};
  // A missing or too short font leaves the head zeroed, so below c becomes h and g becomes 0.
  if (font && n >= SHAPE_HEAD_SIZE) head = shape_font_head(font);
  if ((style.flags & TEXT_STYLE_VERTICAL) && !head.modes) return 0;
  if (lines < 2) return 0;
  const double c = head.above ? head.above : h, g = head.below;
  // With h 10, above 20, below 5 and spacing 50, a step is 0.5 x 25 + 5 = 17.5, so three lines
  // give -35.
  const double step = (h / c) * (c + g) + h * style.line_spacing / 100;
  return -step * (lines - 1);
}
