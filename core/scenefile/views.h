// The stored (named) views: a table of 199-byte records that lives while the
// program runs, and its section of the scene file. A record is 118 bytes of
// view state followed by the name (at most 80 characters, zero-terminated).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"

struct BFS;

constexpr int VIEW_STATE_SIZE = 118;
constexpr int VIEW_NAME_MAX = 80;
constexpr int VIEW_RECORD_SIZE = 199;
// The section's byte size (a u16) is kept at or below this; views beyond it are dropped.
constexpr int VIEWS_SECTION_MAX = 32000;
// The warning shown when views had to be dropped (argument: "written of all").
constexpr int TXT_VIEWS_DROPPED = 30101;

struct STORED_VIEW {
  std::uint8_t state[VIEW_STATE_SIZE];
  char name[VIEW_RECORD_SIZE - VIEW_STATE_SIZE];
};
static_assert(sizeof(STORED_VIEW) == VIEW_RECORD_SIZE);

// Makes the table, or empties it when it exists. 1, or 0 without memory.
int views_table_init();
void views_table_free();
// Exchanges the table with *other (a BARR{} or what an earlier exchange
// gave): a scene set aside keeps its views there.
void views_table_exchange(BARR* other);
// By name (case-insensitive, code page 1251) when a name is given, else the
// view at the 1-based index; null when missing.
STORED_VIEW* views_find(const char* name, int index);
// Deletes the view at the 1-based index when it is valid; answers the index.
int views_delete(int index);
int views_count();
// Appends a copy of the view (the table is made when needed); 1, or 0.
int views_append(const STORED_VIEW* view);

// The section: u16 byte size of what follows it, u16 count, and when the count
// is not 0 a zero byte and per view its state and its name as a length-byte
// string. Views that would take the size past VIEWS_SECTION_MAX are not
// written; the user is told how many were. 1, or 0 on a failed write.
int views_write(BFS* stream);
// Reads the section and appends its views, or drops them with skip set. 1, or
// 0 on a short read or a section that contradicts itself.
int views_read(BFS* stream, int skip);
// Appends the views of another scene file open on the stream: its header, its
// body up to the views (bodies newer than version code 13636 only), then the
// views. 0 when the file does not qualify or a read fails.
int views_import(BFS* stream);

// What the import needs of the scene layer: reading the body's version tag
// and type names (the version code out), and passing over the layer table.
// Each 1 or 0; empty ones make the import answer 0.
struct VIEWS_IMPORT_SEAMS {
  int (*views_import_body_start)(BFS* stream, std::int32_t* version);
  int (*views_import_layers_skip)(BFS* stream);
};
extern VIEWS_IMPORT_SEAMS views_import_seams;
