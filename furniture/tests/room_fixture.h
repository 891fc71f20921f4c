// Room tests: the object model and the scene file's records with the Room
// type registered as start-up registers it, and small rooms built through
// the room's own routines.
#pragma once

#include <cmath>

#include "core/app/hooks.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/room_edit.h"
#include "furniture/room/room_object.h"
#include "furniture/room/room_plan.h"
#include "furniture/room/room_seams.h"
#include "furniture/room/wall_body.h"
#include "furniture/state/module_state.h"
#include "geom/tests/surface/surf_fixture.h"
#include "scene/tests/file/body_fixture.h"

namespace room_test {

class RoomTest : public body_test::BodyTest {
 protected:
  void SetUp() override {
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, &RoomTypeRegister);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, &RoomTypeOperations);
    BodyTest::SetUp();
    ASSERT_NE(furn_module_state.furn_room_type, 0);
    // The module's room parameters: floor and ceiling shown.
    furn_defaults = new FURN_DEFAULTS;
    RoomParamsInit(&furn_defaults->room, 0);
    furn_defaults->room.HideType = 0;
  }
  void TearDown() override {
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    made_.clear();
    room_seams = ROOM_SEAMS{};
    FreeFurnitureDefaults();
    BodyTest::TearDown();
    hook_set<HookVoidFn>(HOOK_ADD_OBJECT_TYPES, nullptr);
    hook_set<HookVoidFn>(HOOK_ADD_TYPE_OPERATIONS, nullptr);
    furn_module_state.furn_room_type = 0;
  }
  // Destroyed with the test.
  ENT_HEADER* keep(ENT_HEADER* e) {
    if (e) made_.push_back(e);
    return e;
  }
  ENT_HEADER* empty_room() { return keep(RoomNew()); }
  // A room of walls through the corners (closed back to the first), each
  // made from the record.
  ENT_HEADER* room_of(std::initializer_list<D_POINT> corners, ParamSet* record, bool closed = true) {
    ENT_HEADER* room = empty_room();
    const std::vector<D_POINT> c(corners);
    const std::size_t n = closed ? c.size() : c.size() - 1;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(AddWallToRoom(room, record, &c[i], nullptr, &c[(i + 1) % c.size()]), 1);
    return room;
  }
  // An opening of the kind with its box in the wall frame.
  static WALL_OPENING item(int kind, double position, double width, double height, double elevation, double offset,
                           double depth) {
    WALL_OPENING o{};
    WallOpeningInit(&o, kind);
    o.position = position;
    o.width = width;
    o.height = height;
    o.elevation = elevation;
    o.offset = offset;
    o.depth = depth;
    return o;
  }
  static ParamSet* wall_record(ParamSet* r, double thickness = 200, int side = 0, double height = 2700) {
    ParamSetInit(r);
    r->Thickness = thickness;
    r->SidePlace = static_cast<std::int16_t>(side);
    r->HWall = height;
    r->BorderPlace = 1100;
    r->BorderHeight = 200;
    return r;
  }
  static int members_of_kind(ENT_HEADER* composite, int kind) {
    int n = 0;
    const ENT_LIST* m = omod_member_list(composite);
    for (ENT_HEADER* e = m ? m->first : nullptr; e; e = e->links[0].next) n += RoomPartKind(e) == kind;
    return n;
  }
  // The total volume of the wall pieces (kind 102) of a wall.
  static double pieces_volume(ENT_HEADER* wall) {
    double v = 0;
    const ENT_LIST* m = omod_member_list(wall);
    for (ENT_HEADER* e = m ? m->first : nullptr; e; e = e->links[0].next)
      if (RoomPartKind(e) == RK_WALL_PIECE) v += surf_test::measure_body(e).volume;
    return v;
  }
  static ENT_HEADER* wall_of_edge(ENT_HEADER* room, int edge) {
    return FindWallByNumber(room, RoomEdge(room, edge)->wall_no);
  }
  std::vector<ENT_HEADER*> made_;
};

}  // namespace room_test
