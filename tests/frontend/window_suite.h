// The fixture every suite of window tests starts from: an X server (Xvfb)
// for the suite's tests, the harness's complaints made test failures, and
// the tests skipped with the reason where Xvfb or xdotool is missing.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "window_harness.h"

class WindowSuite : public ::testing::Test {
protected:
    static XServer& xserver()
    {
        static XServer server;
        return server;
    }
    static void SetUpTestSuite() { xserver().start(); }
    static void TearDownTestSuite() { xserver().stop(); }
    void SetUp() override
    {
        harness_failure = [](const std::string& what) { ADD_FAILURE() << what; };
        if (!xserver().why().empty()) GTEST_SKIP() << "window tests skipped: " << xserver().why();
    }
};
