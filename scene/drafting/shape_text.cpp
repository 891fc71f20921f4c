// Texts drawn from shape fonts: control sequences, text symbols, lines, styled
// multi-line texts and Text objects.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/containers/blist.h"
#include "geom/kernel/mat4.h"
#include "platform/text/codepage.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Up to three digits from p; their count in *used.
int read_number(const char* p, int* used) {
  // Without a digit the answer is 0 with *used 0. Three digits cap it at 999, so "1234" gives 123
  // and leaves the 4 to the text.
  int n = 0, k = 0;
  while (k < 3 && is_digit(p[k])) n = n * 10 + (p[k++] - '0');
  *used = k;
  return n;
}

// How a code is to be read: as a character of the text, as a number in the symbols list, or as the
// font's own shape number. draw_code chooses by it.
enum : int { CODE_CHARACTER = 0, CODE_SYMBOL = 1, CODE_FONT_OWN = 2 };

}  // namespace

// The returned pointer rests on the last byte used, so the caller's ++p reaches the next
// character: for "%%065A" it is the 5. A code of 0 with CODE_CHARACTER tells the caller that there
// is nothing to draw.
const char* text_next_code(int* underline, int* special, int* code, const char* text, int* overline) {
  *special = CODE_CHARACTER;
  *code = static_cast<unsigned char>(text[0]);
  // The tests run left to right and stop at the terminator, so nothing past it is read. "%%" at
  // the very end of a text counts as two plain percent signs.
  if (text[0] != '%' || text[1] != '%' || text[2] == '\0') return text;
  const char c = text[2];
  switch (c) {
    case '%': *code = '%'; return text + 2;
    // Symbol 0 is a real symbol, so code 0 means nothing to draw only together with
    // CODE_CHARACTER.
    case 'd': case 'D': *special = CODE_SYMBOL; *code = 0; return text + 2;
    case 'p': case 'P': *special = CODE_SYMBOL; *code = 1; return text + 2;
    case 'c': case 'C': *special = CODE_SYMBOL; *code = 2; return text + 2;
    case 'o': case 'O': *overline = !*overline; *code = 0; return text + 2;
    case 'u': case 'U': *underline = !*underline; *code = 0; return text + 2;
    // "%%s12" is symbol 12 and ends on the 2; without digits it is symbol 0 and ends on the s.
    case 's': case 'S': {
      int used = 0;
      *special = CODE_SYMBOL;
      *code = read_number(text + 3, &used);
      return text + 2 + used;
    }
    default: break;
  }
  // An unknown sequence gives up only its first percent sign; the next call starts at the second
  // and finds plain characters.
  if (!is_digit(c)) return text;
  int used = 0;
  const int n = read_number(text + 2, &used);
  // Numbers below 256 are code page 866, and the trip there and back shows whether 1251 has the
  // character. 128 becomes 192, the Cyrillic capital A in both; 196, a box-drawing line, has no
  // place in 1251 and stays the font's own number.
  if (n < 256) {
    const int in_1251 = plat::cp866_to_1251(static_cast<unsigned char>(n));
    // A character without a place in 1251 keeps the font's own number.
    if (plat::cp1251_to_866(static_cast<unsigned char>(in_1251)) == n) {
      *code = in_1251;
    } else {
      *special = CODE_FONT_OWN;
      *code = n;
    }
  } else {
    *code = n;
  }
  return text + 1 + used;
}

