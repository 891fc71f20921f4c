// The exports that act on any form of the library, and its entry.
#include <QWidget>

#include "libs/reports/qt/common.h"
#include "libs/reports/qt/preview.h"
#include "libs/reports/qt/registry.h"
#include "platform/libraries/export.h"
#include "repvex/repvex.h"

using namespace repvex;

namespace {
QWidget* form_of(void* token) { return reg_get<RPvForm>(token, Kind::Form); }
}  // namespace

ORDEL_EXPORT void _SetApplicationHandler(void* owner) {
  run_export("_SetApplicationHandler", [&] { set_app_owner(owner); });
}

ORDEL_EXPORT int _GetIncludeVersion() { return REPVEX_INCLUDE_VERSION; }

ORDEL_EXPORT void _SetFormSize(void* form, int width, int height) {
  run_export("_SetFormSize", [&] {
    if (QWidget* f = form_of(form)) {
      // Into the parent's top-left corner first, then the size.
      f->move(0, 0);
      f->resize(width, height);
    }
  });
}

ORDEL_EXPORT void _GetFormSize(void* form, int* width, int* height) {
  run_export("_GetFormSize", [&] {
    if (QWidget* f = form_of(form)) {
      if (width) *width = f->width();
      if (height) *height = f->height();
    }
  });
}

ORDEL_EXPORT void _FormShow(void* form, int show) {
  run_export("_FormShow", [&] {
    if (QWidget* f = form_of(form)) {
      if (!show) return f->hide();
      f->show();
      // Offscreen and minimal platforms cannot stack windows and say so on
      // standard error; a child widget is stacked by Qt itself.
      if (!f->isWindow() || app_on_screen()) f->raise();
    }
  });
}

ORDEL_EXPORT void _CenterFormOnScreen(void* form) {
  run_export("_CenterFormOnScreen", [&] {
    if (QWidget* f = form_of(form)) center_on_screen(*f);
  });
}
