#pragma once

#include <QPointer>
#include <QWidget>

class QTabWidget;
class TApplicationFrame;
class TApplicationManager;

// A plain window with one tab per page that stands in for the main window until
// it comes: it binds the manager's front-end callbacks, shows, replaces and drops
// pages in its tabs, keeps their tab titles and tells each page when its tab
// becomes or stops being the current one.
class TPageTestFrontEnd : public QWidget
{
    Q_OBJECT

public:
    explicit TPageTestFrontEnd(TApplicationManager *manager, QWidget *parent = nullptr);
    ~TPageTestFrontEnd() override;

    QTabWidget *tabs() const { return m_tabs; }
    TApplicationFrame *currentPage() const;

private:
    void showFrame(TApplicationFrame *frame);
    void replaceFrame(TApplicationFrame *frame, TApplicationFrame *oldFrame);
    void updateTitle(TApplicationFrame *frame);
    void removeFrame(TApplicationFrame *frame);
    void currentChanged(int index);

    QPointer<TApplicationManager> m_manager;
    QTabWidget *m_tabs = nullptr;
    QPointer<TApplicationFrame> m_current;
};
