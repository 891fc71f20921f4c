// Lua 5.4 as the peer of the macro benchmarks: a state with its libraries, a
// text loaded from source and run, a global number read back.
#pragma once

#include <benchmark/benchmark.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <cstring>

inline lua_State* bench_new_lua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  return L;
}

inline bool bench_lua_run(lua_State* L, const char* text, int results) {
  return luaL_loadbuffer(L, text, std::strlen(text), "s") == LUA_OK && lua_pcall(L, 0, results, 0) == LUA_OK;
}

// -1 when the global is not a number.
inline double bench_lua_global(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const double x = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : -1;
  lua_pop(L, 1);
  return x;
}

// The Lua peers of a macro loop: each statement run from source on every pass
// (run_statements), as the macro does, and the whole loop as one chunk
// compiled once. make_lua gives a state with the bench's helpers.
template <typename MakeLua, typename RunStatements>
void bench_time_lua_statements(benchmark::State& state, MakeLua make_lua, RunStatements run_statements) {
  lua_State* L = make_lua();
  for (auto _ : state)
    if (!run_statements(L)) state.SkipWithError("a statement failed");
  lua_close(L);
}

template <typename MakeLua>
void bench_time_lua_compiled(benchmark::State& state, MakeLua make_lua, const char* loop) {
  lua_State* L = make_lua();
  luaL_loadbuffer(L, loop, std::strlen(loop), "loop");
  for (auto _ : state) {
    lua_pushvalue(L, -1);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) state.SkipWithError("the loop failed");
  }
  lua_close(L);
}
