// The process-wide work buffers of the geometry code. Code that keeps such a
// buffer (allocated with VMalloc) registers the address of its pointer once;
// geo_free_work_buffers releases every registered buffer and clears its
// pointer. The program's end calls it.
#pragma once

constexpr int GEO_WORK_BUFFER_SLOTS = 16;

// 1 when registered (or already registered), 0 when the table is full.
int geo_work_buffer_register_raw(void** slot);
template <typename T>
inline int geo_work_buffer_register(T** slot) {
  return geo_work_buffer_register_raw(reinterpret_cast<void**>(slot));
}
void geo_free_work_buffers();
