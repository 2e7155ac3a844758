/*
 * Deletes the end-to-end tests' shared run directory after a test program with no failures, and
 * leaves it in place when something failed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/e2e/LudoProcess.h"

namespace {

class RemoveRunRoot : public ::testing::Environment {
public:
    void TearDown() override {
        if (::testing::UnitTest::GetInstance()->Failed()) return;
        std::error_code ec;
        std::filesystem::remove_all(ludo::testing::RunRoot(), ec);
    }
};

[[maybe_unused]] ::testing::Environment* const kRemoveRunRoot = ::testing::AddGlobalTestEnvironment(new RemoveRunRoot);

}  // namespace
