// Text lists: an ordered, append-only list of short lines (at most 256
// characters each, numbered from 1), kept compactly: a line of up to nine
// characters lives in its 12-byte entry, a longer one in a chunked byte stream
// that the entry names by chunk number and offset. Macro texts, table files
// read line by line and the item lists of dialogs are kept this way.
//
// Failure: operations answer 0 (or -1 for a line that is not there, with an
// internal-error message) and leave the list as it was. Main thread only.
#pragma once

#include <cstdint>

struct BFS;
struct TXT_LIST_STORE;

constexpr int TXTLIST_LINE_MAX = 256;
constexpr std::int32_t TXTLIST_MAX_ENTRIES = 32668;
constexpr std::int32_t TXTLIST_READ_LIMIT = 65000;

struct TXT_LIST {
  TXT_LIST_STORE* store;  // the entries and the byte stream; null before init
  std::int16_t max_len;   // the longest line added (the caller's start value stays when larger)
  std::uint8_t flag;      // the caller's; cleared by reset and clear
};

// Zeroes the record and sets up an empty list; max_len := value. 0 when no memory.
int txtlist_init(TXT_LIST* list, int value);
// Empties the list in place for refilling; max_len := value.
void txtlist_reset(TXT_LIST* list, int value);
// Empties the list; max_len := 0.
void txtlist_clear(TXT_LIST* list);
// Frees everything and zeroes the record.
void txtlist_free(TXT_LIST* list);
// Appends a line (its first 256 characters); 0 when the list is full (32,668
// lines) or cannot grow.
int txtlist_add(TXT_LIST* list, const char* text);
// The rest of a stream from its position as lines (CR, LF, CR LF and LF CR end
// a line; 0, 1 and TAB become blanks; a longer line is taken in pieces of 256;
// with dos_text from code page 866). With *limit 1 on entry the line lengths
// plus 2 a line stop at 65,000 bytes. *limit comes back 1 when a limit stopped
// the reading. 0 when a read failed, else 1.
int txtlist_read(BFS* stream, TXT_LIST* list, int dos_text, int* limit);
// The same, for texts whose lines must stay whole: a line longer than 256
// characters ends the reading with its first 256 as the list's last line, and
// *long_line is its number; 0 when every line fitted.
int txtlist_read_uncut(BFS* stream, TXT_LIST* list, int dos_text, int* limit, std::int32_t* long_line);
// The same from a text in memory; lines end only at CR LF or LF CR.
int txtlist_split_text(const char* text, TXT_LIST* list, int dos_text, int* limit);
// Copies line n (1-based, text holds 257 bytes) and answers its stored length
// (with the zero); -1 and an empty text when there is no line n.
int txtlist_get_entry(const TXT_LIST* list, std::int32_t n, char* text, int* length);
// Copies line n (0 counts as 1): n + 1, or 0 after the last line; an empty
// list gives an empty text and -1, as does a line that is not there.
std::int32_t txtlist_get(const TXT_LIST* list, std::int32_t n, char* text);
// The characters of line n (1-based) without reading them; -1 when there is
// no line n.
int txtlist_length(const TXT_LIST* list, std::int32_t n);
// The number of lines and the sum of their lengths.
void txtlist_measure(const TXT_LIST* list, std::int32_t* characters, std::int32_t* count);
std::int32_t txtlist_count(const TXT_LIST* list);
// Every line followed by CR LF (an empty line as one blank), the last CR LF
// left out, in one new text (VMalloc; the caller frees it with VFree);
// *size is its buffer's size. Null and size 0 for an empty list.
char* txtlist_join_lines(const TXT_LIST* list, std::int32_t* size);
