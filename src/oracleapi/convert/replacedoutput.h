#pragma once

#include <QString>

namespace moduleconvert {

// Guards the output file of a conversion or tool run. An existing file of that
// name is moved aside first, so that only a file the run writes anew counts as
// its result. commit() keeps the new output and drops the old one; without a
// commit (failure or exception) a partial new output is removed and the old
// file is put back as it was.
class ReplacedOutput
{
public:
    explicit ReplacedOutput(const QString &output) : m_output(output) {}
    ~ReplacedOutput();
    ReplacedOutput(const ReplacedOutput &) = delete;
    ReplacedOutput &operator=(const ReplacedOutput &) = delete;

    // Moves an existing output aside (beside it, under a unique name). False
    // when the folder refuses; nothing has changed then.
    bool setAside();
    const QString &output() const { return m_output; }
    // Whether the run has written the output.
    bool written() const;
    // Keeps the new output; drops the old one.
    void commit();

private:
    QString m_output;
    QString m_saved;  // where the old file waits; empty when there was none
    bool m_armed = false;  // setAside succeeded: the output is ours to clean up
    bool m_committed = false;
};

} // namespace moduleconvert
