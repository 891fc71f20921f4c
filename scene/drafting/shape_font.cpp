/*
 * Turns the bytes of a compiled AutoCAD shape font into one flat block in memory and runs the
 * shape programs in it to draw or measure text. The block is a head, then an index of number and
 * offset pairs, then the definitions, each a zero-ended name followed by its program. The loader
 * rewrites the file's index of sizes into offsets and runs the programs through Pen without
 * output, which checks them and yields the average advance. Drawing then looks up an entry, finds
 * its program past the name and runs it through the same Pen, now with a callback that receives
 * the segments.
 */
#include "scene/drafting/shape_font.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/msg.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "scene/drafting/draft_info.h"
#include "scene/drafting/draft_texts.h"

namespace {

constexpr char kSignature[] = "AutoCAD-86 shapes 1.0\r\n\x1a";
// The 21 characters of text plus CR, LF and 0x1A make 24; the literal's own closing zero is not
// compared.
constexpr std::size_t kSignatureSize = 24;
// The signature and three 16-bit words: first, last and count, at 24, 26 and 28.
constexpr std::size_t kMinFileSize = 30;
constexpr std::size_t kMaxOffset = 0xFFFD;
// Commands one shape may run, its subshapes included: depth alone does not
// bound shapes that call the next one hundreds of times per level.
constexpr long kStepBudget = 100000;
// The loader's own meaning of code 3.
constexpr int kNoMemory = DRAFT_ERR_OPEN;

// Assembled from bytes, low byte first, so the address need not be aligned.
std::int16_t get_i16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
std::uint16_t get_u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void put_u16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

// One shape of a font: its name's start and the end of its block.
struct ShapeSpan {
  const std::uint8_t* begin;
  const std::uint8_t* end;
};

// The block of index entry i. Offsets ascend in index order (the loader made
// them so); the last block ends within the largest definition a shape may have,
// which the loader checked every program against.
ShapeSpan shape_span(const std::uint8_t* font, int i, int count) {
  // Offsets count from the start of the index, not of the font, so the first block of a two-shape
  // font lies at offset 8, right after the two 4-byte entries.
  const std::uint8_t* index = font + SHAPE_HEAD_SIZE;
  const std::uint8_t* begin = index + get_u16(index + 4 * i + 2);
  const std::uint8_t* end = i + 1 < count ? index + get_u16(index + 4 * (i + 1) + 2) : begin + SHAPE_MAX_BYTES;
  return {begin, end};
}

// Read straight from the block: 19 here and 17 in find_entry must stay the places of count and
// last in SHAPE_FONT_HEAD, which the loader copies in whole.
int head_count(const std::uint8_t* font) { return get_i16(font + 19); }

// The entry of a raw shape number (code page 866 for characters), falling back
// to the font's last shape; -1 when neither is there.
int find_entry(const std::uint8_t* font, int number) {
  const int count = head_count(font), last = get_i16(font + 17);
  const std::uint8_t* index = font + SHAPE_HEAD_SIZE;
  int fallback = -1;
  for (int i = 0; i < count; ++i) {
    const int n = get_u16(index + 4 * i);
    if (n == number) return i;
    // An exact match later in the index still wins, so the fallback is only remembered here and
    // the scan goes on.
    if (n == last && fallback < 0) fallback = i;
  }
  return fallback;
}

// The program of entry i past its name; null when the name runs out of its block.
const std::uint8_t* program_of(const std::uint8_t* font, int i, const std::uint8_t** end) {
  const ShapeSpan s = shape_span(font, i, head_count(font));
  const void* zero = std::memchr(s.begin, 0, static_cast<std::size_t>(s.end - s.begin));
  if (!zero) return nullptr;
  // Left untouched when null is returned, so callers look at the program before they use the end.
  if (end) *end = s.end;
  return static_cast<const std::uint8_t*>(zero) + 1;
}

// Steps in half units for the 16 directions, anticlockwise from +x: 2 is a whole unit and 1 a
// half. Diagonals move a full unit on both axes, so they are longer than straight strokes.
const std::int8_t kDirX[16] = {2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1, 2, 2};
const std::int8_t kDirY[16] = {0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1};

// What a shape program did.
enum Outcome { RAN = 1, STOPPED = 0, BROKEN = -1 };

// The interpreter of shape programs, shared by drawing, measuring and the
// loader's check.
struct Pen {
  Pen(const std::uint8_t* f, int v, double x_scale, double y_scale, double sl, D_POINT at, DraftSegmentFn segment,
      void* data)
      : font(f), vertical(v), sx(x_scale), sy(y_scale), slant(sl), pos(at), fn(segment), user(data) {}
  const std::uint8_t* font;
  int vertical;
  double sx, sy, slant;
  // Changed by codes 3 and 4. Like the position, the pen state, the stack and the step count it
  // belongs to the whole run, so what a subshape changes stays changed for its caller.
  double scale = 1.0;
  D_POINT pos;
  DraftSegmentFn fn;
  void* user;
  bool down = true;
  bool follow_subshapes = true;  // off for the loader's first pass over each block alone
  D_POINT stack[SHAPE_STACK_DEPTH] = {};
  int stacked = 0;
  long steps = 0;

