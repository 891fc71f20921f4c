// What the exports of the furniture module's output side ask of neighbours
// that come later: one struct per neighbour, each slot filled by its owner
// at the module's start-up (`furn_model_seams.<neighbour>.<slot> = function;`).
// While a slot is empty the exports go on as each line says.
#pragma once

struct ElemDesc;

// The long elements' catalogue resolution. Filled by the long-element
// builders (panel elements, bent profiles and balustrades). Empty: a long
// element is not resolved, so its catalogue length and width are 0.
struct FURN_MODEL_LONG_SEAMS {
  // The long element and its profile in the catalogue: 1 with its length and width.
  int (*resolve)(const ElemDesc* d, double* length, double* width);
  // The lengths the two angled end cuts take off a straight profile. Empty: nothing.
  int (*end_cut_reductions)(const ElemDesc* d, double* start, double* finish);
};

struct FURN_MODEL_SEAMS {
  FURN_MODEL_LONG_SEAMS longs{};
};
extern FURN_MODEL_SEAMS furn_model_seams;
