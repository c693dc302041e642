#pragma once

#include "tests/engine/SampleFolderFixture.h"
#include "tests/support/ScratchFolder.h"
#include "tools/samplegen/SampleGenerator.h"

#include <gtest/gtest.h>

// A suite that plays the synthetic library: written once into a scratch folder, which the
// samples-folder setting names while the suite runs.
class SyntheticLibrarySuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchFolder("skv_synthetic_library");
        ASSERT_TRUE(samplegen::writeLibrary(scratch->path().string()));
        setSamplesFolderSetting(scratch->path().string());
    }
    static void TearDownTestSuite() {
        clearSamplesFolderSetting();
        delete scratch;
        scratch = nullptr;
    }

    static inline ScratchFolder* scratch = nullptr;
};
