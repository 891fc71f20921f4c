/*
 * Runs the About dialog: it fills in the version and core name, centres the window and, after a
 * mouse gesture on the icon, makes the window larger and paints a panel of names at its bottom.
 * g_shown ties the messages together: the gesture sets it, WM_PAINT reads it, and closing clears
 * it. The panel's rows stay scrambled between paints, and draw_row opens one row at a time in
 * place.
 */
#include "ui/dialogs/about/about_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/product.h"
#include "core/objects/scramble.h"
#include "core/text/helpers.h"
#include "frame/build_info.h"
#include "frame/seams.h"
#include "platform/ui/messages.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"

namespace {

// A longer template text is cut to this many bytes before its first blank is looked for.
constexpr std::size_t kVersionTemplateMax = 119;
constexpr std::uint32_t kTitleColour = 0xFFFFE0;                // RGB(224, 255, 255) as 0x00BBGGRR
constexpr std::uint32_t kEvenColour = 0xE0FFFF, kOddColour = 0xE0FFE0;  // RGB(255, 255, 224), RGB(224, 255, 224)
constexpr int kDefaultLineHeight = 14;
constexpr char kKey[] = "Ordel.ab";
// Has to equal the number of characters in kKey, without its closing zero.
constexpr int kKeyLength = 8;

// One flag for the whole process, so it has to be cleared between runs of the dialog.
int g_shown = 0;

// The panel's texts, kept scrambled in memory and opened only to be drawn.
struct PanelTexts {
  std::string rows[ABOUT_PANEL_ROWS + 1];
  PanelTexts() {
    static const char* const kPlain[ABOUT_PANEL_ROWS + 1] = {
        "Над программой работали",
        "Геометрическое ядро и тела",
        "Сцена, файлы и макроязык",
        "Виды, визуализация и картинки",
        "Мебельный модуль и каталоги",
        "Диалоги и панели",
        "Обмен чертежами и печать",
        "Проверка и сборка",
        "Спасибо всем, кто присылал замечания",
    };
    // The loop includes ABOUT_PANEL_ROWS itself: row 0 is the title and rows 1 to 8 are the lines
    // below it.
    for (int i = 0; i <= ABOUT_PANEL_ROWS; ++i) {
      rows[i] = kPlain[i];
      scramble_block(rows[i].data(), static_cast<std::int32_t>(rows[i].size()), kKey, kKeyLength);
    }
  }
};
PanelTexts& panel_texts() {
  // Built on the first call, and later paints work on the same strings. They must therefore be
  // scrambled again after each use.
  static PanelTexts texts;
  return texts;
}

// The cast to 16 bits keeps the sign, so a low word of 0xFFFB is -5 and not 65531.
int x_of(std::intptr_t lparam) { return static_cast<std::int16_t>(lparam & 0xFFFF); }
int y_of(std::intptr_t lparam) { return static_cast<std::int16_t>((lparam >> 16) & 0xFFFF); }

// The text line height the status bar's font gives, without the rows' extra 2 pixels.
int line_height() {
  if (!ui_record) return kDefaultLineHeight;
  // A font height may be negative, which in Windows font records means the height of the
  // characters without the leading, so only its size counts here.
  const int h = std::abs(ui_record->status_font.height);
  return h > 0 ? h : kDefaultLineHeight;
}

void draw_row(plat::Surface2D& s, const plat::UiRect& row, std::string& text, std::uint32_t colour, bool centred,
              int indent) {
  // The same call with the same key opens the text here and closes it at the end, which relies on
  // scramble_block undoing itself. A return between the two would leave the row readable in
  // memory, and the next paint would then scramble it and draw garbage.
  scramble_block(text.data(), static_cast<std::int32_t>(text.size()), kKey, kKeyLength);
  if (centred) {
    s.draw_text_centred(row, text.c_str(), static_cast<int>(text.size()), colour);
  } else {
    int cx = 0, cy = 0;
    s.text_extent(text.c_str(), static_cast<int>(text.size()), &cx, &cy);
    // Centres the text vertically: in a row 16 pixels high, a text of 14 starts 1 pixel below the
    // top.
    s.draw_text(row.left + indent, row.top + (row.bottom - row.top - cy) / 2, text.c_str(),
                static_cast<int>(text.size()), colour);
  }
  scramble_block(text.data(), static_cast<std::int32_t>(text.size()), kKey, kKeyLength);
}

void paint_panel(plat::TmplDialog& d, plat::Surface2D& s) {
  const plat::UiRect client = d.rect(0);
  const int row_height = line_height() + 2;
  PanelTexts& texts = panel_texts();
  // The panel is measured up from the bottom edge. With a line height of 14 a row takes 16 pixels,
  // so the nine rows start 144 pixels above it.
  int top = client.bottom - (ABOUT_PANEL_ROWS + 1) * row_height;
  plat::UiRect row{client.left, top, client.right, top + row_height};
  s.fill_rect(row, kTitleColour);
  draw_row(s, row, texts.rows[0], 0x000000, true, 0);
  // The status bar's text colour: the system's window text.
  const std::uint32_t text_colour = 0x000000;
  for (int i = 0; i < ABOUT_PANEL_ROWS; ++i) {
    top += row_height;
    row = {client.left, top, client.right, top + row_height};
    s.fill_rect(row, i % 2 == 0 ? kEvenColour : kOddColour);
    // Each line starts 6 pixels further right than the one above, from 4 for the first to 46 for
    // the eighth.
    draw_row(s, row, texts.rows[i + 1], text_colour, false, 4 + 6 * i);
  }
}

void grow(plat::TmplDialog& d) {
  plat::UiBackend& ui = plat::ui();
  const int h = line_height();
  const plat::UiRect before = ui.window_rect(d.handle());
  plat::UiRect r = before;
  r.top -= 4 * h + 8;
  // The added height, 9 * h + 18, is exactly nine rows of h + 2, as paint_panel draws them, so the
  // two must change together. With h = 14 the top moves up 64 pixels, the bottom moves down 80,
  // and the window gains 144.
  r.bottom = r.top + (before.bottom - before.top) + 9 * h + 18;
  ui.window_move(d.handle(), r);
  d.invalidate();
}

}  // namespace

