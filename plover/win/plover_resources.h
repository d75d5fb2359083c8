#pragma once
// Resource numbers of Plover.ocx (the type library is TYPELIB 1).
#define IDB_PLOVER_TOOLBOX 30000
