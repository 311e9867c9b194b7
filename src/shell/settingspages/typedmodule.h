#pragma once

#include "core/system/systemexception.h"
#include "shell/framework/applicationframe.h"

#include <QString>

// The module of a page as the class the page needs; raises "Application Module
// is not of the expected type " and the class name when it has another class.
template <class T>
T *TypedModuleOf(const TApplicationFrame *frame, const char *className)
{
    auto *module = dynamic_cast<T *>(frame->ApplicationModule());
    if (!module)
        throw SystemException(QStringLiteral("Application Module is not of the expected type ")
                              + QString::fromLatin1(className));
    return module;
}
