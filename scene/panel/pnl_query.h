// Small questions about a panel working record, the first treatment phase of
// the kinds a panel uses, one operation's outline placed in the panel's frame
// (as a contour record or a PolyLine object), and the treatments the scene's
// panels use. Failures answer 0, -1 or null; nothing reports. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "scene/panel/pnl_work.h"

struct ENT_HEADER;
struct OMOD_WALK;

// Set while a phase routine called from pnl_run_phase1 runs.
extern int pnl_phase_running;

std::int32_t pnl_work_base_item(const PNL_WORK* w);
// The base reference's parameters in the staging buffer: the base item, or -1.
std::int32_t pnl_work_base_params(PNL_WORK* w, std::int32_t* kind, std::int32_t* length, const std::uint8_t** params);
std::int32_t pnl_op_count(const PNL_WORK* w);
std::int32_t pnl_op_item_at(const PNL_WORK* w, std::int32_t index);
int pnl_op_params(PNL_WORK* w, std::int32_t item, std::int32_t* kind, std::int32_t* length,
                  const std::uint8_t** params);
// 0 for the base item or an unknown item.
int pnl_op_place_get(PNL_WORK* w, std::int32_t item, PNL_PLACE* out);
// Calls, once per kind of the list (ended by a negative number) that an
// assignment uses, the phase-1 routines of that kind with flag 0x01 set and
// 0x04 clear; 0 when the outline cannot be built.
int pnl_run_phase1(PNL_WORK* w, ENT_HEADER* object, const std::int32_t* kinds);
// The item's outline in the panel's frame as a new PolyLine (not in the scene).
ENT_HEADER* pnl_op_outline_object(PNL_WORK* w, std::int32_t item);
// The same as a contour record placed by its matrix, the codes replaced by
// side numbers; the frame's normal and the depth where asked.
int pnl_op_outline_placed(PNL_WORK* w, std::int32_t item, CONTOUR* out, D_POINT* normal, double* depth);
int pnl_assign_by_treatment(const PNL_WORK* w, std::int32_t treatment, std::int32_t* item, std::int32_t* side);
// The next assignment from the cursor whose item is given and whose side is
// the side or -1; 0 with the cursor 0 at the end.
std::int32_t pnl_assign_next_treatment(const PNL_WORK* w, std::int32_t item, std::int32_t side, std::int32_t* cursor);
// Walk callback: user[0] is a std::vector<std::int32_t> indexed by
// treatment id, set to 1 for every treatment a Panel assigns.
int pnl_used_treatments_mark(ENT_HEADER* object, OMOD_WALK* walk);
int pnl_used_treatments_collect(ENT_HEADER* object, std::vector<std::int32_t>* used);
// The next treatment from the cursor that counts as used: with used null
// every one; an empty vector and two or more treatments, those the scene's
// panels use (found for this call only); else those the vector marks. The
// staging buffer then holds its shape item (outline_length bytes) followed
// by its extra bytes (at offset, extra_length of them). 0 at the end.
std::int32_t pnl_treatment_next_used(char* name, std::int32_t* kind, std::int32_t* outline_length,
                                     std::int32_t* extra_length, const std::uint8_t** extra, std::int32_t* offset,
                                     const std::uint8_t** base, std::int32_t* cursor,
                                     std::vector<std::int32_t>* used);
