#include "shell/framework/applicationframe.h"

#include "shell/framework/applicationmodule.h"

TApplicationFrame::TApplicationFrame(TApplicationModule *owner)
    : QWidget(nullptr), m_module(owner)
{
    if (owner)
        owner->frameInserted(this);
}

TApplicationFrame::~TApplicationFrame()
{
    if (m_module)
        m_module->frameRemoved(this);
}

void TApplicationFrame::Show()
{
    if (m_module)
        m_module->ShowFrame(this, nullptr);
}

bool TApplicationFrame::CloseIfCan()
{
    if (!CanClose())
        return false;
    Release();
    return true;
}

void TApplicationFrame::Release()
{
    deleteLater();
}
