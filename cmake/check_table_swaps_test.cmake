# cmake -DROOT=<source folder> -DWORK=<scratch folder> -DPYTHON=<python> -P check_table_swaps_test.cmake
# The swap check itself: each case is one unit beside a header declaring a
# process-wide table; a unit that copies the table and assigns it back must
# fail the check, one that lends it through SeamOverride or copies one slot
# into a local must pass. A test folder may swap as it likes.
cmake_minimum_required(VERSION 3.25)
set(_table [=[
#pragma once
using HOOK = int (*)(int);
struct HOOKS {
  HOOK one = nullptr;
  int (*two)() = nullptr;
};
extern HOOKS hooks;
]=])

function(run_case expect text)
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/core/hooks.h "${_table}")
  file(WRITE ${WORK}/core/use.cpp "#include \"core/hooks.h\"\n${text}")
  file(WRITE ${WORK}/core/tests/swap_test.cpp "void t() {\n  const HOOKS kept = hooks\;\n  hooks = kept\;\n}\n")
  execute_process(COMMAND ${PYTHON} ${ROOT}/cmake/check_table_swaps.py ${WORK}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_QUIET)
  if(expect STREQUAL "fail" AND _rc EQUAL 0)
    message(SEND_ERROR "the swap check let this through:\n${text}")
  elseif(expect STREQUAL "pass" AND NOT _rc EQUAL 0)
    message(SEND_ERROR "the swap check refused:\n${text}\n${_out}")
  endif()
endfunction()

run_case(fail [=[
void f() {
  const HOOKS kept = hooks;
  hooks.one = nullptr;
  g();
  hooks = kept;
}
]=])
run_case(fail [=[
struct Keep {
  Keep() : saved_(hooks) {}
  ~Keep() { ::hooks = saved_; }
  HOOKS saved_;
};
]=])
run_case(fail [=[
void f() {
  auto kept{hooks};
  g();
  std::swap(hooks, kept);
}
]=])
run_case(pass [=[
void f() {
  const SeamOverride<HOOKS> lent(hooks, HOOKS{});
  g();
}
]=])
run_case(pass [=[
void f() {
  const HOOK one = hooks.one;
  if (one) one(1);
}
]=])
file(REMOVE_RECURSE ${WORK})
