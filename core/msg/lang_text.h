// The language library and the texts it holds by id. Below the records and
// the interface routines, which take their texts from here.
#pragma once

constexpr int TXT_BUFFER_SIZE = 512;

// The language library: loaded by start-up from a full path (UTF-8). 1 loaded, 0 not.
int txt_lang_load(const char* utf8_path);
void txt_lang_free();
int txt_lang_loaded();
// An export of the language library by name; null when it has none or none is loaded.
void* txt_lang_symbol(const char* name);
// The text of an id into buf (at most cap - 1 characters, always terminated);
// its length, 0 when the id has no text or no library is loaded.
int txt_lang_string(int id, char* buf, int cap);

// The id's text (at most 511 characters, empty when the id has none): txt_load's in a buffer of its own
// that stays for the next 15 loads; txt_load2's and txt_load3's in shared buffers B and C, until the next.
char* txt_load(int id);
char* txt_load2(int id);
char* txt_load3(int id);
