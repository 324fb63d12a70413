#include "foundation/row_moves.h"

#include <gtest/gtest.h>

#include <string>

namespace halvora {
namespace {

// Rows are letters; selected rows are upper case, so one string shows rows and selection.
std::string Apply(void (*move)(std::vector<char>&, std::vector<bool>&), const std::string& in) {
    std::vector<char> rows;
    std::vector<bool> selected;
    for (const char c : in) {
        rows.push_back(static_cast<char>(std::tolower(c)));
        selected.push_back(std::isupper(c) != 0);
    }
    move(rows, selected);
    std::string out;
    for (size_t i = 0; i < rows.size(); ++i) out += selected[i] ? static_cast<char>(std::toupper(rows[i])) : rows[i];
    return out;
}

TEST(RowMoves, SelectedRowsMoveOnePlaceWithTheirSelection) {
    struct Case {
        const char* rows;
        const char* up;
        const char* down;
    };
    const Case cases[] = {
        {"abCd", "aCbd", "abdC"},
        {"Abcd", "Abcd", "bAcd"},      // the first row cannot go up
        {"abcD", "abDc", "abcD"},      // the last row cannot go down
        {"aBCd", "BCad", "adBC"},      // adjacent rows move together
        {"ABcd", "ABcd", "cABd"},      // a block at the top stays whole
        {"aBcD", "BaDc", "acBD"},
        {"abcd", "abcd", "abcd"},      // no selection: nothing moves
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(&MoveSelectedRowsUp<char>, c.rows), c.up) << c.rows;
        EXPECT_EQ(Apply(&MoveSelectedRowsDown<char>, c.rows), c.down) << c.rows;
    }
}

TEST(RowMoves, DeletingRemovesEverySelectedRow) {
    EXPECT_EQ(Apply(&DeleteSelectedRows<char>, "AbCdE"), "bd");
    EXPECT_EQ(Apply(&DeleteSelectedRows<char>, "abc"), "abc");
    EXPECT_EQ(Apply(&DeleteSelectedRows<char>, "ABC"), "");
}

}  // namespace
}  // namespace halvora
