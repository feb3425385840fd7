#pragma once
#define IDS_TEST_HELLO 1001
#define IDS_TEST_FORMAT 1002
