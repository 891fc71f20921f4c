/*
 * Keeps the one FrameSeams object, made on the first call.
 */
#include "tesmar/qt/seams.h"

namespace tesmar::qt {

FrameSeams& frame_seams() {
  static FrameSeams seams;
  return seams;
}

}  // namespace tesmar::qt
