/*
 * Builds a message box at run time from a text and a list of keyword ids, and reports which button
 * was pressed. zwarn_run packs the arguments into a ZWARN_PARAMS and runs the template; on
 * WM_INITDIALOG the procedure calls build, which measures, places and creates the controls, and
 * later commands end in choose. The parameter block carries data both ways: build writes the
 * button count that the command handling checks against, and choose writes the answer. g_layout
 * holds the geometry and captions of the latest box, which zwarn_run also uses for its journal
 * line.
 */
#include "ui/dialogs/zwarn.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "frame/help.h"
#include "platform/libraries/boundary.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/textext.h"
#include "ui/dialogs/wndplace.h"

namespace {

// Button i has the id 500 + i, and the procedure gets the answer back by subtracting 500.
constexpr int kFirstButton = 500;
constexpr int kTextId = 400, kIconId = 401;

ZWARN_LAYOUT g_layout;

// Serves the icon and the beep alike, both numbered 1 to 4; 0 and 5 give no type.
unsigned icon_type(int icon) {
  static constexpr unsigned kIcons[] = {0, plat::MB_ICONERROR, plat::MB_ICONQUESTION, plat::MB_ICONWARNING,
                                        plat::MB_ICONINFORMATION, 0};
  return kIcons[std::clamp(icon, 0, 5)];
}

// Gives the caption as it appears on the button, for measuring: "&Yes" becomes "Yes" and "A && B"
// becomes "A & B". At a doubled mark the index steps on, so one of the two is kept.
std::string without_hot_mark(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i)
    if (caption[i] != '&' || (i + 1 < caption.size() && caption[i + 1] == '&' && (++i, true))) out += caption[i];
  return out;
}

// The text's size as the system draws it: its lines, tabs expanded.
void measure_text(const std::string& text, plat::FontHandle font, int* width, int* height) {
  int w = 0, h = 0, line_height = 0;
  std::size_t start = 0;
  do {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string expanded;
    for (char c : line) {
      // Fills up to the next multiple of 8 characters: after "ab" a tab adds 6 spaces.
      if (c == '\t') expanded.append(8 - expanded.size() % 8, ' ');
      else expanded += c;
    }
    int cx = 0, cy = 0;
    // An empty line is measured as a space to get its height, and its width is then put back to 0.
    text_extent_in_font(expanded.empty() ? " " : expanded.c_str(), font, &cx, &cy);
    if (expanded.empty()) cx = 0;
    w = std::max(w, cx), h += cy, line_height = cy;
    // A text that ends in a line break runs the loop once more at start == size, so "a\n" counts
    // as two lines.
    start = end + 1;
  } while (start <= text.size());
  (void)line_height;
  *width = w, *height = text.empty() ? 0 : h;
}

bool add(plat::TmplDialog& d, plat::TmplClass cls, int id, unsigned style, const plat::UiRect& r,
         const std::string& text) {
  // A fault set for this name makes the control fail, which makes build return false and the box
  // end with 0.
  if (plat::fault_code("zwarn.control") != S_OK) return false;
  plat::TmplControl c;
  c.cls = cls, c.id = id, c.style = style | plat::WS_VISIBLE, c.rect = r, c.text = text;
  c.name = "zwarn" + std::to_string(id);
  if (!d.add_control(c)) return false;
  d.set_font(id, plat::ui().dialog_font());
  return true;
}

