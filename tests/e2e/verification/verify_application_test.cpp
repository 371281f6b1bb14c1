#include "support/process_runner.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>

namespace zaro::test {
namespace {

class sample_installation_check : public testing::TestWithParam<std::string_view> {};

TEST_P(sample_installation_check, verify_application_passes) {
    const auto installation = sample_installation(GetParam());
    const process_result result = run_process(installation / launcher_name(GetParam()),
                                              {.arguments = {L"--verify-application"}});
    EXPECT_EQ(result.exit_code, 0u);
    EXPECT_EQ(result.standard_error, "");
}

INSTANTIATE_TEST_SUITE_P(editions, sample_installation_check, testing::ValuesIn(all_editions));

} // namespace
} // namespace zaro::test
