// Harkline's type library: HARKLINELib 1.0, the dispatch interface _DHarkline, the
// events of _DHarklineEvents and the control class Harkline, numbered as the
// dispatch and event maps number them.
#include "typelib_table.h"

namespace typelib_it {

const ControlTable& HarklineTable() {
  static const ControlTable table{
      "Harkline",
      "harkline/win/Harkline.ocx",
      "{561E476B-6C4F-4FCC-A8CE-A85C7F781620}",
      {"HARKLINELib", "{A618C1A8-BD2A-4435-B262-7A79ABFC8C83}", "1.0", 0x0409, kLibControl | kLibHasDiskImage,
       "Harkline ActiveX Control module", "Harkline.hlp"},
      {
          {"_DHarkline", "{B29853EF-56AC-46B4-B992-CD00C255961F}", "dispatch", kHidden | kDispatchable, "0.0",
           "Dispatch interface for Harkline Control"},
          {"_DHarklineEvents", "{18C4DA10-C081-430B-A8CD-7CE1F466D9BF}", "dispatch", kDispatchable, "0.0",
           "Event interface for Harkline Control"},
          {"Harkline", "{561E476B-6C4F-4FCC-A8CE-A85C7F781620}", "coclass", kCanCreate | kControl, "0.0",
           "Harkline Control"},
      },
      {},
      {{"Harkline", "_DHarkline", kImplDefault}, {"Harkline", "_DHarklineEvents", kImplDefault | kImplSource}},
      {
          {"_DHarkline", 1, "ConnectSvr", "void", {{"SvrIP", "BSTR", "none"}, {"SvrPort", "long", "none"}}},
          {"_DHarkline", 2, "ListenTele", "void", {{"ch", "short", "none"}}},
          {"_DHarkline", 3, "ListenStop", "void", {{"ch", "short", "none"}}},
          {"_DHarkline", 4, "StopTele", "void", {{"ch", "short", "none"}}},
          {"_DHarkline", 5, "DisconnectSvr", "void", {}},
          {"_DHarkline", 6, "InsertVoc", "void", {{"ch", "short", "none"}, {"voc", "short", "none"}}},
          {"_DHarklineEvents", 1, "OnConnectSvr", "void", {{"Code", "short", "none"}}},
          {"_DHarklineEvents", 2, "OnSvrClose", "void", {}},
      },
      {0x00000000, 0x00000007},
  };
  return table;
}

const TableRegistration kRegistration(HarklineTable());

}  // namespace typelib_it
