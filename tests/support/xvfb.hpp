#pragma once
// A private Xvfb for one test program: started on a free display number,
// exported as DISPLAY, killed at the end.
#include <string>

#include "support/x_server.hpp"

namespace pellora::test {

class Xvfb : public XServer {
  public:
    // `record`: with the RECORD extension, which the input hooks need.
    explicit Xvfb(const std::string& screen = "1280x1024x24", bool record = true);
};

// One server shared by every test of a program (created on first use).
Xvfb& shared_xvfb();

// A display name no server holds now: neither its lock file nor its socket exists.
std::string display_without_server();

}  // namespace pellora::test
