// The scene object: one allocation holding the header ENT_HEADER and, behind
// it at ENT_DATA_OFFSET, the data of the object's type (o_types.h). The header
// keeps the fields in their documented order with native pointers.
#pragma once

#include <cstddef>
#include <cstdint>

struct ENT_HEADER;
struct OBJ_EXT;

// The link pair of one slot of the object lists (geom/model/o_list.h).
struct ENT_LINKS {
  ENT_HEADER* next;
  ENT_HEADER* prev;
};

// A position in a display list: the chunk and the offset of the first record,
// and the chunk's serial when the position was taken (0: not kept, the chunk
// is trusted while its list holds it).
struct DL_POS {
  void* chunk;
  std::uint16_t offset;
  std::uint32_t serial;
};

// Special attribute values.
constexpr std::uint8_t COLOUR_TEMP = 240;
constexpr std::uint8_t COLOUR_TEMP2 = 241;
constexpr std::uint8_t COLOUR_BY_LAYER = 242;
constexpr std::uint8_t COLOUR_BY_BLOCK = 243;
constexpr std::uint8_t LAYER_NONE = 255;  // also "line type by layer"

// Bits of flags.
enum : std::uint32_t {
  ENT_BOX_DISPLAY = 0x80,    // drawn as an instance through its placement
  ENT_HIDDEN = 0x100,
  ENT_EDGES_ONLY = 0x200,
  ENT_NO_EXT_BLOCK = 0x400,  // read from a file older than the extension block
  ENT_HIDDEN_SEL = 0x2000,   // skipped by a walk with a hidden selector
  ENT_EDGES_SEL = 0x8000,    // edges only under a hidden selector
  ENT_ENTRIES_HIDDEN = 0x10000,  // display entries hidden by a silent erase
};
// Bits of flags2.
enum : std::uint16_t {
  ENT2_KEEP = 0x01,  // stays in the scene when the command would delete it
  ENT2_SELECTED = 0x02,
  ENT2_MARKER = 0x04,  // highlighted
  ENT2_REVERSED_PATH = 0x20,
  ENT2_REVERSED = 0x100,
  ENT2_CHANGED = 0x200,  // the change marking's mark (obj_set_modified)
};

struct ENT_HEADER {
  ENT_LINKS links[3];
  std::int32_t type;         // the column of the method table
  std::uint8_t layer;        // 255 none: the owner's layer
  std::uint8_t colour;       // 242 by layer, 243 by block
  std::uint8_t line_type;    // 255 by layer
  float line_scale;          // line-type scale, 0 by layer (the walk's "width")
  std::uint8_t line_width;   // 0 by layer (the walk's extra attribute)
  std::int32_t attr_set;     // 0 none
  ENT_HEADER* owner;         // the composite whose member list holds it; null in the scene list
  std::uint32_t flags;
  std::uint16_t flags2;
  std::uint8_t* blob;        // a block that begins with its own 16-bit length; null none
  OBJ_EXT* ext;
  std::uint32_t handle;      // shared record in the handle table; 0 none
  DL_POS view_pos[4];
  DL_POS render_pos;
};

// Clears bits of a flag word, writing only when one is set: walks over many
// objects then leave the record's cache line clean, with nothing to write back.
template <typename Word>
inline void ent_clear_bits(Word& word, std::uint32_t bits) {
  if (word & bits) word = static_cast<Word>(word & ~bits);
}

// The type data starts here, aligned for any member it may hold.
constexpr std::size_t ENT_DATA_OFFSET = (sizeof(ENT_HEADER) + alignof(std::max_align_t) - 1) /
                                        alignof(std::max_align_t) * alignof(std::max_align_t);

inline void* ent_data(ENT_HEADER* e) { return reinterpret_cast<std::uint8_t*>(e) + ENT_DATA_OFFSET; }
inline const void* ent_data(const ENT_HEADER* e) {
  return reinterpret_cast<const std::uint8_t*>(e) + ENT_DATA_OFFSET;
}
template <typename T>
inline T* ent_data_as(ENT_HEADER* e) {
  return static_cast<T*>(ent_data(e));
}
template <typename T>
inline const T* ent_data_as(const ENT_HEADER* e) {
  return static_cast<const T*>(ent_data(e));
}
