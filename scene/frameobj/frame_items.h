// Frame objects: many small primitives (lines above all) packed as items of
// one chunked byte stream instead of one object each. An item is, packed and
// little-endian: type code (i32), colour (u16), line type (u8), width (f32),
// the header's attribute byte (u8), then the primitive's type data (its
// registered data size). Items carry no layer: what is made of them takes
// the Frame's. A Frame holds at most 32,000 items.
//
// Reading goes through one process-wide cursor (main thread, one Frame at a
// time). A damaged item (a type outside Point, Line, Circle and Arc, or data
// that runs past the stream's bytes) ends the reading with read failure 10.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/kernel/vec.h"

struct ENT_HEADER;
struct ENT_LIST;
struct FRAME_DATA;

constexpr int FRAME_ITEM_HEAD = 12;
constexpr std::int16_t FRAME_ITEM_LIMIT = 32000;

struct FRAME_ITEM {
  std::int32_t type;  // the object type index
  int colour;
  std::uint8_t line_type;
  float width;
  std::uint8_t attribute;
  std::uint8_t data[BSTREAM_RECORD_PAYLOAD];
};

// Sets the cursor to the first item of the Frame whose type data is given.
void stream_begin_items(const FRAME_DATA* frame);
// 1 with the next item, 0 at the end or on a damaged item (read failure 10).
int stream_read_item(std::int32_t* type, int* colour, std::uint8_t* line_type, float* width,
                     std::uint8_t* attribute, void* data);
int stream_read_item(FRAME_ITEM* item);
// The item count of a Frame's stream as far as its items can be read.
std::int32_t frame_item_count(const FRAME_DATA* frame);

// Appends a Line item with the drawing attributes of the source object's
// header and adds 1 to count; 0 when the stream cannot grow or holds 32,000.
int frame_append_line(BSTREAM* stream, const D_POINT* start, const D_POINT* end, const ENT_HEADER* source,
                      std::int16_t* count);
// Appends a Line, Circle or Arc object as an item with its header's drawing
// attributes and adds 1 to count; 0 for another type, when the stream cannot
// grow or when it holds 32,000.
int frame_append_object(BSTREAM* stream, const ENT_HEADER* source, std::int16_t* count);
// A new Frame (not linked anywhere) that takes the stream's chunks (the
// caller's header is emptied, count set to 0) with identity placement, its
// extents, the colour and attribute byte; null (the stream freed) when it
// cannot be made.
ENT_HEADER* frame_from_stream(BSTREAM* stream, std::int16_t* count, std::uint8_t colour, std::uint8_t attribute);
// Count 0: nothing, 1. Otherwise a new Frame takes the stream's chunks (the
// caller's header is emptied, count set to 0) with identity placement, its
// extents, the colour and attribute byte, and joins the selection list; 0
// (the stream freed) when it cannot be made.
int frame_flush(BSTREAM* stream, std::int16_t* count, std::uint8_t colour, std::uint8_t attribute);
// Every item as an object (the Frame's layer, moved by its placement)
// appended to out; 0 for another type or when an object cannot be made
// (what this call appended is destroyed again).
int frame_explode(ENT_HEADER* frame, ENT_LIST* out);
