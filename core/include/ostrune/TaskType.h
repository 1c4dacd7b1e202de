#pragma once

namespace veltrosan {

// The kind of a task setting.
enum TaskType : int {
    TT_UNKNOWN = -1,
    TT_TEXT = 0,
    TT_BARCODE = 1,
    TT_TABLE = 2,  // document tasks
    TT_CODEPARSER = 3,
};

}  // namespace veltrosan
