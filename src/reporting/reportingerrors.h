#pragma once

#include "core/system/quelvarexception.h"

// A template that does not parse or cannot be rendered.
class ESynMustache : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// A report that cannot be written: a missing template, unusable report data,
// a template that includes itself, a workbook the filling cannot read.
class EReportError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};

// A text-export template whose parts or token options are wrong.
class EExportBuilderError : public QuelvarException
{
public:
    using QuelvarException::QuelvarException;
};
