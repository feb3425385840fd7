#pragma once
// The entry of a test program that runs the main dialog in its own process.

namespace apptest {

// Points the core at a scratch user folder "%TEMP%\<folderName>" (made when
// missing), starts the class library and rich edit, then runs every test.
int RunAppTests(int argc, char** argv, const char* folderName);

} // namespace apptest
