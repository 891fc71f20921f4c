/*
 * Lets the model look up styles in the mapper registry by filling three function slots, so that
 * model code calls through them.
 */
#include "frame/style_table.h"

#include "core/params/mapper.h"
#include "geom/model/o_seams.h"

namespace {

int find_by_number(int number) {
  const MAPPER_REC* r = mapper_find(number);
  return r ? r->list_position : -1;
}

int number_at(int index) {
  const MAPPER_REC* r = mapper_at(index);
  return r ? r->code : 0;
}

// last_variant is handed on as it stands; -1 marks an index without a mapper.
int part_count(int index) {
  const MAPPER_REC* r = mapper_at(index);
  return r ? r->last_variant : -1;
}

}  // namespace

void style_table_install() {
  model_seams.style_find_by_number = &find_by_number;
  model_seams.style_number_at = &number_at;
  model_seams.style_part_count = &part_count;
}

void style_table_uninstall() {
  model_seams.style_find_by_number = nullptr;
  model_seams.style_number_at = nullptr;
  model_seams.style_part_count = nullptr;
}
