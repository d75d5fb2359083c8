// Wren's type library: PWren 8.0, the dual interface _Wren, the events of __Wren and the
// control class Wren.
//
// _Wren is dual, version 1.0; its other flags and those of the event interface are the
// ones the user-control run time gives such a control's interfaces (hidden, not
// extensible, automation-compatible on the vtable view; the event interface hidden).
#include "typelib_table.h"

namespace typelib_it {

const ControlTable& WrenTable() {
  static const ControlTable table{
      "Wren",
      "wren/win/Wren.ocx",
      "{54A61884-0949-41BE-8FB9-DB55BCCE486C}",
      {"PWren", "{81AF0E19-14BD-4DD4-A6B8-F96955217157}", "8.0", 0x0000, kLibHasDiskImage, "PWren", ""},
      {
          {"_Wren", "{8C3AD207-C549-4263-A675-6DBBEBD7B0CD}", "dispatch",
           kHidden | kDual | kNonExtensible | kDispatchable, "1.0", ""},
          {"__Wren", "{6874EE32-3125-418C-8799-5931455C8A07}", "dispatch", kHidden | kDispatchable, "0.0", ""},
          {"Wren", "{54A61884-0949-41BE-8FB9-DB55BCCE486C}", "coclass", kCanCreate | kControl, "0.0", ""},
      },
      {{"_Wren", "{8C3AD207-C549-4263-A675-6DBBEBD7B0CD}",
        kHidden | kDual | kNonExtensible | kOleAutomation | kDispatchable}},
      {{"Wren", "_Wren", kImplDefault}, {"Wren", "__Wren", kImplDefault | kImplSource}},
      {
          {"_Wren", 0x60030000, "DecToHex0", "BSTR", {{"DecNumber", "unsigned char*", "in|out"}}},
          {"_Wren", 0x60030002, "OpenPort", "VARIANT_BOOL", {{"port", "short*", "in|out"}}},
          {"_Wren", 0x60030003, "GetCardNo", "BSTR", {}},
          {"_Wren", 0x60030004, "GetCardNum", "BSTR", {}},
          {"_Wren", 0x60030005, "ClosePort", "VARIANT_BOOL", {}},
          {"__Wren", 0x00000001, "cardevent", "void", {}},
      },
      {0x60030001, 0x60030006},
  };
  return table;
}

const TableRegistration kRegistration(WrenTable());

}  // namespace typelib_it
