/*
 * Reads the cleanup script from the executable's embedded resource and cuts it into blocks. The
 * text is split into lines, lines are gathered until a separator line closes them, and each
 * gathered block is trimmed and classified before it joins the result.
 */
#include "CleanupScript.h"

#include <algorithm>

#include "platform/EmbeddedResources.h"
#include "platform/text/Trimming.h"

namespace cleanup {
namespace {

constexpr char BlockSeparator = '^';
constexpr std::string_view LineBreak = "\r\n";
constexpr std::string_view ProcedureCallStart = "SELECT ";

// A final "\n" adds no trailing empty line, because the loop stops once the text is empty, and a
// "\r" before each "\n" is dropped, so CR LF and LF text split alike.
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view upperPrefix) {
    if (text.size() < upperPrefix.size()) return false;
    // Only the text's letters are upper-cased, so upperPrefix must already be upper case: "select
    // x" matches "SELECT ", while "selectx" does not.
    return std::equal(upperPrefix.begin(), upperPrefix.end(), text.begin(), [](char p, char t) {
        return p == ((t >= 'a' && t <= 'z') ? static_cast<char>(t - 'a' + 'A') : t);
    });
}

BlockKind ClassifyBlock(std::string_view trimmedText) {
    if (trimmedText.empty()) return BlockKind::Empty;
    if (StartsWithIgnoringAsciiCase(trimmedText, ProcedureCallStart))
        return BlockKind::ProcedureCall;
    return BlockKind::Statement;
}

ScriptBlock MakeBlock(std::string_view gathered) {
    // gathered always begins with the CR LF added before its first line, and trimming removes it;
    // a block of only blank lines trims to empty and is classified Empty.
    std::string text = platform::TrimBlanksAndControls(gathered);
    const BlockKind kind = ClassifyBlock(text);
    return ScriptBlock{std::move(text), kind};
}

}  // namespace

std::string ReadCleanupScript() {
    return platform::ReadEmbeddedResource(CleanupScriptResource);
}

std::vector<ScriptBlock> CutScriptBlocks(const std::string& aScript) {
    std::vector<ScriptBlock> blocks;
    std::string gathered;
    for (const std::string_view line : SplitLines(aScript)) {
        if (line.starts_with(BlockSeparator)) {
            blocks.push_back(MakeBlock(gathered));
            gathered.clear();
        } else if (line.find(BlockSeparator) == std::string_view::npos) {
            gathered.append(LineBreak).append(line);
        }
    }
    // gathered is not flushed after the loop, so text after the last separator line is dropped.
    return blocks;
}

}  // namespace cleanup
