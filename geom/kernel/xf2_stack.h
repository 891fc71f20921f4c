// The 2D frame stack: a process-wide stack of at most four plane transforms
// (a translation or a rotation each) that callers clear, push, apply and clear
// again. Main thread only; nothing reports.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

constexpr int XF2_STACK_MAX = 4;
enum : std::int8_t { XF2_TRANSLATE = 0, XF2_ROTATE = 1 };

void xf2_stack_clear();
// Kind 0 translation by (u, v); kind 1 rotation with u = sin t, v = cos t.
// 0 (nothing pushed) when the stack already holds four entries.
int xf2_stack_push(std::int8_t kind, double u, double v);
int xf2_stack_count();
// p moved by the top entry only (a plain copy when the stack is empty).
void xf2_apply_top_point(const D_POINT* p, D_POINT* out);
// The implicit line (a, b, c) moved by the top entry.
void xf2_apply_top_line(const double line[3], double out[3]);
// Every entry undone, from the top down.
void xf2_unapply_all_point(const D_POINT* p, D_POINT* out);
// Every entry applied, from the bottom up.
void xf2_apply_all_point(const D_POINT* p, D_POINT* out);
