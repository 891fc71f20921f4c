#include "furniture/elements/profile_desc.h"

#include "furniture/elements/blob_field.h"
#include "geom/model/o_entity.h"

namespace {

constexpr std::uint16_t kProfileBlobTag = 62;
constexpr std::uint16_t kProfileBlobLength = 194;

bool blob62_read_end(BlobReader* in, ElemEnd* end) {
  return in->get(&end->mitre) && in->get(&end->angle) && in->bytes(end->rest.data(), 24);
}

void blob62_write_end(BlobWriter* out, const ElemEnd& end) {
  out->put(end.mitre);
  out->put(end.angle);
  out->bytes(end.rest.data(), end.rest.size());
}

}  // namespace

void ObjBlob62Init(ProfileDesc* d) { *d = ProfileDesc{}; }

int IsObjBlob62(const ENT_HEADER* object) { return object && blob_tag(object->blob) == kProfileBlobTag; }

int ObjBlob62Read(const ENT_HEADER* object, ProfileDesc* d) {
  ObjBlob62Init(d);
  if (!object || !object->blob) return 0;
  BlobReader in(object->blob);
  std::uint16_t tag = 0;
  if (!in.get(&tag) || tag != kProfileBlobTag) return 0;
  bool ok = in.get(&d->material) && in.get(&d->colour) && in.get(&d->path_kind);
  for (double& v : d->path) ok = ok && in.get(&v);
  ok = ok && in.get(&d->trim_start) && in.get(&d->trim_end) && in.get(&d->section_angle);
  ok = ok && in.get(&d->section_offset[0]) && in.get(&d->section_offset[1]);
  ok = ok && in.get(&d->mirror_x) && in.get(&d->mirror_y);
  ok = ok && blob62_read_end(&in, &d->start) && blob62_read_end(&in, &d->finish);
  if (!ok) {
    ObjBlob62Init(d);
    return 0;
  }
  // The texture flag and the developed length may be missing (older blobs).
  if (in.left() > 0 && !in.get(&d->texture_along)) d->texture_along = 0;
  if (in.left() > 0 && !in.get(&d->developed)) d->developed = 0;
  return 1;
}

int ProfileDescToBlob(ENT_HEADER* object, const ProfileDesc* d) {
  if (!object || !d) return 0;
  BlobWriter out;
  out.put(kProfileBlobTag);
  out.put(d->material);
  out.put(d->colour);
  out.put(d->path_kind);
  for (double v : d->path) out.put(v);
  out.put(d->trim_start);
  out.put(d->trim_end);
  out.put(d->section_angle);
  out.put(d->section_offset[0]);
  out.put(d->section_offset[1]);
  out.put(d->mirror_x);
  out.put(d->mirror_y);
  blob62_write_end(&out, d->start);
  blob62_write_end(&out, d->finish);
  out.put(d->texture_along);
  out.put(d->developed);
  if (out.size() != kProfileBlobLength) return 0;
  std::uint8_t* blob = out.finish();
  if (!blob) return 0;
  blob_replace(object, blob);
  return 1;
}
