/*
 * Builds the mapping sets on the first request and hands out the same array on later calls, so
 * edits made through the pointer persist; the static holder frees them at process exit.
 */
#include "furniture/state/mapping_sets.h"

#include "core/params/mapset.h"

namespace {

// Order matters: the position here is the index in the returned array, so 1007 sits at index 2.
constexpr int kMapperCodes[FURN_MAPPING_SET_COUNT] = {1004, 1006, 1007, 1008, 1009};

struct MappingSets {
  MAPSET sets[FURN_MAPPING_SET_COUNT];
  MappingSets() {
    for (int i = 0; i < FURN_MAPPING_SET_COUNT; ++i) mapset_init(&sets[i], kMapperCodes[i]);
  }
  ~MappingSets() {
    for (MAPSET& s : sets) mapset_free(&s);
  }
  MappingSets(const MappingSets&) = delete;
  MappingSets& operator=(const MappingSets&) = delete;
};

}  // namespace

MAPSET* furn_mapping_sets() {
  static MappingSets held;
  return held.sets;
}
