/*
 * Launches the server as a child process and learns the port from the listening line in its log,
 * so Address gives a usable result only after Start has returned true.
 */
#include "hostrel_server.h"

#include "process.h"

namespace testsupport {

std::string TestWorld() { return SourceDir() + "tests\\platform\\hostrel\\test.world"; }

std::string DemoWorld() { return SourceDir() + "demo\\demo.world"; }

bool HostrelServer::Start(const std::string& name, const std::string& extraEnv, const std::string& world,
                          const std::string& args)
{
    log = TempDir(name) + "hostrel.log";
    if (!proc.Start("\"" + BinDir() + "hostrel.exe\" \"" + world + "\" 0 -log \"" + log + "\" " + args,
                    extraEnv))
        return false;
    const std::string mark = "listening on 127.0.0.1:";
    if (!WaitForText(log, mark, 20000))
        return false;
    std::string text = ReadFileText(log);
    // std::stoul stops at the first non-digit, so log text after the number is ignored.
    port = unsigned(std::stoul(text.substr(text.find(mark) + mark.size())));
    return port != 0;
}

std::string HostrelServer::Address() const { return "127.0.0.1:" + std::to_string(port); }

} // namespace testsupport
