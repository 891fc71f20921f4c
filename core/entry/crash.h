// The crash guard: handlers for the fatal signals that write a return-address
// trace into the journal and then hand over to the fatal-error path (code 1).
// Only the first crash is handled; a later one takes the signal's default action.
#pragma once

#include <signal.h>

constexpr int CRASH_TRACE_FRAMES = 100;
// 100 frames of CR LF and 16 hex digits, and a NUL. The 8 digits of 32-bit
// addresses do not hold a 64-bit one.
constexpr int CRASH_TRACE_SIZE = CRASH_TRACE_FRAMES * 18 + 2;

// Collects what the handler needs and cannot safely get later: the loaded code
// segments, the journal's path, and the unwinder (loaded by a first use, which
// allocates). crash_install does it; call it again after loading libraries or
// changing the journal's settings.
void crash_prepare();

// Called once at program entry: crash_prepare, an alternate signal stack and
// handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
void crash_install();

// The first crash: the trace goes to the journal (when it is on) and to standard
// error, then the fatal path runs with code 1 and the faulting instruction's
// address and ends the process. Any later call returns 0 at once.
int crash_handle_once(siginfo_t* info, void* ucontext);
// Whether a signal is being handled: the fatal path was entered from a crash.
int crash_in_signal();

// The trace of a signal context (a ucontext_t) into out (CRASH_TRACE_SIZE bytes):
// the faulting address, then the return addresses of its callers, each as CR LF
// and 16 upper-case hex digits. Called inside the handler of that context, the
// unwinder gives the callers, frames without frame pointers included; otherwise
// (another context, or an unwinder that fails) the frame-pointer chain does, up to
// an unreadable link. Stops at an address outside the loaded code, or after 100
// frames. Returns the length; a null context gives the empty text.
int crash_trace_frames(const void* ucontext, char* out);
