/*
 * Tells whether a BRep or a PolyLine is closed, one function for each type, and registers both
 * functions as cells of the closure row through a provider.
 */
#include "geom/model/closed_state.h"

#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"

int obj_closed_state_brep(ENT_HEADER* object, std::int32_t* flag) {
  const int state = ent_data_as<BREP_DATA>(object)->open;
  *flag = state != 2 ? 1 : 0;
  return state;
}

int obj_closed_state_polyline(ENT_HEADER* object, std::int32_t* flag) {
  const bool closed = (ent_data_as<CONTOUR>(object)->flags & CNT_CLOSED) != 0;
  *flag = closed ? 1 : 0;
  return closed ? 1 : 2;
}

namespace {

int closed_state_cells() {
  // The PolyLine cell is set only after the BRep cell was accepted, so the provider succeeds only
  // with both.
  return omod_set_cell(omod_ops.omod_op_closure, OT_BREP, omod_cell(&obj_closed_state_brep)) &&
         omod_set_cell(omod_ops.omod_op_closure, OT_POLYLINE, omod_cell(&obj_closed_state_polyline));
}

}  // namespace

int omod_closed_state_install() { return omod_add_cell_provider(&closed_state_cells); }
