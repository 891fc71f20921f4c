/*
 * Draws ten small pictures of view layouts, lets the user pick one with the mouse and hands back
 * its number. scheme_dialog_run lends a SchemeRun from its own stack to the dialog procedure,
 * which at start hooks each picture control to on_picture. The hook changes the current scheme in
 * that record and asks for a repaint, and paint draws the pictures and the selection frame from
 * it. The dialog's result is the scheme number itself, so each way of closing passes either the
 * current or the starting scheme to end.
 */
#include "ui/dialogs/scheme_dlg.h"

#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"

namespace {

// The frame, then up to two dividers.
constexpr SCHEME_LINE kSchemes[SCHEME_COUNT][6] = {
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {5, 50, 95, 50}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {50, 5, 50, 95}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {5, 33, 95, 33}, {5, 67, 95, 67}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {33, 95, 33, 5}, {67, 95, 67, 5}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {5, 50, 95, 50}, {50, 50, 50, 95}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {5, 50, 95, 50}, {50, 50, 50, 5}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {50, 5, 50, 95}, {95, 50, 50, 50}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {50, 5, 50, 95}, {5, 50, 50, 50}},
    {{5, 5, 5, 95}, {5, 95, 95, 95}, {95, 95, 95, 5}, {95, 5, 5, 5}, {5, 50, 95, 50}, {50, 95, 50, 5}},
};
// Must match the rows of kSchemes: shorter rows are filled up with zero lines, and this count
// keeps those from being drawn or handed out. Scheme 0 has the frame alone (4), schemes 1 and 2
// add one divider (5).
constexpr int kLineCount[SCHEME_COUNT] = {4, 5, 5, 6, 6, 6, 6, 6, 6, 6};
constexpr std::uint32_t kLineColour = 0x000000;
constexpr std::uint32_t kSelectionColour = 0x800000;  // 0x00BBGGRR: dark blue
constexpr int kSelectionMargin = 3;

// current is the framed picture and the result of OK; start never changes during the run and is
// the result of Cancel and of closing.
struct SchemeRun {
  int current = 0;
  int start = 0;
};

// MulDiv's rounding, for the small positive values of the pictures.
int scale(int value, int numerator, int denominator) { return (value * numerator + denominator / 2) / denominator; }

void paint(plat::TmplDialog& d, const SchemeRun& run, plat::Surface2D& s) {
  for (int n = 0; n < SCHEME_COUNT; ++n) {
    plat::UiRect r = d.rect(SCHEME_FIRST_PICTURE + n);
    // The right and bottom edges are exclusive, so one is taken off each. A picture from 0 to 101
    // gives w = 100, and x = 95 lands on (95 * 99 + 50) / 100 = 94.
    --r.right, --r.bottom;
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int i = 0; i < kLineCount[n]; ++i) {
      const SCHEME_LINE& l = kSchemes[n][i];
      s.draw_line(r.left + scale(l.x1, w - 1, 100), r.top + scale(l.y1, h - 1, 100), r.left + scale(l.x2, w - 1, 100),
                  r.top + scale(l.y2, h - 1, 100), kLineColour, 1);
    }
    if (n != run.current) continue;
    // The frame lies three pixels outside the picture, so it does not cover the scheme's own
    // lines.
    const plat::UiRect f{r.left - kSelectionMargin, r.top - kSelectionMargin, r.right + kSelectionMargin,
                         r.bottom + kSelectionMargin};
    s.draw_line(f.left, f.top, f.right, f.top, kSelectionColour, 1);
    s.draw_line(f.right, f.top, f.right, f.bottom, kSelectionColour, 1);
    s.draw_line(f.right, f.bottom, f.left, f.bottom, kSelectionColour, 1);
    s.draw_line(f.left, f.bottom, f.left, f.top, kSelectionColour, 1);
  }
}

// A button released over a picture: left frames it, right takes it.
struct PictureHook {
  SchemeRun* run;
  int scheme;
};
// set_hook keeps a pointer to an entry, so the entries outlive the WM_INITDIALOG call that fills
// them. Their run pointers lead to scheme_dialog_run's stack and hold only while that dialog runs.
PictureHook g_hooks[SCHEME_COUNT];

std::intptr_t on_picture(plat::TmplDialog& d, unsigned message, std::uintptr_t, std::intptr_t, void* context) {
  const auto* hook = static_cast<const PictureHook*>(context);
  if (message == plat::WM_LBUTTONUP) {
    hook->run->current = hook->scheme;
    d.invalidate();
    return 1;
  }
  if (message == plat::WM_RBUTTONUP) {
    hook->run->current = hook->scheme;
    d.end(hook->scheme);
    return 1;
  }
  return 0;
}

std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void* context) {
  auto* run = static_cast<SchemeRun*>(context);
  switch (message) {
    case plat::WM_INITDIALOG:
      for (int n = 0; n < SCHEME_COUNT; ++n) {
        g_hooks[n] = {run, n};
        d.set_hook(SCHEME_FIRST_PICTURE + n, &on_picture, &g_hooks[n]);
      }
      return 1;
    case plat::WM_PAINT:
      if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam)) paint(d, *run, *s);
      return 0;
    case plat::WM_CLOSE: d.end(run->start); return 1;
    case plat::WM_COMMAND:
      switch (plat::lo_word(wparam)) {
        case plat::IDOK: d.end(run->current); return 1;
        case plat::IDCANCEL: d.end(run->start); return 1;
        // Posted as OK, so this command closes through the same branch as the button.
        case 16: d.post(plat::WM_COMMAND, plat::IDOK, 0); return 1;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

const SCHEME_LINE* scheme_lines(int scheme, int* count) {
  // One range test guards both tables; count may be null.
  const bool in = scheme >= 0 && scheme < SCHEME_COUNT;
  if (count) *count = in ? kLineCount[scheme] : 0;
  return in ? kSchemes[scheme] : nullptr;
}

int scheme_dialog_run(std::int32_t* state) {
  if (!state) return 3;
  SchemeRun run;
  // A stored scheme out of range starts as 0: with 12 in the state, Cancel writes 0 back.
  run.current = run.start = *state >= 0 && *state < SCHEME_COUNT ? *state : 0;
  const int result = plat::tmpl_host().run_modal(plat::ui().main_window(), "Scheme", &proc, &run, 0);
  // A result outside 0..9 is no scheme and leaves the state alone.
  if (result >= 0 && result < SCHEME_COUNT) *state = result;
  return 3;
}