int draft_stroke_program(const std::uint8_t* program, const std::uint8_t* end, double sx, double sy, double slant,
                         D_POINT* origin, DraftSegmentFn fn, void* user) {
  // p runs once through operations and lists; next() leaves it behind a list's end byte, where the
  // next operation stands.
  const std::uint8_t* p = program;
  // This leaves -126 to 126 for coordinates.
  auto ends_list = [](std::int8_t b) { return b == 127 || b < -126; };
  // Slant pushes a point sideways by its height: y 10, sy 1 and slant 0.5 move it 5 to the right.
  // *origin is read afresh for each point, so lists after an operation 5 start from the moved one.
  auto point = [&](std::int8_t x, std::int8_t y) {
    return D_POINT{origin->x + x * sx + y * sy * slant, origin->y + y * sy, origin->z};
  };
  // The next point of a list, or false at its end (the end byte consumed).
  auto next = [&](D_POINT* out) {
    if (p >= end) return false;
    const auto x = static_cast<std::int8_t>(*p++);
    if (ends_list(x) || p >= end) return false;
    const auto y = static_cast<std::int8_t>(*p++);
    if (ends_list(y)) return false;
    *out = point(x, y);
    return true;
  };
  while (p < end) {
    const std::uint8_t op = *p++;
    if (op < 1 || op > 5) return 1;
    // Takes exactly one point and no end byte: the byte behind it is already the next operation.
    if (op == 5) {
      D_POINT to;
      if (!next(&to)) return 1;
      *origin = to;
      continue;
    }
    D_POINT a, b, first;
    // Separate segments from pairs of points; a last point without a partner is dropped.
    if (op == 1) {
      while (next(&a) && next(&b))
        if (!fn(&a, &b, user)) return 0;
      continue;
    }
    // An empty list draws nothing, and its end byte is already consumed.
    if (!next(&first)) continue;
    a = first;
    while (next(&b)) {
      if (!fn(&a, &b, user)) return 0;
      a = b;
    }
    // Operations 3 and 4 close the line back to its first point, 2 leaves it open. A single point
    // closes with a segment of length zero.
    if (op != 2 && !fn(&a, &first, user)) return 0;
  }
  return 1;
}

int symbol_draw(const std::uint8_t* font, int vertical, double sx, double sy, double slant, D_POINT* pos,
                DraftSegmentFn fn, void* user, int symbol) {
  // The stroke program follows a 17-byte head. A missing or shorter definition counts as drawn and
  // leaves the pen where it was.
  std::uint8_t def[DRAFT_WORK_SIZE];
  std::int32_t length = 0;
  if (!draft_get_item(DRAFT_LIST_SYMBOLS, symbol, def, &length) || length < 17) return 1;
  const auto b = [&def](int at) { return static_cast<std::int8_t>(def[at]); };
  const int units = def[9];
  const std::uint8_t above = font ? shape_font_head(font).above : 0;
  // Brings the symbol to the font's capital height: 21 above and a symbol of 7 units give a factor
  // of 3.
  const double factor = above && units ? static_cast<double>(above) / units : 1.0;
  const double fx = sx * factor, fy = sy * factor;
  // A symbol whose flag is zero stays upright in slanted text.
  const double s = def[10] ? slant : 0.0;
  // Vertical text shifts the pen before the strokes and again after them, by different offsets;
  // horizontal text only advances it afterwards.
  if (vertical) {
    pos->x -= b(13) * fx;
    pos->y -= b(14) * fy;
  }
  // The strokes move a copy, so an operation 5 does not disturb the advance, which comes from the
  // head alone.
  D_POINT origin = *pos;
  if (!draft_stroke_program(def + 17, def + length, fx, fy, s, &origin, fn, user)) return 0;
  if (vertical) {
    pos->x += b(15) * fx;
    pos->y += b(16) * fy;
  } else {
    pos->x += b(11) * fx;
    pos->y += b(12) * fy;
  }
  return 1;
}

namespace {

int draw_code(const std::uint8_t* font, int special, int code, int vertical, double sx, double sy, double slant,
              D_POINT* pos, DraftSegmentFn fn, void* user) {
  if (special == CODE_SYMBOL) return symbol_draw(font, vertical, sx, sy, slant, pos, fn, user, code);
  if (special == CODE_FONT_OWN) return shape_draw_raw(font, code, vertical, sx, sy, slant, pos, fn, user);
  return shape_draw(font, code, vertical, sx, sy, slant, pos, fn, user);
}

}  // namespace

