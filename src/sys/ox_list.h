// OX_List: a doubly linked list of OX_ListItem, used as the bucket list of the
// hash maps. New items are linked at the front. Deleting the list deletes its
// items, never the values they point to.
#pragma once

#include <cstdint>

class OX_ListItem {
  public:
    explicit OX_ListItem(void* value) : m_value(value) {}
    virtual ~OX_ListItem() = default;
    // True when both items hold the same value pointer.
    virtual bool isEqual(const OX_ListItem& other) const { return m_value == other.m_value; }

    void* m_value;
    OX_ListItem* m_next = nullptr;
    OX_ListItem* m_prev = nullptr;
};

class OX_List {
  public:
    OX_List() = default;
    OX_List(const OX_List&) = delete;
    OX_List& operator=(const OX_List&) = delete;
    ~OX_List();

    // Links a new item holding value at the front; returns it.
    OX_ListItem* pushFront(void* value);
    // Unlinks and deletes the item (not its value).
    void removeItem(OX_ListItem* item);
    OX_ListItem* head() const { return m_head; }
    OX_ListItem* tail() const { return m_tail; }
    int32_t count() const { return m_count; }

  private:
    int32_t m_count = 0;
    OX_ListItem* m_head = nullptr;
    OX_ListItem* m_tail = nullptr;
};
