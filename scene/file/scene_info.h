// The scene information record and the header of scene files: what a file
// dialog, the statistics dialog and the preview library learn about a scene
// without reading its objects. The record is one fixed block whose first 275
// bytes lie in the file's two information blocks at the same positions, so
// every position below is checked at compile time.
//
// The header's scrambling and the scene password keep nobody out: the key is
// in the program and any reader of this file can undo it. They only keep the
// information from being read at a glance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "scene/file/scene_file_state.h"
#include "scene/info/scene_stamp.h"

struct BFS;

inline constexpr char SCENE_SIGNATURE[] = "J7Scene";  // 7 bytes in the file, no terminator
constexpr int SCENE_FILE_VERSION = 176;               // the header version written
constexpr int SCENE_FILE_OLDEST = 171;                // the oldest header read
constexpr int SCENE_BODY_CODE = 13638;                // the body version code written
constexpr int SCENE_BODY_CODE_BASE = 13614;
constexpr int SCENE_FORMAT_CODE = SCENE_BODY_CODE - SCENE_BODY_CODE_BASE;  // 24

constexpr std::size_t SCENE_INFO_BLOCK1 = 34;   // positions 0..33
constexpr std::size_t SCENE_INFO_BLOCK2 = 241;  // positions 34..274
constexpr std::size_t SCENE_INFO_IMAGE = SCENE_INFO_BLOCK1 + SCENE_INFO_BLOCK2;

constexpr int SCENE_PREVIEW_WIDTH = 104;
constexpr int SCENE_PREVIEW_HEIGHT = 88;
constexpr std::size_t SCENE_PREVIEW_MONO_BYTES = 1144;      // kind 1
constexpr std::size_t SCENE_PREVIEW_PALETTE_BYTES = 10176;  // kind 2
constexpr std::size_t SCENE_PREVIEW_TRUE_BYTES = 28600;     // kind 3

constexpr std::uint32_t SCENE_INFO_HAS_PASSWORD = 2;  // flags bit 1
constexpr int SCENE_PASSWORD_MAX = 12;
constexpr int SCENE_TITLE_SIZE = 80;
constexpr int SCENE_PATH_SIZE = 260;

// Packed: its numbers are mostly misaligned, so read them by value; never
// bind a reference or a pointer to one (copy it first).
#pragma pack(push, 1)
struct SCENE_INFO {
  std::uint32_t flags;           // SCENE_INFO_HAS_PASSWORD
  std::int16_t password_length;  // 0..12
  char password[12];             // not terminated when 12 long
  std::uint8_t reserved[14];     // zero in a new record, kept as read
  std::uint16_t product_code;    // product information of kind 8
  std::uint32_t created;         // seconds since 1970; 0 unknown
  std::uint32_t header_value;    // written with every save (0)
  std::int32_t editing_time;     // editing seconds before work_start (see scene_info_editing_seconds)
  std::int32_t save_count;       // raised by every save
  std::uint8_t created_known;    // 1 when `created` is known
  char owner[32];                // registered owner
  char organisation[32];         // registered organisation
  char title_line[80];           // the writing program's title line
  char title[80];                // the scene's title
  // Not in the information blocks:
  std::int32_t work_start;          // when the record was made or the scene read (seconds)
  std::int32_t work_length;         // seconds worked until the last save
  std::int32_t read_time;           // when the header was read
  std::uint64_t file_time;          // the file's last write (FILETIME); 0 unknown
  std::uint8_t file_version;        // header version - 170; 0: not from a file
  std::uint8_t format_code;         // body version code - 13614
  std::uint8_t program_version[2];  // the writer's two program version numbers
  std::int32_t dos_texts;           // 1: texts in code page 866
  std::uint8_t preview_kind;        // 0 none, 1 mono, 2 palette, 3 true colour
  char path[260];                   // the file path
  std::uint8_t spare;
  std::uint8_t picture[SCENE_PREVIEW_TRUE_BYTES];
  std::int32_t picture_background;  // kind 3: 0x00BBGGRR
  std::int32_t picture_width;       // kind 3: 104
  std::int32_t picture_height;      // kind 3: 88
};
#pragma pack(pop)

static_assert(sizeof(SCENE_INFO) == 29177);
static_assert(offsetof(SCENE_INFO, password_length) == 4 && offsetof(SCENE_INFO, password) == 6);
static_assert(offsetof(SCENE_INFO, reserved) == 18 && offsetof(SCENE_INFO, product_code) == 32);
static_assert(offsetof(SCENE_INFO, created) == 34 && offsetof(SCENE_INFO, header_value) == 38);
static_assert(offsetof(SCENE_INFO, editing_time) == 42 && offsetof(SCENE_INFO, save_count) == 46);
static_assert(offsetof(SCENE_INFO, created_known) == 50 && offsetof(SCENE_INFO, owner) == 51);
static_assert(offsetof(SCENE_INFO, organisation) == 83 && offsetof(SCENE_INFO, title_line) == 115);
static_assert(offsetof(SCENE_INFO, title) == 195 && offsetof(SCENE_INFO, work_start) == SCENE_INFO_IMAGE);
static_assert(offsetof(SCENE_INFO, work_length) == 279 && offsetof(SCENE_INFO, read_time) == 283);
static_assert(offsetof(SCENE_INFO, file_time) == 287 && offsetof(SCENE_INFO, file_version) == 295);
static_assert(offsetof(SCENE_INFO, format_code) == 296 && offsetof(SCENE_INFO, program_version) == 297);
static_assert(offsetof(SCENE_INFO, dos_texts) == 299 && offsetof(SCENE_INFO, preview_kind) == 303);
static_assert(offsetof(SCENE_INFO, path) == 304 && offsetof(SCENE_INFO, picture) == 565);
static_assert(offsetof(SCENE_INFO, picture_background) == 29165 && offsetof(SCENE_INFO, picture_height) == 29173);

