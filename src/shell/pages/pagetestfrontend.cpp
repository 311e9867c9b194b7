/*
 * Shows the pages of an application manager as tabs. The manager's callbacks add, replace, rename
 * and remove tabs, and the resulting change of the current tab is passed back to the pages as hide
 * and show calls. m_current is the page last told that it is shown. The pages are only borrowed
 * and must leave the tabs alive.
 */
#include "shell/pages/pagetestfrontend.h"

#include "shell/framework/applicationframe.h"
#include "shell/framework/applicationmanager.h"

#include <QTabWidget>
#include <QVBoxLayout>

TPageTestFrontEnd::TPageTestFrontEnd(TApplicationManager *manager, QWidget *parent)
    : QWidget(parent), m_manager(manager)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);
    connect(m_tabs, &QTabWidget::currentChanged, this, &TPageTestFrontEnd::currentChanged);
    // The callbacks capture this, so the destructor has to clear them.
    manager->OnShowFrame = [this](TApplicationManager *, TApplicationFrame *frame, QWidget *) { showFrame(frame); };
    // The frame to come after is ignored: a new page goes to the end.
    manager->OnShowFrameAfter = [this](TApplicationManager *, TApplicationFrame *frame, TApplicationFrame *) {
        showFrame(frame);
    };
    manager->OnReplaceFrame = [this](TApplicationManager *, TApplicationFrame *frame, TApplicationFrame *oldFrame) {
        replaceFrame(frame, oldFrame);
    };
    manager->OnFrameInfoUpdated = [this](TApplicationManager *, TApplicationFrame *frame) { updateTitle(frame); };
    manager->OnFrameRemoved = [this](TApplicationManager *, TApplicationFrame *frame) { removeFrame(frame); };
}

TPageTestFrontEnd::~TPageTestFrontEnd()
{
    // The pages belong to their modules: they leave the tabs, not die with them.
    disconnect(m_tabs, nullptr, this, nullptr);
    // removeTab does not delete the page but leaves it a descendant of the tabs, so it must also
    // lose its parent.
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->setParent(nullptr);
    }
    if (m_manager) {
        m_manager->OnShowFrame = nullptr;
        m_manager->OnShowFrameAfter = nullptr;
        m_manager->OnReplaceFrame = nullptr;
        m_manager->OnFrameInfoUpdated = nullptr;
        m_manager->OnFrameRemoved = nullptr;
    }
}

TApplicationFrame *TPageTestFrontEnd::currentPage() const
{
    return qobject_cast<TApplicationFrame *>(m_tabs->currentWidget());
}

void TPageTestFrontEnd::showFrame(TApplicationFrame *frame)
{
    if (m_tabs->indexOf(frame) < 0)
        m_tabs->addTab(frame, frame->TabTitle());
    m_tabs->setCurrentWidget(frame);
}

// Replacing B in A, B, C inserts N at index 1, selects it and then removes B from index 2, giving
// A, N, C. Removing B first could briefly show a neighbour.
void TPageTestFrontEnd::replaceFrame(TApplicationFrame *frame, TApplicationFrame *oldFrame)
{
    const int index = oldFrame ? m_tabs->indexOf(oldFrame) : -1;
    if (index < 0) {
        showFrame(frame);
        return;
    }
    m_tabs->insertTab(index, frame, frame->TabTitle());
    m_tabs->setCurrentIndex(index);
    m_tabs->removeTab(m_tabs->indexOf(oldFrame));
    oldFrame->hide();
    oldFrame->setParent(nullptr);
}

void TPageTestFrontEnd::updateTitle(TApplicationFrame *frame)
{
    const int index = m_tabs->indexOf(frame);
    if (index >= 0)
        m_tabs->setTabText(index, frame->TabTitle());
}

// m_current is cleared before the tab goes, because removeTab may switch pages and currentChanged
// would then call the dying page.
void TPageTestFrontEnd::removeFrame(TApplicationFrame *frame)
{
    // The page is being destroyed: it is told nothing more.
    if (m_current == frame)
        m_current = nullptr;
    const int index = m_tabs->indexOf(frame);
    if (index >= 0)
        m_tabs->removeTab(index);
}

void TPageTestFrontEnd::currentChanged(int)
{
    TApplicationFrame *next = currentPage();
    // The index can change while the page stays, as when an earlier tab is removed.
    if (next == m_current)
        return;
    if (m_current)
        m_current->TriggerDoHide();
    // Updated before the show, so that a tab change made during it hides the right page.
    m_current = next;
    if (next)
        next->TriggerDoShow();
}
