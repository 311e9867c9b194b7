#pragma once

#include "script/engine/hostbinding.h"

#include <QString>

#include <initializer_list>
#include <utility>

// A parameter as the libraries list them: name and type, without default.
using ParamSpec = std::pair<QString, QString>;

// Adds the parameters in order to a registered function or method.
inline script::HostFunction &WithParams(script::HostFunction &f, std::initializer_list<ParamSpec> params)
{
    for (const auto &[name, type] : params)
        f.param(name, type);
    return f;
}
