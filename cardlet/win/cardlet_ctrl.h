#pragma once
// The card-ID reader control: _DCardlet's one method over the core's read cycle, no
// events, and the shell's face, persistence and property page.
#include "Cardlet_idl.h"
#include "ax/dispatch_table.h"
#include "ax/shell_control.h"
#include "win32_reader_library.h"

namespace cardlet {

class CCardletCtrl final
    : public ax::ShellControl<CCardletCtrl, ax::Implements<IDispatch, IID_IDispatch, DIID__DCardlet>> {
 public:
  CCardletCtrl();
  static HRESULT Create(REFIID iid, void** object);

  // IDispatch of _DCardlet
  AX_DISPATCH_TABLE_METHODS

 private:
  std::vector<ax::DispatchEntry> DispatchEntries();

  Win32ReaderLibrary library_;
  ax::DispatchTable dispatch_;
};

}  // namespace cardlet
