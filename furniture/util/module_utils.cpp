/*
 * Offers other subsystems the numbering of furniture objects, a pick filter, a name check for
 * library entries and a copy of missing attributes. Numbering first clears the old position
 * numbers and then walks the scene's top-level objects with one shared numbering context. The name
 * check runs its tests in a fixed order, each on the name as the former ones corrected it.
 */
#include "furniture/util/module_utils.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/alloc/alloc.h"
#include "core/text/resfield.h"
#include "furniture/frame/furn_positions.h"
#include "furniture/room/placement/furn_getters.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_req.h"
#include "platform/text/numfmt.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kNameTexts = 13936;
constexpr int kLongestPath = 254;

bool name_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

int furn_number_scene(int with_parents) {
  FURN_NUMBERING numbering = furn_numbering_context(with_parents);
  // Counts top-level objects from 1 in list order, whether or not they are furniture, while the
  // unit number restarts at 0 for each of them.
  std::int32_t index = 0;
  for (ENT_HEADER* e = scene_state.scene_objects.first; e; e = e->links[0].next) {
    numbering.top_index = ++index;
    numbering.top_unit = 0;
    FURN_NUMBER_WALK walk{&numbering, 1};
    if (!furn_number_tree(e, &walk)) return 0;
  }
  return 1;
}

int NumberFurnitureObjects(int with_parents, int clear_only) {
  if (!furn_insert_numbering) return 1;
  // Clearing comes first because the numbering walk keeps numbers that are already there.
  if (!ClearPositionNumbers()) return 0;
  if (clear_only) return 1;
  return furn_number_scene(with_parents);
}

ParamHolder::ParamHolder() { mapset_init(&params, -1); }
ParamHolder::~ParamHolder() { mapset_free(&params); }

ENT_HEADER* FurniturePickFilter(ENT_HEADER* object) {
  // A pick on any nested part is taken up to its root, and the root alone decides whether it
  // counts as furniture.
  ENT_HEADER* top = object ? obj_root(object) : nullptr;
  return top && IsFurnitureObject(top) ? top : nullptr;
}

int CheckLibraryEntryName(CFileLibVRT* library, VRT_NODE* caret, std::string* name, int children_scope, int report) {
  // Missing arguments give 2 without a message, even when a report is asked for.
  if (!library || !name) return 2;
  const char separator = library->separator;
  std::vector<std::string> lines;
  int result = 0;
  auto note = [&](const std::string& line) { lines.push_back(line); };
  auto item_text = [](int item) {
    const char* t = txt_res_field(kNameTexts, item);
    return std::string(t ? t : "");
  };
  // 1: white space at either end.
  const auto first = std::find_if_not(name->begin(), name->end(), name_space);
  // The reverse search yields the position just past the last visible character. For a name of
  // blanks only, first is the end and last the beginning, so the test below gives an empty name
  // and not a reversed range.
  const auto last = std::find_if_not(name->rbegin(), name->rend(), name_space).base();
  const std::string trimmed = first < last ? std::string(first, last) : std::string();
  if (trimmed != *name) {
    *name = trimmed;
    note(plat::c_format(item_text(0).c_str(), static_cast<int>(lines.size()) + 1));
    result = 1;
  }
  // 2: the separator has no place in a name.
  if (name->find(separator) != std::string::npos) {
    std::replace(name->begin(), name->end(), separator, '_');
    note(plat::c_format(item_text(1).c_str(), static_cast<int>(lines.size()) + 1, separator));
    result = 1;
  }
  // 3: the whole path within its limit.
  std::string parent_path;
  VRT_NODE* scope = children_scope ? caret : library->GetParent(caret);
  // A new child lies below the caret itself, a renamed item beside it.
  library->GetNodePath(scope, parent_path);
  if (parent_path.size() + name->size() > static_cast<std::size_t>(kLongestPath)) {
    // A cut goes to 252 characters, a little below the limit: a parent path of 200 and a name of
    // 60 make 260, so 52 characters stay. The lower bound of 1 keeps the length from going
    // negative under a long parent path.
    const long keep = std::max<long>(1, 252 - static_cast<long>(parent_path.size()));
    name->resize(std::min<std::size_t>(name->size(), static_cast<std::size_t>(keep)));
    note(plat::c_format(item_text(2).c_str(), static_cast<int>(lines.size()) + 1, kLongestPath));
    result = 1;
  }
  // 4: nothing left.
  if (name->empty()) {
    note(plat::c_format(item_text(3).c_str(), static_cast<int>(lines.size()) + 1, separator));
    result = 2;
  } else {
    // 5: a sibling of the same name.
    for (VRT_NODE* c = library->GetFirstChild(scope); c; c = library->GetNextSibling(c)) {
      // An item being renamed does not clash with itself.
      if (c == caret) continue;
      if (library->CompareNames(c->data.name.c_str(), name->c_str()) == 0) {
        note(plat::c_format(item_text(4).c_str(), static_cast<int>(lines.size()) + 1, name->c_str()));
        result = 2;
        break;
      }
    }
  }
  if (result == 2) note(plat::c_format(item_text(5).c_str(), static_cast<int>(lines.size()) + 1));
  // The corrected name is written back even when nothing is reported.
  if (report && !lines.empty()) {
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\n") + l;
    plat::ui().message_box(plat::ui().main_window(), text.c_str(), "", plat::MB_OK | plat::MB_ICONWARNING);
  }
  return result;
}

void CopyMissingAttributes(const ENT_HEADER* source, ENT_HEADER* target) {
  if (!source || !target) return;
  const std::int32_t set = obj_attr_set_id(source);
  if (!set) return;
  ATTR_SET_REC record{};
  ATTR_PAIR* pairs = attr_load_pairs(set, &record);
  if (!pairs) return;
  // One buffer serves all the attributes, with room for the longest value and its terminator.
  std::vector<char> value(ATTR_VALUE_MAX + 1, '\0');
  for (std::int32_t i = 0; i < record.count; ++i) {
    const std::int32_t def = pairs[i].definition;
    // An attribute the target already has keeps its own value.
    if (def <= 0 || obj_attr_find(def, target) > 0) continue;
    if (obj_get_attr(def, source, value.data())) obj_set_attr(def, target, value.data());
  }
  VFree(pairs);
}
