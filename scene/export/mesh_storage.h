// The mesh storage export: the meshes of a list of objects written into
// numbered chunk files "<k>.obn" beside an index file in the text storage
// format ("TXT_STG_VER:002"), for an outside viewer. Bodies give their faces
// (first loop of each face, a corner that turns with the face first), every
// other curve its line mesh; no object's mesh is split between chunks.
//
// Chunk file (little-endian): u16 V, u16 E, u32 0, V vertex records (three
// f32), E element records (u16 header: the index count in bits 0..11, 0x4000
// for a face of a mesh whose kind is not 2, 2 for an edge; u16 colour; u16
// indices into the chunk's own vertices), u32 0. V and E stay below 32,767.
//
// Every file is written to a new file beside its target and renamed over it
// when whole, so a failed write leaves what was there. Open and write errors
// are reported by the buffered stream; the operations answer 0.
#pragma once

#include <cstdint>

struct BFS;
struct CNTR;
struct ENT_LIST;

// Filled by the owner of the view pictures' geometry routines: splits the
// faces of 128 or more vertices of a face mesh in place; 1, or 0 on failure.
// Empty: such faces are cut into polygons of at most four vertices here.
struct MESH_STORAGE_SEAMS {
  int (*mesh_split_faces)(CNTR* mesh);
};
extern MESH_STORAGE_SEAMS mesh_storage_seams;
// Fills mesh_split_faces with the geometry's face simplification (holes
// bridged, faces cut below 128 vertices); the remove clears what it filled.
void mesh_storage_install();
void mesh_storage_remove();

constexpr std::int32_t MESH_CHUNK_LIMIT = 32766;

// The objects of the list (link slot 0) into chunk files and the index file;
// 1 when the index file was written.
int mesh_storage_export(const ENT_LIST* list, const char* index_path);
// The pending vertices and elements as the next chunk file; 1 or 0.
int mesh_chunk_write();
// The index file for the chunks written so far; 1 or 0.
int txtstg_write(const char* path);
// One line of the index file: the text and CR LF; 1 or 0.
int txtstg_write_line(const char* text, std::int32_t length, BFS* stream);

// The two passes' mesh hooks: the mesh (a face or a line mesh) and its
// colour; 1 go on, 3 nothing taken, 0 stop.
int mesh_hook_faces(CNTR* mesh, int colour);
int mesh_hook_lines(CNTR* mesh, int colour);
// The passes' filters by object type: 1 take it, 3 skip it.
int mesh_filter_bodies(int type);
int mesh_filter_others(int type);
