// Resampling a decoded picture to another size: each target pixel blends the
// four source pixels around its centre (bilinear), channel by channel, so a
// picture made smaller or larger keeps its colours without a blocky look.
#pragma once

#include "platform/image/image_read.h"

namespace plat {

// False (out emptied) when either picture has a side below 1 or the source's
// pixels do not match its size. The result's depth is 24 bits.
bool image_resample(const DecodedImage& in, int width, int height, DecodedImage& out);

}  // namespace plat
