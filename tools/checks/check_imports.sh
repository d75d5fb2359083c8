#!/usr/bin/env bash
# Every shipped DLL and test program imports system DLLs only: no C or C++ run-time
# DLL of the compiler, no class-library or control run time. Reads each import table
# with objdump -p and fails on any DLL outside the allowed list. Cardlet alone is also
# bound to the reader maker's two libraries, and the installers' custom action alone to
# the installer's own MSI.DLL (it runs inside the installer).
set -uo pipefail
build=${1:?usage: check_imports.sh <build dir>}

allowed='^(KERNEL32|USER32|GDI32|ADVAPI32|OLE32|OLEAUT32|WS2_32|WSOCK32|WINMM|MSVCRT|SHELL32|COMCTL32)\.DLL$'
reader_maker='^(MUR200|CPU_SM1)\.DLL$'
installer='^MSI\.DLL$'
failed=0
checked=0
for arch in win32 win64; do
  objdump=$([[ $arch == win32 ]] && echo i686-w64-mingw32-objdump || echo x86_64-w64-mingw32-objdump)
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while read -r dll; do
      if [[ ${dll^^} =~ $reader_maker && $(basename "$file") == Cardlet.ocx ]]; then continue; fi
      if [[ ${dll^^} =~ $installer && $(basename "$file") == maker_libraries.dll ]]; then continue; fi
      if ! [[ ${dll^^} =~ $allowed ]]; then
        echo "FAIL $file imports $dll"
        failed=1
      fi
    done < <("$objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
  done < <(find "$build/$arch" \( -name '*.ocx' -o -name '*.dll' -o -name 'host.exe' \) -not -path '*/CMakeFiles/*' -print0)
done
if [[ $checked -eq 0 ]]; then
  echo "FAIL no Windows binaries under $build/win32 or $build/win64"
  exit 1
fi
echo "checked $checked binaries"
exit $failed
