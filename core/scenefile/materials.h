// The scene file's section of the materials and pictures a scene uses, taken
// from the material manager's list through its seam. Without a manager the
// section is its end byte alone, and reading accepts only that.
//
// Per entry: a kind byte (1 an entry of the open library, by name only; 2 an
// item under the manager's second root; 3 an item under a library folder),
// the name unless the kind is 2, and for kinds 2 and 3 the item's path name,
// its title, a byte 5 (material) or 4 (picture), a u32 length and the item's
// own data. Picture entries come first. A kind byte 0 ends the section.
// Writers answer 1, or 0 when a write failed; readers 1, or 0 at the first
// short read or inconsistency.
#pragma once

#include <cstdint>

struct BFS;

// Body version code from which scene files hold the section.
constexpr std::int32_t SCENE_VERSION_MATERIALS = 13636;

// One used entry of the manager's list, as the writer needs it.
struct MATERIAL_ENTRY_INFO {
  std::uint8_t kind;        // 1, 2 or 3
  std::uint8_t has_item;    // 0: no tree item (written with the second pass)
  std::uint8_t is_picture;  // the tree item is a picture item
  const char* name;         // kinds 1 and 3
  const char* path_name;    // kinds 2 and 3: the folder's name and '_' already in front for kind 3
  const char* title;
};

// What the material manager (when it runs) lends the section. The manager
// object is passed through as it is.
struct MATERIAL_SECTION_SEAM {
  // The list's entries, 0..count-1.
  int (*entry_count)(void* manager);
  // The entry's data when it is used by the scene (1), or 0 when it is not.
  int (*entry_used)(void* manager, int index, MATERIAL_ENTRY_INFO* out);
  // Remembers the entry's number in the file being written (0 clears it).
  void (*entry_set_number)(void* manager, int index, std::int32_t number);
  // Writes the entry's tree item data; 1/0.
  int (*item_write)(void* manager, int index, BFS* stream);
  // Reading: the entry of the open library with that name; its number or 0.
  std::int32_t (*find_by_name)(void* manager, const char* name);
  // The item under the key ("Rt." or "Rt.Tx." and the path name); its entry's number or 0.
  std::int32_t (*find_item)(void* manager, const char* key);
  // A new item under the root (or its "Tx" folder for pictures), reading its
  // data of `length` bytes from the stream; its entry's number, or 0 on failure.
  std::int32_t (*create_item)(void* manager, const char* key, const char* path_name, const char* title,
                              int is_picture, BFS* stream, std::uint32_t length);
  // Writing: marks a look the saved objects use (and the looks it needs) as used.
  void (*mark_used)(void* manager, std::int32_t look);
  // Reading an entry stored with its data under a name: the entry of that
  // name when its item is there, else 0 (the data then make one under the root).
  std::int32_t (*find_bound)(void* manager, const char* name);
};
// Filled by the material manager when it starts; empty until then.
extern MATERIAL_SECTION_SEAM material_section_seam;

void material_marks_clear(void* manager);
// An object's material (a look number; none below 1) goes into the section.
void material_mark_used(std::int32_t look);
int material_section_write(void* manager, BFS* stream);
int material_section_read(void* manager, BFS* stream, std::int32_t version);
// The entry made or found for a number read from the file; 0 when none.
std::int32_t material_number_map(std::int32_t number);
