#pragma once
// What a page may call on a control and which events it fires, read from the type
// information, and the parameter types of a member (for its by-reference parameters).
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "core/object_host.h"
#include "win/com_ptr.h"

namespace devicebridge {

// The members of the dispatch interface behind `dispatch` (methods, property get and
// put rows), without the restricted ones (IDispatch's own).
std::vector<bridge::Member> MembersOf(IDispatch* dispatch);

// The names of the functions of an event interface.
std::vector<std::string> EventNamesOf(ITypeInfo* events);

// The types of a member's parameters, in order, for an invoke kind (INVOKE_FUNC,
// INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT): a by-reference parameter (a pointer) as
// VT_BYREF | the type it points at. Empty when the type info does not say.
std::vector<VARTYPE> ParameterTypesOf(IDispatch* dispatch, DISPID id, INVOKEKIND kind);

}  // namespace devicebridge
