// File kinds (a small integer with an extension and a description), the filter
// texts of the file dialogs built from them, and the path routines that split a
// path into folder, name and extension. Texts are Windows-1251.
#pragma once

#include <string>
#include <vector>

constexpr int FTYPE_COUNT = 55;

const char* ftype_ext(int kind);        // ".ext"; "." for an unknown kind
const char* ftype_ext_nodot(int kind);  // "ext"; "" for an unknown kind
// The kind whose extension ends the name (without regard to case); 0 when none.
int ftype_of_name(const char* name);
// "*.ext" of each kind joined by sep; the kinds end with a negative value.
std::string& ftype_ext_list(std::string& out, char sep, ...);
// "description (.ext)".
std::string& ftype_desc(std::string& out, int kind);

// Filters: "description (*.ext)|*.ext|" per kind and a final '|'. The builders
// write into one shared buffer of 1,000 bytes (overwritten by the next call);
// entries that do not fit are left out. Kind lists end with 0.
// With a caption (or text 6260 without one), a first entry combines every kind.
const char* ftype_filter_build(const char* caption, int all_files, ...);
const char* ftype_filter_build1(int all_files, ...);
// Releases the builders' two shared buffers (shutdown); harmless when they
// are already released, and the next builder call makes them again.
void filekind_buffers_free();
// One kind's entry in a shared text; empty for an unknown kind.
const char* ftype_filter_one(int kind);
char* ftype_filter_string(char* out, int size, int all_files, ...);
// A mask list with ';' in format 5308; else the filter of the mask's kind.
std::string& ftype_filter_for_mask(std::string& out, const char* mask);
// "description (*.ext)" per kind; the count.
int ftype_names(const int* kinds, int count, std::vector<std::string>& out);

// A path made full: both separators accepted, a drive letter dropped, a
// relative path taken from the current folder, "." and ".." resolved without
// looking at the disk; '/' separates, and a folder keeps one final '/'. False
// for an empty or network ("\\server") path.
bool path_resolve(const char* path, std::string& out);

// 1 when the path's file name has an extension (copied to buf, at most 260).
int path_get_ext(const char* path, char* buf);
// The full path cut before its file part (out 256) and the file part (out 260).
int path_split_full(const char* name, char* full_out, char* file_out);
int path_full(const char* name, char* out);   // out holds 260
int path_folder_of(const char* name, char* out);  // with the final '/'
// The drive ("C:") and folder of path as written, with its final separator
// ('/' or '\\'); "" for a bare name. Nothing is resolved. out holds 260.
char* path_split_join(char* out, const char* path);
int path_file_of(const char* name, char* out);
// 1 when the file name without its extension is not empty.
int path_get_name(const char* name, char* out);
