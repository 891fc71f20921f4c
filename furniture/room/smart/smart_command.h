// The smart command (word "smart", 7049): furniture added from the
// catalogue or from files, replaced, copied, moved, renumbered, deleted or
// inspected in the room; every placing action runs the placement run, and
// every action is one undo step 7049. An optional post-processing macro
// runs between picking and placing, queued as command lines.
#pragma once

#include <cstdint>
#include <vector>

struct ENT_HEADER;

constexpr std::int32_t SMART_UNDO_CODE = 7049;

// The state kept between the command's two invocations around a queued
// post-processing macro: where the scene list ended (its length, not a
// pointer to its last object: the macro may delete that one) and the
// reference object.
struct SMART_POST_STATE {
  int pending = 0;
  std::int32_t scene_length = 0;
  ENT_HEADER* reference = nullptr;
};
extern SMART_POST_STATE smart_post;

// The command handler: 3 done, 6 an option, 0 failure.
int SmartCommand();
// Asks for and builds the new object (second form: the article road, kind
// 6): 3 ready (the run's moved object), 2 a macro line was queued, 0.
int SmartChooseObject(int second_form);
// The inserted objects made one: a single group as it is, a single other
// object wrapped into a group that takes its attribute set, several wrapped
// (taking the attribute set of the only visible one). The moved object.
ENT_HEADER* MakeOneObject(std::vector<ENT_HEADER*>* list);
// The moved object put where the reference is: 3, or 0 (message 29477) when
// their kinds differ.
int SmartReplace();
// The first position of a new object: a free contact that does not collide,
// else the default start moved in steps of 10 until free (at most 100).
int SmartInitialDrop();
// Queues the post-processing macro when the option is on: 1 queued, 0 not
// (nothing to do, or the macro file is missing: message 13905).
int SmartPostProcess(int with_reference);
// The objects the macro appended after the remembered length: 1 taken as
// the moved object, 0 none (message 13974).
int SmartCollectMacroResult(int with_reference);
// The commit: one undo step 7049 that removes the reference and adds the
// moved object (into its owner group when it has one). 3.
int SmartCommit();
