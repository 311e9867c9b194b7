// The rendering tests name vendor constants in their tables before any form exists:
// load the metadata that gives them their values first.

#include "../tree/fakemodulehost.h"

#include <gtest/gtest.h>

namespace canvastest {

class CanvasMetadataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { treetest::loadMetadata11g(); }
};

const ::testing::Environment *const canvasMetadataEnvironment =
    ::testing::AddGlobalTestEnvironment(new CanvasMetadataEnvironment);

} // namespace canvastest
