#pragma once
// The few browser objects a page's scripts reach: `window` (alert, setTimeout,
// clearTimeout, close, document), `document` (getElementById) and the elements with an
// id (value, innerText, id). Late-bound IDispatch objects with a table of names; what
// they do is the PageServices' business (the page runner logs and schedules).
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "ax/object.h"
#include "win/com_ptr.h"

namespace host {

class PageServices {
 public:
  virtual ~PageServices() = default;
  virtual void Alert(const std::u16string& text) = 0;
  // `code` is a function object or a text of script; returns the timer's number.
  virtual long SetTimeout(const VARIANT& code, long ms) = 0;
  virtual void ClearTimeout(long id) = 0;
  virtual void Close() = 0;
  // The element with that id, or null.
  virtual IDispatch* ElementById(const std::u16string& id) = 0;
  virtual IDispatch* Document() = 0;
  // An element's property was set by a script.
  virtual void ElementChanged(const std::u16string& id, const char* property, const std::u16string& value) = 0;
};

// IDispatch over a table of member names; `Call` does the work.
class LateBound : public ax::Object<LateBound, ax::Implements<IDispatch, IID_IDispatch>> {
 public:
  struct Member {
    const wchar_t* name;
    DISPID id;
  };
  explicit LateBound(std::vector<Member> members) : members_(std::move(members)) {}
  virtual ~LateBound() = default;

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO*, UINT*) override;

 protected:
  // `args` in script order (by-reference ones followed); `put` when a property is set
  // (its value is args.back()).
  virtual HRESULT Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) = 0;

 private:
  std::vector<Member> members_;
};

class WindowObject final : public LateBound {
 public:
  explicit WindowObject(PageServices& services);

 protected:
  HRESULT Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) override;

 private:
  PageServices& services_;
};

class DocumentObject final : public LateBound {
 public:
  explicit DocumentObject(PageServices& services);

 protected:
  HRESULT Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) override;

 private:
  PageServices& services_;
};

class ElementObject final : public LateBound {
 public:
  ElementObject(PageServices& services, std::u16string id, std::u16string value, std::u16string text);

 protected:
  HRESULT Call(DISPID id, bool put, const std::vector<const VARIANT*>& args, VARIANT* result) override;

 private:
  PageServices& services_;
  std::u16string id_, value_, text_;
};

// The text of a script value as a page sees it when it writes it into the document
// (numbers and booleans converted the way the platform converts them).
std::u16string TextOf(const VARIANT& value);

}  // namespace host
