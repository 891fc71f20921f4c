#include "core/entry/crash.h"

#include <gtest/gtest.h>
#include <ucontext.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/app_record.h"
#include "core/app/hooks.h"
#include "core/msg/jou.h"
#include "core/msg/txt.h"
#include "core/tests/test_env.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"

namespace {

namespace fs = std::filesystem;

std::string hex_line(std::uintptr_t address) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "\r\n%016" PRIXPTR, address);
  return buf;
}

std::uintptr_t code_address(int offset) {
  return reinterpret_cast<std::uintptr_t>(&hex_line) + static_cast<std::uintptr_t>(offset);
}

// A frame as the chain lays it out: the saved frame pointer, then the return address.
struct Frame {
  std::uintptr_t next;
  std::uintptr_t ret;
};

ucontext_t context(std::uintptr_t pc, const Frame* fp) {
  ucontext_t uc = {};
#if defined(__x86_64__)
  uc.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(pc);
  uc.uc_mcontext.gregs[REG_RBP] = static_cast<greg_t>(reinterpret_cast<std::uintptr_t>(fp));
#elif defined(__aarch64__)
  uc.uc_mcontext.pc = pc;
  uc.uc_mcontext.regs[29] = reinterpret_cast<std::uintptr_t>(fp);
#endif
  return uc;
}

TEST(CrashTrace, FollowsTheFramePointerChainUntilItBreaks) {
  crash_prepare();
  char out[CRASH_TRACE_SIZE];
  const std::uintptr_t pc = code_address(0);
  static const int data_word = 0;
  const auto data = reinterpret_cast<std::uintptr_t>(&data_word);

  Frame frames[3];
  frames[0] = {reinterpret_cast<std::uintptr_t>(&frames[1]), code_address(1)};
  frames[1] = {reinterpret_cast<std::uintptr_t>(&frames[2]), code_address(2)};
  frames[2] = {16, code_address(3)};  // the next link is unreadable
  ucontext_t uc = context(pc, frames);
  std::string expected = hex_line(pc) + hex_line(code_address(1)) + hex_line(code_address(2)) + hex_line(code_address(3));
  EXPECT_EQ(crash_trace_frames(&uc, out), static_cast<int>(expected.size()));
  EXPECT_EQ(out, expected);

  frames[1].ret = data;  // not code: the trace stops before it
  expected = hex_line(pc) + hex_line(code_address(1));
  EXPECT_EQ(crash_trace_frames(&uc, out), static_cast<int>(expected.size()));
  EXPECT_EQ(out, expected);

  uc = context(pc, nullptr);  // no frame pointer: the faulting address alone
  EXPECT_EQ(crash_trace_frames(&uc, out), 18);
  EXPECT_EQ(out, hex_line(pc));

  uc = context(0, frames);  // a jump to nowhere: nothing to show
  EXPECT_EQ(crash_trace_frames(&uc, out), 0);
  EXPECT_STREQ(out, "");

  EXPECT_EQ(crash_trace_frames(nullptr, out), 0);
  EXPECT_STREQ(out, "");
}

TEST(CrashTrace, ALoopingChainIsCutAtOneHundredFrames) {
  crash_prepare();
  Frame loop;
  loop = {reinterpret_cast<std::uintptr_t>(&loop), code_address(5)};
  ucontext_t uc = context(code_address(0), &loop);
  char out[CRASH_TRACE_SIZE];
  EXPECT_EQ(crash_trace_frames(&uc, out), CRASH_TRACE_FRAMES * 18);
  EXPECT_EQ(std::string(out).rfind(hex_line(code_address(5))), static_cast<std::size_t>(99 * 18));
}

// Faults for real, in every build: past the sanitizers' own checks, and as a
// volatile store through an address the optimiser cannot see is null. A store
// through a plain pointer it may drop, or replace by a trap of another signal.
__attribute__((noinline, no_sanitize_address, no_sanitize_undefined)) void write_to_null() {
  volatile int* target = nullptr;
  asm volatile("" : "+r"(target));
  *target = 1;
}

