#include "harkline_prop_page.h"

#include "harkline_resources.h"

namespace harkline {

const CLSID CLSID_HarklinePropPage = {0xB276E01E, 0x8869, 0x4233, {0xB7, 0x2D, 0xD7, 0x36, 0x58, 0x9C, 0x6D, 0x69}};

CHarklinePropPage::CHarklinePropPage()
    : ax::PropertyPage({&CLSID_HarklinePropPage, IDD_PROPPAGE_HARKLINE, IDS_PROPPAGE_CAPTION, {250, 62}}) {}

HRESULT CHarklinePropPage::Create(REFIID iid, void** object) {
  return ax::CreateAndQuery<CHarklinePropPage>(iid, object);
}

}  // namespace harkline
