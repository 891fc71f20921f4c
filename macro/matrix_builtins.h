// The matrix built-ins: 4x4 transforms held in macro arrays, built, combined
// and inverted with the kernel's routines, an object's placement read into
// one, and an object moved by one. A matrix travels as the 16 numbers of
// MAT4 in row order: a two-dimensional array by element (i, j), i, j = 1..4;
// a one-dimensional array by elements 1..16. A vector is elements 1..3.
//
// getgeomatr (434), otrans (435), otdrot (436), ominv (437), ohcmult (438),
// ohcunit (439), otdtran (440), otdrotxyz (469). Reading stops at the first
// missing element (error 29) or one that is no number (error 8); a refusal
// (a type without placement, an axis other than 1..3, a singular matrix)
// gives 2 and writes nothing.
#pragma once

int omat_builtin(int code, int count, void* arguments);
// Sets the handler on its eight rows of the built-in table.
void mac_matrix_builtins_install();
