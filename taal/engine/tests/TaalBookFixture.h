// A small definitions book of the tests' own, with tap sounds written for them.
#pragma once

#include <gtest/gtest.h>
#include <testsupport/TempFolder.h>

#include <string>

#include "taal/RKxBN.h"

namespace taaltest
{

// Taals, by unique name:
// - "S-A@B-C": one phrase "only" (one beat of bol a);
// - "S-One-C": phrases "slow" (laya s, "ab; a") and "fast%" (laya f, "a; a");
// - "S-Two-C": one phrase "lost", whose tap's sound file does not exist.
// Tap a is a steady 0.5, tap b a steady 0.25, both at 44,100 Hz.
class TaalBookTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    testsupport::TempFolder folder;
    RKxBN* book = nullptr;
};

} // namespace taaltest
