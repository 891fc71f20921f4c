// File functions: the program's thin layer over the system's file calls, and
// the whole-file operations built on it. Names are Windows-1251 texts; both
// separators are accepted and drive letters are dropped; the system sees UTF-8.
//
// Share modes hold between the suite's processes (open-file-description locks):
// an open whose access or sharing clashes with another open of the same file
// fails with the sharing violation (32). Failures of the handle level leave
// their Windows error number in file_last_error() and report nothing.
#pragma once

#include <cstdint>
#include <string>

constexpr int FILE_INVALID = -1;

// Mode flags of file_open_raw; other bits are ignored.
enum : std::uint32_t { FILE_MODE_RW = 0x2, FILE_MODE_CREATE = 0x100 };
// Share bits: what others may do while the file is open.
enum : std::uint32_t { FILE_SHARE_READ = 1, FILE_SHARE_WRITE = 2 };

// The largest file the program's 32-bit offsets reach.
constexpr std::uint64_t FILE_SIZE_LIMIT = 0xFFFFFFFFull;

// The native (UTF-8) path of a program name.
std::string file_native_name(const char* name);

// The Windows error number of the last failed file operation of this layer.
std::uint32_t file_last_error();
void file_set_last_error(std::uint32_t error);
// Waits before the retry of a shared file.
void file_wait_ms(int ms);

// Handle level. 0x100: create (truncating); with 2 read-write, else read only.
// 2 alone: open or create for reading and writing. 0: open an existing file for reading.
// A folder is refused with access denied (5), and so is anything but a regular
// file opened only for reading (a FIFO or a device: nothing waits on them).
int file_open_raw(const char* name, std::uint32_t mode, std::int16_t temporary, std::uint32_t share);
int file_close_raw(int handle);  // 1 for FILE_INVALID (nothing to close)
// Bytes read or written; a sharing or lock violation is retried once after 100 ms.
std::int32_t file_read_raw(int handle, void* buffer, std::int32_t n);
std::int32_t file_write_raw(int handle, const void* buffer, std::int32_t n);
// The same at a file offset, leaving the handle's position where it was: one
// system call where a seek and a read would take two. A negative offset
// means the position.
std::int32_t file_read_at(int handle, void* buffer, std::int32_t n, std::int64_t offset);
std::int32_t file_write_at(int handle, const void* buffer, std::int32_t n, std::int64_t offset);
// Origin 1 current, 2 end (distance not used), else absolute. The new position, -1 on failure.
std::int64_t file_seek_raw(int handle, std::int64_t distance, int origin);
std::uint32_t file_size(int handle);      // low 32 bits
std::uint64_t file_size64(int handle);    // the whole size

// Before a writer takes a user-named file: 0 when the name may be written (a
// regular file, nothing, or a link to a regular file: plat::write_target_refusal),
// else 1 after an error message that names the file and the cause.
int file_write_target_refused(const char* name);
// The error message of a file not written: its name and the cause of errno `err`.
void file_say_not_written(const char* name, int err);

// Name level.
std::int64_t file_size_of_name(const char* name);  // -1 when it cannot be opened for reading
int file_find_folder(const char* path);            // 1 when an existing folder
int file_delete(const char* name);                 // 0 success, 1 failure
int file_move(const char* old_name, const char* new_name);  // 0 success, 1 failure
std::int32_t file_write_whole(const char* name, const void* data, std::int32_t n);  // n, or -1
// The size; *block a new VMalloc block (null for an empty file) the caller frees;
// -1 with both outputs null when the file cannot be opened.
std::int32_t file_read_whole(const char* name, void** block, std::int32_t* size);
// Size text (grouped digits and text 5309) and date text; 1, or 0 with both empty.
// size_text and date_text hold at least 64 bytes.
int file_info_text(const char* name, char* size_text, char* date_text);

// Reports a file error through the program's system-error reporter: code 200 +
// a Windows error number, or one of the program's own codes (105 end of file).
void file_report(int code, const char* arg);

// Text-file lines: CR LF lines, 1-based numbers. See each result below.
std::int32_t txtfile_line_count(const char* name);               // 0 when it cannot be opened
std::int32_t txtfile_line_offset(const char* name, std::int32_t n);  // -1 when it cannot be opened
std::int32_t txtfile_get_line(const char* name, char* out, std::int32_t n);  // out holds 256
std::int32_t txtfile_read_line(const char* name, char* out, std::int32_t n); // -1 when it cannot be opened
// Line edits write a temporary file beside the file and rename it over; a
// failure leaves the file as it was. 0, or -1.
std::int32_t txtfile_put_line(const char* text, const char* name, std::int32_t n);
std::int32_t txtfile_insert_line(const char* name, const char* text, std::int32_t n);
std::int32_t txtfile_copy_range(const char* target, const char* source, std::int32_t offset, std::int32_t count,
                                int append);
std::int32_t txtfile_delete_line(char* out, const char* name, std::int32_t n);
std::int32_t txtfile_remove_line(std::int32_t n, const char* name);
// Columns are 1-based; 0 none; -1 when the file cannot be opened.
std::int32_t txtfile_find_in_line(std::int32_t n, const char* name, const char* text, int match_case);
std::int32_t txtfile_find_in_line_from(std::int32_t n, const char* name, const char* text, std::int32_t column,
                                       int match_case);
std::int32_t txtfile_find_line(const char* name, const char* text, std::int32_t first, int match_case);

// The macro built-in matinfo (material number, key text, default value).
struct MAT_VALUE {
  std::int32_t type;  // 5 number, 6 text
  double number;
  char text[256];
};
constexpr std::int32_t MAT_VALUE_NUMBER = 5;
constexpr std::int32_t MAT_VALUE_TEXT = 6;
void matinfo(const MAT_VALUE args[3], MAT_VALUE* result);
