#pragma once

#include <QString>

// The substitution that keeps stored database connect strings from being read
// at a glance. It is no encryption: it only hides the password from a casual
// look into the settings.
class ConnectStringScrambler
{
public:
    // The scrambled form of src (empty for an empty src): the marker, then the
    // inner tag and src with every character of the first alphabet replaced by
    // the one at the same place in the second.
    static QString encrypt(const QString &src);
    // The plain form; a text without the marker or without the inner tag comes
    // back unchanged, so values stored in plain text keep working.
    static QString decrypt(const QString &src);
};
