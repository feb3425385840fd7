#pragma once
// Resource ids of the hosting dialogs.
#define IDD_HOST_WORLD 186        // "Host World"
#define IDC_HOST_PORT 1060
#define IDC_HOST_VISIBILITY 1009
#define IDC_HOST_SECURITY 1008
#define IDC_HOST_DISALLOW 1195
