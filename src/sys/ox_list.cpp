/*
 * Links and frees list nodes, keeping head, tail and count in step.
 */
#include "sys/ox_list.h"

OX_List::~OX_List() {
    OX_ListItem* item = m_head;
    while (item) {
        // Read before the delete, which frees the link.
        OX_ListItem* next = item->m_next;
        delete item;
        item = next;
    }
}

OX_ListItem* OX_List::pushFront(void* value) {
    OX_ListItem* item = new OX_ListItem(value);
    item->m_next = m_head;
    if (m_head) m_head->m_prev = item;
    m_head = item;
    if (!m_tail) m_tail = item;
    ++m_count;
    return item;
}

void OX_List::removeItem(OX_ListItem* item) {
    if (!item) return;
    // A null m_prev is taken to mean the head, so the item must belong to this list.
    if (item->m_prev)
        item->m_prev->m_next = item->m_next;
    else
        m_head = item->m_next;
    if (item->m_next)
        item->m_next->m_prev = item->m_prev;
    else
        m_tail = item->m_prev;
    --m_count;
    delete item;
}
