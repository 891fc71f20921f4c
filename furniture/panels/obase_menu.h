// "obase" (7050): the small menu of furniture-database services. Five options
// hand a numbered service request to the database bridge (slot 11 with
// parameter 1012, logged in the protocol when it is on); the sixth opens the
// material mapping organiser through furn_elem_seams.param_sets.
#pragma once

#include <cstdint>

constexpr std::int32_t OBASE_COMMAND = 7050;

// 3 after an option; 0 for the organiser while it is not there (after 5367);
// any other answer of the prompt ends the command with it.
int ObaseCommand();
void obase_menu_install();
