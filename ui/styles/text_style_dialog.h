// The text style dialog ("Gt_Style"): height (1001), width in per cent
// (1002), slant (1003, -45..45), character and line spacing (1004, 1005),
// the vertical (1220) and fixed-pitch (1221) switches, the set-as-current box
// (1222), the font of the drafting record's list 1 (combo box 1450, or a font
// file loaded through 1201) and a sample of the text (1408). Enter moves to
// the next control; Escape after a change asks whether to keep it. A refused
// value keeps the focus in its box. Main thread only; the dialog is modal.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"
#include "scene/drafting/draft_types.h"

// The dialog's working record.
struct TEXT_STYLE_EDIT {
  const char* title = nullptr;
  TEXT_STYLE style{};
  std::int32_t font = 0;           // block of list 1
  std::int16_t font_position = 0;  // in the combo box
  std::uint8_t edited[5] = {};     // boxes 1001..1005 typed into since last validated
  std::uint8_t modified = 0;
  std::int16_t pending = 0;        // a box left and not yet validated
  std::uint8_t load_request = 0;
  std::uint8_t refused = 0;
  std::uint8_t set_as_current = 0;  // above 1: the box is disabled
};

// A box's text taken (1001..1005): trimmed, empty is 0, else an expression.
// Refused (0, the refused flag set): no number; a height below the length
// tolerance (13271), a width below the angular tolerance (13272), a slant
// outside -45..45 (13273). A taken value that differs sets modified. 1 taken.
int text_style_take(TEXT_STYLE_EDIT* e, int box, const char* text);
// A value as the boxes show it: width 8, 3 decimals.
std::string text_style_number(double value);

// The dialog titled `title` on a style, its font block and the set-as-current
// byte, all written back on OK: 3 confirmed, 0 cancelled.
int text_style_dialog(const char* title, TEXT_STYLE* style, std::int32_t* font, std::uint8_t* set_as_current);

// A font file asked for (".shx", the last font file by default) and loaded:
// 3 after an attempt (*font set when it loaded; the loader names a failure),
// 2 cancelled, 0 without a drafting record.
int font_file_choose(std::int32_t* font);

// The style and the two-line text a font is shown in where there is no style
// of its own ("AaBb" and Cyrillic capital and small A and Be).
const TEXT_STYLE& font_sample_style();
extern const char font_sample_text[];

// The preview pane of the open-file dialog for a font file (the picture
// registry's font preview): the sample text in the sample style on the
// pane, the font's own name in the information window. A file that is no
// font shows why (the drafting data's font messages) over the bare
// background; 0 when the file cannot be read. Quiet: nothing is reported.
int font_file_preview_show(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                           const char* path, int fit, int reserved);
// The font file shown last by font_file_preview_show; empty before one.
const std::string& font_file_last_previewed();

// The glyph table of a font file, for the file dialog's look button while a
// font file is asked for: the file (null or empty: the one the preview showed
// last) is loaded as a font of the drafting record and its glyphs shown by the
// glyph table seam. Nothing to show (no file, no table, a file that does not
// load: the loader says why) is not a failure: 1.
int font_glyphs_hook(plat::WindowHandle owner, const char* path);
// While it lives, open dialogs offer the glyph table of the previewed font
// (button text 32000) when the glyph table seam is set; the hook that was
// set before comes back after it.
class FontGlyphsHookScope {
 public:
  FontGlyphsHookScope();
  ~FontGlyphsHookScope();
  FontGlyphsHookScope(const FontGlyphsHookScope&) = delete;
  FontGlyphsHookScope& operator=(const FontGlyphsHookScope&) = delete;

 private:
  int (*before_)(plat::WindowHandle, const char*);
  std::string text_before_;
};

// The sample background (style_sample_paint) and the text in the font and
// style fitted to the rectangle less 2 pixels, with a tenth of the text's
// size as margin. A null font or an empty text leaves the background alone.
// The number of segments drawn.
int font_sample_paint(plat::Surface2D& surface, const plat::UiRect& rect, const std::uint8_t* font,
                      const TEXT_STYLE& style, const char* text);
