#pragma once
// The reader maker's two libraries as Cardlet binds them when it loads: MUR200.dll by
// name and the card library CPU_SM1.dll by ordinal 7 (see the .def files beside this).
// The calls are __stdcall, the platform's usual convention; the libraries export the
// plain names, and in 32 bits the import libraries map the decorated calls onto them.
// Cardlet's shell calls these; the stand-ins in tools/sim/reader_maker implement exactly
// them.
#include <cstdint>

extern "C" {
// Greater than 0: the library is ready.
int32_t __stdcall MUR200Init(void);
// Low byte 0: the reader is open.
int32_t __stdcall MUR200Open(int32_t port);
// Closes the reader and the library; its result is ignored.
void __stdcall MUR200Exit(void);
// CPU_SM1.dll ordinal 7: low byte 0 means the identifier stands in the 100-byte buffer,
// least significant byte first.
int32_t __stdcall CardLibraryReadIdentifier(int32_t first, int32_t second, uint8_t* buffer);
}
