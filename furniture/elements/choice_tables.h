// The panel dialogs' choice lists: incut kinds and corner cut types. Each
// entry is a language text whose field 0 is the code stored in the panel;
// the list position is what the dialogs show and the text id names it.
#pragma once

#include <cstdint>

// Incut sides: bit 0 (index 1) wins over bit 3 (index 2).
int IncutSideIndex(std::int32_t flags);
std::int32_t IncutSideFlags(int index);
// The position of the entry whose code is the code, else of the fallback
// code's entry, else 0.
int IncutKindIndex(std::int32_t code, std::int32_t fallback);
// The text id at the position; an unknown position takes the fallback
// position clamped into the table.
int IncutKindTextId(int position, int fallback);
int AngleCutTypeIndex(std::int32_t code, std::int32_t fallback);
int AngleCutTypeBitmapId(int position, int fallback);
