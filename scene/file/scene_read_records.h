// The object record readers' shared parts: what the current and the old
// record readers and the type read operations use of each other.
#pragma once

#include "scene/file/scene_file_state.h"

#include <cstdint>

struct BFS;
struct CONTOUR;
struct ENT_HEADER;
class SceneIn;

// The Text data record's height, a double.
constexpr int SCENE_TEXT_HEIGHT_AT = 177;

// Reads one member record of the owner (its parent while it is read).
int scene_read_member(ENT_HEADER* owner, BFS* stream, ENT_HEADER** member);
// Reads count member records into the owner's member list.
int scene_read_members(ENT_HEADER* owner, BFS* stream, std::uint32_t count);
// Line type and width of a header or a Frame item, by version.
int scene_read_line_kind(SceneIn& in, int version, std::uint8_t* line_type, float* width);
// The data of a Frame; old items carry no line type, width or header byte.
int scene_read_frame_items(ENT_HEADER* object, BFS* stream, int version, int old);
// The reset of old bodies and the default substitution.
void scene_apply_read_defaults(ENT_HEADER* object, int version);
// The attribute set of a record, mapped, with one reference added.
void scene_attach_read_set(ENT_HEADER* object, std::uint32_t file_set);
// Hands a read blob to the furniture module's hook.
int scene_finish_blob(ENT_HEADER* object);
// The type's read operation of the row; no operation is file message 2.
int scene_call_read_op(ENT_HEADER* object, BFS* stream, int row, int version);
// Clears the references a failed read must not release.
void scene_prepare_read_object(ENT_HEADER* object);
// The points and starts of a PolyLine in one allocation; counts set.
int scene_alloc_contour_arrays(CONTOUR* contour, std::int32_t points, std::int32_t starts);

// The blob's kind code of Paths and Frames of files up to 13633.
void scene_convert_old_kind(ENT_HEADER* object, int version);

// The parts of an old body.
int scene_read_old_attr_data(BFS* stream, int code);
int scene_read_old_pool(BFS* stream);
int scene_read_old_block_defs(BFS* stream);
int scene_read_old_block_def(BFS* stream);
// One old object record (codes 13614..13621).
int scene_read_old_object(BFS* stream, ENT_HEADER** object);
// The old read operations into the method table's old read row.
int scene_provide_old_read_cells();
