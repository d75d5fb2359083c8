// Plover's type library: PloverOCX 1.0, the dual interface _Plover with its 23 methods
// under their fixed DISPIDs, the events of __Plover and the control class Plover.
#include "typelib_table.h"

namespace typelib_it {
namespace {

// Every parameter of _Plover is a string passed by value, but DelayTime's.
Param S(const char* name) { return {name, "BSTR", "in"}; }

}  // namespace

const ControlTable& PloverTable() {
  static const ControlTable table{
      "Plover",
      "plover/win/Plover.ocx",
      "{B56F7942-B054-416C-9BF8-C7339EB593D1}",
      {"PloverOCX", "{27627409-8E27-4F4D-82A2-024762FAF2F1}", "1.0", 0x0409, kLibHasDiskImage, "PloverOCX", ""},
      {
          {"_Plover", "{9FF601FC-6E1D-44A7-A0D8-B5D65D2D6143}", "dispatch",
           kHidden | kDual | kNonExtensible | kDispatchable, "1.0", ""},
          {"__Plover", "{2F7B7F04-075F-4D5B-8D27-C0E2A33D955B}", "dispatch",
           kHidden | kNonExtensible | kDispatchable, "0.0", ""},
          {"Plover", "{B56F7942-B054-416C-9BF8-C7339EB593D1}", "coclass", kCanCreate | kControl, "1.0", ""},
      },
      // Automation-compatible: the flag of the dual interface's vtable view.
      {{"_Plover", "{9FF601FC-6E1D-44A7-A0D8-B5D65D2D6143}",
        kHidden | kDual | kNonExtensible | kOleAutomation | kDispatchable}},
      {{"Plover", "_Plover", kImplDefault}, {"Plover", "__Plover", kImplDefault | kImplSource}},
      {
          {"_Plover", 0x60030001, "funHexToStr", "BSTR", {S("strData")}},
          {"_Plover", 0x60030003, "funGetCharHex", "BSTR", {S("strIn")}},
          {"_Plover", 0x60030004, "FunGetEveData", "VARIANT", {}},
          {"_Plover", 0x60030005, "DecToHex0", "BSTR", {S("strNum")}},
          {"_Plover", 0x60030006, "HexToDec", "BSTR", {S("decNumber")}},
          {"_Plover", 0x60030007, "DelayTime", "void", {{"num", "long", "in"}}},
          {"_Plover", 0x60030009, "OpenPort1", "VARIANT_BOOL", {S("i_port"), S("i_rate")}},
          {"_Plover", 0x6003000A, "OpenPort2", "VARIANT_BOOL", {S("i_port"), S("i_rate")}},
          {"_Plover", 0x6003000B, "closePort", "VARIANT_BOOL", {}},
          {"_Plover", 0x6003000C, "FunBeepLED", "BSTR",
           {S("strBeepNum"), S("strBeepTime"), S("strBeepDelay"), S("strLEDTime")}},
          {"_Plover", 0x6003000D, "FunCloseCard", "void", {}},
          {"_Plover", 0x6003000E, "FunDownPass", "BSTR", {S("bSection"), S("strPassAB"), S("strPass")}},
          {"_Plover", 0x6003000F, "FunSavePass", "BSTR", {}},
          {"_Plover", 0x60030010, "FunWrite", "BSTR", {S("strBlock"), S("strPassAB"), S("strPass"), S("strWnum")}},
          {"_Plover", 0x60030011, "FunWriteTwo", "BSTR", {S("strBlock"), S("strPassAB"), S("strWnum")}},
          {"_Plover", 0x60030012, "FunWriteAdd", "BSTR",
           {S("strIn"), S("strAdd"), S("strBlock"), S("strPassAB"), S("strPass")}},
          {"_Plover", 0x60030013, "FunWriteAddTwo", "BSTR", {S("strIn"), S("strAdd"), S("strBlock"), S("strPassAB")}},
          {"_Plover", 0x60030014, "FunRead", "BSTR", {S("strBlock"), S("strPassAB"), S("strPass")}},
          {"_Plover", 0x60030015, "FunReadTwo", "BSTR", {S("strBlock"), S("passAB")}},
          {"_Plover", 0x60030016, "FunShowLCD", "BSTR", {S("strShow")}},
          {"_Plover", 0x60030018, "FunWriteNum", "BSTR", {S("strInData"), S("strBlock"), S("strPassAB"), S("strPass")}},
          {"_Plover", 0x60030019, "FunWriteNumTwo", "BSTR", {S("strInData"), S("strBlock"), S("strPassAB")}},
          {"_Plover", 0x6003001A, "FunFindCard", "BSTR", {S("strFindType")}},
          {"__Plover", 0x00000001, "cardEvent", "void", {}},
      },
      // The gaps of the numbering and the numbers on either side of it.
      {0x60030000, 0x60030002, 0x60030008, 0x60030017, 0x6003001B},
  };
  return table;
}

const TableRegistration kRegistration(PloverTable());

}  // namespace typelib_it
