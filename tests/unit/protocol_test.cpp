#include "helper/protocol.hpp"

#include <gtest/gtest.h>

namespace pellora::protocol {
namespace {

TEST(HostMsgDecode, AcceptsScan) {
    EXPECT_EQ(decode_host_msg(R"({"t":"scan"})"), HostMsg{HostScan{}});
}

}  // namespace
}  // namespace pellora::protocol
