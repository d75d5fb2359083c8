#pragma once
// The control's one property page, "General": dialog 200, which edits nothing.
#include "property_page.h"

namespace harkline {

extern const CLSID CLSID_HarklinePropPage;

class CHarklinePropPage final : public ax::PropertyPage {
 public:
  CHarklinePropPage();
  static HRESULT Create(REFIID iid, void** object);
};

}  // namespace harkline
