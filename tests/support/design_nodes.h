// Small builders for TreeNode values in tests: N("A") is a name, E(code,
// {children}) an expression node, T(code, "text") a node with a text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "lib/tree_node.h"

inline TreeNode T(int16_t code, const std::string& text, std::initializer_list<TreeNode> children = {}) {
    TreeNode node;
    node.code = code;
    node.text = text;
    for (const TreeNode& child : children) node.children.push_back(child);
    return node;
}

inline TreeNode E(int16_t code, std::initializer_list<TreeNode> children = {}) {
    return T(code, "", children);
}

// A signal name (code 1).
inline TreeNode N(const std::string& name, std::initializer_list<TreeNode> children = {}) {
    return T(1, name, children);
}

// A number (code 4).
inline TreeNode NUM(const std::string& digits) { return T(4, digits); }
