/*
 * Gives ids to the browser view's dialog, controls, icons, context menu and edit commands.
 */
#pragma once
// Resource ids of the browser view (paneloft's own resources).
#define IDD_VHTML 177
#define IDC_VHTML_STATUS 1007
#define IDC_VHTML_BACK 1011
#define IDC_VHTML_FORWARD 1012
#define IDC_VHTML_BROWSER 1013
#define IDC_VHTML_STOP 1014
#define IDC_VHTML_URL 1015
#define IDC_VHTML_GO 1016
#define IDI_VHTML_BACK 132
#define IDI_VHTML_FORWARD 133
#define IDI_VHTML_BACK_HOT 134
#define IDI_VHTML_FORWARD_HOT 135
#define IDI_VHTML_STOP 136
#define IDI_VHTML_GO 137
// Shares 137 with IDI_VHTML_GO: ids need to differ just within one resource type, and that icon is
// RCDATA.
#define IDR_BROWSER_CONTEXT 137
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 57634
#endif
#ifndef ID_EDIT_SELECT_ALL
#define ID_EDIT_SELECT_ALL 57642
#endif
