// The material data of a list of objects, as the material commands edit it:
// one unpacked material record per object (the extension's part sections),
// collected, handed to a dialog, and put back on the objects with undo data.
#pragma once

#include <vector>

struct ENT_HEADER;
struct ENT_LIST;
struct EXT_WORK;

struct MATDATA {
  std::vector<ENT_HEADER*> objects;
  std::vector<EXT_WORK*> records;  // one per object, owned
};

// One record per object of the list in the slot's order (its parts'
// appearances merged, scene/appear); null when the list holds none.
MATDATA* matdata_collect(const ENT_LIST* list, int slot);
// Each record on every part of its object through obj_list_apply_appearance,
// with the object's appearances saved into the open undo step first (kinds
// 16 and 20; none when own_undo is 0) and the object drawn again. The number
// of objects changed.
int matdata_apply(const MATDATA* data, int own_undo);
void matdata_free(MATDATA* data);
// A copy of the first record; 0 when there is none.
int matdata_read_first(const MATDATA* data, EXT_WORK* out);

// The same record on every object of the list (slot 1; null: the
// selection), as the texture calculator's Apply and the material commands
// hand it over; own_undo 0 when an open step saved the objects already.
void obj_list_transform(void* list, int count, void* data, EXT_WORK* work, int own_undo);
