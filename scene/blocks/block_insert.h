// Finding block definitions and their users, and inserting a scene file into
// the scene: as its objects, or as an instance of a block definition made
// from the file. A file's definition is found again by the file's canonical
// path (symbolic links and "." and ".." resolved, letter case kept: two names
// that differ only in case are two files), so inserting one file twice makes
// two instances of one definition.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct ENT_HEADER;

// The insert options (the insert options dialog sets them): move inserted
// objects onto the current layer; let the scene reader apply the inserted
// file's configuration blocks.
struct INSERT_OPTIONS {
  int to_current_layer;
  int apply_configuration;
};
extern INSERT_OPTIONS insert_options;

// A new instance of the definition in use named name (searched from index 0)
// with the matrix, or null after internal error 7.
ENT_HEADER* blockdef_find_by_key(const char* name, const MAT4* matrix);
// One count a definition into counts (block_table.count entries): -1 for one
// not in use or left out of counts, else its instances among the objects of
// the list (linked through slot) and their members. 0 when the list is null.
int blockdef_find_users(const ENT_LIST* list, int slot, std::int32_t* counts);

// The canonical form of a Windows-1251 path: the real path when the file
// exists, else the absolute path made lexically.
void block_canonical_path(const char* path, char* out, int size);

// Inserts the scene file. With a target list (adopt and plain 0, no insert
// guard; else message 12716 and 0) the new objects go to the list; without
// one the definitions made belong to the open undo step, the selection takes
// the new objects that are not hidden (moved to the current layer when the
// option says so). plain, or no insert guard: the file's objects are merged;
// else an instance of the file's definition. adopt: the file's layers,
// blocks and information record replace the scene's and its path becomes the
// scene's. A failed load cancels the open undo step. 3, else 0 (or the
// loader's result). The caller begins and commits the step.
int block_insert_from_file(const char* path, int adopt, void* file_context, int plain, ENT_LIST* target,
                           int load_options, void* message_context);

// Replaces the Insert by copies of its definition's objects placed by its
// matrix (one level: an Insert inside the definition stays an Insert), the
// copies of a reversed Insert reversed. The copies are made and placed first
// and join the scene (each noted as added in the open undo step, the Insert
// deleted through it) only when every one was made, so a failure or a user
// break (message 13003) leaves the scene and the step as they were. 3
// replaced; 2 when a copy could not be drawn afterwards; 0 nothing changed.
int insert_explode(ENT_HEADER* insert);
