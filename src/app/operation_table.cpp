// The one registration table: every operation that evaluated Perl text can call, by name.
// Each subsystem adds its rows in its own section.
#include "app/operation_table.hpp"

#include "blocks/block_operations.hpp"
#include "replace/replace_operations.hpp"
#include "dispatch/dispatch_operations.hpp"
#include "edit/edit_operations.hpp"
#include "functions/functions.hpp"
#include "variables/variable_ops.hpp"
#include "moves/moves_operations.hpp"
#include "variables/arrays_ops.hpp"
#include "results/name_value_ops.hpp"
#include "results/status_ops.hpp"
#include "search/search_operations.hpp"
#include "debugger/debugger.hpp"
#include "run/run.hpp"

namespace fdc {

namespace {

// An operation that reads the working file's lines, called from evaluated text (a command
// inside a block, a function): the views of lines it took may go once it returned, so that a
// block holds no more of a file read in windows than a command does.
template <Value (*op)(Run&, Args&)>
Value lets_lines_go(Run& run, Args& args) {
    struct LetGo {
        Run& run;
        std::size_t mark;
        ~LetGo() { run.work_file.let_go(mark); }
    } let_go{run, run.work_file.hold_mark()};
    return op(run, args);
}

constexpr RunOperation table[] = {
    // variables
    {"SVGet", op_SVGet},
    {"SVSet", op_SVSet},
    {"Remember", op_Remember},
    {"ArrayGet", op_ArrayGet},
    {"ArraySet", op_ArraySet},
    {"ArrayDebug", op_ArrayDebug},
    // results
    {"ReturnSet", op_ReturnSet},
    {"ReturnCalled", op_ReturnCalled},
    {"Output", op_Output},
    {"Provide", op_Provide},
    {"Require", op_Require},
    // workfile
    {"Delimiter", op_Delimiter},
    {"movetoWord", lets_lines_go<op_movetoWord>},
    {"movetoLine", lets_lines_go<op_movetoLine>},
    {"movetoColumn", lets_lines_go<op_movetoColumn>},
    {"movetoAbsolute", lets_lines_go<op_movetoAbsolute>},
    {"movetoFileStart", op_movetoFileStart},
    {"movetoFileEnd", op_movetoFileEnd},
    {"movetoLineStart", op_movetoLineStart},
    {"movetoLineEnd", lets_lines_go<op_movetoLineEnd>},
    // dispatch
    {"EvalCheck", op_EvalCheck},
    // search
    {"Find", lets_lines_go<op_Find>, text_op_Find},
    {"QueryFunction", lets_lines_go<op_QueryFunction>, text_op_QueryFunction},
    {"Read", lets_lines_go<op_Read>, text_op_Read},
    // replace
    {"Format", op_Format, text_op_Format},
    {"Replace", lets_lines_go<op_Replace>, text_op_Replace},
    {"ReplaceWord", lets_lines_go<op_ReplaceWord>, text_op_ReplaceWord},
    // edit
    {"Delete", lets_lines_go<op_Delete>},
    {"writeFormat", lets_lines_go<op_writeFormat>},
    {"writeString", lets_lines_go<op_writeString>},
    {"writeNumber", lets_lines_go<op_writeNumber>},
    {"writeKeyword", lets_lines_go<op_writeKeyword>},
    {"writeVariable", lets_lines_go<op_writeVariable>},
    // functions
    {"tan", functions::op_tan},
    {"sec", functions::op_sec},
    {"csc", functions::op_csc},
    {"cot", functions::op_cot},
    {"asin", functions::op_asin},
    {"acos", functions::op_acos},
    {"atan", functions::op_atan},
    {"asec", functions::op_asec},
    {"acsc", functions::op_acsc},
    {"acot", functions::op_acot},
    {"sinh", functions::op_sinh},
    {"cosh", functions::op_cosh},
    {"tanh", functions::op_tanh},
    {"sech", functions::op_sech},
    {"csch", functions::op_csch},
    {"coth", functions::op_coth},
    {"asinh", functions::op_asinh},
    {"acosh", functions::op_acosh},
    {"atanh", functions::op_atanh},
    {"asech", functions::op_asech},
    {"acsch", functions::op_acsch},
    {"acoth", functions::op_acoth},
    {"fmod", functions::op_fmod},
    {"remainder", functions::op_remainder},
    {"hypot", functions::op_hypot},
    {"pow", functions::op_pow},
    {"log10", functions::op_log10},
    {"round", functions::op_round},
    {"trunc", functions::op_trunc},
    {"floor", functions::op_floor},
    {"ceil", functions::op_ceil},
    {"double", functions::op_double},
    {"srandom", functions::op_srandom},
    {"random", functions::op_random},
    {"min", functions::op_min},
    {"max", functions::op_max},
    {"sum", functions::op_sum},
    {"wordCount", lets_lines_go<functions::op_wordCount>},
    // blocks
    {"Globalize", blocks::op_Globalize},
    {"CallTooDeep", blocks::op_CallTooDeep},
    // debugger
    {"Debugger", op_Debugger},
    {"ShowDebugData", op_ShowDebugData},
    {nullptr, nullptr},
};
}  // namespace

std::span<const OperationEntry> system_operations() {
    static const auto entries = bridge_entries<table>();
    return entries;
}

}  // namespace fdc
