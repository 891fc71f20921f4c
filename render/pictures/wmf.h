// Windows metafiles (".wmf", and ".dat" of the same format), plain or with
// the 22-byte placeable header: read whole and bounded by the file's bytes,
// played onto a 2D surface inside a rectangle (a fixed list of record
// types; any other is passed over and noted), and imported as 2D line
// segments. Failures to read are told in warning boxes (texts 4271..4276).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

struct BFS;

struct WMF_STATE {
  bool placeable = false;  // the file has a placeable header
  bool loaded = false;     // the bytes below are the metafile to use
  bool ok = false;         // a metafile that can be shown
  bool bad = false;        // not a metafile
  bool skipped = false;    // a record was not played: its type is not in the list
  bool importing = false;
  std::uint8_t placeable_header[22] = {};
  std::uint8_t header[18] = {};
  std::vector<std::uint8_t> bytes;  // the metafile from its 18-byte header on
  // The last play's window extent (the placeable box's size).
  int window_ext_x = 0, window_ext_y = 0;
  // Import: the current point, the line colour index, the segments written.
  int import_x = 0, import_y = 0, import_colour = 15, import_count = 0;
};
extern WMF_STATE wmf_state;

struct WMF_SEAMS {
  // Writes one line segment (z 0 at both ends) of the colour index into the
  // drawing import's stream (or what arg stands for); 1 written. Filled by
  // the import command's metafile kind; empty: an import writes nothing and
  // answers 0.
  int (*import_segment)(BFS* stream, void* arg, const double from[3], const double to[3], int colour) = nullptr;
};
extern WMF_SEAMS wmf_seams;

// The record types played; 71 of them.
bool wmf_record_allowed(int function);

// 0 when the file cannot be opened or read (told); 1 otherwise, also for a
// file that is no metafile (bad set, told).
int wmf_open(const char* path);
// The placeable file whose handle is open: the headers and the metafile's
// bytes (as many as the file gives, up to its size). 1 when read.
int wmf_read_placeable(int handle);
// Plays the opened metafile into the rectangle; 0 when nothing can be shown.
int wmf_play(const plat::UiRect* rect, plat::Surface2D* surface, const char* path);
// The registered draw and preview callbacks of metafiles.
int wmf_file_draw(int kind, const char* path, plat::Surface2D* surface, const plat::UiRect* rect, double arg);
int wmf_file_preview(plat::WindowHandle preview, plat::WindowHandle info, plat::WindowHandle text, int kind,
                     const char* path, int fit, int reserved);
// Move-to and line-to records as segments from (-x, y, 0), in the colour of
// the last pen made (its nearest palette index); the count written. A
// progress level "Import WMF" runs over the metafile's words meanwhile.
int wmf_import(const char* path, void* objects, BFS* stream, void* arg);
// The nearest of palette indices 0..239 by squared distance; the first wins.
int pal_nearest_index_240(std::uint32_t rgb);