int text_line_draw(const std::uint8_t* font, const char* text, int flags, double width_unit, double height_unit,
                   double slant, double spacing, D_POINT* pos, DraftSegmentFn fn, void* user) {
  if (!font || !text) return 1;
  const SHAPE_FONT_HEAD head = shape_font_head(font);
  const int vertical = flags & TEXT_LINE_VERTICAL;
  // Without a capital height the cell would be 0 wide, so fixed pitch is then left off.
  const bool fixed = (flags & TEXT_LINE_FIXED) && head.above != 0;
  const double cell = head.average_advance * width_unit * head.above;
  const double start_x = pos->x;
  // Both toggles start off on each call, so underlining does not carry over from one line of a
  // text to the next.
  int underline = 0, overline = 0;
  for (const char* p = text; *p; ++p) {
    int special = 0, code = 0;
    p = text_next_code(&underline, &special, &code, p, &overline);
    if (code == 0 && special == CODE_CHARACTER) continue;
    // A carriage return goes back to the line's start at the same height, so what follows is drawn
    // over it.
    if (code == 13 && special == CODE_CHARACTER) {
      pos->x = start_x;
      continue;
    }
    const D_POINT start = *pos;
    double sx = width_unit;
    if (fixed && !vertical) {
      D_POINT probe = start;
      draw_code(font, special, code, vertical, sx, height_unit, slant, &probe, nullptr, nullptr);
      const double width = probe.x - start.x;
      // Only characters wider than the cell are squeezed: width 20 in a cell of 16 gives 0.8 of
      // the width unit. Narrower ones keep their width.
      if (width > cell && width > 0) sx *= cell / width;
    }
    if (!draw_code(font, special, code, vertical, sx, height_unit, slant, pos, fn, user)) return 0;
    // The column keeps its x wherever the shape left the pen.
    if (vertical) {
      pos->y -= spacing;
      pos->x = start.x;
    } else if (fixed) {
      // Counted from the character's start and not from the pen, so wide and narrow ones take the
      // same room.
      pos->x = start.x + cell + spacing;
    } else {
      pos->x += spacing;
    }
    if (!fn) continue;
    // Drawn character by character up to the new pen position, spacing included, so the pieces of
    // horizontal text join into one line.
    if (overline) {
      const double y = start.y + (head.above + 2) * height_unit;
      const D_POINT a{start.x, y, start.z}, b{pos->x, y, start.z};
      if (!fn(&a, &b, user)) return 0;
    }
    if (underline) {
      const double y = start.y - head.below * height_unit;
      const D_POINT a{start.x, y, start.z}, b{pos->x, y, start.z};
      if (!fn(&a, &b, user)) return 0;
    }
  }
  return 1;
}

double text_line_advance(const std::uint8_t* font, const char* text) {
  D_POINT pos{0, 0, 0};
  text_line_draw(font, text, 0, 1.0, 1.0, 0.0, 0.0, &pos, nullptr, nullptr);
  return pos.x;
}

int draft_draw_styled_text(const std::uint8_t* font, const TEXT_STYLE* style, const char* text, DraftSegmentFn fn,
                           void* user) {
  if (!font || !style || !text) return 1;
  const SHAPE_FONT_HEAD head = shape_font_head(font);
  const TEXT_STYLE st = *style;
  const double h = st.height * draft_text_height();
  // Scales the font so that capitals come out h high: h 3.5 with 21 units above gives 1/6 for each
  // unit.
  const double unit = head.above ? h / head.above : h;
  const double width_unit = unit * st.width_factor / 100.0;
  // This is the tangent of the oblique angle: 15 degrees give about 0.268, 0 practically none.
  const double slant = 1.0 / std::tan((90.0 - st.oblique) * 3.141592653589793 / 180.0);
  const double spacing = st.spacing * h / 100.0;
  // A font whose modes are 0 is drawn horizontally even when the style asks for vertical.
  const bool vertical = (st.flags & TEXT_STYLE_VERTICAL) && head.modes;
  const double gap = st.line_spacing * h / 100.0;
  // Columns step right by the capital height in width units, lines step down by capitals plus
  // descenders: 21 + 7 units of 1/6 make 4.67 before the gap.
  const double step = vertical ? head.above * width_unit + gap : (head.above + head.below) * unit + gap;
  const int flags = (st.flags & TEXT_STYLE_FIXED_PITCH ? TEXT_LINE_FIXED : 0) | (vertical ? TEXT_LINE_VERTICAL : 0);
  const char* lines[DRAFT_TEXT_MAX_LINES] = {};
  draft_text_split_lines(text, lines);
  D_POINT pos{0, 0, 0};
  const D_POINT start = pos;
  for (const char* line : lines) {
    if (!line) break;
    if (!text_line_draw(font, line, flags, width_unit, unit, slant, spacing, &pos, fn, user)) return 0;
    if (vertical) {
      pos.x += step;
      pos.y = start.y;
    } else {
      pos.y -= step;
      pos.x = start.x;
    }
  }
  return 1;
}

