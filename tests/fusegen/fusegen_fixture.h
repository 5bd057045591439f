// A product root with the shipped FUSEGEN data, the message file open and
// one device of PALPDF.PDF loaded, for the assembler's unit tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "fusegen/cell_matrix.h"
#include "fusegen/design_model.h"
#include "fusegen/device.h"
#include "lib/messages.h"
#include "lib/tree_node.h"
#include "tests/support/temp_root.h"

namespace fusegen_test {

// Gives a test its own product root with the message file open, and takes down the design, device
// and message state afterwards. That state is global, so a test normally calls load, then pins,
// and then the functions under test, which find both without being passed them. The free functions
// below build expression trees by hand for the equation tests.
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be in the root before the message file is opened by its bare name.
        for (const char* name : {"FUSEGEN.MSG", "PALPDF.PDF", "parse.msg"})
            root_.copy_data(std::string(VANTOR_TEST_SOURCE_DIR) + "/dat/" + name, name);
        msg_reset_for_test();
        msg_open_input("FUSEGEN.MSG");
        log_ = std::tmpfile();
    }
    void TearDown() override {
        // Tests that never call pins may have no design to free.
        if (design_exists()) design_free();
        free_device();
        msg_reset_for_test();
    }
    void load(const std::string& device) {
        std::string name = device;
        ASSERT_EQ(load_device(name), DEVICE_LOADED) << device;
    }
    // A pin table from names: "/" before an active-low name.
    void pins(const std::vector<std::string>& names) {
        design_init();
        ASSERT_TRUE(pin_table_create(static_cast<int16_t>(names.size())));
        // Pins count from 1, the vector from 0. "/R" is stored as polarity '/' and name "R".
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string& n = names[i];
            bool low = !n.empty() && n[0] == '/';
            pin_set(static_cast<int16_t>(i + 1), low ? '/' : ' ', low ? n.substr(1) : n);
        }
    }

    vantor_test::TempProductRoot root_;
    std::FILE* log_ = nullptr;
};

// Tree nodes written out by hand.
inline TreeNode leaf(int16_t code, const std::string& text = "") {
    TreeNode n;
    n.code = code;
    n.text = text;
    return n;
}
// Children are copied, so a subtree can be used again in another tree.
inline TreeNode node(int16_t code, std::initializer_list<TreeNode> children) {
    TreeNode n;
    n.code = code;
    for (const auto& c : children) n.children.push_back(c);
    return n;
}
inline TreeNode name(const std::string& text) { return leaf(1, text); }
inline TreeNode inv(TreeNode child) { return node(18, {child}); }
inline TreeNode sum(TreeNode a, TreeNode b) { return node(16, {a, b}); }
inline TreeNode prod(TreeNode a, TreeNode b) { return node(17, {a, b}); }
// The operator is the root's code; the left side is child 0 and the right side child 1.
inline TreeNode equation(int16_t op, TreeNode left, TreeNode right) { return node(op, {left, right}); }

}  // namespace fusegen_test
