// Shape fonts: compiled stroke fonts loaded into font blocks, and texts drawn
// from them as line segments handed to a caller's segment callback.
//
// A font block is one allocation: a 32-byte head (file name, first and last
// shape number, shape count, above, below, modes, average advance), the index
// of 4 bytes a shape (u16 number, u16 offset of its definition from the
// index's start) and the definitions (a zero-terminated name, then the byte
// program). Shapes are numbered in code page 866; texts come in Windows-1251
// and are converted on the way.
//
// Failures: the loader answers null with an error code (DRAFT_ERR_DATA, _IO, _OPEN, _NO_CHARS, _TOO_LARGE) and
// names the file in its message; drawing answers 0 when the callback asked to
// stop, and a shape whose program breaks the rules (a jump outside its block,
// subshapes nested deeper than 16, more than 100,000 commands run for one
// shape, a fifth push, a pop of nothing) stops drawing that shape without an
// error; the loader refuses a font whose shapes break them drawn horizontally.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geom/kernel/vec.h"
#include "scene/drafting/draft_types.h"

enum : int {
  SHAPE_HEAD_SIZE = 32,
  SHAPE_NAME_SIZE = 15,
  SHAPE_MAX_BYTES = 2000,
  SHAPE_SUBSHAPE_DEPTH = 16,
  SHAPE_STACK_DEPTH = 4,
};

// Reads a shape file into a new font block (free it with std::free); its
// size in *size, the font's own name (shape 0) in name, cut to name_size.
// Null with *error set on failure.
std::uint8_t* draft_load_text_block(const char* path, std::size_t* size, char* name, std::size_t name_size,
                                    int* error);
// The same from bytes in memory; file_name is what the block records.
std::uint8_t* shape_font_from_bytes(const std::uint8_t* bytes, std::size_t length, const char* file_name,
                                    std::size_t* size, char* name, std::size_t name_size, int* error);
SHAPE_FONT_HEAD shape_font_head(const std::uint8_t* font);
// 1 when `length` bytes hold a font block's head and index with its offsets
// ascending inside them.
int shape_font_fits(const std::uint8_t* font, std::size_t length);

// The byte program of a character (1251 below 256), past its name; a missing
// character gives the shape numbered like the font's last shape. Null when
// neither exists. *end gets the end of the shape's block.
const std::uint8_t* shape_find(const std::uint8_t* font, int code, const std::uint8_t** end = nullptr);

// Draws one character from *pos (in/out). Without a callback the shape is
// only measured. 1, or 0 when the callback stopped.
int shape_draw(const std::uint8_t* font, int code, int vertical, double sx, double sy, double slant, D_POINT* pos,
               DraftSegmentFn fn, void* user);

// A shape by the font's own number (866 for characters), for characters that
// have no place in Windows-1251.
int shape_draw_raw(const std::uint8_t* font, int number, int vertical, double sx, double sy, double slant,
                   D_POINT* pos, DraftSegmentFn fn, void* user);

// One character or control sequence of a text: the pointer to its last byte;
// *special 1 when *code is a text symbol number (list 3), 2 when it is the
// font's own number of a character Windows-1251 lacks, else 0.
// "%%o" and "%%u" flip the toggles and give code 0.
const char* text_next_code(int* underline, int* special, int* code, const char* text, int* overline);

// Text symbol n of list 3 of the draft information at *pos (in/out).
int symbol_draw(const std::uint8_t* font, int vertical, double sx, double sy, double slant, D_POINT* pos,
                DraftSegmentFn fn, void* user, int symbol);

// The stroke programs of arrowheads and symbols (operations 1..5 over signed
// bytes; 127 or a byte below -126 ends a coordinate list, any other operation
// the program). Each point (x, y) in the definition's units goes to
// origin + (x * sx + y * sy * slant, y * sy); operation 5 moves the origin.
// 1, or 0 when the callback stopped.
int draft_stroke_program(const std::uint8_t* program, const std::uint8_t* end, double sx, double sy, double slant,
                         D_POINT* origin, DraftSegmentFn fn, void* user);

enum : int { TEXT_LINE_VERTICAL = 1, TEXT_LINE_FIXED = 2 };
// One line of text from *pos (in/out).
int text_line_draw(const std::uint8_t* font, const char* text, int flags, double width_unit, double height_unit,
                   double slant, double spacing, D_POINT* pos, DraftSegmentFn fn, void* user);

// The advance of a text line at unit scale (width unit and height unit 1, no
// slant or spacing): the pen's x at its end.
double text_line_advance(const std::uint8_t* font, const char* text);

// A one-line or multi-line text in a text style (drafting size factor applied).
int draft_draw_styled_text(const std::uint8_t* font, const TEXT_STYLE* style, const char* text, DraftSegmentFn fn,
                           void* user);
// A text block in a style with a font block, through the placement (null:
// in the text's own frame). 1 drawn, 0 when the callback stopped, -1 when
// there is nothing to draw (no font block that holds a font, no text block,
// no memory).
int draft_draw_text_blocks(std::int32_t font, std::int32_t text, const TEXT_STYLE* style, const MAT4* placement,
                           DraftSegmentFn fn, void* user);
// A Text object's text through its placement; 0 without a font or text.
int draft_draw_text_object(const TEXT_REC* text, DraftSegmentFn fn, void* user);
// What a Note draws: its leader, the segment from its first point (the target)
// to its second (where the leader meets the text), both in the model, then its
// text in its style through its placement. 0 when the callback stopped; the
// leader alone without a font or text.
int draft_draw_note_object(const NOTE_REC* note, DraftSegmentFn fn, void* user);
