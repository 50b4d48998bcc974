// NodeHandle: one reference on a node object, released when the handle goes.
#pragma once

#include "OrvalexXml.h"

// Move-only owner: a moved-from handle is null, so that a reference is released once. The pointer
// constructor takes over the caller's reference without AddRef, and get only lends the pointer.
class NodeHandle {
  public:
    NodeHandle() = default;
    explicit NodeHandle(IOrvalexXml* node) : m_node(node) {}
    NodeHandle(NodeHandle&& other) noexcept : m_node(other.m_node) { other.m_node = nullptr; }
    NodeHandle& operator=(NodeHandle&& other) noexcept {
        // Without this test a self-move would release the node and then lose it.
        if (this != &other) {
            reset();
            m_node = other.m_node;
            other.m_node = nullptr;
        }
        return *this;
    }
    NodeHandle(const NodeHandle&) = delete;
    NodeHandle& operator=(const NodeHandle&) = delete;
    ~NodeHandle() { reset(); }

    IOrvalexXml* get() const { return m_node; }
    IOrvalexXml* operator->() const { return m_node; }
    explicit operator bool() const { return m_node != nullptr; }
    void reset() {
        if (m_node) m_node->Release();
        m_node = nullptr;
    }

  private:
    IOrvalexXml* m_node = nullptr;
};
