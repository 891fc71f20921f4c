// The Qt backend started once for a test program (offscreen), and editors made
// over buffers of given lines. Texts are Windows-1251.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "platform/libraries/dynlib.h"
#include "platform/qt/qt_ui.h"
#include "tesmar/core/textbuf.h"
#include "tesmar/qt/editor.h"

namespace tesmar_test {

class QtFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char name[] = "Tesmar";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  static void TearDownTestSuite() { plat::qtui::ui_stop_qt(); }

  // As the installer does: the property-list control's library registers itself.
  static void register_fieldpad() {
    const plat::DynLib lib = plat::DynLib::load("libFieldpad.so");
    ASSERT_TRUE(lib.loaded()) << lib.error();
    const auto register_server = lib.function<HRESULT (*)()>("DllRegisterServer");
    ASSERT_NE(register_server, nullptr);
    ASSERT_EQ(register_server(), S_OK);
  }

  // A buffer holding the lines (CR LF ends) and an editor over it.
  std::unique_ptr<tesmar::qt::ScriptEditor> editor_over(std::initializer_list<const char*> lines, int language = 1) {
    std::string text;
    bool first = true;
    for (const char* l : lines) {
      if (!first) text += "\r\n";
      text += l;
      first = false;
    }
    buffer = std::make_unique<tesmar::TextBuffer>();
    buffer->load_from_text(text);
    auto ed = std::make_unique<tesmar::qt::ScriptEditor>(*buffer, language, tesmar::LookSettings{});
    ed->resize(400, 300);
    return ed;
  }

  std::unique_ptr<tesmar::TextBuffer> buffer;
};

// The execution arrow's fill.
inline const QColor kArrowColour(0xFF, 0xFF, 0x00);

// The pixels of a colour in the marker margin's cell of a shown line.
inline int margin_pixels(tesmar::qt::ScriptEditor& ed, int line, QColor colour) {
  const QImage picture = ed.grab().toImage();
  const int height = ed.textHeight(line);
  const int top = (line - ed.firstVisibleLine()) * height;
  int count = 0;
  for (int y = std::max(top, 0); y < top + height && y < picture.height(); ++y)
    for (int x = 0; x < ed.marginWidth(1); ++x) count += picture.pixelColor(x, y) == colour ? 1 : 0;
  return count;
}

}  // namespace tesmar_test