namespace {

struct Placed {
  MAT4 m;
  DraftSegmentFn fn;
  void* user;
};

// Hands on the caller's answer, so a stop passes through the placement unchanged.
int placed_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* p = static_cast<Placed*>(user);
  D_POINT ma, mb;
  mat4_xform_point(&p->m, a, &ma);
  mat4_xform_point(&p->m, b, &mb);
  return p->fn(&ma, &mb, p->user);
}

// A block of the fonts list: any other number read as a font would be read
// past its end.
bool is_font_block(std::int32_t block) {
  if (!drafting_state.draft_info || block == 0) return false;
  for (std::int32_t b = drafting_state.draft_info->lists[DRAFT_LIST_FONTS].first; b;) {
    if (b == block) return true;
    const BLIST_LINKS* links = blist_links(&drafting_state.draft_info->blocks, b);
    b = links ? links->next : 0;
  }
  return false;
}

}  // namespace

int draft_draw_text_blocks(std::int32_t font_block, std::int32_t text_block, const TEXT_STYLE* style,
                           const MAT4* placement, DraftSegmentFn fn, void* user) {
  // The font number is checked against the list before its bytes are fetched, and the block's
  // index before anything is drawn from it.
  if (!style || !is_font_block(font_block) || text_block == 0) return -1;
  std::int32_t font_length = 0, length = 0;
  const std::uint8_t* font = draft_font_bytes(font_block, &font_length);
  std::uint8_t* bytes = draft_block_copy(text_block, &length);
  // Stays -1 unless the drawing is reached, whichever step before it fails.
  int drawn = -1;
  if (font && bytes && shape_font_fits(font, static_cast<std::size_t>(font_length))) {
    // Zero and mark behind the copy, so that a block missing either still ends.
    char* chars = static_cast<char*>(std::calloc(1, static_cast<std::size_t>(length) + 2));
    if (chars) {
      std::memcpy(chars, bytes, static_cast<std::size_t>(length));
      // For a length of 5 the text fills bytes 0 to 4, calloc's zero stands at 5 and the mark at
      // 6.
      chars[length + 1] = DRAFT_TEXT_LIST_MARK;
      const TEXT_STYLE st = *style;
      if (placement) {
        Placed placed{*placement, fn, user};
        drawn = draft_draw_styled_text(font, &st, chars, placed_segment, &placed);
      } else {
        drawn = draft_draw_styled_text(font, &st, chars, fn, user);
      }
      std::free(chars);
    }
  }
  std::free(bytes);
  return drawn;
}

int draft_draw_text_object(const TEXT_REC* text, DraftSegmentFn fn, void* user) {
  if (!text) return 0;
  const TEXT_REC t = *text;
  const MAT4 placement = t.placement;
  // Both a stop (0) and nothing to draw (-1) answer 0 here.
  return draft_draw_text_blocks(t.font, t.text, &t.style, &placement, fn, user) == 1;
}

int draft_draw_note_object(const NOTE_REC* note, DraftSegmentFn fn, void* user) {
  if (!note) return 0;
  const NOTE_REC n = *note;
  const D_POINT target = n.points[0], attach = n.points[1];
  if (!fn(&target, &attach, user)) return 0;
  const MAT4 placement = n.placement;
  // Nothing to draw (-1) counts as success, because the leader is already out; only a stop gives
  // 0.
  return draft_draw_text_blocks(n.font, n.text, &n.style, &placement, fn, user) != 0;
}
