// The WinHTTP client's limits against the download tests' server on loopback.
//
// Environment (tests/wine/services_test.sh): PELLORA_FIXTURE_ORIGIN, a
// tests/support/http_fixture.py serving the folder PELLORA_FIXTURE_ROOT.
#include <gtest/gtest.h>

#include "platform/http.hpp"
#include "service_support.hpp"
#include "support/http_limit_checks.hpp"

namespace pellora::platform {
namespace {

class HttpLimitsService : public ::testing::Test {
  protected:
    void SetUp() override { test::write_limit_files(test::service_env("PELLORA_FIXTURE_ROOT")); }

    const std::string origin = test::service_env("PELLORA_FIXTURE_ORIGIN");
    const std::unique_ptr<HttpClient> http = make_http_client();
};

TEST_F(HttpLimitsService, BodiesEndAtTheCap) {
    test::expect_bodies_end_at_the_cap(*http, origin);
}

TEST_F(HttpLimitsService, UnfinishedRequestsEndAtTheTotalTime) {
    test::expect_unfinished_requests_to_time_out(*http, origin);
}

TEST_F(HttpLimitsService, RedirectsAreFollowedTheSameWayOnEveryPlatform) {
    test::expect_redirects_to_be_followed(*http, origin);
}

}  // namespace
}  // namespace pellora::platform
