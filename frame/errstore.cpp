/*
 * Hands out zero-padded copies of blocks from a growing pool and ties their lifetime to that of
 * the core's error definitions. errstore_init has to come first, since errstore_copy returns null
 * until then. Copies are not freed singly: errstore_free drops them together, and pointers to them
 * end there.
 */
#include "frame/errstore.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/msg/kerr.h"
#include "frame/registration/ui_register.h"

namespace {

constexpr std::size_t kPoolBlock = 4096;

// Each block is its own heap array, so growing the vectors leaves the addresses already handed out
// unchanged.
struct Pool {
  std::vector<std::unique_ptr<char[]>> blocks;  // the last one is being filled
  std::size_t used = kPoolBlock;                // of the last block
  std::vector<std::unique_ptr<char[]>> large;   // copies larger than a block
};

bool g_made = false;
std::unique_ptr<Pool> g_error_pool;

// Frees the store when the program ends without its shutdown.
struct AtExit {
  // Declared after the pool, so it is destroyed first and still finds the pool alive.
  ~AtExit() {
    if (g_made) errstore_free();
  }
} g_at_exit;

}  // namespace

void errstore_init() {
  if (g_made) {
    err_check_raise(3, 1);
    return;
  }
  g_error_pool = std::make_unique<Pool>();
  g_made = true;
}

int errstore_register_texts() {
  if (!ui_registration_open) return 0;
  err_kernel_init();
  return -1;
}

void* errstore_copy(const void* block, std::int32_t size) {
  if (!g_made || size < 0) return nullptr;
  // A size of 5 takes 8 bytes; the 3 added bytes stay zero.
  const std::size_t n = (static_cast<std::size_t>(size) + 3) & ~std::size_t{3};
  Pool& pool = *g_error_pool;
  char* at = nullptr;
  if (n > kPoolBlock) {
    pool.large.push_back(std::make_unique<char[]>(n));
    at = pool.large.back().get();
  } else {
    if (pool.used + n > kPoolBlock) {
      pool.blocks.push_back(std::make_unique<char[]>(kPoolBlock));
      pool.used = 0;
    }
    at = pool.blocks.back().get() + pool.used;
    pool.used += n;
  }
  std::memset(at, 0, n);
  if (block && size > 0) std::memcpy(at, block, static_cast<std::size_t>(size));
  return at;
}

void errstore_free() {
  err_kernel_free();
  g_error_pool.reset();
  g_made = false;
}

int errstore_made() { return g_made ? 1 : 0; }