void abort_again(const char*) { std::abort(); }

enum class Fault { none, null_write, abort, double_free };

std::uintptr_t g_probe_return = 0;

// Notes where it returns to, then faults as asked. Built without a frame
// pointer, as the C library is, so the frame-pointer chain cannot pass it.
__attribute__((noinline, optimize("omit-frame-pointer"), no_sanitize_address, no_sanitize_undefined)) void probe(
    Fault fault) {
  g_probe_return = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  switch (fault) {
    case Fault::none:
      return;
    case Fault::null_write: {
      volatile int* target = nullptr;
      asm volatile("" : "+r"(target));
      *target = 1;
      return;
    }
    case Fault::abort:
      std::abort();
    case Fault::double_free: {
      void* volatile block = std::malloc(32);
      std::free(block);
      std::free(block);  // the C library's check aborts
      return;
    }
  }
}

// The frame a trace must reach past the probe: one call site, so the probe
// returns to the same place in the parent and in the child.
__attribute__((noinline)) void call_probe(Fault fault) {
  probe(fault);
  asm volatile("");  // not a tail call: this frame stays on the stack
}

class CrashTest : public ::testing::Test {
 protected:
  void SetUp() override { test_env::use_state_folder(dir_); }

  // In the child: a quiet plain report, the journal started, the guard on.
  static void arm() {
    plat::headless_ui().set_echo_to_stderr(false);
    jou_settings_default();
    txt_lang_free();
    if (app_record) app_records_free();
    jou_append("start", 0, 0);
    crash_install();
  }

  // The journal copy that the fatal path left in a state folder, or "".
  static std::string journal_copy(const test_env::TempFolder& state) {
    return journal_copy(test_env::user_folder(state));
  }
  static std::string journal_copy(const std::string& user) {
    static const std::regex kName(R"(FatalError\d\d_\d\d_\d{4}_\d\d_\d\d~j7w\.jou)");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(user, ec))
      if (std::regex_match(entry.path().filename().string(), kName))
        return plat::read_file(entry.path().string()).value_or("");
    return "";
  }

  test_env::TempFolder dir_{"crash"};
};

TEST_F(CrashTest, ASegmentationFaultIsTracedThenEndsInTheFatalPath) {
  EXPECT_EXIT(
      {
        arm();
        write_to_null();
      },
      ::testing::ExitedWithCode(1), "crash trace:\r\n[0-9A-F]{16}");

  const std::string journal = journal_copy(dir_);
  static const std::regex kShape(
      "start\r\n((?:\r\n[0-9A-F]{16})+)\r\nFatal internal error 1\r\nAddress: 0x([0-9a-f]+)\r\n\r\n");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(journal, m, kShape)) << journal;
  // The trace begins with the faulting instruction, the address the report names.
  EXPECT_EQ(std::stoull(m[1].str().substr(2, 16), nullptr, 16), std::stoull(m[2].str(), nullptr, 16));
  const std::uintptr_t fault = std::stoull(m[2].str(), nullptr, 16);
  const auto entry = reinterpret_cast<std::uintptr_t>(&write_to_null);
  EXPECT_GE(fault, entry);
  EXPECT_LT(fault, entry + 64);
}

TEST_F(CrashTest, AnAbortIsTracedAndAJournalThatIsOffGetsNothing) {
  EXPECT_EXIT(
      {
        arm();
        std::abort();
      },
      ::testing::ExitedWithCode(1), "crash trace:\r\n[0-9A-F]{16}");
  EXPECT_NE(journal_copy(dir_).find("\r\nFatal internal error 1\r\n"), std::string::npos);

  test_env::TempFolder off("crash_off");
  test_env::use_state_folder(off);
  EXPECT_EXIT(
      {
        arm();
        jou_settings.on = 0;
        std::abort();
      },
      ::testing::ExitedWithCode(1), "crash trace:");
  EXPECT_EQ(journal_copy(off), "start\r\n");
}

