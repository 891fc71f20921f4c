#include "furniture/drawing/drawing_doc.h"

// Defines the shared table, with each slot null until filled.
DRAWING_DOC_SEAMS drawing_doc_seams{};
