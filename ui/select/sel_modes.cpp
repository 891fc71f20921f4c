/*
 * Wraps sel_select_objects in a loop that holds a selection mode. Each round settles the mode,
 * marks its keyword, points sel_req at the matching callback and runs the prompt; a mode keyword
 * only changes the kept mode and goes round again. The caller's callbacks sit in file-level
 * variables while the loop runs, because the request takes plain function pointers. In tree mode a
 * finished selection then passes through the dialog behind sel_modes_seams. A separate helper asks
 * a keyword-or-cancel question.
 */
#include "ui/select/sel_modes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "macro/cmdloop.h"
#include "macro/run.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/blocks/selection.h"
#include "ui/dialogs/warnbox.h"
#include "ui/select/sel_prompt.h"

SEL_MODES_STATE sel_modes_state;
// Zero-initialized as a global, so objects_tree is null until something installs it.
SEL_MODES_SEAMS sel_modes_seams;

namespace {

constexpr int kOptionsMax = 100;
constexpr int kTreeTexts = 15919;  // field 3 the tree's title, field 4 the prompt in tree mode
constexpr int kMsgNotBuilt = 5367, kMsgNothingInTree = 13113, kMsgSelectedCount = 13120;
constexpr std::int32_t kCancelWord = 17001;
constexpr std::uint32_t kChoiceFlags = 0x20560;

// The caller's callbacks while its prompt runs.
SelRootFinderFn g_root = nullptr, g_accept = nullptr;
int g_default_message = 0;

ENT_HEADER* root_callback(ENT_HEADER* object) {
  if (!g_root) return obj_root(object);
  ENT_HEADER* r = g_root(object);
  // With a default message of 0, whatever reject_message already holds is left alone.
  if (!r && g_default_message) sel_state.reject_message = g_default_message;
  return r;
}

ENT_HEADER* accept_callback(ENT_HEADER* object) {
  if (!g_accept) return sel_accept_picked(object);
  ENT_HEADER* r = g_accept(object);
  if (!r && g_default_message) sel_state.reject_message = g_default_message;
  return r;
}

// Stops at 99 entries so that the closing IDLIST_END still fits within kOptionsMax; a null list
// adds nothing. Lists appended later are the ones cut short.
void append(std::vector<std::int32_t>& out, const std::int32_t* list) {
  for (; list && *list != IDLIST_END && int(out.size()) < kOptionsMax - 1; ++list) out.push_back(*list);
}

void show_marks(int mode) {
  keyword_set_checked(SEL_KW_WHOLE, mode == SEL_MODE_WHOLE);
  keyword_set_checked(SEL_KW_PARTS, mode == SEL_MODE_PARTS);
  keyword_set_checked(SEL_KW_TREE, mode == SEL_MODE_TREE);
}

}  // namespace

// Unknown values also become whole objects. For example, mode 2 with allow_tree 0 gives 0, while
// mode 1 stays 1 even during a macro.
int sel_mode_effective(int mode, int allow_tree) {
  if (mode == SEL_MODE_TREE && (!allow_tree || mac_is_running())) return SEL_MODE_WHOLE;
  return mode == SEL_MODE_PARTS || mode == SEL_MODE_TREE ? mode : SEL_MODE_WHOLE;
}

int sel_select_with_modes(const char* prompt, const OMOD_TYPESET* types, SelRootFinderFn root,
                          SelRootFinderFn accept, int default_message, int allow_tree,
                          const std::int32_t* options_a, const std::int32_t* options_b, int ours_first) {
  std::vector<std::int32_t> ours{SEL_KW_WHOLE, SEL_KW_PARTS};
  if (allow_tree) ours.push_back(SEL_KW_TREE);
  ours.push_back(IDLIST_END);
  std::vector<std::int32_t> options;
  if (ours_first) append(options, ours.data());
  append(options, options_a);
  append(options, options_b);
  if (!ours_first) append(options, ours.data());
  options.push_back(IDLIST_END);
  g_root = root, g_accept = accept, g_default_message = default_message;
  // The reset comes before the types and root finder are set, or it could undo them.
  sel_reset_request();
  if (types) sel_req.allowed_types = *types;
  int answer = 0;
  int mode = SEL_MODE_WHOLE;
  for (;;) {
    // The settled mode is written back, so a kept tree mode turns into whole objects for later
    // prompts too once a prompt cannot offer it.
    mode = sel_modes_state.mode = sel_mode_effective(sel_modes_state.mode, allow_tree);
    show_marks(mode);
    sel_req.root_finder = mode == SEL_MODE_PARTS ? &accept_callback : &root_callback;
    const char* shown = mode == SEL_MODE_TREE ? txt_res_field(kTreeTexts, 4) : prompt;
    answer = sel_select_objects(0, options.data(), options.data(), shown, 0);
    if (answer != REQ_KEYWORD) break;
    const std::int32_t chosen = inp_answer.chosen_id;
    if (chosen == SEL_KW_WHOLE) sel_modes_state.mode = SEL_MODE_WHOLE;
    else if (chosen == SEL_KW_PARTS) sel_modes_state.mode = SEL_MODE_PARTS;
    else if (chosen == SEL_KW_TREE && allow_tree) sel_modes_state.mode = SEL_MODE_TREE;
    else break;
  }
  keyword_set_checked_list(0, SEL_KW_WHOLE, SEL_KW_PARTS, SEL_KW_TREE, IDLIST_END);
  // Should sel_req still point at one of the wrappers, it now falls back to obj_root or
  // sel_accept_picked.
  g_root = g_accept = nullptr;
  g_default_message = 0;
  if (answer != 3) return answer;
  sel_unhighlight_all();
  if (mode != SEL_MODE_TREE) return 3;
  int tree = 0;
  if (!sel_modes_seams.objects_tree) msg_show(kMsgNotBuilt, nullptr, 1);
  else tree = sel_modes_seams.objects_tree(txt_res_field(kTreeTexts, 3));
  // Without a dialog tree is still 0, so this branch also empties the selection and answers 2.
  if (tree != 3) {
    sel_empty();
    return sel_modes_seams.objects_tree ? tree : 2;
  }
  if (scene_state.scene_selection.count <= 0) {
    msg_show(kMsgNothingInTree, nullptr, 1);
    return 2;
  }
  msg_show_number(kMsgSelectedCount, scene_state.scene_selection.count);
  return 3;
}

std::int32_t ask_keyword_choice(int prompt_id, std::int32_t keyword, const char* detail) {
  const std::int32_t options[] = {keyword, kCancelWord, IDLIST_END};
  std::string prompt = txt_load(prompt_id);
  mac_block_counter(1);
  const int r = req_ask(options, options, prompt.c_str(), kChoiceFlags);
  mac_block_counter(0);
  if (r == REQ_KEYWORD) return inp_answer.chosen_id;
  // Only an empty answer goes on to the box; a break or cancel counts as the cancel word.
  if (r != REQ_EMPTY) return kCancelWord;
  char title[256];
  std::snprintf(title, sizeof title, "%s", txt_load(15680));
  std::int32_t index = 0;
  if (!warn_dialog_two_texts(title, prompt.c_str(), detail, options, &index)) return kCancelWord;
  // The index is a position in options: 0 is the keyword, 1 is 17001.
  return index == 0 ? keyword : kCancelWord;
}
