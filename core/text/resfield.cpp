/*
 * Takes texts apart into fields at a separator, among them texts loaded by id, and feeds the
 * fields to combo boxes and a popup menu. The field routines work on one shared string that a load
 * or a text_field_of call replaces, while the combo and menu code works on separate copies of the
 * fields. The later routines edit a caller's string, and the last one finds a prime.
 */
#include "core/text/resfield.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/msg/txt.h"
#include "platform/text/numfmt.h"

namespace {

std::string g_shared;

void load(int id) {
  g_shared.assign(8192, '\0');
  const int n = txt_lang_string(id, g_shared.data(), static_cast<int>(g_shared.size()));
  g_shared.resize(static_cast<std::size_t>(std::max(n, 0)));
}

// The fields of the shared text as they are now, not cutting it.
std::vector<std::string> fields(char sep) {
  std::vector<std::string> out;
  text_split(g_shared, std::string(1, sep).c_str(), out, 0);
  return out;
}

std::vector<std::string> res_fields(int id) {
  load(id);
  // Splitting an empty text would give one empty field; no fields at all leaves a combo box empty
  // and opens no menu.
  return g_shared.empty() ? std::vector<std::string>{} : fields('~');
}

}  // namespace

const char* txt_field_of_shared(int n, char sep) {
  if (n < 0) {
    g_shared.clear();
    return g_shared.c_str();
  }
  std::size_t start = 0;
  int passed = 0;
  for (std::size_t i = 0; i < g_shared.size(); ++i) {
    if (g_shared[i] != sep) continue;
    if (passed == n) {
      // Cutting destroys the separator. Field 0 of "a~b~c" is "a", and asking the same text for
      // field 1 afterwards gives "c", because one separator is gone. Load the text again before
      // taking another field; the pointer holds only until the shared text changes.
      g_shared[i] = '\0';
      return g_shared.c_str() + start;
    }
    ++passed;
    start = i + 1;
  }
  if (passed == n) return g_shared.c_str() + start;
  return "";
}

int txt_field_count_shared(char sep) {
  if (g_shared.empty()) return 0;
  return static_cast<int>(std::count(g_shared.begin(), g_shared.end(), sep)) + 1;
}

int txt_longest_field_shared(char sep) {
  std::size_t longest = 0;
  for (const std::string& f : fields(sep)) longest = std::max(longest, std::strlen(f.c_str()));
  return static_cast<int>(longest);
}

const char* txt_res_field(int id, int n, char sep) {
  // Each field is kept apart from the shared text, so two fields (of one text
  // or of two) can stand in one expression.
  constexpr int TXT_FIELD_RING = 16;
  static std::string kept[TXT_FIELD_RING];
  static int next = 0;
  load(id);
  std::string& slot = kept[next];
  // A result stays valid through the next 15 calls; the 16th reuses its slot.
  next = (next + 1) % TXT_FIELD_RING;
  slot = txt_field_of_shared(n, sep);
  return slot.c_str();
}

int txt_res_field_count(int id, char sep) {
  load(id);
  return txt_field_count_shared(sep);
}

int txt_res_field_int(int id, int n, char sep) { return std::atoi(txt_res_field(id, n, sep)); }

int txt_res_longest_field(int id, char sep) {
  load(id);
  return txt_longest_field_shared(sep);
}

const char* text_field_of(const char* text, int n, char sep) {
  g_shared = text ? text : "";
  return txt_field_of_shared(n, sep);
}

int text_field_count_of(const char* text, char sep) {
  g_shared = text ? text : "";
  return txt_field_count_shared(sep);
}

double text_field_float(const char* text, int n, char sep) { return plat::c_atof(text_field_of(text, n, sep)); }

namespace {

// Adds fields start .. end - 1; the end.
int fill(plat::WindowHandle combo, const std::vector<std::string>& items, int count, int start) {
  plat::UiBackend& ui = plat::ui();
  ui.combo_reset(combo);
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  int end = n;
  // A count of 0 or less runs to the last field. With 10 fields, start 2 and count 3, end is 5 and
  // fields 2 to 4 are added.
  if (count > 0 && start + count < n) end = start + count;
  for (int i = std::max(start, 0); i < end; ++i) ui.combo_add(combo, items[static_cast<std::size_t>(i)].c_str());
  return end;
}

}  // namespace

int combo_fill_from_res_dlg(plat::WindowHandle dialog, int control_id, int text_id, int selection, int count,
                            int start) {
  plat::WindowHandle combo = plat::ui().dialog_item(dialog, control_id);
  const int end = fill(combo, res_fields(text_id), count, start);
  if (end == 0) return 0;
  const int last = end - start - 1;
  // With nothing added last is negative, and clamp must not get an upper bound below 0. Unlike in
  // combo_fill_from_res, a selection of -1 picks the first entry here.
  plat::ui().combo_select(combo, last < 0 ? -1 : std::clamp(selection, 0, last));
  return end;
}

int combo_fill_from_res(plat::WindowHandle combo, int text_id, int selection, int count, int start) {
  const int end = fill(combo, res_fields(text_id), count, start);
  if (end == 0) return 0;
  plat::ui().combo_select(combo, std::min(selection < -1 ? -1 : selection, end - start - 1));
  return end;
}