  // The position advances whether or not the pen is down, which is how a run without a callback
  // measures. Slant shifts x by the scaled height: with sx and sy 2, slant 0.25 and scale 1, a
  // move of (3, 4) goes 6 + 2 = 8 across and 8 up.
  bool move(double dx, double dy) {
    const D_POINT from = pos;
    pos.x += (dx * sx + dy * sy * slant) * scale;
    pos.y += dy * sy * scale;
    if (!down || !fn) return true;
    return fn(&from, &pos, user) != 0;
  }

  // The length of the command at p (its code included); 0 when it runs out.
  static std::ptrdiff_t command_length(const std::uint8_t* p, const std::uint8_t* end) {
    const std::ptrdiff_t room = end - p;
    std::ptrdiff_t n = 1;
    switch (*p) {
      case 3: case 4: case 7: n = 2; break;
      case 8: case 10: n = 3; break;
      case 11: n = 6; break;
      case 12: n = 4; break;
      case 9:
      case 13: {
        const int step = *p == 9 ? 2 : 3;
        // Codes 9 and 13 carry a list ended by a zero pair. For 9, 3, 4, 0, 0 the pair is found at
        // k = 3 and the length is 5. Code 13 has three bytes per item, so the whole item must fit
        // before stepping over it.
        for (std::ptrdiff_t k = 1;; k += step) {
          if (k + 2 > room) return 0;
          if (p[k] == 0 && p[k + 1] == 0) return k + 2;
          if (k + step > room) return 0;
        }
      }
      default: break;
    }
    return n <= room ? n : 0;
  }