std::string about_version_line(const std::string& template_text, int major, int minor, long build) {
  std::string head = template_text.substr(0, std::min(template_text.size(), kVersionTemplateMax));
  const std::size_t blank = head.find(' ');
  if (blank != std::string::npos) head.erase(blank);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %d.%s.%03ld.1", major, std::to_string(minor).c_str(), build);
  return head + numbers;
}

int about_panel_shown() { return g_shown; }

std::intptr_t about_dlg_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                             void*) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      dlg_set_default_font_items(d.handle(), ABOUT_CORE_NAME, plat::IDOK, 0);
      int major = 0, minor = 0;
      long build = 0;
      app_version_numbers(&major, &minor, &build);
      d.set_text(ABOUT_VERSION, about_version_line(d.text(ABOUT_VERSION), major, minor, build).c_str());
      char core[260] = "";
      app_product_info(10, core);
      d.set_text(ABOUT_CORE_NAME, core);
      wnd_center_on_desktop(d.handle());
      return 1;
    }
    // Closing the window is turned into an OK command, so it takes the same way out as the buttons
    // and g_shown is cleared there.
    case plat::WM_CLOSE: d.post(plat::WM_COMMAND, plat::IDOK, 0); return 1;
    case plat::WM_COMMAND: {
      const unsigned id = plat::lo_word(wparam);
      if (id != plat::IDOK && id != plat::IDCANCEL) return 0;
      g_shown = 0;
      d.end(plat::IDOK);
      return 1;
    }
    case plat::WM_RBUTTONDOWN: {
      constexpr std::uintptr_t kGesture = plat::MK_LBUTTON | plat::MK_SHIFT | plat::MK_CONTROL;
      // All three bits must be set, and further ones do no harm. The test of g_shown keeps a
      // second gesture from making the window grow again.
      if (g_shown || (wparam & kGesture) != kGesture) return 0;
      const plat::UiRect icon = d.rect(ABOUT_ICON);
      const int x = x_of(lparam), y = y_of(lparam);
      // The right and bottom edges lie outside the icon, as usual for rectangles.
      if (x < icon.left || x >= icon.right || y < icon.top || y >= icon.bottom) return 0;
      g_shown = 1;
      grow(d);
      return 1;
    }
    case plat::WM_PAINT: {
      auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
      if (g_shown && surface) paint_panel(d, *surface);
      return 0;
    }
    default: return 0;
  }
}

int about_run(const char* template_name) {
  const int r = dlg_run_template(template_name, plat::ui().main_window(), &about_dlg_proc, nullptr, 1);
  // Cleared here too, for a run that ends without passing through the OK or Cancel command.
  g_shown = 0;
  return r == plat::IDOK ? 1 : 0;
}

void about_dialog_install() { frame_seams.dialogs.about_run = &about_run; }
