#include "ui/select/sel_prompt.h"

#include <cstring>

int sel_offer_finish = 0;
int sel_start_previous = 0;
int sel_start_remove = 0;
int sel_finish_after_one_setting = 0;
int sel_auto_window = 0;
float sel_window[2][2] = {};
int sel_window_mode = 1;

int sel_select_objects(int, const std::int32_t*, const std::int32_t*, const char*, int) { return 0; }
int sel_select_objects_simple(int no_block, const std::int32_t* keywords, const char* prompt) {
  return sel_select_objects(no_block, keywords, keywords, prompt, 0);
}
int inp_select_objects_default(const char* prompt) { return sel_select_objects_simple(0, nullptr, prompt); }
int sel_pick_objects_prompt(const char* prompt) { return inp_select_objects_default(prompt); }
int sel_remove_stage(const std::int32_t*, int*, int) { return 0; }
int sel_window_prompt(const double*) { return 2; }
