/*
 * Copies fields out of length-prefixed blobs within their bounds, and packs, tags and swaps such
 * blobs.
 */
#include "furniture/elements/blob_field.h"

#include "core/alloc/alloc.h"
#include "geom/model/o_entity.h"

int BlobReadField(void* destination, std::int32_t n, const std::uint8_t** cursor, std::int32_t* counter,
                  std::int32_t length) {
  // Subtracting n from length, not adding it to counter, keeps a huge n from overflowing.
  if (n < 0 || !*cursor || *counter > length - n) return 0;
  if (n) std::memcpy(destination, *cursor, static_cast<std::size_t>(n));
  *cursor += n;
  *counter += n;
  return 1;
}

std::uint8_t* BlobWriter::finish() const {
  if (bytes_.size() > 0xffff) return nullptr;
  const auto n = static_cast<std::int32_t>(bytes_.size());
  // Two extra bytes hold the length, which does not count itself: 6 bytes of content make a block
  // of 8.
  auto* block = static_cast<std::uint8_t*>(VMalloc(n + 2));
  sf::image_put(block, 0, static_cast<std::uint16_t>(n));
  if (n) std::memcpy(block + 2, bytes_.data(), static_cast<std::size_t>(n));
  return block;
}

int blob_tag(const std::uint8_t* blob) {
  if (!blob || (blob[0] | blob[1] << 8) < 2) return -1;
  return blob[2] | blob[3] << 8;
}

void blob_replace(ENT_HEADER* object, std::uint8_t* blob) {
  mem_free_null(&object->blob);
  object->blob = blob;
}
