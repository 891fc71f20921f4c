// What the archive object needs of the ZIP format beyond libzip: entry names
// between the callers' code page and the archive's, DOS date and time, folder
// attributes, the file of an archive without entries, and which names may be
// extracted.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace squeza {

// A name as the archive holds it: '/' between folders, in DOS code page 866
// (the ZIP default for Cyrillic) or in UTF-8 with the entry's UTF-8 flag.
struct StoredName {
  std::string bytes;
  bool utf8 = false;
};

// How a name is stored: code page 866 when every character has a place there
// and the bytes cannot be taken for UTF-8 on reading; else UTF-8 with the flag.
// From a caller's Windows-1251 name with '\\' or '/' between folders, or from a
// UTF-8 name (a path on disk).
StoredName stored_name(std::string_view name);
StoredName stored_name_utf8(std::string_view utf8);

// Whether a stored name reads as UTF-8: flagged so (libzip has already taken a
// Unicode path extra field in its place), or valid UTF-8 with bytes above
// ASCII, as other tools store names without the flag. Else it is code page 866.
bool reads_as_utf8(const StoredName& stored);
// The name in UTF-8 as that reading gives it, '/' between folders.
std::string unicode_name(const StoredName& stored);

// A name as callers see it: Windows-1251 with '\\' between folders. Not exact
// when a character has no place in Windows-1251 and became '?'.
struct ReportedName {
  std::string text;
  bool exact = true;
};
ReportedName reported_name(std::string_view unicode);
// A name that is not exact with "~n" before the extension of its last part,
// so that two different names never report alike.
std::string numbered_name(std::string_view reported, int n);
// '/' turned into '\\', as reported names have it.
std::string with_backslashes(std::string_view name);

// Entry comments are stored in code page 866, as names mostly are.
std::string stored_comment(std::string_view text);

struct DosTime {
  std::uint16_t time;  // hour << 11 | minute << 5 | second / 2
  std::uint16_t date;  // (year - 1980) << 9 | month << 5 | day
};
// Local time, held within the years 1980 to 2107 that the fields can express.
DosTime dos_time(std::time_t t);

// Whether an entry is a folder: its stored name ends in '/' (whatever the
// attributes say: some tools store a plain file mode for folders), or its
// external attributes, with the made-by system, carry the DOS folder bit or a
// Unix directory mode.
bool is_folder(std::uint8_t opsys, std::uint32_t attributes, std::string_view stored);

// The complete file of an archive without entries: its end record and comment.
std::string empty_archive(std::string_view comment);

// The folders and file of a name ('\\' or '/' between folders), relative to
// the folder it is extracted into; nothing when the name would lead out of it (absolute, with a
// drive letter or a ".." part) or has no parts.
std::optional<std::vector<std::string>> extraction_parts(std::string_view name);

}  // namespace squeza
