#pragma once

#include <QString>
#include <QStringList>

// The new-script wizard's template: script text with optional blocks. A block
// starts with "{<" TAG "}" and ends with "{" TAG ">}"; blocks may nest.
// "{#CURSORMARKER}" may stand anywhere.

// The text with the blocks of the selected tags kept (their markers removed)
// and every other block removed with its content, inner blocks included; tags
// are compared ignoring case. Every "{#CURSORMARKER}" is removed. A block
// without its closing marker after the opening one raises
// "template closing tag not found {" TAG ">}".
QString ExpandScriptTemplate(const QString &source, const QStringList &selectedTags);

// The tags of a box's tag list ("PFILE,PSCREEN"): split at ",", trimmed and
// upper-cased.
QStringList ScriptTemplateTags(const QString &tagList);
