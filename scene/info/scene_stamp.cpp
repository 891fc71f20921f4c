/*
 * Fills one identification block per call, clearing it first so that the title line stays empty
 * when there is no application record.
 */
#include "scene/info/scene_stamp.h"

#include <cstring>

#include "core/app/app_record.h"
#include "core/app/appsvc.h"
#include "core/app/product.h"
#include "core/text/textutil.h"

std::int32_t prog_version_numbers[2] = {0, 0};

void scene_info_stamp(SCENE_INFO_STAMP* stamp) {
  *stamp = SCENE_INFO_STAMP{};
  // Kind 8 answers with the code's two bytes, or an empty text (a zero code).
  char product[260] = {};
  app_product_info(8, product);
  // Copied as raw bytes: the first character is the low byte on a little-endian machine.
  std::memcpy(&stamp->product_code, product, sizeof stamp->product_code);
  sys_get_registered_owner(stamp->owner, stamp->organisation);
  if (app_record) text_copy_term(stamp->title_line, app_record->title_line, sizeof stamp->title_line);
  stamp->file_version = 6;
  stamp->format_code = 24;
  // Only the low byte is kept: 258 is stored as 2.
  stamp->program_version[0] = static_cast<std::uint8_t>(prog_version_numbers[0]);
  stamp->program_version[1] = static_cast<std::uint8_t>(prog_version_numbers[1]);
  stamp->dos_texts = 0;
}
