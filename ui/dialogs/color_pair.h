// The colour pair dialog: a background and a text colour of the palette,
// one of 18 fixed schemes or chosen freely, travelling as one code: 0..57599
// a free pair (background = code mod 240, text = code div 240), 57601 + k
// scheme k (k taken mod 18), a negative code scheme 0.
#pragma once

#include <string>

#include "platform/ui/dlg_template.h"

constexpr int COLOR_PAIR_SCHEME_BASE = 57601;
constexpr int COLOR_PAIR_SCHEMES = 18;

struct COLOR_PAIR {
  int scheme = 0;  // -1: none
  int custom = 0;  // 1: chosen freely
  int background = 16, text = 24;
};

COLOR_PAIR color_pair_of_code(int code);
// The pair's code: background + 240 × text when custom, else the scheme's.
int color_pair_code(const COLOR_PAIR& pair);
// Scheme k's colours: background 16 + 12 k, text 24 + 12 k.
COLOR_PAIR color_pair_scheme(int k);

// The colour-index chooser the two colour buttons open (starting at the
// index given; 1 with the chosen index); color_pair_dialog_install fills it
// with the chooser of ui/dialogs/colorx.h. Empty: the buttons choose nothing.
struct COLOR_PAIR_SEAMS {
  int (*pick_colour_index)(int* index);
};
extern COLOR_PAIR_SEAMS color_pair_seams;

// Template 10021: scheme combo 231 (items "0".."17", data 100 + k), radios
// 501 scheme and 502 custom, colour buttons 201 background and 202 text,
// sample label 471, OK 1 (enabled when custom or a scheme is chosen).
class CGetColorSchemeDlg {
 public:
  CGetColorSchemeDlg(const char* label, int code);
  // Runs it on the template host: 1 OK (code() then holds the pair), 2
  // Cancel, -1 when the template is missing.
  int Run();
  int code() const { return code_; }
  const COLOR_PAIR& pair() const { return pair_; }

 private:
  static std::intptr_t proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam,
                            void* context);
  void show_mode(plat::TmplDialog& d);
  void show_colours(plat::TmplDialog& d);
  void pick(plat::TmplDialog& d, int button);

  std::string label_;
  int code_;
  COLOR_PAIR pair_;
};

// Fills the entry table's CGetColorSchemeDlg slot (values: the label text, int* code).
void color_pair_dialog_install();
