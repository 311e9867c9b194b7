#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class TApplicationFrame;
class TApplicationModule;

// Keeps the live modules and pages of the program and forwards every request to
// show a page to its front end. The front end binds the callbacks; any of them
// may stay unbound.
class TApplicationManager : public QObject
{
    Q_OBJECT

public:
    using TOnShowFrame = std::function<void(TApplicationManager *sender, TApplicationFrame *frame, QWidget *preferedForm)>;
    using TOnShowFrameAfter = std::function<void(TApplicationManager *sender, TApplicationFrame *frame, TApplicationFrame *afterFrame)>;
    using TOnReplaceFrame = std::function<void(TApplicationManager *sender, TApplicationFrame *frame, TApplicationFrame *oldFrame)>;
    using TOnFrameNotify = std::function<void(TApplicationManager *sender, TApplicationFrame *frame)>;
    using TOnModuleNotify = std::function<void(TApplicationManager *sender, TApplicationModule *module)>;

    explicit TApplicationManager(QObject *owner = nullptr);
    // Disposes of every listed module, always the first still listed.
    ~TApplicationManager() override;

    const QList<TApplicationModule *> &Modules() const { return m_modules; }
    const QList<TApplicationFrame *> &Frames() const { return m_frames; }
    bool listsModule(const TApplicationModule *module) const;
    bool listsFrame(const TApplicationFrame *frame) const;

    // Raise "Application manager has no GUI frontend for showing frames" when
    // the front end is not bound.
    void ShowFrame(TApplicationFrame *frame, QWidget *preferedForm);
    void ShowFrameAfter(TApplicationFrame *frame, TApplicationFrame *afterFrame);
    // Raises "Application manager has no GUI frontend for replacing frames" when
    // unbound. With freeold the old page is released afterwards (and stops being
    // its module's main page).
    void ReplaceFrame(TApplicationFrame *frame, TApplicationFrame *oldFrame, bool freeOld);
    void FrameInfoUpdated(TApplicationFrame *frame);
    void FrameActionUpdated(TApplicationFrame *frame);

    // The first listed module of class T (or derived from it), else nullptr.
    template <class T>
    T *ContainsModuleClass() const
    {
        for (TApplicationModule *module : m_modules) {
            if (T *found = dynamic_cast<T *>(module))
                return found;
        }
        return nullptr;
    }

    // Queues the release of a module that has lost its last page. The queued call
    // holds the module weakly and disposes of it only while it is still listed.
    void postReleaseModule(TApplicationModule *module);

    TOnShowFrame OnShowFrame;
    TOnShowFrameAfter OnShowFrameAfter;
    TOnReplaceFrame OnReplaceFrame;
    TOnFrameNotify OnFrameAdded;
    TOnFrameNotify OnFrameRemoved;
    TOnModuleNotify OnModuleAdded;
    TOnModuleNotify OnModuleRemoved;
    TOnFrameNotify OnFrameInfoUpdated;
    TOnFrameNotify OnFrameActionUpdated;

private:
    friend class TApplicationModule;

    // Called by the modules: registration at construction, removal at
    // destruction, and the bookkeeping of their pages.
    void moduleInserted(TApplicationModule *module);
    void moduleRemoved(TApplicationModule *module);
    void frameInserted(TApplicationFrame *frame);
    void frameRemoved(TApplicationFrame *frame);

    QList<TApplicationModule *> m_modules;
    QList<TApplicationFrame *> m_frames;
};
