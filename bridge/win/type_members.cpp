#include "type_members.h"

#include <algorithm>

#include "win/bstr.h"
#include "wide_text.h"

namespace devicebridge {
namespace {

struct KindRow {
  INVOKEKIND invoke;
  bridge::MemberKind kind;
};
constexpr KindRow kKinds[] = {
    {INVOKE_FUNC, bridge::MemberKind::kMethod},
    {INVOKE_PROPERTYGET, bridge::MemberKind::kGet},
    {INVOKE_PROPERTYPUT, bridge::MemberKind::kPut},
    {INVOKE_PROPERTYPUTREF, bridge::MemberKind::kPut},
};

// The dispatch view of an interface's type info: a dual interface's dispinterface.
win::ComPtr<ITypeInfo> DispatchInfo(IDispatch* dispatch) {
  win::ComPtr<ITypeInfo> info;
  UINT count = 0;
  if (!dispatch || FAILED(dispatch->GetTypeInfoCount(&count)) || count == 0 ||
      FAILED(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.put())) || !info) {
    return {};
  }
  TYPEATTR* attr = nullptr;
  if (FAILED(info->GetTypeAttr(&attr)) || !attr) return {};
  const bool dual_interface = attr->typekind == TKIND_INTERFACE;
  info->ReleaseTypeAttr(attr);
  if (dual_interface) {
    HREFTYPE ref = 0;
    win::ComPtr<ITypeInfo> dispinterface;
    if (SUCCEEDED(info->GetRefTypeOfImplType(static_cast<UINT>(-1), &ref)) &&
        SUCCEEDED(info->GetRefTypeInfo(ref, dispinterface.put())) && dispinterface) {
      return dispinterface;
    }
  }
  return info;
}

std::string NameOf(ITypeInfo* info, MEMBERID id) {
  win::Bstr name;
  if (FAILED(info->GetDocumentation(id, name.put(), nullptr, nullptr, nullptr)) || !name.get()) {
    return {};
  }
  return ToUtf8(name.get(), name.length());
}

// Calls `visit(FUNCDESC&)` for every function of the type info.
template <typename Visit>
void ForEachFunction(ITypeInfo* info, Visit visit) {
  TYPEATTR* attr = nullptr;
  if (!info || FAILED(info->GetTypeAttr(&attr)) || !attr) return;
  const WORD functions = attr->cFuncs;
  info->ReleaseTypeAttr(attr);
  for (UINT i = 0; i < functions; ++i) {
    FUNCDESC* desc = nullptr;
    if (FAILED(info->GetFuncDesc(i, &desc)) || !desc) continue;
    visit(*desc);
    info->ReleaseFuncDesc(desc);
  }
}

}  // namespace

std::vector<bridge::Member> MembersOf(IDispatch* dispatch) {
  std::vector<bridge::Member> members;
  const win::ComPtr<ITypeInfo> info = DispatchInfo(dispatch);
  if (!info) return members;
  auto add = [&members](std::string name, bridge::MemberKind kind) {
    if (name.empty()) return;
    const bool known = std::any_of(members.begin(), members.end(), [&](const bridge::Member& m) {
      return m.kind == kind && m.name == name;
    });
    if (!known) members.push_back({std::move(name), kind});
  };
  ForEachFunction(info.get(), [&](const FUNCDESC& desc) {
    if (desc.wFuncFlags & (FUNCFLAG_FRESTRICTED | FUNCFLAG_FHIDDEN)) return;
    for (const auto& row : kKinds) {
      if (row.invoke == desc.invkind) add(NameOf(info.get(), desc.memid), row.kind);
    }
  });
  // A dispinterface's properties are variables: a get row, and a put row unless read-only.
  TYPEATTR* attr = nullptr;
  if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr) {
    const WORD variables = attr->cVars;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < variables; ++i) {
      VARDESC* desc = nullptr;
      if (FAILED(info->GetVarDesc(i, &desc)) || !desc) continue;
      if (!(desc->wVarFlags & (VARFLAG_FRESTRICTED | VARFLAG_FHIDDEN))) {
        const std::string name = NameOf(info.get(), desc->memid);
        add(name, bridge::MemberKind::kGet);
        if (!(desc->wVarFlags & VARFLAG_FREADONLY)) add(name, bridge::MemberKind::kPut);
      }
      info->ReleaseVarDesc(desc);
    }
  }
  return members;
}

std::vector<std::string> EventNamesOf(ITypeInfo* events) {
  std::vector<std::string> names;
  ForEachFunction(events, [&](const FUNCDESC& desc) {
    if (desc.wFuncFlags & FUNCFLAG_FRESTRICTED) return;
    std::string name = NameOf(events, desc.memid);
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
      names.push_back(std::move(name));
    }
  });
  return names;
}

std::vector<VARTYPE> ParameterTypesOf(IDispatch* dispatch, DISPID id, INVOKEKIND kind) {
  std::vector<VARTYPE> types;
  const win::ComPtr<ITypeInfo> info = DispatchInfo(dispatch);
  bool found = false;
  ForEachFunction(info.get(), [&](const FUNCDESC& desc) {
    if (found || desc.memid != id || desc.invkind != kind) return;
    found = true;
    for (SHORT i = 0; i < desc.cParams; ++i) {
      const TYPEDESC& type = desc.lprgelemdescParam[i].tdesc;
      types.push_back(type.vt == VT_PTR && type.lptdesc
                          ? static_cast<VARTYPE>(VT_BYREF | type.lptdesc->vt)
                          : type.vt);
    }
  });
  return types;
}

}  // namespace devicebridge
