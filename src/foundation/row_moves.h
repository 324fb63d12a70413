// Moving the selected rows of a list one place up or down, and deleting them, with the
// selection travelling with its rows. Rows and selection flags are parallel vectors.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace halvora {

// A selected row changes places with the unselected row above it, walking from the top, so a
// block of selected rows moves as one and a block at the top stays where it is.
template <typename Row>
void MoveSelectedRowsUp(std::vector<Row>& rows, std::vector<bool>& selected) {
    const size_t n = std::min(rows.size(), selected.size());
    for (size_t i = 1; i < n; ++i) {
        if (!selected[i] || selected[i - 1]) continue;
        std::swap(rows[i], rows[i - 1]);
        selected[i - 1] = true;
        selected[i] = false;
    }
}

// The mirror image of MoveSelectedRowsUp, walking from the bottom.
template <typename Row>
void MoveSelectedRowsDown(std::vector<Row>& rows, std::vector<bool>& selected) {
    const size_t n = std::min(rows.size(), selected.size());
    for (size_t i = n; i-- > 1;) {
        if (!selected[i - 1] || selected[i]) continue;
        std::swap(rows[i], rows[i - 1]);
        selected[i] = true;
        selected[i - 1] = false;
    }
}

// Removes every selected row; the selection ends empty.
template <typename Row>
void DeleteSelectedRows(std::vector<Row>& rows, std::vector<bool>& selected) {
    std::vector<Row> kept;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i >= selected.size() || !selected[i]) kept.push_back(std::move(rows[i]));
    }
    rows = std::move(kept);
    selected.assign(rows.size(), false);
}

}  // namespace halvora