// Lays the box out and makes its controls; false when one cannot be made.
bool build(plat::TmplDialog& d, ZWARN_PARAMS& p) {
  // Cleared first; captions are stored only near the end, so a build that fails leaves them empty.
  g_layout = {};
  p.icon = std::clamp<std::int32_t>(p.icon, 0, 5);
  p.beep = std::clamp<std::int32_t>(p.beep, -1, 4);
  plat::FontHandle font = plat::ui().dialog_font();
  const int icon_size = plat::ui().message_icon_size();
  const int icon_column = p.icon ? icon_size + 5 : 0, icon_row = p.icon ? icon_size + 5 : 0;
  int digit_width = 0, digit_height = 0;
  text_extent_in_font("9", font, &digit_width, &digit_height);
  const int screen_room = plat::ui().display_caps().width - 40;

  if (p.caption) d.set_caption(p.caption);
  std::vector<std::string> captions;
  for (const std::int32_t* o = p.options; o && *o != IDLIST_END; ++o) {
    char name[260];
    zwarn_keyword_caption(*o, name, sizeof name);
    captions.emplace_back(name);
  }
  const int count = static_cast<int>(captions.size());
  // The procedure checks button ids and answer indexes against this count, so it has to be set
  // before a command arrives.
  p.option_count = static_cast<std::int16_t>(count);

  int widest = 0;
  for (const std::string& c : captions) {
    int w = 0, h = 0;
    text_extent_in_font(without_hot_mark(c).c_str(), font, &w, &h);
    widest = std::max(widest, w);
  }
  const int button_width = std::min(widest + 20, screen_room);
  // Buttons share the widest caption's width with 20 pixels between them: a widest caption of 60
  // makes them 80 wide, and three in a row take 3 * 100 - 20 = 280.
  int content = p.vertical ? button_width : count * (button_width + 20) - 20;
  content = std::min(content, screen_room);

  int text_width = 0, text_height = 0;
  const std::string text = p.text ? p.text : "";
  measure_text(text, font, &text_width, &text_height);
  content = std::min(std::max(content, text_width) + icon_column, screen_room);
  if (p.text) {
    const unsigned align = p.alignment == 1 ? plat::SS_CENTER : p.alignment == 2 ? plat::SS_RIGHT : plat::SS_LEFT;
    // The text is centred in what the icon column leaves. With content 317, text 200 and icon
    // column 37, x is (317 - 200 - 37) / 2 + 37 + 10 = 87.
    const int x = (content - text_width - icon_column) / 2 + icon_column + 10;
    g_layout.text = {x, 10, x + text_width, 10 + text_height};
    if (!add(d, plat::TmplClass::Static, kTextId, align, g_layout.text, text)) return false;
  }
  if (p.icon) {
    g_layout.icon = {5, 5, 5 + icon_size, 5 + icon_size};
    if (!add(d, plat::TmplClass::Static, kIconId, plat::SS_ICON, g_layout.icon, std::to_string(icon_type(p.icon))))
      return false;
  }

  // The buttons start below the text or the icon, whichever reaches lower.
  const int top = std::max(text_height, icon_row) + 20;
  const int button_height = digit_height + 10;
  // The row is centred over the whole content, icon column included: content 317 with three
  // 80-pixel buttons gives (317 - 300 + 20) / 2 + 10 = 28.
  int x = p.vertical ? (content - button_width) / 2 + 10 : (content - (button_width + 20) * count + 20) / 2 + 10;
  int y = top;
  for (int i = 0; i < count; ++i) {
    const plat::UiRect r{x, y, x + button_width, y + button_height};
    const bool is_default = i == p.default_option;
    if (!add(d, plat::TmplClass::Button, kFirstButton + i,
             (is_default ? plat::BS_DEFPUSHBUTTON : plat::BS_PUSHBUTTON) | plat::WS_TABSTOP, r,
             captions[std::size_t(i)]))
      return false;
    g_layout.buttons.push_back(r);
    if (p.vertical) y += digit_height + 20;
    else x += button_width + 20;
  }
  g_layout.captions = captions;
  g_layout.width = content + 20;
  // Both forms leave 10 pixels under the last button; in the vertical one y has already stepped
  // past that button.
  g_layout.height = p.vertical ? y : std::max(text_height, icon_row) + digit_height + 40;
  // The size has to be set before the centring, which reads the window's rectangle.
  d.move(0, {0, 0, g_layout.width, g_layout.height});
  wnd_center_on_desktop(d.handle());
  if (p.default_option >= 0 && p.default_option < count) d.set_focus(kFirstButton + p.default_option);
  // -1 asks for the plain beep, 1 to 4 for the sound of that icon type, and 0 is silent.
  if (p.beep == -1) plat::ui().beep(0);
  else if (p.beep > 0) plat::ui().beep(icon_type(p.beep));
  return true;
}

// The only place that ends the box with 1, so a result of 1 means that chosen holds an answer.
void choose(plat::TmplDialog& d, ZWARN_PARAMS& p, int answer) {
  p.chosen = static_cast<std::int16_t>(answer);
  d.end(1);
}

}  // namespace

void zwarn_keyword_caption(std::int32_t id, char* out, int size) {
  const KEYWORD_RECORD* k = keyword_find(id);
  std::string caption = k && k->prompt ? k->prompt : "";
  // hot_pos counts from 1: "Cancel" with 3 becomes "Ca&ncel". A position of 0 or past the end adds
  // no mark, and an unknown id gives an empty caption.
  if (k && k->hot_pos >= 1 && static_cast<std::size_t>(k->hot_pos) <= caption.size())
    caption.insert(k->hot_pos - 1u, 1, '&');
  std::snprintf(out, static_cast<std::size_t>(size), "%s", caption.c_str());
}

