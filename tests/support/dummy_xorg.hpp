#pragma once
// A private Xorg on the dummy video driver, for tests that need what Xvfb does
// not have: several RandR outputs (monitors) to lay out with xrandr. Its
// configuration and log live in a scratch folder of its own.
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_dir.hpp"
#include "support/x_server.hpp"

namespace pellora::test {

class DummyXorg {
  public:
    // The driver's outputs are DUMMY0 (on, at a mode of its choosing) to
    // DUMMY15 (off, without modes until given one with --addmode).
    DummyXorg();

    const std::string& display() const { return server_->display(); }

    // Runs xrandr on this server; throws with its output when it fails.
    void xrandr(const std::vector<std::string>& args) const;

  private:
    ScratchDir dir_{"xorg"};  // outlives the server, which writes its log there
    std::optional<XServer> server_;
};

}  // namespace pellora::test
