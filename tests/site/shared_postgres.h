// SPDX-License-Identifier: MIT
#pragma once
// One PostgreSQL server for a whole test program: made before its first
// test, stopped after its last. Include it in one file of the program.
#include "servers.h"

#include <gtest/gtest.h>

namespace zunt::site::testing {

inline PostgresServer* postgres = nullptr;

class SharedPostgres : public ::testing::Environment {
public:
    void SetUp() override { postgres = new PostgresServer(); }
    void TearDown() override {
        delete postgres;
        postgres = nullptr;
    }
};

inline const auto* const kSharedPostgres = ::testing::AddGlobalTestEnvironment(new SharedPostgres);

} // namespace zunt::site::testing
