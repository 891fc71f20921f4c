// The object extension record: optional extra data hung on an object header,
// each section present only when its mask bit is set and each kept in a pool
// of fixed-size items: the materials (list 2) and texture mappings (list 4)
// of the object's parts, keyed items of 16 bytes (list 1), a style number, a
// link, the mapping defaults (15-byte render info) and a 120-byte record.
//
// For editing, the part sections unpack into a flat work record (one slot per
// part, EXT_WORK, from a pool of five) and pack back as differences from part 0.
// A user of the pool that finds no free record reports 13004 and answers 0.
#pragma once

#include <cstdint>

#include "core/params/rendinfo.h"

struct BFS;
struct ENT_HEADER;

enum : std::uint32_t {
  EXT_LIST1 = 0x01,
  EXT_LIST2 = 0x02,   // material of part key
  EXT_LIST4 = 0x04,   // texture mapping of part key
  EXT_LINK = 0x100,
  EXT_REC15 = 0x200,  // mapping defaults
  EXT_STYLE = 0x400,
  EXT_REC120 = 0x800,  // a light record
};

constexpr int EXT_PARTS = 256;
constexpr std::uint8_t EXT_FREE_KEY = 255;
constexpr int EXT_LIST1_DATA = 16;
constexpr int EXT_REC120_SIZE = 120;

struct EXT_ITEM {
  EXT_ITEM* next;
  std::uint8_t key;  // 255: a free item
};
// The item's data follows the item head.
inline std::uint8_t* ext_item_data(EXT_ITEM* item) { return reinterpret_cast<std::uint8_t*>(item + 1); }

struct OBJ_EXT {
  std::uint32_t mask;
  void* link;
  std::int16_t style;  // > 0 style-table index; < 0 minus a number the table does not know
  REND_INFO* rec15;
  std::uint8_t* rec120;
  EXT_ITEM* list1;
  EXT_ITEM* list2;
  EXT_ITEM* list4;
};

struct EXT_WORK {
  std::int32_t state;  // -1 after unpacking
  REND_INFO defaults;
  std::int32_t part_count;  // -1 while free in the pool
  std::int16_t style;
  std::uint8_t own[EXT_PARTS];
  std::uint8_t list1[EXT_PARTS];
  std::int32_t third[EXT_PARTS];
  std::int32_t material[EXT_PARTS];
  TEX_MAP mapping[EXT_PARTS];
  std::int32_t user[EXT_PARTS];
};

int ext_pools_init();
void ext_pools_free();
// The work-record pool: five records and the process-wide one (made by the work memory).
void ext_work_pool_create();
void ext_work_pool_destroy();

OBJ_EXT* ext_get(const ENT_HEADER* object, std::uint32_t bits);
OBJ_EXT* ext_set_bits(ENT_HEADER* object, std::uint32_t bits);
void ext_clear_bits(std::uint32_t bits, ENT_HEADER* object);
void ext_free(ENT_HEADER* object);
int ext_has_parts(const ENT_HEADER* object);
void* ext_get_link(const ENT_HEADER* object);
void ext_set_link(ENT_HEADER* object, void* link);
void ext_set_style(ENT_HEADER* object, int number);
int ext_get_style(const ENT_HEADER* object);
// The style-table index of a positive stored value, else 0.
int ext_get_style_entry(const ENT_HEADER* object);
REND_INFO* ext_get_rec15(const ENT_HEADER* object);
void ext_set_rec15(ENT_HEADER* object, const REND_INFO* record);
// The render info attached to the object (its mapping defaults, section
// 0x200), else the process-wide default record; never null.
const REND_INFO* rend_info_of_object(const ENT_HEADER* object);
std::uint8_t* ext_get_rec120(const ENT_HEADER* object);
void ext_set_rec120(ENT_HEADER* object, const std::uint8_t* record);

// Sections of the keyed lists: EXT_LIST1, EXT_LIST2 or EXT_LIST4.
EXT_ITEM* ext_list_find(const ENT_HEADER* object, std::uint32_t section, int key);
void* ext_list_data(const ENT_HEADER* object, std::uint32_t section, int key);
const std::int32_t* ext_list_value(const ENT_HEADER* object, int key);
// Null data removes the item.
int ext_list_put(int key, std::uint32_t section, ENT_HEADER* object, const void* data);
int ext_list2_put(ENT_HEADER* object, std::int32_t value, int key);
void ext_list_remove(ENT_HEADER* object, int key, std::uint32_t section);
void ext_list_clear(ENT_HEADER* object, std::uint32_t section);
int ext_list_read(const ENT_HEADER* object, std::uint32_t section, std::uint8_t* keys, void* data);
int ext_list1_keys(const ENT_HEADER* object, std::uint8_t* keys);
void ext_list1_save(const ENT_HEADER* object);
void ext_list1_restore(ENT_HEADER* object);
int ext_part_count(const ENT_HEADER* object, std::uint8_t* flags);
void ext_copy_sections(ENT_HEADER* destination, const ENT_HEADER* source);

EXT_WORK* ext_work_alloc();
void ext_work_release(EXT_WORK* work);
int ext_work_in_use();
int ext_unpack(const ENT_HEADER* object, EXT_WORK* work);
void ext_pack(ENT_HEADER* object, const EXT_WORK* work);
// A material record edited for the object put on it: the header's fields
// whose state bits are set (0x400, 0x800, 0x1000, 0x10000, and 0x200,
// 0x40000 with 0x20000 the style number); per part below the record's count,
// unless a part after 0 is absent from the record: bit 0x8000 of its value
// mask clear lets it follow the object, set gives it the record's own flag,
// and an own part takes the look (mask bit 0) and the placement fields of the
// mask. Fields whose bits are clear keep the object's values.
void ext_apply_work(ENT_HEADER* object, const EXT_WORK* record);
// What ext_apply_work would leave on the object, unpacked into out and the
// object untouched (a preview's view of it); 0 without object, record or out.
int ext_merge_work(const ENT_HEADER* object, const EXT_WORK* record, EXT_WORK* out);
constexpr std::int32_t EXT_PART_STORED = 0x8000, EXT_PART_LOOK = 0x1;
int ext_write(BFS* stream, const ENT_HEADER* object, int convert);
// A version of 13635 or less has no block: flag 0x400 and 1.
int ext_read(BFS* stream, ENT_HEADER* object, std::int32_t version, int convert);
void ext_release_materials(const ENT_HEADER* object);
