#include "cardlet_ctrl.h"

#include "Cardlet_identity.h"
#include "ax/bstr.h"
#include "cardlet/core/card_id_read.h"

namespace cardlet {

CCardletCtrl::CCardletCtrl()
    : ShellControl({&CLSID_Cardlet, &DIID__DCardletEvents, &CLSID_CardletPropPage}),
      dispatch_(DIID__DCardlet, DispatchEntries()) {}

HRESULT CCardletCtrl::Create(REFIID iid, void** object) { return ax::CreateAndQuery<CCardletCtrl>(iid, object); }

std::vector<ax::DispatchEntry> CCardletCtrl::DispatchEntries() {
  return {
      {DISPID_READCARDID, 0,
       [this](ax::Arguments&, VARIANT* result) -> HRESULT {
         // The reader is read even when the caller takes no result.
         BSTR text = ax::NewBstr(ReadCardID(library_));
         if (!text) return E_OUTOFMEMORY;
         if (!result) {
           SysFreeString(text);
           return S_OK;
         }
         V_VT(result) = VT_BSTR;
         V_BSTR(result) = text;
         return S_OK;
       }},
  };
}

}  // namespace cardlet
