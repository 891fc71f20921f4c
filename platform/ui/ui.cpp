#include "platform/ui/ui.h"

#include "platform/ui/ui_headless.h"

namespace plat {
namespace {
UiBackend* g_backend = nullptr;
}  // namespace

int message_box_default_answer(unsigned type) {
  const unsigned def = (type & MB_DEFMASK) >> 8;  // 0, 1, 2: which button is the default
  static constexpr int kButtons[][3] = {
      {IDOK, IDOK, IDOK},           // MB_OK
      {IDOK, IDCANCEL, IDCANCEL},   // MB_OKCANCEL
      {IDABORT, IDRETRY, IDIGNORE}, // MB_ABORTRETRYIGNORE
      {IDYES, IDNO, IDCANCEL},      // MB_YESNOCANCEL
      {IDYES, IDNO, IDNO},          // MB_YESNO
      {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
  };
  const unsigned kind = type & MB_TYPEMASK;
  if (kind > 5 || def > 2) return IDOK;
  return kButtons[kind][def];
}

UiBackend& ui() { return g_backend ? *g_backend : headless_ui(); }

void ui_set_backend(UiBackend* backend) { g_backend = backend; }

}  // namespace plat