  Outcome run(const std::uint8_t* p, const std::uint8_t* end, int depth) {
    bool skip_next = false;
    while (p < end) {
      // The count is shared with the subshapes, so it limits the total work and not that of one
      // level.
      if (++steps > kStepBudget) return BROKEN;
      const std::ptrdiff_t len = command_length(p, end);
      if (len == 0) return BROKEN;
      const std::uint8_t c = *p;
      // Passes over one whole command, operands included, after code 14 in horizontal text. An end
      // code in that place still ends the shape; otherwise the run would leave its block.
      if (skip_next) {
        skip_next = false;
        if (c == 0) return RAN;
        p += len;
        continue;
      }
      switch (c) {
        case 0: return RAN;
        case 1: down = true; break;
        case 2: down = false; break;
        // A zero divisor is ignored and the scale kept.
        case 3: if (p[1]) scale /= p[1]; break;
        case 4: scale *= p[1]; break;
        case 5:
          if (stacked == SHAPE_STACK_DEPTH) return BROKEN;
          // Only the position is saved; scale and pen state are not. Taking it back with code 6
          // jumps there without a segment.
          stack[stacked++] = pos;
          break;
        case 6:
          if (stacked == 0) return BROKEN;
          pos = stack[--stacked];
          break;
        case 7: {
          if (!follow_subshapes) break;
          // The first program runs at depth 0. This also ends shapes that call themselves,
          // directly or in a ring.
          if (depth + 1 > SHAPE_SUBSHAPE_DEPTH) return BROKEN;
          // The operand is a raw shape number and gets no code page conversion. A number the font
          // lacks runs its last shape through find_entry's fallback, and nothing is run when that
          // is absent too.
          const int i = find_entry(font, p[1]);
          const std::uint8_t* sub_end = nullptr;
          const std::uint8_t* sub = i < 0 ? nullptr : program_of(font, i, &sub_end);
          if (sub) {
            const Outcome r = run(sub, sub_end, depth + 1);
            if (r != RAN) return r;
          }
          break;
        }
        case 8:
          if (!move(static_cast<std::int8_t>(p[1]), static_cast<std::int8_t>(p[2]))) return STOPPED;
          break;
        case 9:
          // The bound leaves out the closing zero pair: with length 5 only k = 1 is drawn.
          for (std::ptrdiff_t k = 1; k + 2 < len; k += 2)
            if (!move(static_cast<std::int8_t>(p[k]), static_cast<std::int8_t>(p[k + 1]))) return STOPPED;
          break;
        case 14:
          // Code 14 marks the next command as meant for vertical text only.
          if (!vertical) skip_next = true;
          break;
        default:
          if (c >= 16) {
            // The high four bits are the length, the low four the direction. 0x39 is length 3 in
            // direction 9, (-2, -1) in half units, so it moves (-3, -1), the -1.5 being cut to -1.
            const int length = c >> 4, dir = c & 15;
            // Halved with the fraction dropped, towards zero.
            if (!move(kDirX[dir] * length / 2, kDirY[dir] * length / 2)) return STOPPED;
          }
          break;  // 10..13 arcs are passed over, 15 does nothing
      }
      p += len;
    }
    return BROKEN;  // ran off its block without an end
  }
};

void report_font_error(int error, const char* path) {
  msg_show(draft_font_error_text(error), path, 0);
}

}  // namespace

// Checks the head and the index only; no program is run. Blocks must start past the index, in
// ascending order and no further than the end of the data; equal offsets are allowed.
int shape_font_fits(const std::uint8_t* font, std::size_t length) {
  if (!font || length < SHAPE_HEAD_SIZE) return 0;
  const int count = head_count(font);
  // Must come before the loop, which reads the index entries.
  if (count < 1 || length < SHAPE_HEAD_SIZE + 4 * static_cast<std::size_t>(count)) return 0;
  const std::uint8_t* index = font + SHAPE_HEAD_SIZE;
  std::size_t previous = 4 * static_cast<std::size_t>(count);
  for (int i = 0; i < count; ++i) {
    const std::size_t offset = get_u16(index + 4 * i + 2);
    if (offset < previous || SHAPE_HEAD_SIZE + offset > length) return 0;
    previous = offset;
  }
  return 1;
}

SHAPE_FONT_HEAD shape_font_head(const std::uint8_t* font) {
  SHAPE_FONT_HEAD h;
  std::memcpy(&h, font, sizeof h);
  return h;
}

