// The libcurl client's limits against a server on loopback.
#include <gtest/gtest.h>

#include "platform/http.hpp"
#include "support/file_server.hpp"
#include "support/http_limit_checks.hpp"
#include "support/scratch_dir.hpp"

namespace pellora::platform {
namespace {

class HttpLimitsTest : public ::testing::Test {
  protected:
    void SetUp() override { test::write_limit_files(scratch.path()); }

    const test::ScratchDir scratch{"http-limits"};
    test::FileServer server{scratch.path()};
    const std::unique_ptr<HttpClient> http = make_http_client();
};

TEST_F(HttpLimitsTest, BodiesEndAtTheCap) {
    test::expect_bodies_end_at_the_cap(*http, server.origin());
}

TEST_F(HttpLimitsTest, UnfinishedRequestsEndAtTheTotalTime) {
    test::expect_unfinished_requests_to_time_out(*http, server.origin());
}

TEST_F(HttpLimitsTest, RedirectsAreFollowedTheSameWayOnEveryPlatform) {
    test::expect_redirects_to_be_followed(*http, server.origin());
}

}  // namespace
}  // namespace pellora::platform
