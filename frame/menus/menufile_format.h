// The menu file's bytes as records: the header, the image lists (bitmap files
// of 16 x 15 pictures), the table of the lists a file refers to, the user's
// own menu items, the changes to built-in items, and the panel records. Reading
// checks every length and count against the bytes left before it allocates;
// writing gives back the same bytes for the same records.
//
// Layout (little-endian): "J7MenuFile V" and the version in 3 bytes ("3", NUL,
// NUL); then the sections, each ended by a 32-bit 0 (the panels by a byte 0).
// A string is one byte n = length + 1 (never 0), the text and a NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int MENUFILE_VERSION = 3;
constexpr std::size_t MENUFILE_HEADER_SIZE = 15;
constexpr int MENUFILE_TEXT_MAX = 254;  // longer texts are written cut
constexpr int MENUFILE_MAX_DEPTH = 64;  // panel records nest at most this deep

// Panel record flags that decide its fields.
enum : std::uint16_t {
  MF_PANEL_COMMAND = 0x0001,
  MF_PANEL_SUBMENU = 0x0002,
  MF_PANEL_TOP = 0x0010,
  MF_PANEL_IMAGES = 0x0400,
};
// Item change flags2 that decide its fields.
enum : std::uint16_t { MF_CHANGE_IMAGES = 0x0020, MF_CHANGE_KEY = 0x0040, MF_CHANGE_STATUS = 0x0100 };

// Why reading stopped: the field of the notice text (0 cannot open, 1 damaged,
// 2 unsupported version); -1 read to the end.
enum MenuFileFault : int { MF_OK = -1, MF_CANNOT_OPEN = 0, MF_DAMAGED = 1, MF_UNSUPPORTED = 2 };

// A picture in a list of the file's table: list number (0 none) and position.
struct MF_IMAGE_REF {
  std::int32_t list = 0;
  std::int32_t position = 0;
};

struct MF_IMAGE_LIST {
  std::int32_t id = 0;
  std::string bitmap;  // the bitmap file's bytes
  int width = 0;       // its width in pixels (a multiple of 16)
};

struct MF_LIST_ENTRY {
  std::int32_t number = 0;  // 1, 2, 3 ... in order
  std::int32_t id = 0;      // an image list of the file, or 0 for a built-in one
  std::string name;         // id 0: the built-in list's name
};

struct MF_USER_ITEM {
  std::int32_t menu_id = 0;
  std::uint32_t mask = 0;
  std::string status, command;
  std::uint16_t key = 0;
  std::int32_t hook_id = 0;
  MF_IMAGE_REF image1, image2;
};

struct MF_ITEM_CHANGE {
  std::int32_t menu_id = 0;
  std::uint32_t mask = 0;
  std::uint16_t flags2 = 0;
  std::string status;  // with MF_CHANGE_STATUS
  std::uint16_t key = 0;  // with MF_CHANGE_KEY
  MF_IMAGE_REF image1, image2;  // with MF_CHANGE_IMAGES
};

struct MF_PANEL_RECORD {
  std::string name, caption;
  std::uint16_t flags = 0;
  std::uint8_t link = 0;  // top records: the panel had a window
  MF_IMAGE_REF image1, image2;
  std::string command;    // with MF_PANEL_COMMAND, or MF_PANEL_SUBMENU in version 3
  std::int32_t value_a = 0, value_b = 0;
  std::vector<MF_PANEL_RECORD> children;  // with MF_PANEL_SUBMENU or MF_PANEL_TOP
};

struct MF_CONTENTS {
  int version = MENUFILE_VERSION;
  std::vector<MF_IMAGE_LIST> lists;
  std::vector<MF_LIST_ENTRY> table;
  std::vector<MF_USER_ITEM> users;
  std::vector<MF_ITEM_CHANGE> changes;
  std::vector<MF_PANEL_RECORD> panels;
};

// The header's version: 1 to 3; MF_DAMAGED for a wrong signature or a third
// version byte that is not NUL, MF_UNSUPPORTED for another number.
int menufile_header_version(const std::string& bytes, int* version);
void menufile_header_bytes(std::string& out);

// Reads sections 1 to 4 (the header checked first). What was read before a
// fault stays in out; *panels_at is where section 5 starts. MF_OK or the fault.
int menufile_parse_head(const std::string& bytes, MF_CONTENTS& out, std::size_t* panels_at);
// Reads section 5 from a position, for a file of that version: true when it
// ends with its byte 0 inside the bytes and no record nests deeper than
// MENUFILE_MAX_DEPTH (*too_deep says when that was the fault).
bool menufile_parse_panels(const std::string& bytes, std::size_t at, int version,
                           std::vector<MF_PANEL_RECORD>& out, bool* too_deep = nullptr);
// The whole file, version 3, texts cut to MENUFILE_TEXT_MAX characters.
std::string menufile_serialize(const MF_CONTENTS& contents);
