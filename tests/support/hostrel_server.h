#pragma once
// The world server started for a test on a free loopback port, its log in a
// fresh temporary folder.
#include "background.h"

#include <string>

namespace testsupport {

// The small world the tests share (tests/platform/hostrel/test.world).
std::string TestWorld();
// The bundled demo world (demo/demo.world).
std::string DemoWorld();

struct HostrelServer {
    BackgroundProcess proc;
    std::string log;
    unsigned port = 0;

    // Starts hostrel on world with port 0 and reads the port it listens on
    // from its log; name names the temporary folder, extraEnv as for
    // BackgroundProcess::Start; args are further command-line options.
    bool Start(const std::string& name, const std::string& extraEnv = std::string(),
               const std::string& world = TestWorld(), const std::string& args = std::string());
    // "127.0.0.1:port".
    std::string Address() const;
};

} // namespace testsupport
