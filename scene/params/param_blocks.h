// Registered parameter blocks: program-wide variables that the core and the
// furniture module store, each a memory area or a writer/reader pair, kept in
// one table sorted by id. Flag 1 sends a block to configuration files, 2 to
// the head and 4 to the tail of scene bodies; a flag word with bit 7 set names
// a group in its high byte instead.
//
// On a stream a block list is a u16 count and, per block, u16 id, u16 length
// and the content. A scene body carries the blocks of its head or tail in the
// tagged block with tag -1.
#pragma once

#include <cstdint>
#include <vector>

struct BFS;

using ParamBlockWriter = int (*)(std::int16_t id, BFS* stream);
// The configuration version comes as the version argument; the writer's
// program version number 2 is in param_blocks_writer_version_get() while it runs.
using ParamBlockReader = int (*)(std::int16_t id, std::int16_t version, BFS* stream);

struct PARAM_BLOCK {
  void* data;  // the block's memory, or null
  std::int32_t size;
  ParamBlockWriter writer;  // used instead of data and size when set
  ParamBlockReader reader;
  std::uint16_t id;
  std::uint16_t flags;
};

// The configuration layout this program writes (and the newest it reads).
constexpr std::int32_t PARAM_CONFIG_VERSION = 7;
constexpr std::int16_t PARAM_TAG = -1;

// The writer's program version number 2 of the list being read; 0 when no
// list is being read.
std::int32_t param_blocks_writer_version_get();

// Builds the table on first use (the core's three groups, then the module's
// hook 12) or refreshes it: a rebuild stores the registrations over the
// existing records in their order and drops those beyond its size. The table
// is sorted by id after every build. 1, or 0 when nothing was registered.
int param_blocks_build();
// The record of an id (binary search; builds the table first), or null.
PARAM_BLOCK* param_block_find(std::uint16_t id);
void param_blocks_free();
// The records and their count (null and 0 before a build).
PARAM_BLOCK* param_blocks_table(int* count);

// The registration that the core's attr_def_add seam calls: while the table
// is built the record is collected; once it exists the record goes into the
// next slot when there is one and is dropped silently otherwise.
void param_block_register(std::uint8_t flags, std::int16_t id, void* data, std::int32_t size,
                          ParamBlockWriter writer, ParamBlockReader reader);
// Registers with flags 3 (configuration file and scene head).
void attr_def_add_kind3(std::int16_t id, void* data, std::int32_t size, ParamBlockWriter writer,
                        ParamBlockReader reader);
// Points the core's attr_def_add seam at param_block_register.
void param_blocks_install();

// Whether a record's flags match a mask.
bool param_block_matches(int mask, std::uint16_t flags);

// The blocks matching a mask, in id order. 1, or 0 at the first failed write
// (or a block longer than its u16 length can say).
int param_blocks_write(BFS* stream, int mask);
// Reads a block list into the matching records; unknown ids and blocks of
// other flags are skipped, a known raw block of another length fails. 1 or 0.
int param_blocks_read(BFS* stream, int mask, std::int32_t config_version, std::int32_t writer_version);

// A whole tagged block {u32 length, i16 tag} holding the writer's program
// version number 2, the configuration version and the blocks matching mask
// (2 head, 4 tail). 1 or 0.
int param_blocks_write_tagged(BFS* stream, int mask, std::int16_t tag);
// Reads the content of a tag -1 block of `length` bytes (its head already
// read). A block of a newer configuration version is skipped with a message.
// 1, or 0 on a failed read, a version of 0 or less, or a content that does
// not fill the length exactly.
int param_blocks_read_tagged(BFS* stream, int mask, std::uint32_t length);

// The blocks matching a mask as they stand now (a block list), so that a read
// that fails part-way can put back what it changed. Empty when the list could
// not be written.
std::vector<std::uint8_t> param_blocks_keep(int mask);
// Reads a kept list back into its blocks. 1, or 0 (nothing kept, or a failed read).
int param_blocks_put_back(const std::vector<std::uint8_t>& kept, int mask);
