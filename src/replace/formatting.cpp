// The FDC format() function and the replacement text of the replace commands: resolve,
// format inside the warning capture, report 132 and 217.
#include "replace/formatting.hpp"

#include <string>

#include "embed/pattern.hpp"
#include "replace/warning_capture.hpp"
#include "results/status.hpp"
#include "run/run.hpp"
#include "variables/variables.hpp"

namespace fdc {

namespace {

// A format with no "%" formats nothing, and both callers report it as 217.
bool holds_percent(const Value& v) { return v.str().find('%') != std::string::npos; }

// Formats inside the capture; "" back when no warning was raised.
std::string sprintf_captured(Run& run, const Value& format, const Value& value,
                             std::string& text) {
    // The result reaches `text` through the lambda; the return value is only the warning text.
    return capture_format_warnings(run.loop, [&] { text = TelmarSprintf(run, format, value); });
}

}  // namespace

std::string Format(Run& run, std::string_view formatArg) {
    // The patterns are static, so each is built once and shared by every call.
    static const Pattern table_name("main::_g_FdcVars");
    static const Pattern dollar_word(R"(\$(\w+))");
    static const Pattern table_ref(R"(\$main::_g_FdcVars{(\w+)})");
    static const Pattern split(R"(^\s*(.*),\s*([^,]+)\s*$)");

    std::string text(formatArg);
    std::string shown(formatArg);
    // Without a table reference each $word is rewritten into one, so "$x" becomes
    // "$main::_g_FdcVars{x}". With one, only the text shown in messages has its first reference
    // reduced to the bare name.
    if (!table_name.test(formatArg)) {
        text = dollar_word.replace_all(formatArg, [](const Match& m) {
            return "$main::_g_FdcVars{" + std::string(m.group(1)) + "}";
        });
    } else {
        shown = table_ref.replace_first(formatArg,
                                        [](const Match& m) { return std::string(m.group(1)); });
    }

    Value format;
    Value value;
    // The greedy (.*) runs to the last comma, so in "%d, a, $y" the format part is "%d, a" and the
    // value is "$y".
    if (Match m = split.match(text)) {
        std::string format_part(m.group(1));
        // The comma follows group 1 directly, so blanks written before it stay in the format part
        // and are cut here.
        while (!format_part.empty() &&
               std::string_view(" \t\n\r\f\v").find(format_part.back()) != std::string_view::npos)
            format_part.pop_back();
        format = SVGet(run, format_part);
        value = SVGet(run, m.group(2));
    } else {
        // With no comma, format and value stay default-built and are still handed to sprintf
        // below.
        ReturnFatal(run, kStopIfNoReturn, 132, "", shown);
    }

    std::string result;
    const std::string warning = sprintf_captured(run, format, value, result);
    // A warning reports 132; otherwise a format without "%" records 217. Either way the formatted
    // text is returned.
    if (!warning.empty()) {
        ReturnFatal(run, kStopIfNoReturn, 132, value.str(), format.str());
    } else if (!holds_percent(format)) {
        record_message(ReturnSet(run, 217, format.str(), "format " + shown));
    }
    return result;
}

std::string ReplaceFormat(Run& run, std::string_view type, std::string_view replaceToken,
                          std::string_view replaceFormat, std::string_view options) {
    // A token written as two double quotes asks for an empty insertion and reports nothing.
    if (replaceToken == "\"\"") return "";
    auto report_empty = [&] {
        // When conditions end the run, 130 is recorded and output ends; 130 is set again on the
        // next line in either case.
        if (run.options.conditions_end_run) {
            record_message(ReturnSet(run, 130, replaceToken));
            Output(run, kEndForced);
        }
        ReturnSet(run, 130, replaceToken);
        return std::string();
    };
    // Without a format only the text is wanted, and it can be read without a value.
    if (replaceFormat.empty()) {
        std::string text = SVGetText(run, replaceToken);
        return text.empty() ? report_empty() : text;
    }
    Value replacement = SVGetFresh(run, replaceToken);
    std::string text = replacement.str();
    // An undefined or empty replacement inserts nothing and reports 130 rather than being
    // formatted.
    if (!replacement.defined() || text.empty()) return report_empty();

    Value format = SVGetFresh(run, replaceFormat);
    // Double quotes are removed, and the value becomes that text, so a quoted number is formatted
    // from its unquoted text.
    if (text.find('"') != std::string::npos) {
        std::erase(text, '"');
        replacement = Value::text(text);
    }
    std::string result;
    const std::string warning = sprintf_captured(run, format, replacement, result);
    if (!warning.empty()) {
        ReturnFatal(run, kStopIfNoReturn, 132, replaceToken, format.str());
    } else if (!holds_percent(format)) {
        record_message(ReturnSet(run, 217, format.str(),
                                 "replace " + std::string(type) + " with " +
                                     std::string(replaceToken) + " as " +
                                     std::string(replaceFormat) + " " + std::string(options)));
    }
    // The blank is added after formatting, so it stands outside any width the format pads to.
    if (format_wants_blank(replaceFormat)) result.insert(0, 1, ' ');
    return result;
}

}  // namespace fdc