// The reference is to the one shared layout, so the next box overwrites what it shows.
const ZWARN_LAYOUT& zwarn_last_layout() { return g_layout; }

std::intptr_t zwarn_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void* context) {
  auto* p = static_cast<ZWARN_PARAMS*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      if (!build(d, *p)) {
        d.end(0);
        return 0;
      }
      // A scripted "button N" presses its button once the box stands.
      int scripted = 0;
      if (plat::headless_ui().take_button_choice(scripted)) {
        // A scripted number outside the buttons is turned into Esc, which then follows the cancel
        // option.
        if (scripted >= 0 && scripted < p->option_count)
          d.post(plat::WM_COMMAND, plat::make_wparam(unsigned(kFirstButton + scripted), plat::BN_CLICKED), 0);
        else
          d.post(plat::WM_COMMAND, plat::make_wparam(plat::IDCANCEL, plat::BN_CLICKED), 0);
      }
      (void)lparam;
      return 0;
    }
    case plat::WM_CLOSE: return 0;  // the host turns it into Esc
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id >= kFirstButton && id < kFirstButton + p->option_count) {
        const int answer = id - kFirstButton;
        // The help button opens its topic and leaves the box standing, so the question still waits
        // for an answer.
        if (answer == p->help_option) help_show_topic(p->help_topic);
        else choose(d, *p, answer);
      } else if (id == plat::IDOK) {
        // Enter does nothing when the default index names no button.
        if (p->default_option >= 0 && p->default_option < p->option_count) choose(d, *p, p->default_option);
      } else if (id == plat::IDCANCEL) {
        // With a cancel index of -1, Esc is ignored and a button has to be pressed.
        if (p->cancel_option >= 0 && p->cancel_option < p->option_count) choose(d, *p, p->cancel_option);
      }
      return 1;
    }
    default: return 0;
  }
}

int zwarn_run(plat::WindowHandle parent, const char* caption, const char* text, std::int16_t alignment,
              const std::int32_t* options, std::int16_t default_option, std::int16_t cancel_option,
              std::int16_t help_option, std::int32_t help_topic, std::int16_t* chosen, int vertical,
              std::int16_t icon, std::int16_t beep) {
  // Filled by position, so the order must follow the struct. The 0 is the button count that build
  // sets; the -1 is the answer until one is chosen.
  ZWARN_PARAMS p{caption, text, alignment, options, 0, default_option, cancel_option, help_option, help_topic, -1,
                 vertical, icon, beep};
  const int result = dlg_run_template("ZWarn_Dlg", parent, &zwarn_dlg_proc, &p, 1);
  // Builds a line such as "Title: Text [&Yes/&No] -> &Yes", hot marks included, or "(none)" after
  // the arrow when nothing was chosen.
  std::string line = std::string(caption ? caption : "") + (caption ? ": " : "") + (text ? text : "") + " [";
  for (std::size_t i = 0; i < g_layout.captions.size(); ++i) line += (i ? "/" : "") + g_layout.captions[i];
  line += "] -> ";
  line += result == 1 && p.chosen >= 0 && p.chosen < std::int16_t(g_layout.captions.size())
              ? g_layout.captions[std::size_t(p.chosen)]
              : std::string("(none)");
  if (plat::ui().headless()) plat::headless_ui().journal(line);
  // Without an answer the caller's variable keeps its value.
  if (result == 1 && chosen) *chosen = p.chosen;
  return result;
}

int zwarn_ask(plat::WindowHandle parent, const char* caption, const char* text, const std::int32_t* options,
              std::int16_t default_option, std::int16_t cancel_option, std::int16_t help_option,
              std::int32_t help_topic, std::int16_t* chosen) {
  // The plain form: left-aligned text, buttons in a row, no icon and no beep.
  return zwarn_run(parent, caption, text, 0, options, default_option, cancel_option, help_option, help_topic,
                   chosen, 0, 0, 0);
}

int zwarn_ask_default(plat::WindowHandle parent) {
  static constexpr std::int32_t kAnswers[] = {17105, 17106, 17001, IDLIST_END};
  char caption[TXT_BUFFER_SIZE], text[TXT_BUFFER_SIZE];
  txt_lang_string(15680, caption, sizeof caption);
  txt_lang_string(16202, text, sizeof text);
  // Index 2 is the last answer and also the cancel option, so Esc and a box that could not run
  // both give 2.
  std::int16_t chosen = 2;
  if (zwarn_ask(parent, caption, text, kAnswers, 0, 2, -1, 0, &chosen) != 1) return 2;
  return chosen;
}
