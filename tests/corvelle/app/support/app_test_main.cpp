/*
 * Prepares the process, then hands over to GoogleTest; the user folder's environment variable is
 * set before the class library starts, so all later code sees it.
 */
#include "app_test_main.h"

#include "classlib.h"

#include <gtest/gtest.h>

#include <string>

namespace apptest {

int RunAppTests(int argc, char** argv, const char* folderName)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string user = std::string(temp) + folderName;
    CreateDirectoryA(user.c_str(), nullptr);
    SetEnvironmentVariableA("MIRELITH_USER_DIR", user.c_str());
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOW);
    AfxInitRichEdit2();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace apptest
