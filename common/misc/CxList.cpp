#include "common/misc/CxList.h"

#include "common/misc/CxAssert.h"

#include <cstdlib>
#include <new>

int CxList::Add(void* data)
{
    if (!data)
        return 0;
    Node* pContainer = new (std::nothrow) Node{data, m_nCount, m_pTail, nullptr};
    CX_ASSERT(pContainer);
    if (m_pTail)
        m_pTail->pNext = pContainer;
    else
        m_pHead = pContainer;
    m_pTail = pContainer;
    m_pCurr = pContainer;
    m_nFindIndex = m_nCount;
    ++m_nCount;
    return 1;
}

int CxList::Remove(void* data, bool freeData)
{
    Node* node = FindNode(data);
    if (!node)
        return 0;
    Node* next = node->pNext;
    if (node->pPrev)
        node->pPrev->pNext = next;
    else
        m_pHead = next;
    if (next)
        next->pPrev = node->pPrev;
    else
        m_pTail = node->pPrev;
    for (Node* later = next; later; later = later->pNext)
        --later->nIndex;
    --m_nCount;
    // The cursor stands on the node that took the removed node's place (none after the tail).
    m_pCurr = next;
    m_nFindIndex = node->nIndex;
    if (freeData)
        std::free(node->data);
    delete node;
    return 1;
}

void CxList::RemoveAll(bool freeData)
{
    Node* node = m_pHead;
    while (node) {
        Node* next = node->pNext;
        if (freeData && node->data)
            std::free(node->data);
        delete node;
        node = next;
    }
    m_pHead = m_pTail = m_pCurr = nullptr;
    m_nCount = 0;
    m_nFindIndex = 0;
}

void* CxList::GetFirst()
{
    m_nFindIndex = 0;
    m_pCurr = m_pHead;
    return m_pHead ? m_pHead->data : nullptr;
}

void* CxList::GetNext()
{
    if (m_nFindIndex + 1 < m_nCount)
        return GetAt(m_nFindIndex + 1);
    return nullptr;
}

void* CxList::GetAt(std::uint32_t index)
{
    if (index >= m_nCount)
        return nullptr;
    if (m_pCurr)
        CX_ASSERT(m_pCurr->nIndex==m_nFindIndex);
    // The walk starts from whichever of the head, the cursor and the tail lies nearest (the cursor
    // may have fallen off the tail with a removal): the node reached is the same, and a jump to the
    // last record of a long list costs one step.
    const std::uint32_t fromHead = index;
    const std::uint32_t fromTail = m_nCount - 1 - index;
    const std::uint32_t fromCursor =
        !m_pCurr ? UINT32_MAX : index > m_nFindIndex ? index - m_nFindIndex : m_nFindIndex - index;
    if (fromHead < fromCursor && fromHead <= fromTail)
        m_pCurr = m_pHead;
    else if (fromTail < fromCursor)
        m_pCurr = m_pTail;
    while (m_pCurr->nIndex < index)
        m_pCurr = m_pCurr->pNext;
    while (m_pCurr->nIndex > index)
        m_pCurr = m_pCurr->pPrev;
    m_nFindIndex = index;
    return m_pCurr->data;
}

int CxList::Contains(void* data) const { return data && FindNode(data) ? 1 : 0; }

bool CxList::Seek(void* data)
{
    Node* node = FindNode(data);
    if (!node)
        return false;
    m_pCurr = node;
    m_nFindIndex = node->nIndex;
    return true;
}

CxList::Node* CxList::FindNode(void* data) const
{
    for (Node* node = m_pHead; node; node = node->pNext)
        if (node->data == data)
            return node;
    return nullptr;
}
