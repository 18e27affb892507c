#pragma once
#include <QString>

// What an editor in view mode walks through with its navigation bar: the rows of the list that
// opened it, in the order the list shows them. The opener hands it to the editor; an editor
// opened without one shows no other record.
class RecordWalker {
public:
    enum Step { First, Previous, Next, Last };
    enum Outcome { Moved, AtFirst, AtLast, Empty };
    virtual ~RecordWalker() = default;
    // Moves the current row; AtFirst / AtLast when there is no row before / after it.
    virtual Outcome step(Step s) = 0;
    // The key of the current row.
    virtual QString currentKey() const = 0;
};
