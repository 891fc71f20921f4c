// Macro archives: members of ZIP archives read whole, as the macro loader
// takes them. A member path is the archive's path, '|' and the member's name
// with '|' between its folders ("/w/lib.zip|sub|m.mac"); the path splits at its
// first '|', names match without regard to letter case, and only members of
// the macro kinds (".mac", ".obn") are offered or read. Paths are
// Windows-1251 and at most 259 characters, never cut.
//
// The operations show nothing; they answer a status, and the caller shows
// zip_member_message(status) with the path.
#pragma once

#include <cstdint>
#include <string>

constexpr char ZIP_MEMBER_SEPARATOR = '|';

enum class ZipMemberStatus {
  ok,
  cancelled,   // the user chose no member
  no_archive,  // the archive is missing or is no archive
  no_member,   // no member of a macro kind by that name
  read_error,  // the archive could not give the bytes (damaged, wrong password)
  short_read,
  too_large,   // larger than the caller can hold
  too_long,    // a path over 259 characters
};

// The message that tells the user: 13007 (archive, member, short read, path
// too long), 5399 (read error), 13281 (too large); 0 for ok and cancelled.
int zip_member_message(ZipMemberStatus status);

// Splits a member path at its first '|' into the archive's path and the
// entry name, whose further '|' become '\'. False when there is no '|' or
// either part is empty.
bool zip_member_split(const char* path, std::string& archive, std::string& entry);

// Offers the archive's macro members in the backend's list choice (the first
// preselected); the chosen one joined to the archive's path in *joined.
ZipMemberStatus zip_member_choose(const char* archive_path, std::string& joined);

// Reads a member whole, handing the password (null or "" for none) to the
// archive first. A member of more than max_size bytes is refused before
// anything is allocated.
ZipMemberStatus zip_member_read(const char* path, const char* password, std::uint32_t max_size, std::string& bytes);

// The archive password a run starts with: the registry value
// "MacroArchivePassword" under the program's key; empty unless set.
std::string zip_member_default_password();
