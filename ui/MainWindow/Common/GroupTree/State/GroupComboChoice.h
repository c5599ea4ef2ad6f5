#pragma once

// The group combo box's choice: a member (row under a group row) of its
// location model, kept as two row numbers that follow the model's row
// insertions and removals. Each handler says what the combo shows next.

namespace GroupTree {

struct ComboFollow
{
    enum Kind
    {
        Nothing, // the shown member stays (its rows may have moved)
        Choose,  // show and report the member at (parentRow, childRow)
        Cleared, // show nothing and report that nothing is chosen
    };
    Kind kind = Nothing;
    int parentRow = -1;
    int childRow = -1;
};

class GroupComboChoice
{
public:
    int ParentRow() const { return m_parentRow; }
    int ChildRow() const { return m_childRow; }
    bool IsChosen() const { return m_parentRow != -1 && m_childRow != -1; }

    void Clear();
    // A member was pressed or set: false when it is already the choice.
    bool Take(int parentRow, int childRow);

    // Rows inserted under `parentRow` (-1: top-level rows).
    ComboFollow RowsInserted(int parentRow, int first, int last);
    // Rows removed under `parentRow` (-1: top-level rows); `remaining` is the
    // row count left under that parent, `firstGroupHasMembers` whether
    // top-level row 0 has children now.
    ComboFollow RowsRemoved(int parentRow, int first, int last, int remaining, bool firstGroupHasMembers);

private:
    int m_parentRow = -1;
    int m_childRow = -1;
};

} // namespace GroupTree
