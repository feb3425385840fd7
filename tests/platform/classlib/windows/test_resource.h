/*
 * Numbers by which the tests name their strings, dialogs and controls.
 */
#pragma once
#define IDS_TEST_HELLO 1001
#define IDS_TEST_FORMAT 1002

#define IDD_DDX 200
#define IDD_MODELESS 201
#define IDC_NAME 1101
#define IDC_COUNT 1102
#define IDC_FLAG 1103
#define IDC_CHOICE 1104
