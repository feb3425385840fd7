// Deferred requests.
#include "app/loop/DeferredRequest.h"

namespace {
// Raised by each constructor run and lowered by each destructor run, so it covers requests in any
// queue or in none.
int g_live = 0;
}

DeferredRequest::DeferredRequest() : value(0), numbers{0, 0, 0, 0}, extra(0) { ++g_live; }
DeferredRequest::~DeferredRequest() { --g_live; }
int DeferredRequest::LiveCount() { return g_live; }

int DeferredQueue::Find(const void* request) const
{
    for (INT_PTR i = 0; i < m_items.GetSize(); ++i)
        if (m_items[i] == request)
            return (int)i;
    return -1;
}

// Takes out the pointer without deleting the request, so on true the caller has to delete it or
// hand it on.
bool DeferredQueue::Remove(const void* request)
{
    int i = Find(request);
    if (i < 0)
        return false;
    m_items.RemoveAt(i);
    return true;
}

void DeferredQueue::DeleteAll()
{
    // Emptied first, so that nothing reaches a request while it goes.
    CPtrArray items;
    items.Copy(m_items);
    m_items.RemoveAll();
    for (INT_PTR i = 0; i < items.GetSize(); ++i)
        delete static_cast<DeferredRequest*>(items[i]);
}
