// The text style words: style (152) asks for the current text style's
// height, width (per cent), slant (degrees, -45..45), character spacing,
// line spacing and the vertical and fixed-pitch switches in turn; theight,
// tscale, tangle, tdchar, tdstring, tvertical and tfixed (153..159) ask for
// one of them. The style is the drafting record's current TEXT_STYLE, which
// new texts take. Refused values are asked again (13271 height near 0,
// 13272 width near 0, 13273 slant outside -45..45).
//
// Results: 3 the style changed, 2 cancelled (Enter at a single value or at
// the first of the sequence without a typed answer; a cancel at a later value
// keeps those given before it), else the request's or the dialog's result.
#pragma once

#include <cstdint>

struct TEXT_STYLE;

// What the words hand over to. Empty: message 5367 and result 2.
struct STYLE_WORD_SEAMS {
  // The text style dialog ("Gt_Style") titled by the text id on a style and
  // its font block: 3 accepted (both written), else its result. Filled by the
  // style dialogs.
  int (*text_style_dialog)(int title, TEXT_STYLE* style, std::int32_t* font) = nullptr;
};
extern STYLE_WORD_SEAMS style_word_seams;

// font (150): a shape font file (".shx") loaded and made the current text
// font (and the first font when there is none); the name asked is the last
// font file's by default. The loader names a file it cannot take and why;
// a damaged or missing one asks for the name again, one that cannot be read
// or stored ends the word with 0. 3 loaded, else the file prompt's result.
int cmd_font();

// The values of the running word (its command number: 152 all, 153..159 one).
int text_style_pick(std::uint8_t* set_as_current);
int cmd_style_group();

// The text style dialog on the current values, titled by a text id, with
// the set-as-current box disabled (style_word_seams.text_style_dialog).
int text_style_from_dialog(int title, TEXT_STYLE* style, std::int32_t* font);

void style_words_set_handlers();
