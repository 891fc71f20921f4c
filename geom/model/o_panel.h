// What a Panel object owns beside its group part, and the value store its
// shape references name items of.
//
// A shape reference is a 32-bit value: 0 or negative no shape; bit 30
// (PANEL_REF_TABLE) set a record of the construction tools' first shape
// table, its id in the low bits; any other positive value an item of the
// panel value store, private to the one reference that holds it. Bit 31 is
// never set in memory: on file it says that the item's bytes follow as a data
// run of the low 31 bits' length (scene/file).
//
// Releasing a Panel destroys its body member, deletes the store items its
// references hold, frees its face and edge arrays and gives back the uses of
// shape-table records through panel_obj_seams. A copy owns copies of all of them.
// The operations answer 1, or 0 when an item cannot be read or stored (the
// store only fails on a reference it does not hold).
#pragma once

#include <cstdint>

#include "core/containers/vstore.h"
#include "geom/model/o_types.h"

struct ENT_HEADER;

constexpr std::uint32_t PANEL_REF_RUN = 0x80000000u;
constexpr std::uint32_t PANEL_REF_TABLE = 0x40000000u;
constexpr int PANEL_REF_AT = 12;       // in PANEL_DATA::panel
constexpr int PANEL_FACE_REF_AT = 8;   // in a face record
constexpr int PANEL_EDGE_BODY_AT = 12; // in an edge record: a record of the second table
constexpr int PANEL_EDGE_FILE_SIZE = 20;

// The use counts of the construction tools' shape-table records (table 0
// shapes, 1 bodies), kept by the tools' shape tables (not built yet): the
// counts that the scene reader's shape_table_map raises for what a loaded
// panel holds. Empty: no table has records, nothing to count.
struct PANEL_OBJ_SEAMS {
  void (*record_use)(int table, std::uint32_t id, int delta);
};
extern PANEL_OBJ_SEAMS panel_obj_seams;

// The panel value store, set up on first use; panel_values_free empties it
// (scene shutdown, tests).
VSTORE* panel_values();
void panel_values_free();
// Items the store holds now.
std::int32_t panel_values_live();
// Exchanges the store with *other (a scene set aside takes its panels' items
// with it); an unmade *other is made empty first.
void panel_values_exchange(VSTORE* other);

inline std::uint32_t panel_ref_get(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
inline void panel_ref_set(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Whether a reference names an item of the value store.
inline bool panel_ref_is_item(std::uint32_t r) { return r > 0 && r < PANEL_REF_TABLE; }

// The cells of the Panel type: release (row 8) and copy (row 35).
int omod_release_panel(ENT_HEADER* object);
int omod_copy_panel(const ENT_HEADER* source, ENT_HEADER* copy);

// Gives up what one shape reference holds (its item, or one use of its
// table record) and clears it.
void panel_ref_release(std::uint8_t* at);
// The faces and edges arrays of a panel with room for the counts, zeroed;
// the panel must have none yet.
void panel_alloc_records(PANEL_DATA* d, std::int32_t faces, std::int32_t edges);
