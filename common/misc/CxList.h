#pragma once
// A doubly linked list of untyped element addresses with a built-in cursor that remembers the node
// last visited and its index, so a forward walk costs one step per element. The list never looks
// inside its elements; whether it frees them (with free(), so they must come from malloc) is chosen
// per call.

#include <cstdint>

class CxList
{
public:
    struct Node
    {
        void* data;
        std::uint32_t nIndex; // position, 0 for the head
        Node* pPrev;
        Node* pNext;
    };

    CxList() = default;
    ~CxList() { RemoveAll(false); }
    CxList(const CxList&) = delete;
    CxList& operator=(const CxList&) = delete;

    int Add(void* data);
    int Remove(void* data, bool freeData);
    void RemoveAll(bool freeData);

    void* GetFirst();
    void* GetNext();
    void* GetAt(std::uint32_t index);
    std::uint32_t GetCount() const { return m_nCount; }

    int Contains(void* data) const;
    bool Seek(void* data);
    Node* FindNode(void* data) const;

    // The cursor, for callers that check where a walk stands.
    const Node* GetCursor() const { return m_pCurr; }
    std::uint32_t GetCursorIndex() const { return m_nFindIndex; }

private:
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
    Node* m_pCurr = nullptr;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nFindIndex = 0;
};
