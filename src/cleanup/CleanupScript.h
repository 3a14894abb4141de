// The script that strips a store database of the replication engine's objects, as the program
// carries it, and the cutting of that script into blocks that each run as one statement.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cleanup {

// The name under which the executable carries the script.
inline constexpr std::string_view CleanupScriptResource = "DROP_SYMDS2";

// The script's bytes exactly as compiled in; fails, naming the resource, when the running
// program carries none.
std::string ReadCleanupScript();

enum class BlockKind {
    Empty,          // nothing to run
    ProcedureCall,  // a SELECT from a helper procedure: opened and fetched to its last row
    Statement,      // any other text: run as one statement
};

struct ScriptBlock {
    std::string text;  // without the blanks and line breaks around it
    BlockKind kind = BlockKind::Empty;
};

// Lines end with CR LF or LF. A line whose first character is "^" closes the block gathered so
// far, so two such lines in a row close an empty block; any other line holding a "^" is
// skipped; text after the last closing line forms no block. Inside a block the lines stay
// joined by CR LF. A block is a procedure call when its text, upper-cased, begins with
// "SELECT ".
std::vector<ScriptBlock> CutScriptBlocks(const std::string& aScript);

}  // namespace cleanup
