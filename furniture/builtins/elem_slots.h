// The macro built-ins over the element slots (the ten default element
// descriptions of the room defaults, one of them current), the names of the
// long-element kinds and the sizes of long elements and profiles: the rows
// 1203..1212 and 1219..1222 (names kept scrambled) and GetLongLen (1213),
// GetLngMatN, GetLongsAI, SetLongsAI, GetBentProf, SetBentProf, GetProfShift (1229).
#pragma once

struct ElemDesc;

int elem_slot_builtin(int code, int count, void* arguments);
// The current slot (0-based) and its description (null before the defaults are loaded).
int elem_slot_current();
ElemDesc* elem_slot_desc();
void elem_slot_reset();
// An end angle as the slots hold it: 0 from 4 pi on, then brought below pi/2
// in magnitude by steps of pi/2, its sign kept.
double angle_reduce(double angle);
