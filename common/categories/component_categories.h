#pragma once
// Registration of a class in the two safe-for-scripting component categories through
// the component categories manager. Registering creates the categories when missing;
// unregistering takes the class out of them and leaves the categories in place.
#include <windows.h>

namespace categories {

// CATID_SafeForScripting and CATID_SafeForInitializing, with their descriptions.
HRESULT RegisterSafeCategories(REFCLSID clsid);
HRESULT UnregisterSafeCategories(REFCLSID clsid);

}  // namespace categories
