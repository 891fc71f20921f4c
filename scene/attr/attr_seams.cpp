/*
 * Connects the attribute tables to the core and the model code, which reach them through function
 * pointers in model_seams and named_definitions. attr_seams_install fills both sets and
 * attr_seams_remove empties them. Definitions cross as REP_ATTR_DEF records, in by copy and out as
 * views kept here. The functions that take a number mostly use blk_lookup and answer 0, -1 or null
 * when it finds nothing.
 */
#include "scene/attr/attr_seams.h"

#include <cstring>
#include <vector>

#include "core/app/seams.h"
#include "core/text/textutil.h"
#include "geom/model/o_seams.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

namespace {

// The named definitions as the core sees them, one view a definition; a view
// is refreshed each time it is asked for and stays at its place.
BARR g_views{};

int default_of(std::int32_t definition, std::int32_t* value) {
  // Needs both the flag and a nonzero number; otherwise *value is left untouched.
  const ATTR_DEF* d = blk_lookup(definition);
  if (!d || !(d->flags & ATTR_FLAG_DEFAULT) || !d->default_value) return 0;
  *value = d->default_value;
  return 1;
}

int definition_by_name(const char* name, std::int32_t* definition) {
  const std::int32_t n = blk_find_by_name(name);
  if (n) *definition = n;
  return n ? 1 : 0;
}

int find_value(std::int32_t definition, const char* data, std::int32_t* value) {
  return attr_find_value(definition, data, value);
}

int named_find(const char* name) { return blk_find_by_name(name); }

// The fields map as in named_at: options[0] holds the flags, options[1] the width, word the
// precision. The result is negative when the name exists with another type. Values are added
// separately through named_add_value.
int named_define(const REP_ATTR_DEF* in) {
  ATTR_DEF r{};
  text_copy_term(r.name, in->name, sizeof r.name);
  text_copy_term(r.prompt, in->text, sizeof r.prompt);
  r.type = in->value_type;
  r.flags = in->options[0];
  r.width = in->options[1];
  r.precision = in->word;
  std::int32_t n = 0;
  return blk_define(&r, &n, nullptr) ? n : 0;
}

const REP_ATTR_DEF* named_at(int number) {
  const ATTR_DEF* d = blk_lookup(number);
  if (!d) return nullptr;
  if (!g_views.element_size) barr_init(&g_views, sizeof(REP_ATTR_DEF));
  // View n lies at index n - 1, so the array grows up to the number asked for: with two views,
  // asking for definition 5 appends three, the ones between staying unfilled until requested.
  while (g_views.count < number)
    if (!barr_append(&g_views, nullptr)) return nullptr;
  auto* view = static_cast<REP_ATTR_DEF*>(barr_at(&g_views, number - 1));
  *view = REP_ATTR_DEF{};
  text_copy_term(view->name, d->name, sizeof view->name);
  text_copy_term(view->text, d->prompt, sizeof view->text);
  view->value_type = d->type;
  view->options[0] = d->flags;
  view->options[1] = d->width;
  view->word = d->precision;
  return view;
}

// Counts the array's slots, deleted ones included, so it is the upper bound of the numbers and not
// the count of definitions in use.
int named_count() { return attr_table.defs.count; }

int named_value_count(int number) {
  const ATTR_DEF* d = blk_lookup(number);
  return d ? d->values.count : 0;
}

// The value's bytes stay in one buffer until the next call.
const void* named_value(int number, int index, std::int32_t* length) {
  static std::vector<char> bytes(ATTR_VALUE_MAX);
  const ATTR_DEF* d = blk_lookup(number);
  std::int32_t v = 0;
  if (!d || !blist_nth(&d->values, &attr_table.values, index, &v) || !v) return nullptr;
  *length = attr_value_length(attr_value_record(v));
  return attr_value_get(v, bytes.data(), ATTR_VALUE_MAX) ? bytes.data() : nullptr;
}

int named_default_index(int number) {
  const ATTR_DEF* d = blk_lookup(number);
  if (!d || !(d->flags & ATTR_FLAG_DEFAULT)) return -1;
  int i = 0;
  // Positions count from 0: with values 7, 3, 9 and default 3 the answer is 1.
  for (std::int32_t v = d->values.first; v; v = attr_value_link(v), ++i)
    if (v == d->default_value) return i;
  return -1;
}

int named_add_value(int number, const void* data, std::int32_t length, int is_default) {
  ATTR_DEF* d = blk_lookup(number);
  std::int32_t v = 0;
  // The data is measured against its length first, because attr_find_value receives no length and
  // has to rely on the data being well formed.
  if (!d || !attr_value_measure(d->type, data, length) || !attr_find_value(number, data, &v)) return 0;
  if (is_default) {
    // Flag and number are set together, as default_of requires both; a later default replaces an
    // earlier one.
    d->flags |= ATTR_FLAG_DEFAULT;
    d->default_value = v;
  }
  return 1;
}

}  // namespace

void attr_seams_install() {
  model_seams.attr_find_value = &find_value;
  model_seams.attr_value_get = &attr_value_get;
  model_seams.attr_def_default = &default_of;
  model_seams.attr_def_by_name = &definition_by_name;
  named_definitions = NAMED_DEFINITIONS{&named_find,        &named_define,        &named_at,
                                        &named_count,       &named_value_count,   &named_value,
                                        &named_default_index, &named_add_value};
}

void attr_seams_remove() {
  model_seams.attr_find_value = nullptr;
  model_seams.attr_value_get = nullptr;
  model_seams.attr_def_default = nullptr;
  model_seams.attr_def_by_name = nullptr;
  named_definitions = NAMED_DEFINITIONS{};
  // Views handed out by named_at end here, so no pointer to one may be kept past this call.
  barr_free(&g_views);
}
