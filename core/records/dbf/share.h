// Share modes between the opens of one file, kept as open-file-description
// locks on four bytes far beyond any file the program writes: one byte each
// for "holds read access", "holds write access", "lets nobody read", "lets
// nobody write". The program's file opens and the database library's writes
// into dBase tables take them alike, so each respects the other's.
#pragma once

// Takes the bytes of what this open does and denies, then looks for the
// opposite bytes of every other open; false when they clash (the bytes taken
// stay until the descriptor is closed or file_share_drop). Of two opens that
// race, both may fail, never both succeed.
bool file_share_take(int fd, bool read, bool write, bool deny_read, bool deny_write);
// Gives back every share byte of the descriptor.
void file_share_drop(int fd);
