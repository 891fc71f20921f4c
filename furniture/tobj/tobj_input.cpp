/*
 * Builds the input parameters of one product by layering sources over the catalogue's rows: the
 * caller's values, the part list, the article's rows, then the set's rows. A later source replaces
 * the value an earlier one left, and the flags record where a value came from and decide whether a
 * set row may still apply. The calculation stack, a text of product codes joined by ';', tells
 * which part rows, article rows and set rows belong to this product. One ok flag runs through all
 * stages, so the first failure skips the rest and ends in a single cleanup.
 */
#include "furniture/tobj/tobj_input.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/msg/ui_text.h"
#include "core/text/resfield.h"
#include "core/text/textutil.h"
#include "core/text/typedval.h"
#include "furniture/tobj/tobj_consts.h"
#include "furniture/tobj/tobj_engine.h"
#include "furniture/tobj/tobj_query.h"
#include "furniture/tobj/tobj_rules.h"
#include "furniture/tobj/tobj_state.h"
#include "macro/value.h"
#include "platform/text/numfmt.h"

int tobj_set_override = 0;

// The cells are freed through count before the arrays themselves. The reset at the end makes a
// second call harmless, and the borrowed cache arrays are only forgotten, not freed.
void tobj_input_free(TObjInputTable* t) {
  for (int i = 0; i < t->count; ++i) {
    if (t->values) std::free(t->values[i]);
    if (t->std_values) std::free(t->std_values[i]);
  }
  std::free(t->values);
  std::free(t->flags);
  std::free(t->std_types);
  std::free(t->std_values);
  std::free(t->std_flags);
  *t = TObjInputTable{};
}

namespace {

// A null cell or an empty text counts as no value; the number 0 is a value.
bool empty_value(int type, const void* value) {
  return !value || (tobj_type_is_text(type) && !*static_cast<const char*>(value));
}

// The caller's text as the parameter's type holds it: one level of macro
// quotes off (6 into 4 or 5) or on (5 into 6).
char* handed_text(int to, int from, const char* text) {
  // Unquoting needs at least the two quote characters; a shorter text is copied as it is.
  if ((to == 4 || to == 5) && from == 6 && std::strlen(text) >= 2) {
    std::string plain = text;
    return tobj_text_new(text_unquote(plain));
  }
  if (to == 6 && from == 5) {
    char quoted[TEXT_QUOTE_SIZE];
    text_quote(text, quoted);
    return tobj_text_new(quoted);
  }
  return tobj_text_new(text);
}

// A value read from a text into a new cell of the parameter's type.
void* evaluated_cell(int type, const char* source, const char* context, bool* ok) {
  // A null return comes with ok false, whether the evaluation or the allocation failed.
  double number = 0;
  std::string text;
  *ok = value_from_text_typed(&number, text, source, 0, context, nullptr) != 0;
  if (!*ok) return nullptr;
  void* cell = tobj_type_is_text(type) ? static_cast<void*>(tobj_text_new(text)) : tobj_cell_number(number);
  *ok = cell != nullptr;
  return cell;
}

// The type must describe how the source cell is really stored, since it decides whether the cell
// is read as characters or as a double.
void* copy_cell_by(int type, const void* cell) {
  return tobj_type_is_text(type) ? static_cast<void*>(tobj_text_new(static_cast<const char*>(cell)))
                                 : tobj_cell_number(*static_cast<const double*>(cell));
}

// The code in the node text after the last ';' (the whole text without one).
bool last_node_code(const std::string& stack, std::int32_t* code) {
  // For "12;34" the code is 34 and for "12" it is 12; "12;" has no digits after the ';', so the
  // result is false and the code stays untouched.
  const std::size_t semi = stack.rfind(';');
  const char* node = stack.c_str() + (semi == std::string::npos ? 0 : semi + 1);
  char* end = nullptr;
  const long v = std::strtol(node, &end, 10);
  if (end == node) return false;
  *code = static_cast<std::int32_t>(v);
  return true;
}

// Takes ownership of the new cell, which must not be the one already in the slot, as that is freed
// first.
void replace(void** slot, void* cell) {
  std::free(*slot);
  *slot = cell;
}

}  // namespace

