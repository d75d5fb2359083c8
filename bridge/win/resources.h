#pragma once
// Resource IDs of devicebridge.exe.
#define IDI_DEVICEBRIDGE 1
