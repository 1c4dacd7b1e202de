#pragma once

#include <string>

#include <gtest/gtest.h>

#include "testsupport/ShellTools.h"

namespace symboltools {

// A test with a fresh directory for the files the symbol generators read
// and write; the directory goes when the test ends.
class ScratchDirTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = makeTempDir(testing::TempDir());
        ASSERT_FALSE(m_dir.empty());
    }
    void TearDown() override { removeTempDir(m_dir); }

    std::string m_dir;
};

}  // namespace symboltools
