// Creating a parametric object in the scene from the engine's own-parameter
// table, rebuilding one in place and finding the object that owns a picked
// entity.
#pragma once

#include <cstdint>
#include <string>

#include "geom/kernel/mat4.h"

struct ENT_HEADER;

// The placement frame: the current user coordinates to the world.
void tobj_placement_frame(MAT4* out);

// While it lives the placement frame is the identity, so that products are
// built in their own coordinates.
class TObjFrameIdentity {
 public:
  TObjFrameIdentity();
  ~TObjFrameIdentity();
  TObjFrameIdentity(const TObjFrameIdentity&) = delete;
  TObjFrameIdentity& operator=(const TObjFrameIdentity&) = delete;

 private:
  std::int32_t saved_override_;
};

// A build's surroundings: the frame as above and drawing suppressed (objects
// and the views' redraws), both put back at the end.
class TObjBuildScope {
 public:
  TObjBuildScope();
  ~TObjBuildScope();
  TObjBuildScope(const TObjBuildScope&) = delete;
  TObjBuildScope& operator=(const TObjBuildScope&) = delete;

 private:
  TObjFrameIdentity frame_;
  int saved_suppressed_;
};

struct TObjCreateArgs {
  const char* articleName;
  int addUndoStep;
  int keepPartList;
  ENT_HEADER** newObject;  // out, may be null: the object made
  const char* articlePrompt;  // for "gArtPrompt"; may be null
};
// 3 created, 2 when the product made nothing (after 5851), 0 failed.
int TObjCreateFromTable(const TObjCreateArgs& args);
// The own-parameter table's description on the object; 3.
int TObjDescribeCurrent(ENT_HEADER* object);
// The same, keeping the article the object's description names; 3 (what the
// editor stores into a node's object).
int TObjApplyParams(ENT_HEADER* object);
// The build's result; *new_object the rebuilt object on success.
int TObjRebuildObject(ENT_HEADER* object, ENT_HEADER** new_object);
// The root object when it reads as a parametric object, else null.
ENT_HEADER* TObjFindOwner(ENT_HEADER* entity);
// The owner as above; in modes 2 and 3 only with a non-empty "Article".
ENT_HEADER* TObjOwnerPickFilter(ENT_HEADER* entity);
// The new group put where the old one stands: its own placement taken back,
// then the old one's matrix.
void tobj_take_place(ENT_HEADER* made, ENT_HEADER* old);
// The attribute's text on the object ("" without it).
std::string tobj_attr_text(const char* name, const ENT_HEADER* e);
