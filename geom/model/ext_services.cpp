/*
 * Lends work records to the mapping sets through object_services, each a pool record paired with a
 * mapping part. Reading unpacks the object into the pool record and turns that into the mapping
 * part; the caller changes the mapping part, and writing turns it back and applies the record to
 * the object. The void pointers handed around are LentWork objects, which go back through
 * work_release.
 */
#include "geom/model/ext_services.h"

#include <algorithm>

#include "core/app/seams.h"
#include "core/params/mapset.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_types.h"

namespace {

// A pool record with its mapping part beside it: the pool bounds how many
// are lent at once, the mapping part is the form the mapping sets read.
struct LentWork {
  EXT_WORK* record;
  MAPSET_WORK mapping;
};

void* work_alloc() {
  EXT_WORK* record = ext_work_alloc();
  if (!record) return nullptr;
  auto* lent = new LentWork{};
  lent->record = record;
  return lent;
}

void work_release(void* work) {
  auto* lent = static_cast<LentWork*>(work);
  if (!lent) return;
  ext_work_release(lent->record);
  delete lent;
}

MAPSET_WORK* work_mapping(void* work) { return work ? &static_cast<LentWork*>(work)->mapping : nullptr; }

int attr_read_work(void* object, void* work) {
  if (!object || !work) return 0;
  auto* lent = static_cast<LentWork*>(work);
  ext_unpack(static_cast<ENT_HEADER*>(object), lent->record);
  ext_work_to_mapping(*lent->record, &lent->mapping);
  return 1;
}

int attr_write_work(void* object, void* work) {
  if (!object || !work) return 0;
  auto* lent = static_cast<LentWork*>(work);
  ext_work_from_mapping(lent->mapping, lent->record);
  ext_apply_work(static_cast<ENT_HEADER*>(object), lent->record);
  return 1;
}

}  // namespace

void ext_work_to_mapping(const EXT_WORK& r, MAPSET_WORK* w) {
  w->change_mask = 0;
  w->header = r.defaults;
  w->mapper_code = r.style;
  // At least one variant goes out even for a record without parts, because the first one carries
  // the object's own values; parts beyond MAPSET_MAX_VARIANTS are left out.
  const int n = std::clamp(r.part_count, 1, MAPSET_MAX_VARIANTS);
  w->variant_count = n;
  for (int i = 0; i < n; ++i) {
    MAPSET_WORK_VARIANT& v = w->variants[i];
    v = MAPSET_WORK_VARIANT{};
    v.set = i == 0 || (i < r.part_count && r.own[i]) ? 1 : 0;
    v.material = i < r.part_count ? r.material[i] : r.material[0];
    v.mapping = i < r.part_count ? r.mapping[i] : r.mapping[0];
  }
}

void ext_work_from_mapping(const MAPSET_WORK& w, EXT_WORK* r) {
  r->state = w.change_mask;
  r->defaults = w.header;
  r->style = w.mapper_code;
  r->part_count = std::clamp(static_cast<int>(w.variant_count), 0, EXT_PARTS);
  for (int i = 0; i < r->part_count; ++i) {
    const MAPSET_WORK_VARIANT& v = w.variants[i];
    const bool changed = v.mask != 0;
    // Part 0 goes out as the object's own whatever its mask. A later variant with mask 4 and set 0
    // gives list1 1, own 0 and third 4 with EXT_PART_STORED added; with mask 0 all three are 0.
    r->list1[i] = i == 0 || changed ? 1 : 0;
    r->own[i] = i == 0 || (changed && v.set) ? 1 : 0;
    r->third[i] = v.mask | (i > 0 && changed ? EXT_PART_STORED : 0);
    r->material[i] = v.material;
    r->mapping[i] = v.mapping;
  }
}

void ext_services_install() {
  object_services.work_alloc = &work_alloc;
  object_services.work_release = &work_release;
  object_services.work_mapping = &work_mapping;
  object_services.attr_read_work = &attr_read_work;
  object_services.attr_write_work = &attr_write_work;
}

void ext_services_remove() {
  // A slot is cleared only while it still holds this function, so a service put there later stays
  // in place.
  if (object_services.work_alloc == &work_alloc) object_services.work_alloc = nullptr;
  if (object_services.work_release == &work_release) object_services.work_release = nullptr;
  if (object_services.work_mapping == &work_mapping) object_services.work_mapping = nullptr;
  if (object_services.attr_read_work == &attr_read_work) object_services.attr_read_work = nullptr;
  if (object_services.attr_write_work == &attr_write_work) object_services.attr_write_work = nullptr;
}
