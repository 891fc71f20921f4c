// The record that an archive object fills with one entry's directory data.
// It crosses the library boundary in memory, so its layout is pinned below.
// Filling it fails as the archive object's operations do (squeza/workzip.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct WorkZipEntryInfo {
  char signature[4];                // 'P' 'K' 1 2
  std::uint16_t version_made_by;    // not filled
  std::uint16_t version_needed;     // not filled
  std::uint16_t flag;               // general purpose flag: bit 0 encrypted, bit 11 UTF-8 name
  std::uint16_t method;             // not filled
  std::uint16_t mod_time;           // DOS time: hour << 11 | minute << 5 | second / 2
  std::uint16_t mod_date;           // DOS date: (year - 1980) << 9 | month << 5 | day
  std::uint32_t crc32;              // not filled
  std::uint32_t compressed_size;    // bytes stored; 0xFFFFFFFF when larger
  std::uint32_t uncompressed_size;  // bytes of data; 0xFFFFFFFF when larger
  std::uint16_t name_length;        // bytes of the name as stored in the archive
  char name[260];                   // as reported (Windows-1251, '\\' between folders), cut to 259
};

static_assert(offsetof(WorkZipEntryInfo, flag) == 8);
static_assert(offsetof(WorkZipEntryInfo, crc32) == 16);
static_assert(offsetof(WorkZipEntryInfo, name_length) == 28);
static_assert(offsetof(WorkZipEntryInfo, name) == 30);
static_assert(sizeof(WorkZipEntryInfo) == 292);
