/*
 * Writes and reads the scene file's list of used materials and pictures, reaching the manager only
 * through the seam's callbacks. On saving, used entries are numbered in the order they are
 * written; on loading, each entry read appends one result to g_material_map. That shared order is
 * what lets material_number_map turn a number from the file into an entry of the running manager.
 * The map holds the latest read only.
 */
#include "core/scenefile/materials.h"

#include <string>
#include <vector>

#include "core/files/bfs.h"
#include "core/files/bfs_le.h"

MATERIAL_SECTION_SEAM material_section_seam{};

namespace {

constexpr std::uint8_t kMatByName = 1;
constexpr std::uint8_t kMatUnderRoot = 2;
constexpr std::uint8_t kMatInFolder = 3;
constexpr std::uint8_t kMatPicture = 4;
constexpr std::uint8_t kMatMaterial = 5;

// The entries made or found while reading, by their number in the file - 1.
std::vector<std::int32_t> g_material_map;

bool material_have_writer() {
  const MATERIAL_SECTION_SEAM& m = material_section_seam;
  return m.entry_count && m.entry_used && m.entry_set_number && m.item_write;
}

int material_write_entry(void* manager, BFS* s, int index, const MATERIAL_ENTRY_INFO& e) {
  if (!sf::put_u8(s, e.kind)) return 0;
  if (e.kind != kMatUnderRoot && !bfs_write_string(s, e.name ? e.name : "")) return 0;
  if (e.kind == kMatByName) return 1;
  if (!bfs_write_string(s, e.path_name ? e.path_name : "") || !bfs_write_string(s, e.title ? e.title : "") ||
      !sf::put_u8(s, e.is_picture ? kMatPicture : kMatMaterial) || !sf::put_u32(s, 0))
    return 0;
  // The length goes in front of data whose size is known only once written.
  const std::uint32_t start = bfs_tell(s);
  if (!material_section_seam.item_write(manager, index, s)) return 0;
  const std::uint32_t end = bfs_tell(s);
  // The 0 written before the data is replaced by the real length. With data from 100 to 340, 240
  // goes into the four bytes at 96, and the last seek returns to 340 for the next entry.
  return bfs_seek(s, start - 4) && sf::put_u32(s, end - start) && bfs_seek(s, end);
}

}  // namespace

void material_marks_clear(void* manager) {
  if (!material_have_writer()) return;
  const int n = material_section_seam.entry_count(manager);
  for (int i = 0; i < n; ++i) material_section_seam.entry_set_number(manager, i, 0);
}

void material_mark_used(std::int32_t look) {
  if (look > 0 && material_section_seam.mark_used) material_section_seam.mark_used(nullptr, look);
}

int material_section_write(void* manager, BFS* stream) {
  if (material_have_writer()) {
    const int n = material_section_seam.entry_count(manager);
    std::int32_t number = 0;
    // Pass 0 takes the pictures and pass 1 the rest, entries without an item included. Pictures
    // thus have their numbers before the first material is written, and their map entries before
    // it is read.
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < n; ++i) {
        MATERIAL_ENTRY_INFO e{};
        if (!material_section_seam.entry_used(manager, i, &e)) continue;
        const bool picture = e.has_item && e.is_picture;
        if (picture != (pass == 0)) continue;
        if (!material_write_entry(manager, stream, i, e)) return 0;
        material_section_seam.entry_set_number(manager, i, ++number);
      }
    }
  }
  return sf::put_u8(stream, 0);
}

int material_section_read(void* manager, BFS* stream, std::int32_t version) {
  // Cleared ahead of the version test, so an older file without the section cannot resolve numbers
  // through the previous file's map.
  g_material_map.clear();
  if (version < SCENE_VERSION_MATERIALS) return 1;
  const MATERIAL_SECTION_SEAM& m = material_section_seam;
  for (;;) {
    std::uint8_t kind = 0;
    if (!sf::get_u8(stream, &kind)) return 0;
    if (kind == 0) return 1;
    if (kind != kMatByName && kind != kMatUnderRoot && kind != kMatInFolder) return 0;
    char name[256] = "";
    if (kind != kMatUnderRoot && !bfs_read_string_len(stream, name, nullptr)) return 0;
    if (kind == kMatByName) {
      // A name that is not found still appends its 0, which keeps the numbers after it in step.
      g_material_map.push_back(m.find_by_name ? m.find_by_name(manager, name) : 0);
      continue;
    }
    char path[256] = "", title[256] = "";
    std::uint8_t item_kind = 0;
    std::uint32_t length = 0;
    if (!bfs_read_string_len(stream, path, nullptr) || !bfs_read_string_len(stream, title, nullptr) ||
        !sf::get_u8(stream, &item_kind) || !sf::get_u32(stream, &length))
      return 0;
    if ((item_kind != kMatPicture && item_kind != kMatMaterial) || length > bfs_bytes_left(stream)) return 0;
    const bool picture = item_kind == kMatPicture;
    // An entry of a library stays the library's when that is loaded.
    if (kind == kMatInFolder && m.find_bound) {
      if (const std::int32_t bound = m.find_bound(manager, name)) {
        if (bfs_read(stream, nullptr, length) != length) return 0;
        g_material_map.push_back(bound);
        continue;
      }
    }
    // For the path "Oak" a picture gets the key "Rt.Tx.Oak" and a material "Rt.Oak", so the two
    // can share a path name.
    const std::string key = std::string("Rt.") + (picture ? "Tx." : "") + path;
    std::int32_t number = m.find_item ? m.find_item(manager, key.c_str()) : 0;
    if (number != 0 || !m.create_item) {
      // Found (or nowhere to put it): its data are passed over.
      if (bfs_read(stream, nullptr, length) != length) return 0;
    } else {
      const std::uint32_t start = bfs_tell(stream);
      number = m.create_item(manager, key.c_str(), path, title, picture, stream, length);
      // create_item has to consume exactly the stored length. Stopping short or running over would
      // make the next kind byte come from the wrong place, so it fails the read.
      if (number == 0 || bfs_tell(stream) != start + length) return 0;
    }
    g_material_map.push_back(number);
  }
}

std::int32_t material_number_map(std::int32_t number) {
  if (number < 1 || number > static_cast<std::int32_t>(g_material_map.size())) return 0;
  return g_material_map[static_cast<std::size_t>(number - 1)];
}
