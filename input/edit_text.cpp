/*
 * Moves text between a multi-line edit control and a TXT_LIST, in both directions. Reading takes
 * the whole window text, splits it at line ends and adds the pieces to a newly set up list.
 * Writing either joins the entries into one string that is set in a single call, or sends them one
 * message at a time so that a handler can stop the run.
 */
#include "input/edit_text.h"

#include <new>
#include <string>
#include <vector>

namespace {

// Starts from one empty line, so an empty text gives one empty line, and "a\r\n\r\nb" gives "a",
// "" and "b".
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      // Steps over the LF of a CR LF pair; otherwise the pair would count as two line ends and add
      // an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

int edit_to_text_list(plat::WindowHandle dialog, int control, TXT_LIST* list) {
  if (!txtlist_init(list, 0)) return 0;
  const std::vector<std::string> lines = split_lines(plat::ui().window_text(plat::ui().dialog_item(dialog, control)));
  // "a\n\n" splits into three lines and used drops to 1; empty lines between filled ones stay.
  std::size_t used = lines.size();
  while (used > 0 && lines[used - 1].empty()) --used;
  for (std::size_t i = 0; i < used; ++i)
    if (!txtlist_add(list, lines[i].c_str())) break;
  return 1;
}

int text_list_to_edit(plat::WindowHandle dialog, int control, const TXT_LIST* list) {
  plat::WindowHandle edit = plat::ui().dialog_item(dialog, control);
  const std::int32_t count = txtlist_count(list);
  if (count <= 0) {
    plat::ui().window_set_text(edit, "");
    return 1;
  }
  std::string text;
  try {
    std::int32_t characters = 0, lines = 0;
    txtlist_measure(list, &characters, &lines);
    text.reserve(static_cast<std::size_t>(characters) + 2 * static_cast<std::size_t>(lines) + 1);
    char line[TXTLIST_LINE_MAX + 1];
    for (std::int32_t n = 1; n <= count; ++n) {
      int length = 0;
      if (txtlist_get_entry(list, n, line, &length) < 0) break;
      // Put before a line, not after it, so a failed read further on leaves no line end hanging.
      if (n > 1) text += "\r\n";
      text += line;
    }
  } catch (const std::bad_alloc&) {
    // The control has not been touched yet, so it keeps its old text.
    return 0;
  }
  plat::ui().window_set_text(edit, text.c_str());
  return 1;
}

void text_list_to_edit_stepwise(plat::WindowHandle dialog, int control, const TXT_LIST* list,
                                volatile int* cancel) {
  plat::UiBackend& ui = plat::ui();
  plat::WindowHandle edit = ui.dialog_item(dialog, control);
  ui.window_set_text(edit, "");
  const std::int32_t count = txtlist_count(list);
  char line[TXTLIST_LINE_MAX + 1];
  for (std::int32_t n = 1; n <= count; ++n) {
    int length = 0;
    if (txtlist_get_entry(list, n, line, &length) < 0) break;
    std::string piece = line;
    if (n < count) piece += "\r\n";
    *cancel = 0;
    const auto taken = ui.send_window_message(edit, EDIT_REPLACE_SELECTION, 0, reinterpret_cast<std::intptr_t>(piece.c_str()));
    if (!taken) ui.window_set_text(edit, (ui.window_text(edit) + piece).c_str());
    if (*cancel) break;
  }
}
