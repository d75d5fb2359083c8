#include "win32_reader_library.h"

#include "reader_maker/reader_maker.h"

namespace cardlet {

int32_t Win32ReaderLibrary::Init() { return MUR200Init(); }
int32_t Win32ReaderLibrary::Open(int32_t port) { return MUR200Open(port); }
int32_t Win32ReaderLibrary::ReadIdentifier(int32_t first, int32_t second, uint8_t* buffer) {
  return CardLibraryReadIdentifier(first, second, buffer);
}
void Win32ReaderLibrary::Exit() { MUR200Exit(); }

}  // namespace cardlet