TEST_F(CrashTest, ACrashWhileTheFirstIsHandledTakesTheDefaultAction) {
  EXPECT_EXIT(
      {
        arm();
        hook_set<HookFatalErrorFn>(HOOK_FATAL_ERROR, abort_again);
        write_to_null();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  // The trace was written first; the journal was never moved.
  const std::string journal = plat::read_file(test_env::user_folder(dir_) + "j7w.jou").value_or("");
  EXPECT_TRUE(std::regex_search(journal, std::regex("^start\r\n\r\n[0-9A-F]{16}"))) << journal;
  EXPECT_EQ(journal_copy(dir_), "");
}

#if defined(__x86_64__)
// A stack the unwinder cannot read: stack and frame pointer both point at
// unmapped memory when the fault comes.
__attribute__((noinline, no_sanitize_address, no_sanitize_undefined)) void fault_on_a_broken_stack() {
  asm volatile("mov $0x1000, %%rsp\n\tmov $0x1000, %%rbp\n\tmovl $1, 0" ::: "memory");
}

// The unwinder faults inside the handler: the handler takes the frame-pointer
// chain instead (here only the faulting address) and still ends in the fatal path.
TEST_F(CrashTest, AnUnwinderThatFaultsGivesWayToTheChain) {
  EXPECT_EXIT(
      {
        arm();
        fault_on_a_broken_stack();
      },
      ::testing::ExitedWithCode(1), "crash trace:\r\n[0-9A-F]{16}\n");
  const std::string journal = journal_copy(dir_);
  EXPECT_EQ(journal.find("\r\nFatal internal error 1\r\n"), 25u) << journal;  // "start", then one frame
}
#endif

// Past frames without frame pointers, the C library's or our own, the trace
// goes on to their callers.
TEST_F(CrashTest, TheTracePassesFramesWithoutFramePointers) {
  call_probe(Fault::none);
  const std::string caller = hex_line(g_probe_return);
  const struct {
    const char* what;
    Fault fault;
  } cases[] = {
      {"null write", Fault::null_write},
      {"abort", Fault::abort},
      {"double free", Fault::double_free},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
#if defined(__SANITIZE_ADDRESS__)
    if (c.fault == Fault::double_free) continue;  // the sanitizer reports it before the C library
#endif
    test_env::TempFolder state("crash_nofp");
    test_env::use_state_folder(state);
    EXPECT_EXIT(
        {
          arm();
          call_probe(c.fault);
        },
        ::testing::ExitedWithCode(1), "crash trace:\r\n[0-9A-F]{16}\r\n[0-9A-F]{16}");
    const std::string journal = journal_copy(state);
    EXPECT_NE(journal.find(caller), std::string::npos) << "no " << caller.substr(2) << " in\n" << journal;
  }
}

// The trace and the journal's copy reach the user folder the system names,
// also when the program's Windows-1251 field cannot hold its name.
TEST_F(CrashTest, AnyUserFolderGetsTheTraceAndTheCopy) {
  for (const std::string& sub : {std::string("zust\xC3\xA4nde"), std::string(250, 'L')}) {  // UTF-8 "zustände"
    SCOPED_TRACE(sub);
    test_env::TempFolder state("crash_any");
    const std::string folder = state.str() + sub + "/";
    setenv("XDG_STATE_HOME", folder.c_str(), 1);
    EXPECT_EXIT(
        {
          arm();
          app_records_alloc();
          crash_prepare();
          write_to_null();
        },
        ::testing::ExitedWithCode(1), "crash trace:");
    const std::string journal = journal_copy(folder + "Vorn/Ordel/");
    EXPECT_TRUE(std::regex_search(journal, std::regex("^start\r\n\r\n[0-9A-F]{16}"))) << journal;
    EXPECT_NE(journal.find("\r\nFatal internal error 1\r\n"), std::string::npos) << journal;
  }
}

}  // namespace
