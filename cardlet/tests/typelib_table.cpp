// Cardlet's type library: CARDLETLib 1.0, the dispatch interface _DCardlet with its one
// method, the event interface _DCardletEvents that declares nothing, and the control
// class Cardlet.
#include "typelib_table.h"

namespace typelib_it {

const ControlTable& CardletTable() {
  static const ControlTable table{
      "Cardlet",
      "cardlet/win/Cardlet.ocx",
      "{D2622F14-FC06-4B6A-8CE2-91FA6BD5E998}",
      {"CARDLETLib", "{744E57E0-9EF1-42F6-A2FC-D27598C76385}", "1.0", 0x0409, kLibControl | kLibHasDiskImage,
       "Cardlet ActiveX Control module", "Cardlet.hlp"},
      {
          {"_DCardlet", "{2EA2143D-CFDE-4F8D-9999-FB82EF1456D2}", "dispatch", kHidden | kDispatchable, "0.0",
           "Dispatch interface for Cardlet Control"},
          {"_DCardletEvents", "{2FDE960B-A777-4854-B881-4646F5906A06}", "dispatch", kDispatchable, "0.0",
           "Event interface for Cardlet Control"},
          {"Cardlet", "{D2622F14-FC06-4B6A-8CE2-91FA6BD5E998}", "coclass", kCanCreate | kControl, "0.0",
           "Cardlet Control"},
      },
      {},
      {{"Cardlet", "_DCardlet", kImplDefault}, {"Cardlet", "_DCardletEvents", kImplDefault | kImplSource}},
      {
          {"_DCardlet", 1, "ReadCardID", "BSTR", {}},
      },
      {0x00000000, 0x00000002},
  };
  return table;
}

const TableRegistration kRegistration(CardletTable());

}  // namespace typelib_it
