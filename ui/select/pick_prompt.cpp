#include "ui/select/pick_prompt.h"

int inp_pick_one_object(const std::int32_t*, const std::int32_t*, SEL_REQ*, ENT_HEADER** object, int* index) {
  *object = nullptr;
  if (index) *index = -1;
  return REQ_BREAK;
}
int inp_ask_whole_number(std::int32_t* out) {
  *out = 0;
  return REQ_BREAK;
}
int inp_ask_two_points(int, void*, const void*, int, const char*, ReqPointFn, D_POINT*, std::int16_t*) {
  return REQ_BREAK;
}
int inp_pick_object(int, const char*, const std::int32_t*, const std::int32_t*, int, int, ReqPointFn, int* type,
                    ENT_HEADER** object, int* picked) {
  *type = -1;
  *object = nullptr;
  *picked = 0;
  return REQ_BREAK;
}
int inp_pick_object_ex(int no_block, const char* prompt, const std::int32_t* keywords, ENT_HEADER** object) {
  int type = 0, picked = 0;
  return inp_pick_object(no_block, prompt, nullptr, keywords, 0, 0, nullptr, &type, object, &picked);
}
int inp_pick_object_filtered(const OMOD_TYPESET*, int no_block, const char* prompt, const std::int32_t* keywords,
                             ENT_HEADER** object) {
  return inp_pick_object_ex(no_block, prompt, keywords, object);
}
int inp_pick_object_same_list(int no_block, const char* prompt, const std::int32_t* list, int view_check,
                              int highlight, ReqPointFn draw, int* type, ENT_HEADER** object, int* picked) {
  return inp_pick_object(no_block, prompt, list, list, view_check, highlight, draw, type, object, picked);
}
int inp_pick_part(int, const char*, const std::int32_t*, const std::int32_t*, const OMOD_TYPESET*,
                  const OMOD_TYPESET*, PickRootFn, ENT_HEADER** object, int* part_index, PICK_GEOMETRY*) {
  *object = nullptr;
  *part_index = -1;
  return REQ_BREAK;
}
int inp_pick_object_ret3(int no_block, const char* prompt, const std::int32_t* options,
                         const std::int32_t* keywords, const OMOD_TYPESET* types, const OMOD_TYPESET* part_types,
                         PickRootFn root, ENT_HEADER** object, int* part_index, PICK_GEOMETRY* part) {
  const int r =
      inp_pick_part(no_block, prompt, options, keywords, types, part_types, root, object, part_index, part);
  return r == 15 ? REQ_LABEL : r;
}
int inp_pick_part_same_list(int no_block, const char* prompt, const std::int32_t* list, const OMOD_TYPESET* types,
                            const OMOD_TYPESET* part_types, PickRootFn root, ENT_HEADER** object, int* part_index,
                            PICK_GEOMETRY* part) {
  return inp_pick_part(no_block, prompt, list, list, types, part_types, root, object, part_index, part);
}
int pick_part_data_size(int) { return 0; }
void pick_prompts_install() {}
