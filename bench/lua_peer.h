// Lua 5.4 as the peer of the macro benchmarks: a state with its libraries, a
// text loaded from source and run, a global number read back.
#pragma once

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
