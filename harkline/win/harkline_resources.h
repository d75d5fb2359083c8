#pragma once
// Resource numbers of the Harkline library.
#define IDB_HARKLINE 1
#define IDS_HARKLINE 1
#define IDS_HARKLINE_PPG 2
#define IDD_PROPPAGE_HARKLINE 200
#define IDS_PROPPAGE_CAPTION 200