int CalcInputParameters(const TObjCallerTable& caller, std::int32_t product, TObjInputTable* out,
                        int check_validity, int skip_article_rows) {
  *out = TObjInputTable{};
  MacOwnEvaluation scope;
  TObjInputTable& t = *out;
  std::int32_t* publics = nullptr;
  bool ok = TObjQueryInParams(product, &t.count, &t.names, &t.prompts, &t.types, &t.values, &publics, &t.levels,
                              &t.dependence_ids, &t.dependence_names, &t.const_index, &t.conditions, 0) != 0;
  const std::size_t n = static_cast<std::size_t>(t.count);
  // At least one element is asked for, because calloc of zero may return null and a product
  // without parameters would then look like a failed allocation.
  t.flags = static_cast<std::int32_t*>(std::calloc(n ? n : 1, sizeof(std::int32_t)));
  t.std_types = static_cast<std::int32_t*>(std::calloc(n ? n : 1, sizeof(std::int32_t)));
  t.std_flags = static_cast<std::int32_t*>(std::calloc(n ? n : 1, sizeof(std::int32_t)));
  t.std_values = static_cast<void**>(std::calloc(n ? n : 1, sizeof(void*)));
  ok = ok && t.flags && t.std_types && t.std_flags && t.std_values;
  // The public marks live on only as a flag bit, so their array is freed right after this loop.
  for (std::size_t i = 0; ok && i < n; ++i) t.flags[i] = publics && publics[i] ? TOBJ_FLAG_PUBLIC : 0;
  std::free(publics);
  const std::string code_text = std::to_string(product);
  const std::string context = plat::c_format(txt_load(5882), txt_res_field(5881, 0), code_text.c_str());

  // What the caller hands down, its later rows first.
  for (int i = 0; ok && i < t.count; ++i) {
    // Searching from the end lets the last usable row win: with W=600 followed by an empty W, the
    // empty one is passed over and 600 is taken.
    int j = caller.count - 1;
    while (j >= 0 && (!caller.names[j] || text_cmp_nocase(caller.names[j], t.names[i]) != 0 ||
                      empty_value(caller.types[j], caller.values[j])))
      --j;
    if (j < 0) {
      // No usable caller row: the catalogue's value stays and is marked as a default, which later
      // lets a set row reach it in a nested product.
      t.flags[i] |= TOBJ_FLAG_DEFAULT;
      continue;
    }
    if (t.flags[i] & TOBJ_FLAG_SOURCE) continue;
    const int type = t.types[i], from = caller.types[j];
    // Only the source bits come from the caller; the parameter keeps its own public bit.
    if (caller.flags && caller.flags[j])
      t.flags[i] = (t.flags[i] & ~TOBJ_FLAG_SOURCE) | (caller.flags[j] & TOBJ_FLAG_SOURCE);
    if (!TObjCheckTypeMatch(type, from, t.names[i], context.c_str(), nullptr) || !tobj_type_allowed(type)) {
      if (!tobj_type_allowed(type)) msg_show(TXT_ID_BARE, plat::c_format(txt_load(5806), type).c_str(), 0);
      ok = false;
      break;
    }
    // The standard value travels with the handed-down value as a copy of its own, with the
    // caller's value type standing in when no standard types are given.
    if (caller.std_values && caller.std_values[j]) {
      t.std_types[i] = caller.std_types ? caller.std_types[j] : from;
      t.std_flags[i] = caller.std_flags ? caller.std_flags[j] : 0;
      replace(&t.std_values[i], copy_cell_by(t.std_types[i], caller.std_values[j]));
      ok = t.std_values[i] != nullptr;
    }
    void* cell = tobj_type_is_text(type) ? static_cast<void*>(handed_text(type, from, static_cast<const char*>(
                                                                                         caller.values[j])))
                                         : tobj_cell_number(*static_cast<const double*>(caller.values[j]));
    ok = ok && cell;
    // A null cell may go in here; ok is already false then, and the cleanup accepts empty slots.
    replace(&t.values[i], cell);
  }
  // Checks the caller's whole table, including rows that match no parameter of this product.
  ok = ok && TObjCheckParamValues(caller.count, caller.names, caller.values, caller.types, nullptr, caller.flags,
                                  code_text.c_str());

  // What the user set on the parts of an existing object.
  std::string stack;
  TObjFormatCalcStack(&stack, false);
  for (std::int32_t k = 0; ok && k < tobj_part_list.count; ++k) {
    const auto* item = static_cast<const TObjPartItem*>(barr_at(&tobj_part_list, k));
    // Only items whose owner equals the whole current stack belong to this product instance.
    if (!item->owner || text_cmp_nocase(item->owner, stack.c_str()) != 0) continue;
    const int i = TObjFindName(item->name, t.names, t.count, 0);
    if (i < 0) continue;
    // Replaces all the bits, public and default included, so from here on the item's flags alone
    // decide what the set's rows may change.
    t.flags[i] = item->flags;
    // A standard value already handed down by the caller takes precedence over the item's.
    if (item->std_value && !t.std_values[i]) {
      t.std_types[i] = item->std_type;
      t.std_flags[i] = item->std_flags;
      replace(&t.std_values[i], evaluated_cell(t.types[i], item->std_value, context.c_str(), &ok));
    }
    const std::string source = std::string(item->name) + "=" + (item->value ? item->value : "");
    void* cell = ok ? evaluated_cell(t.types[i], source.c_str(), context.c_str(), &ok) : nullptr;
    // After a failed evaluation the old cell stays in place and is freed with the table.
    if (ok) replace(&t.values[i], cell);
  }

  // The article's rows, for a part of another product only.
  const std::size_t first_semi = stack.find(';', 1);
  // A ';' found from position 1 on means a nested product. It also ensures that the last ';' is
  // not at position 0, so the search before it below cannot wrap around.
  if (ok && !skip_article_rows && tobj_state && first_semi != std::string::npos) {
    std::string plain;
    TObjFormatCalcStack(&plain, true);
    std::int32_t last = 0;
    const std::size_t before = stack.rfind(';');
    // In "10;20;30" the last ';' is at 5 and the prior one at 2, so the prior node reads 20 and
    // the last node 30. The prior number itself is not used; it only has to be there.
    const std::size_t prior = stack.rfind(';', before - 1);
    const char* prior_node = stack.c_str() + (prior == std::string::npos ? 0 : prior + 1);
    char* end = nullptr;
    std::strtol(prior_node, &end, 10);
    if (last_node_code(stack, &last) && end != prior_node) {
      const std::string article_context =
          plat::c_format(txt_load(5882), txt_res_field(5881, 2), code_text.c_str());
      const TObjSubParams& sub = tobj_state->sub;
      for (int r = 0; ok && r < sub.count; ++r) {
        const char* path = sub.paths ? sub.paths[r] : nullptr;
        // A row with a path must match the whole stack text; one without a path applies wherever
        // its product is the last node.
        const bool here = path && *path ? text_cmp_nocase(path, plain.c_str()) == 0 : sub.products[r] == last;
        const int i = here ? TObjFindName(sub.names[r], t.names, t.count, 0) : -1;
        // A row that mixes text and number is skipped without a message, since the copy below
        // reads its cell by the parameter's type.
        if (i < 0 || !sub.values[r] || tobj_type_is_text(t.types[i]) != tobj_type_is_text(sub.types[r])) continue;
        t.flags[i] = (t.flags[i] & ~TOBJ_FLAG_SOURCE) | TOBJ_FLAG_ARTICLE;
        void* cell = copy_cell_by(t.types[i], sub.values[r]);
        ok = cell != nullptr;
        replace(&t.values[i], cell);
        ok = ok && TObjCheckParamValues(1, &t.names[i], &t.values[i], &t.types[i], article_context.c_str(), nullptr,
                                        nullptr);
      }
    }
  }

  // The set's rows.
  if (ok && tobj_state) {
    std::int32_t node = 0;
    // Without a readable code the node is 0, which leaves only the set rows given for product 0,
    // the ones for every product.
    if (!last_node_code(stack, &node)) node = 0;
    const std::string set_context =
        plat::c_format(txt_load(5882), txt_res_field(5881, 3), std::to_string(node).c_str());
    const bool top = stack.find(';') == std::string::npos;
    const TObjSetParams& set = tobj_state->set;
    for (int r = 0; ok && r < set.count; ++r) {
      const int i = TObjFindName(set.names[r], t.names, t.count, 0);
      if (i < 0 || !set.values[r]) continue;
      if (!tobj_set_override && (t.flags[i] & TOBJ_FLAG_SOURCE)) continue;
      if (set.products[r] != 0 && set.products[r] != node) continue;
      // In a nested product a set row reaches only parameters flagged public or default; at the
      // top it may reach the others too.
      if (!top && !(t.flags[i] & (TOBJ_FLAG_PUBLIC | TOBJ_FLAG_DEFAULT))) continue;
      // Unlike an article row, a set row of an unfitting type fails the whole calculation.
      if (!TObjCheckTypeMatch(t.types[i], set.types[r], t.names[i], set_context.c_str(), nullptr)) {
        ok = false;
        break;
      }
      t.flags[i] = (t.flags[i] & ~TOBJ_FLAG_SOURCE) | TOBJ_FLAG_SET;
      void* cell = copy_cell_by(t.types[i], set.values[r]);
      ok = cell != nullptr;
      replace(&t.values[i], cell);
      ok = ok && TObjCheckParamValues(1, &t.names[i], &t.values[i], &t.types[i], set_context.c_str(), nullptr,
                                      nullptr);
    }
  }

  // Runs last, after every source has had its say, and only when the caller asks for it.
  ok = ok && (!check_validity || TObjCheckValids(product, 0));
  if (ok) return 1;
  tobj_input_free(out);
  tobj_show_failure(nullptr);
  return 0;
}