// The file's index holds number and size pairs, followed by the definitions in the same order.
// Returns a calloc block the caller owns, or null with the reason in *error; *size is written only
// on success.
std::uint8_t* shape_font_from_bytes(const std::uint8_t* bytes, std::size_t length, const char* file_name,
                                    std::size_t* size, char* name, std::size_t name_size, int* error) {
  auto fail = [error](int code) -> std::uint8_t* {
    if (error) *error = code;
    return nullptr;
  };
  if (error) *error = DRAFT_OK;
  if (length < kMinFileSize || std::memcmp(bytes, kSignature, kSignatureSize) != 0) return fail(DRAFT_ERR_DATA);
  const int first = get_i16(bytes + 24), last = get_i16(bytes + 26), count = get_i16(bytes + 28);
  if (first < 0 || last < 1 || count < 1 || last < first) return fail(DRAFT_ERR_DATA);
  const std::size_t index_size = 4 * static_cast<std::size_t>(count);
  // The subtraction cannot wrap, since the length was found to be at least kMinFileSize above.
  if (length - kMinFileSize < index_size) return fail(DRAFT_ERR_DATA);
  const std::uint8_t* index = bytes + kMinFileSize;
  std::size_t sum = 0;
  for (int i = 0; i < count; ++i) {
    const std::size_t n = get_u16(index + 4 * i + 2);
    if (n > SHAPE_MAX_BYTES) return fail(DRAFT_ERR_DATA);
    // Tested before this definition's size is added, so it limits where a block starts, not where
    // it ends: only starts are stored in the 16-bit offsets.
    if (SHAPE_HEAD_SIZE + index_size + sum > kMaxOffset) return fail(DRAFT_ERR_TOO_LARGE);
    sum += n;
  }
  // Three more bytes must follow the definitions; they are not copied.
  if (length - kMinFileSize - index_size < sum + 3) return fail(DRAFT_ERR_DATA);
  const std::size_t total = SHAPE_HEAD_SIZE + index_size + sum;
  auto* font = static_cast<std::uint8_t*>(std::calloc(1, total));
  if (!font) return fail(kNoMemory);
  auto refuse = [&](int code) {
    std::free(font);
    return fail(code);
  };
  std::uint8_t* out_index = font + SHAPE_HEAD_SIZE;
  // Sizes become running offsets: two shapes of 10 and 7 bytes get offsets 8 and 18, after an
  // index of 8 bytes.
  std::size_t offset = index_size;
  for (int i = 0; i < count; ++i) {
    put_u16(out_index + 4 * i, get_u16(index + 4 * i));
    put_u16(out_index + 4 * i + 2, static_cast<std::uint32_t>(offset));
    offset += get_u16(index + 4 * i + 2);
  }
  std::memcpy(out_index + index_size, index + index_size, sum);
  std::uint8_t above = 0, below = 0, modes = 0;
  if (first == 0) {
    if (count == 1) return refuse(DRAFT_ERR_NO_CHARS);
    // Shape 0 is the font's own: its name, then above, below, modes and a 0.
    const std::uint8_t* def = out_index + index_size;
    const std::size_t n = get_u16(index + 2);
    const void* zero = std::memchr(def, 0, n);
    const std::size_t name_length = zero ? static_cast<const std::uint8_t*>(zero) - def : n;
    // The 5 covers the name's zero, the three values and the closing 0, so a three-letter name
    // needs at least 8 bytes.
    if (!zero || name_length + 5 > n) return refuse(DRAFT_ERR_DATA);
    if (name && name_size) {
      // A longer name is cut to leave room for its zero.
      const std::size_t k = name_length < name_size - 1 ? name_length : name_size - 1;
      std::memcpy(name, def, k);
      name[k] = '\0';
    }
    above = def[name_length + 1];
    below = def[name_length + 2];
    modes = def[name_length + 3];
    if (above == 0 || def[name_length + 4] != 0) return refuse(DRAFT_ERR_DATA);
  } else if (name && name_size) {
    name[0] = '\0';
  }
  SHAPE_FONT_HEAD head{};
  std::snprintf(head.file_name, sizeof head.file_name, "%s", file_name ? file_name : "");
  head.first = static_cast<std::int16_t>(first);
  head.last = static_cast<std::int16_t>(last);
  head.count = static_cast<std::int16_t>(count);
  head.above = above;
  head.below = below;
  head.modes = modes;
  head.average_advance = 0;
  // The head has to be in place before any program runs, because subshape lookup reads the count
  // and last number from the block. It is copied again at the end, with the average added.
  std::memcpy(font, &head, sizeof head);
  // Every program must end inside its own block (checked alone first, with
  // each block's real size, so that the run with subshapes never leaves a
  // block), and the average advance is measured on the way.
  double advance = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // Shape 0 is skipped when present, as it holds the font's values and not a program.
    for (int i = first == 0 ? 1 : 0; i < count; ++i) {
      const std::uint8_t* def = out_index + get_u16(out_index + 4 * i + 2);
      const std::uint8_t* def_end = def + get_u16(index + 4 * i + 2);
      const void* zero = std::memchr(def, 0, static_cast<std::size_t>(def_end - def));
      if (!zero) return refuse(DRAFT_ERR_DATA);
      // Unit scale, horizontal, no slant and no callback: the x where the pen ends is the shape's
      // advance.
      Pen pen(font, 0, 1, 1, 0, D_POINT{0, 0, 0}, nullptr, nullptr);
      pen.follow_subshapes = pass == 1;
      if (pen.run(static_cast<const std::uint8_t*>(zero) + 1, def_end, 0) != RAN) return refuse(DRAFT_ERR_DATA);
      const int number = get_u16(out_index + 4 * i);
      const int code = number < 256 ? plat::cp866_to_1251(static_cast<unsigned char>(number)) : number;
      // Counted only in the second pass, when subshapes have added their moves. Shapes that end at
      // or left of their start add nothing.
      if (pass == 1 && code != 0 && pen.pos.x > 0) advance += pen.pos.x;
    }
  }
  // In units of the above height, over all index entries, shape 0 included: advances summing to 60
  // over 4 entries with above 10 give 1.5. It stays 0 for a font without shape 0, which has no
  // above value.
  head.average_advance = above ? advance / count / above : 0;
  std::memcpy(font, &head, sizeof head);
  if (size) *size = total;
  return font;
}

