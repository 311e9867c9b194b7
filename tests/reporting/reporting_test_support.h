#pragma once

#include "test_support.h"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace reportingtest {

// Runs call and checks that it raises E with the message.
template <class E>
void expectRaises(const std::function<void()> &call, const QString &message, const std::string &what = {})
{
    try {
        call();
        ADD_FAILURE() << what << ": no exception, expected " << message.toStdString();
    } catch (const E &e) {
        EXPECT_EQ(e.message(), message) << what;
    }
}

} // namespace reportingtest
