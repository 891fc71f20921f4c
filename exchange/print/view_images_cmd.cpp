/*
 * Captures each layout view as an image, shows the images in the list dialog and frees them when
 * it returns.
 */
#include "exchange/print/view_images_cmd.h"

#include <algorithm>
#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "exchange/print/print_settings.h"
#include "geom/model/scene_state.h"
#include "render/views/view_image.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/vimlist_dlg.h"

namespace {

constexpr int TXT_VIEW_IMAGES_TITLE = 31900, TXT_NO_VIEW_IMAGES = 31901, TXT_VIEW_WORD = 16714;

}  // namespace

int cmd_view_images() {
  CViewImageList list;
  view_image_list_init(&list);
  // The smaller count keeps the index inside view_array.
  const int views = std::min(print_layout_views(), static_cast<int>(VIEW_COUNT));
  for (int v = 0; v < views; ++v) {
    auto* image = new CViewImage;
    view_image_create(image);
    view_image_copy_view(image, &views_state.view_array[v]);
    if (!view_image_capture(image, &scene_state.scene_objects, 0, nullptr, VIEW_IMAGE_PLAIN) ||
        view_image_is_empty(image)) {
      // The list frees only what was added to it, so a failed or empty image is released here.
      view_image_destroy(image);
      delete image;
      continue;
    }
    const char* word = txt_res_field(TXT_VIEW_WORD, 4);
    // Numbered by view, not by place in the list: if the second of three is skipped, 1 and 3
    // remain.
    view_image_set_title(image, (std::string(word ? word : "") + " " + std::to_string(v + 1)).c_str());
    list.images.push_back(image);
  }
  const int shown = view_image_list_show(&list, txt_load(TXT_VIEW_IMAGES_TITLE), 0, nullptr);
  view_image_list_free(&list);
  if (!shown) {
    msg_show(TXT_NO_VIEW_IMAGES, nullptr, 0);
    return 0;
  }
  return 3;
}
