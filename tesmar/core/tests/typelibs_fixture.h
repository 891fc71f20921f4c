// A small type description written by a test: a dispinterface with a
// two-parameter method and a property put, a module function, an enum and a
// struct with a variable that has no value. Written in Windows-1251, as these
// sources are compiled.
#pragma once

#include <fstream>
#include <string>

namespace tesmar_test {

inline constexpr const char* kSampleTypeLibGuid = "{0A1B2C3D-0000-4000-8000-00000000AB01}";

inline void write_sample_type_lib(const std::string& path) {
  std::ofstream(path) << R"xml(<?xml version="1.0" encoding="windows-1251"?>
<typelib name="SampleLib" guid="{0A1B2C3D-0000-4000-8000-00000000AB01}" version="1.5"
         helpstring="Образцы" helpfile="sample.chm">
  <type kind="dispinterface" name="IShelf" helpstring="Полка">
    <function name="Place" id="3" returns="long" helpstring="Ставит" helpcontext="16">
      <param name="Item" type="BSTR" flags="in"/>
      <param name="Where" type="VARIANT*" flags="in out"/>
    </function>
    <function name="Width" id="4" invoke="propput" flags="hidden" returns="void">
      <param type="double" flags="in"/>
    </function>
    <function name="Items" id="5" invoke="propget" returns="SAFEARRAY(BSTR)" helpcontext="32"/>
  </type>
  <type kind="module" name="Util">
    <function name="Sum" id="7" callconv="stdcall" optional="-1" returns="HRESULT">
      <param name="Grid" type="long[3][4]" flags="in"/>
      <param name="Rest" type="Size*"/>
    </function>
    <function name="Lost" id="8" callconv="cdecl" returns="Missing"/>
  </type>
  <type kind="enum" name="Colour">
    <variable name="Red" id="1" type="long" value="255"/>
    <variable name="Name" id="2" type="BSTR" value="красный"/>
  </type>
  <type kind="struct" name="Size">
    <variable name="cx" id="0" type="long"/>
  </type>
</typelib>
)xml";
}

}  // namespace tesmar_test