int combo_fill_pairs_from_res(plat::WindowHandle combo, int text_id, int selection, int count, int start) {
  plat::UiBackend& ui = plat::ui();
  ui.combo_reset(combo);
  const std::vector<std::string> items = res_fields(text_id);
  const int n = static_cast<int>(items.size());
  if (n == 0) return 0;
  int used = n;
  // count and start are in pairs, used is in fields: with 10 fields, start 1 and count 2, used is
  // 6 and the captions are fields 2 and 4. The return value is in fields as well.
  if (count > 0 && 2 * (count + start) < n) used = 2 * (count + start);
  // Stopping before used - 1 drops a last caption that has no number after it.
  for (int caption = 2 * std::max(start, 0); caption < used - 1; caption += 2) {
    const int index = ui.combo_add(combo, items[static_cast<std::size_t>(caption)].c_str());
    ui.combo_set_data(combo, index, std::atoi(items[static_cast<std::size_t>(caption) + 1].c_str()));
  }
  ui.combo_select(combo, std::min(used / 2 - start - 1, selection < -1 ? -1 : selection));
  return used;
}

int menu_popup_from_res(int text_id, int first_command, plat::WindowHandle owner, const plat::UiRect* rect,
                        const int* greyed, const int* checked) {
  const std::vector<std::string> items = res_fields(text_id);
  std::vector<plat::UiMenuItem> menu;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i].empty() && items[i][0] == '-') {
      menu.push_back({0, {}, true, false, false});
      continue;
    }
    // Separators use up a number too: "Open~-~Close" with first_command 100 gives commands 101 and
    // 103. greyed and checked are indexed by field in the same way, so their entries must allow
    // for separators.
    menu.push_back({first_command + static_cast<int>(i) + 1, items[i], false, greyed && greyed[i] != 0,
                    checked && checked[i] != 0});
  }
  if (menu.empty()) return 0;
  int x = 0, y = 0;
  plat::ui().cursor_position(&x, &y);
  return plat::ui().popup_menu(owner, menu, x - 4, y - 4, rect) ? 1 : 0;
}

int text_split(const std::string& text, const char* separator, std::vector<std::string>& out, int drop_empty) {
  // text must not be an element of out, which is emptied before text is read.
  out.clear();
  auto add = [&](std::string part) {
    if (!(drop_empty && part.empty())) out.push_back(std::move(part));
  };
  // An empty separator would never advance: the whole text is the one part.
  if (!separator || !*separator) {
    add(text);
    return static_cast<int>(out.size());
  }
  const std::size_t len = std::strlen(separator);
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start, len)) != std::string::npos; start = at + len)
    add(text.substr(start, at - start));
  // The rest after the last separator is a part even when empty: "a~" gives "a" and "" unless
  // drop_empty is set.
  add(text.substr(start));
  return static_cast<int>(out.size());
}

std::string& text_unquote(std::string& text) {
  // The length test keeps a lone quote character from counting as both ends.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

std::string& text_undouble_char(std::string& text, char c) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    out += text[i];
    // Skips the second of a pair, so three in a row become two.
    if (text[i] == c && i + 1 < text.size() && text[i + 1] == c) ++i;
  }
  text = out;
  return text;
}

std::string text_drop_last_char(std::string& text, char c) {
  if (!text.empty() && text.back() == c) text.pop_back();
  return text;
}

std::string& text_mark_star(std::string& text, int set) {
  std::size_t body_end = text.size();
  while (body_end > 0 && std::strchr(" \t\r\n", text[body_end - 1])) --body_end;
  // The star goes before trailing blanks and line ends: "Name " becomes "Name* ", and setting it
  // again adds nothing.
  std::string body = text.substr(0, body_end);
  const std::string space = text.substr(body_end);
  if (set) {
    if (body.empty() || body.back() != '*') body += '*';
  } else if (!body.empty() && body.back() == '*') {
    body.pop_back();
  }
  text = body + space;
  return text;
}

void wnd_text_mark_star(plat::WindowHandle window, int set) {
  std::string text = plat::ui().window_text(window);
  plat::ui().window_set_text(window, text_mark_star(text, set).c_str());
}

int text_replace_char(std::string& text, char from, char to) {
  if (from == to || text.empty()) return 0;
  int n = 0;
  for (char& c : text)
    if (c == from) {
      c = to;
      ++n;
    }
  return n;
}

int prime_above(int n) {
  if (n < 3) return 3;
  // No odd prime above the largest int; the answer must stay an int.
  if (n >= 2147483647) return 0;
  // Starts at the first odd number above n: 7 starts at 9 and gives 11. long long keeps the sums
  // and d * d from overflowing near the largest int, which is itself prime and so ends the search.
  for (long long candidate = (n + 1LL) | 1;; candidate += 2) {
    bool prime = true;
    for (long long d = 3; d * d <= candidate; d += 2)
      if (candidate % d == 0) {
        prime = false;
        break;
      }
    if (prime) return static_cast<int>(candidate);
  }
}
