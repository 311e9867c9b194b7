/*
 * Keeps one shared toolkit object alive for as long as it has users, counted under a mutex, and
 * passes connect strings on to the scrambler.
 */
#include "core/text/stringcollection.h"

#include "core/system/connectstringscrambler.h"

#include <memory>
#include <mutex>

TStringCollection *StringCollection = nullptr;

namespace textkit {

struct SharedInstance
{
    std::mutex mutex;
    std::unique_ptr<TStringCollection> instance;
    int users = 0;
};

SharedInstance &sharedInstance()
{
    static SharedInstance shared;
    return shared;
}

} // namespace textkit

void InitStringCollection()
{
    auto &shared = textkit::sharedInstance();
    const std::lock_guard lock(shared.mutex);
    // The first call sees 0 and builds the instance; later ones see 1 or more and only add to the
    // count.
    if (shared.users++ > 0)
        return;
    shared.instance = std::make_unique<TStringCollection>();
    StringCollection = shared.instance.get();
}

void DoneStringCollection()
{
    auto &shared = textkit::sharedInstance();
    const std::lock_guard lock(shared.mutex);
    // A surplus call finds 0 and returns, so the count cannot go negative.
    if (shared.users == 0 || --shared.users > 0)
        return;
    StringCollection = nullptr;
    shared.instance.reset();
}

QString TStringCollection::encrypt(const QString &src) const
{
    return ConnectStringScrambler::encrypt(src);
}

QString TStringCollection::decrypt(const QString &src) const
{
    return ConnectStringScrambler::decrypt(src);
}
