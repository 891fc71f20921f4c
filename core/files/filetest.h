// The program's plain file tests. Names are Windows-1251, made full paths
// against the current folder.
#pragma once

// 1 when the name is an existing file (not a folder). With look_into_archives
// set, a name with a '|' names an item of a ZIP archive (archive|folder|item);
// without it the whole name is tested as a plain one.
int file_exists(const char* name, int look_into_archives);
// -1 when the file does not exist, or for mode 6 (read and write) when it is
// read-only (no write permission bits, whoever asks); otherwise 0.
int file_access_check(const char* name, int mode);
// 1 when a file of that name can be created; it is created and deleted again.
// With replace set an existing file of that name is deleted first.
int file_can_create(const char* name, int replace);

// A name record's file test (file_exists); 0 without a name.
struct FILE_NAME_RECORD {
  const char* name;
};
int file_exists_of(const FILE_NAME_RECORD* record, int flag);
