// The pool record readers' shared part: contour records of current and old
// bodies.
#pragma once

#include <cstdint>

struct BFS;
struct CNTR;
struct SCENE_POOL_REPORT;

// The two surface values that bodies before 13638 do not store.
constexpr std::uint32_t SCENE_SURFACE_DEFAULT_I = 0;
constexpr std::uint32_t SCENE_SURFACE_DEFAULT_J = 0;

// A contour record of a body of the version; old records lack the two values
// of 13627, their edge ends are not checked and their face values lose their
// fourth byte.
int scene_read_contour_record(BFS* stream, CNTR** record, SCENE_POOL_REPORT* report, int version, int old);
