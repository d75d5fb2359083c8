#include "win32_message_box.h"

namespace plover {
namespace {

constexpr wchar_t kCaption[] = L"PloverOCX";

}  // namespace

void Win32MessageBox::ShowMessage(const std::u16string& text) {
  HWND owner = owner_ ? owner_() : nullptr;
  if (!owner) owner = GetActiveWindow();
  const std::wstring shown(text.begin(), text.end());
  MessageBoxW(owner, shown.c_str(), kCaption, MB_OK);
}

}  // namespace plover
