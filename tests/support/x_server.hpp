#pragma once
// A private X server: the server picks a free display number itself
// (-displayfd), never a guess, and is killed at the end.
#include <sys/types.h>

#include <string>
#include <vector>

namespace pellora::test {

class XServer {
  public:
    // `argv`: the server and its arguments, without -displayfd. Its standard
    // error goes to `log`.
    explicit XServer(std::vector<std::string> argv, const std::string& log = "/dev/null");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return display_; }

  private:
    void stop();

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace pellora::test
