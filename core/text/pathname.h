// File names built by commands and exports: a default or replaced extension,
// and a text trimmed of blanks. Folders end at '/' or '\' (names read from
// stored data may carry the latter); there is no drive. Each routine works in
// the caller's buffer of `size` bytes.
#pragma once

// The extension (with or without its point) appended when the name has
// none; a name with an extension is left alone. 1, or 0 with the path
// unchanged when the result would not fit.
int path_default_ext(char* path, int size, const char* extension);
// The name's extension, if any, replaced by the given one (an empty one
// removes it). 1, or 0 with the path unchanged when it would not fit.
int path_replace_ext(char* path, int size, const char* extension);
// Leading and trailing blanks (the character 32 only) removed.
char* text_trim_blanks(char* text);
