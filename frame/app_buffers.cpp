/*
 * Holds the one set of shared text buffers: app_alloc_buffers makes it once, app_free_buffers
 * drops it, and app_status_text falls back on a static buffer whenever the set is absent.
 */
#include "frame/app_buffers.h"

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"

namespace {
APP_BUFFERS* app_buffers = nullptr;
}  // namespace

APP_BUFFERS* app_buffers_value() { return app_buffers; }

char* app_status_text() {
  static char before_buffers[512];
  return app_buffers ? app_buffers->status_text : before_buffers;
}

void app_alloc_buffers() {
  if (!app_buffers) app_buffers = static_cast<APP_BUFFERS*>(VMalloc(sizeof(APP_BUFFERS)));
  app_records_alloc();
}

void app_free_buffers() {
  mem_free_null(&app_buffers);
  app_records_free();
}
