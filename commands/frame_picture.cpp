/*
 * Asks for a file name and has the frame window save its picture there, giving 3 only when that
 * succeeded.
 */
#include "commands/frame_picture.h"

#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/window/frame_host.h"
#include "macro/scanner.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"

namespace {

constexpr int kPrompt = 16190;
constexpr int kNeedsQtFrame = 16191;
constexpr int kNotWritten = 16192;

}  // namespace

int cmd_frame_picture() {
  const int r = req_ask(nullptr, nullptr, txt_load(kPrompt), REQ_F_STRING);
  if (r != REQ_STRING) return r;
  const std::string file = req_answer_text();
  if (file.empty()) return 0;
  if (plat::ui().headless()) {
    msg_show(kNeedsQtFrame, nullptr, 0);
    return 0;
  }
  // The answer is in code page 1251 and is converted to UTF-8 for the frame; the message below
  // uses the unconverted name.
  if (!frame_host().save_picture(plat::cp1251_to_utf8(file))) {
    msg_show(kNotWritten, file.c_str(), 0);
    return 0;
  }
  return 3;
}
