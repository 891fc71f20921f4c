#include "core/entry/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <setjmp.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "core/msg/jou.h"

namespace {

// Everything the handler touches is prepared beforehand in static storage:
// inside a signal handler only system calls and plain memory are safe.
struct CodeRange {
  std::uintptr_t begin, end;
};
constexpr int kMaxRanges = 512;
CodeRange g_code[kMaxRanges];
std::atomic<int> g_code_count{0};

// A pipe through which possibly unreadable memory is copied: the kernel answers
// EFAULT instead of the process faulting.
int g_probe[2] = {-1, -1};

char g_journal_path[4096];
std::atomic<int> g_once{1};

// The unwinder: loaded at start-up (its first use loads a library, which
// allocates), and left by a long jump should it fault on a damaged stack.
constexpr int kUnwindFrames = CRASH_TRACE_FRAMES + 32;  // room for the handler's own frames
void* g_unwound[kUnwindFrames];
bool g_unwinder_ready = false;
volatile sig_atomic_t g_unwinding = 0;
sigjmp_buf g_unwind_escape;

// Large enough for the fatal path's box, which runs on it too.
alignas(16) char g_alt_stack[1 << 20];

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

int collect_code(dl_phdr_info* info, std::size_t, void* data) {
  int& n = *static_cast<int*>(data);
  for (int i = 0; i < info->dlpi_phnum && n < kMaxRanges; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
    const std::uintptr_t begin = info->dlpi_addr + ph.p_vaddr;
    g_code[n++] = {begin, begin + ph.p_memsz};
  }
  return 0;
}

bool in_code(std::uintptr_t address) {
  const int n = g_code_count.load(std::memory_order_acquire);
  for (int i = 0; i < n; ++i)
    if (address >= g_code[i].begin && address < g_code[i].end) return true;
  return false;
}

// Copies two words at address into out without touching them directly. Raw
// system calls, so no interposed wrapper inspects the address either.
bool read_link(std::uintptr_t address, std::uintptr_t out[2]) {
  constexpr long kBytes = 2 * sizeof(std::uintptr_t);
  if (g_probe[1] < 0 || address == 0) return false;
  const long written = syscall(SYS_write, g_probe[1], address, kBytes);
  if (written <= 0) return false;
  const long got = syscall(SYS_read, g_probe[0], out, written);
  return written == kBytes && got == kBytes;
}

void put_hex16(char* out, std::uintptr_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int i = 15; i >= 0; --i) {
    out[i] = kDigits[value & 0xF];
    value >>= 4;
  }
}

void write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// One trace line: CR LF and the address in 16 hex digits.
void put_frame(char* out, int& len, std::uintptr_t address) {
  out[len++] = '\r';
  out[len++] = '\n';
  put_hex16(out + len, address);
  len += 16;
}

// backtrace() into g_unwound; no frames when the unwinder faulted.
int unwind() {
  if (sigsetjmp(g_unwind_escape, 1) != 0) {
    g_unwinding = 0;
    return 0;
  }
  g_unwinding = 1;
  const int n = backtrace(g_unwound, kUnwindFrames);
  g_unwinding = 0;
  return n;
}

// The stack as the unwinder sees it, which passes frames without frame pointers
// (the C library's), from the frame of the faulting instruction on. False when
// the unwinder is not ready, faults, or never reaches that frame.
bool unwound_trace(std::uintptr_t pc, char* out, int& len) {
  if (!g_unwinder_ready) return false;
  const int n = unwind();
  int i = 0;
  while (i < n && reinterpret_cast<std::uintptr_t>(g_unwound[i]) != pc) ++i;
  if (i == n) return false;
  for (int frames = 0; i < n && frames < CRASH_TRACE_FRAMES; ++i, ++frames) {
    const auto address = reinterpret_cast<std::uintptr_t>(g_unwound[i]);
    if (!in_code(address)) break;
    put_frame(out, len, address);
  }
  return true;
}

