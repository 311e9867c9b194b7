#pragma once

#include "test_support.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace reportingtest {

using testsupport::expectRaises;

} // namespace reportingtest