// A new record made by scene_info_init; null when there is no memory.
SCENE_INFO* scene_info_new();
// Frees a record (any block of the core allocator) when not null.
void vfree_if_set(void* block);
// All of the record.
void scene_info_copy(SCENE_INFO* destination, const SCENE_INFO* source);
// Clears the record keeping the folder of its path (else the start folder),
// takes now as work start and creation time and stamps it.
void scene_info_init(SCENE_INFO* info);
// The identification fields: product code, owner, organisation, title line,
// versions 6 and 24, the program version numbers, DOS flag 0.
void scene_info_stamp(SCENE_INFO* info);

const char* scene_info_title(const SCENE_INFO* info);
const char* scene_info_path(const SCENE_INFO* info);
// Each copies at most its field's size - 1 characters and terminates.
void scene_info_set_title(SCENE_INFO* info, const char* title);
void scene_info_set_path(SCENE_INFO* info, const char* path);
void scene_info_clear_preview(SCENE_INFO* info);
// The password (4..12 characters; null or empty clears it and its flag).
void scene_info_set_password(SCENE_INFO* info, const char* password);
// The editing time in seconds at `now`: what earlier runs saved plus this run's.
std::int64_t scene_info_editing_seconds(const SCENE_INFO* info, std::int64_t now);

// The two information blocks as they lie in the file, before scrambling:
// positions 0..274 of the record, field by field, little-endian.
void scene_info_image(const SCENE_INFO* info, std::uint8_t image[SCENE_INFO_IMAGE]);
// The reverse: the fields of positions from..to-1 taken from an image.
void scene_info_from_image(SCENE_INFO* info, const std::uint8_t image[SCENE_INFO_IMAGE], std::size_t from,
                           std::size_t to);
// The scrambling of the information blocks (its own inverse).
void scene_info_scramble(std::uint8_t* bytes, std::size_t length);

// The header of version 176. Null info: the signature, 176 and a 0 flag.
// With a record: stamps it, raises its save counter and stores the work
// length and the header value before writing. 1, or 0 when a write failed.
int scene_write_header(BFS* stream, SCENE_INFO* info);

// Reads the header of any version 171..176 from the stream into the record
// (null: checks and passes over it) and, always, the plain information block 1
// into `block`. Clears scene_error_code first and sets it on the failures that
// have their own message (5060 newer file, 5049/5050 bad flags in diagnostic
// mode). 1, or 0.
int scene_signature_check(BFS* stream, SCENE_INFO* info, std::uint8_t* version, std::uint8_t block[SCENE_INFO_BLOCK1]);
// Clears the record for a header read: work start and read time now, the
// file's last-write time from the descriptor (-1: none), save counter 1.
void scene_info_reset_for_read(SCENE_INFO* info, int fd);
// Headers of versions 171..173 carry no version bytes: reads them from the
// scene frame and the start of the old body behind the header. 1, or 0.
int scene_header_version_from_body(std::uint8_t version, BFS* stream, SCENE_INFO* info);
// A new record with a scene file's header, or null; never shows a message.
SCENE_INFO* scene_file_read_info(const char* path);
// The same from a scene file held in memory (the block stays the caller's).
SCENE_INFO* scene_file_read_info_mem(void* block, std::int32_t size);
// The file's last-write time into the record (0 when it cannot be had): 1, or 0.
int scene_info_set_file_time(int fd, SCENE_INFO* info);
int scene_info_file_time_by_name(const char* path, SCENE_INFO* info);
// A time of the system clock as FILETIME: 100-nanosecond steps since 1601.
std::uint64_t scene_filetime_from_unix(std::int64_t seconds, std::int64_t nanoseconds);

// The scene's password against the plain information block 1: 1 when it has
// none, when the password was accepted before in this run, or (ask set) when
// the user types it in the password dialog; 0 otherwise (5072 in
// scene_error_code when asked and wrong or cancelled). Passwords are never
// journalled.
int scene_password_check(const std::uint8_t block[SCENE_INFO_BLOCK1], int ask);
// Forgets the passwords accepted in this run (tests, a new run).
void scene_password_forget_all();

// One line of information about the record for dialogs, kinds 0..7 (state,
// created, header value, file time, owner, organisation, program, versions).
// Starts as text 4226, or empty with no_default; cut to size - 1 characters.
// The length written.
int scene_info_text(const SCENE_INFO* info, int kind, char* out, int size, int no_default, int time_flags);

// Fills the core's seams that read scene headers (signature and password).
void scene_file_seams_install();
void scene_file_seams_remove();
