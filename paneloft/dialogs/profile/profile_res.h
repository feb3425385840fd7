#pragma once
// Resource ids of the profiler window and its pages (paneloft's resources).
#define IDD_VPROFILE 159          // "Profile"
#define IDD_VPROFILE_PAGE 147     // "Profile Code"
#define IDD_VNETPROFILE_PAGE 17007 // "Profile Network"
#define IDR_VPROFILE_ACCEL 148
#define IDC_PROFILE_STOP 1014
#define IDC_PROFILE_START 1017
#define IDC_PROFILE_COPY 1018
#define IDC_PROFILE_CLEAR 1019
#define IDC_PROFILE_AVERAGE 1027
#define IDC_PROFILE_LIST 1003