// The path is in code page 1251 and is converted for opening. A failure is shown to the user here
// as well as given in *error, so callers need no message of their own.
std::uint8_t* draft_load_text_block(const char* path, std::size_t* size, char* name, std::size_t name_size,
                                    int* error) {
  int code = DRAFT_OK;
  std::uint8_t* font = nullptr;
  const std::string native = plat::cp1251_to_utf8(path ? path : "");
  // Nothing a font may hold is larger than its offsets allow.
  const auto bytes = plat::read_file(native, 40u * 65536u);
  if (!bytes) {
    code = DRAFT_ERR_IO;
  } else {
    const std::string file(plat::path_file_name(path ? path : ""));
    font = shape_font_from_bytes(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), file.c_str(),
                                 size, name, name_size, &code);
  }
  if (error) *error = code;
  if (!font) report_font_error(code, path ? path : "");
  return font;
}

const std::uint8_t* shape_find(const std::uint8_t* font, int code, const std::uint8_t** end) {
  if (!font) return nullptr;
  // Index numbers below 256 are in code page 866 while callers pass 1251. Other codes are looked
  // up unchanged; a negative one matches no entry and gets the fallback.
  if (code >= 0 && code < 256) code = plat::cp1251_to_866(static_cast<unsigned char>(code));
  const int i = find_entry(font, code);
  return i < 0 ? nullptr : program_of(font, i, end);
}

namespace {

int draw_program(const std::uint8_t* font, const std::uint8_t* program, const std::uint8_t* end, int vertical,
                 double sx, double sy, double slant, D_POINT* pos, DraftSegmentFn fn, void* user) {
  // A missing program counts as drawn, with the position unchanged, so a line of text goes on past
  // it.
  if (!program) return 1;
  Pen pen(font, vertical, sx, sy, slant, *pos, fn, user);
  const Outcome r = pen.run(program, end, 0);
  // Only a stop by the callback gives 0, and then *pos keeps its old value. A broken program still
  // returns 1 and hands on the position it reached.
  if (r == STOPPED) return 0;
  *pos = pen.pos;
  return 1;
}

}  // namespace

int shape_draw(const std::uint8_t* font, int code, int vertical, double sx, double sy, double slant, D_POINT* pos,
               DraftSegmentFn fn, void* user) {
  if (code == 0 || !font) return 1;
  const std::uint8_t* end = nullptr;
  const std::uint8_t* program = shape_find(font, code, &end);
  return draw_program(font, program, end, vertical, sx, sy, slant, pos, fn, user);
}

// As shape_draw, but the number is matched against the index as it stands, without conversion from
// code page 1251.
int shape_draw_raw(const std::uint8_t* font, int number, int vertical, double sx, double sy, double slant,
                   D_POINT* pos, DraftSegmentFn fn, void* user) {
  if (number == 0 || !font) return 1;
  const int i = find_entry(font, number);
  const std::uint8_t* end = nullptr;
  const std::uint8_t* program = i < 0 ? nullptr : program_of(font, i, &end);
  return draw_program(font, program, end, vertical, sx, sy, slant, pos, fn, user);
}
