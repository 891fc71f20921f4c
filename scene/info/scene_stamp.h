// The identification block of a scene information record: who and what wrote
// the scene. The scene information record carries it; a new record and every
// save fill it anew.
#pragma once

#include <cstdint>

// The program's two version numbers, which scene headers, scene bodies and
// configuration files carry; the module sets them at start-up.
extern std::int32_t prog_version_numbers[2];

struct SCENE_INFO_STAMP {
  std::uint16_t product_code;          // product information of kind 8; 0 when none
  char owner[32];                      // registered owner, at most 19 characters
  char organisation[32];               // registered organisation, at most 19 characters
  char title_line[80];                 // the program's title line, at most 79 characters
  std::uint8_t file_version;           // the scene file version minus 170: 6
  std::uint8_t format_code;            // the body version code minus 13614: 24
  std::uint8_t program_version[2];     // low bytes of prog_version_numbers
  std::int32_t dos_texts;              // 0: the texts are Windows-1251
};

// Fills the block from the product information, the registered owner and
// organisation, the application record's title line and the version numbers.
void scene_info_stamp(SCENE_INFO_STAMP* stamp);