// The frame-pointer chain: each frame's base holds the caller's frame pointer,
// the return address lies above it.
void frame_pointer_trace(std::uintptr_t pc, std::uintptr_t fp, char* out, int& len) {
  std::uintptr_t link[2] = {fp, pc};
  for (int i = 0; i < CRASH_TRACE_FRAMES; ++i) {
    if (!in_code(link[1])) break;
    put_frame(out, len, link[1]);
    if (!read_link(link[0], link)) break;
  }
}

void context_registers(const void* ucontext, std::uintptr_t* pc, std::uintptr_t* fp) {
  const auto* uc = static_cast<const ucontext_t*>(ucontext);
#if defined(__x86_64__)
  *pc = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  *fp = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RBP]);
#elif defined(__aarch64__)
  *pc = static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
  *fp = static_cast<std::uintptr_t>(uc->uc_mcontext.regs[29]);
#else
#error "crash trace: registers of this architecture are not known"
#endif
}

void on_signal(int sig, siginfo_t* info, void* ucontext) {
  if (g_unwinding) siglongjmp(g_unwind_escape, 1);  // the unwinder faulted: the chain instead
  const int saved_errno = errno;
  crash_handle_once(info, ucontext);
  // Still here: a crash while the first is handled. The default action ends it.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  ::raise(sig);
  errno = saved_errno;
}

}  // namespace

void crash_prepare() {
  if (g_probe[0] < 0 && pipe2(g_probe, O_CLOEXEC | O_NONBLOCK) != 0) g_probe[0] = g_probe[1] = -1;
  if (!g_unwinder_ready) g_unwinder_ready = backtrace(g_unwound, 1) > 0;

  int n = 0;
  g_code_count.store(0, std::memory_order_release);
  dl_iterate_phdr(collect_code, &n);
  g_code_count.store(n, std::memory_order_release);

  // A path too long for the buffer is left out rather than cut to another file's name.
  const std::string native = jou_native_path();
  const std::size_t len = native.size() < sizeof g_journal_path ? native.size() : 0;
  std::memcpy(g_journal_path, native.data(), len);
  g_journal_path[len] = '\0';
}

void crash_install() {
  crash_prepare();
  static bool installed = false;
  if (installed) return;
  installed = true;

  stack_t stack = {};
  stack.ss_sp = g_alt_stack;
  stack.ss_size = sizeof g_alt_stack;
  sigaltstack(&stack, nullptr);

  struct sigaction sa = {};
  sa.sa_sigaction = on_signal;
  // Not deferred: a fault inside the handler must reach it, to leave the unwinder.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
}

int crash_trace_frames(const void* ucontext, char* out) {
  out[0] = '\0';
  if (!ucontext) return 0;
  std::uintptr_t pc = 0, fp = 0;
  context_registers(ucontext, &pc, &fp);
  int len = 0;
  if (!unwound_trace(pc, out, len)) frame_pointer_trace(pc, fp, out, len);
  out[len] = '\0';
  return len;
}

int crash_in_signal() { return g_once.load() == 0 ? 1 : 0; }

int crash_handle_once(siginfo_t*, void* ucontext) {
  if (!g_once.exchange(0)) return 0;

  static char trace[CRASH_TRACE_SIZE];
  const int len = crash_trace_frames(ucontext, trace);

  // The trace first, with nothing but system calls: the rest may not get far.
  if (jou_settings.on && g_journal_path[0]) {
    const int fd = open(g_journal_path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
      write_all(fd, trace, static_cast<std::size_t>(len));
      write_all(fd, "\r\n", 2);
      close(fd);
    }
  }
  static const char kHeader[] = "Ordel: crash trace:";
  write_all(STDERR_FILENO, kHeader, sizeof kHeader - 1);
  write_all(STDERR_FILENO, trace, static_cast<std::size_t>(len));
  write_all(STDERR_FILENO, "\n", 1);

  std::uintptr_t pc = 0, fp = 0;
  if (ucontext) context_registers(ucontext, &pc, &fp);
  sys_fatal_error(1, reinterpret_cast<const void*>(pc));
}
