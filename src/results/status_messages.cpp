// Message texts of the status codes.
#include "results/status_messages.hpp"

namespace fdc {

namespace {

// Appends the parts in order into one owned string, so the result outlives the views it was built
// from; an empty list gives an empty string. Example: {"a", "b", "\n"} becomes "ab\n".
std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

}  // namespace

// The adjacent literals join into one literal with static storage, so the returned view stays
// valid for the whole run; status_message appends it to the 202 text after a blank line.
std::string_view usage_text() {
    return " USAGE:\n"
           " -d turns on debug mode\n"
           " -s perform only syntax checking\n"
           " -fastmode eliminates file position variables\n"
           " -io <name_value_file> bi-directional parsing\n"
           " -positiondata outputs positional data\n"
           " -wc enable word count\n"
           " -tabs enable expand tabs\n"
           " -noreturn disable return checks\n"
           " -i/-o input (-i) or output (-o) parse\n"
           " -n <name_value_file> file that holds name/value pairs\n"
           " -t <template_file> optional template file name\n"
           " <fdc_file> file that contains FDC commands\n"
           " <in_or_out_file> either input or output file\n";
}

// Only whole numbers in the table's ranges count: 131 passes, while 131.5 fails the cast
// comparison because the cast drops the fraction, and 133 or 193 fall outside every range, so each
// of these gets the PGM_ERROR text.
bool has_table_text(double code) {
    // Zero needs no whole-number check; -0.0 also compares equal here.
    if (code == 0) return true;
    if (code >= 129 && code <= 132) return code == static_cast<long long>(code);
    if (code >= 194 && code <= 218) return code == static_cast<long long>(code);
    return false;
}

// Builds the message by code, and every text it returns ends with a newline. The fields of args
// that a code does not name are ignored, so a caller fills only those its code uses.
std::string status_message(double code, const MessageArgs& m) {
    // Checked before the switch so that the int cast below only sees a whole number in range; a
    // fractional or unknown code is shown as the caller gave it in code_text.
    if (!has_table_text(code)) return cat({"PGM_ERROR: Invalid error number=", m.code_text, "\n"});
    // The cast keeps the exact value, since has_table_text has already proved code a whole number
    // no greater than 218.
    switch (static_cast<int>(code)) {
    case 0: return "parse successful\n";
    case 129:
        // Code 129 draws on current_position and cursor_line rather than a3, with a2 as the FDC
        // text.
        return cat({"Invalid_Position:\n position=", m.current_position, "\n", " line=", m.cursor_line, ",\n",
                    " FDC=", m.a2, "\n"});
    // Example: code 130 with a2 "x" yields "Undefined_Variable: x\n".
    case 130: return cat({"Undefined_Variable: ", m.a2, "\n"});
    case 131:
        return cat({"Match_Fail:\n", " Find failed to locate ", m.a2, " occurrence(s) of\n", " string=\"", m.a3,
                    "\"\n"});
    case 132: return cat({"Format_Mismatch:\n", " string=\"", m.a2, "\",\n", " format=", m.a3, "\n"});
    case 194: return cat({"File_Does_Not_Exist: file=", m.a2, "\n"});
    case 195: return cat({"File_Creation_Failure\n", m.a2, "\n"});
    case 196: return cat({"End_of_File: was reached using ", m.a2, "\n"});
    case 197:
        // Like 204, 207, 210 through 213 and 218, this text uses all three of a2, a3 and a4.
        return cat({"Reserved_Variable:\n FDC file contains non-modifable reserved variable\n", " file=", m.a2,
                    ",\n", " line=", m.a3, "\n", " variable=", m.a4, "\n"});
    case 198: return cat({"Syntax_Error: \n", m.a2, "\n"});
    case 199:
        // This and the codes 200, 203 and 206 are fixed texts that use no field of args.
        return "Insufficient_Command_Line_Arguments:\n Must have -i|-o -n <nvFile> <_g_FdcFile> <inOutFile>\n";
    case 200: return "Beginning_Of_File_Error:\n Attempted to move backwards past beginning of file\n";
    case 201: return cat({"Invalid_Output_file:\n Output file is empty and contains no data\n", " file=", m.a2, "\n"});
    case 202:
        return cat({"Unknown_Command_Line_Arguments:\n", " Unrecognized command line argument=", m.a2, "\n\n",
                    usage_text()});
    case 203: return "Invalid_Command_Line_Arguments:\n Template files can only be specified with input parsing\n";
    case 204:
        return cat({"Invalid_Name_Value_File:\n Found variable name without a value\n", " file = ", m.a2, ",\n",
                    " line = ", m.a3, ",\n", " variable=", m.a4, "\n"});
    case 205: return cat({"Open_File_Error: Error occurred opening\n", " file = ", m.a2, "\n"});
    case 206: return "Invalid_Command_Line_Arguments:\n Must have either -i or -o or -io on command line\n";
    case 207:
        return cat({"Reserved_Variable_NV:\n name/value file contains non-modifiable reserved variable\n",
                    " file = ", m.a2, ",\n", " line = ", m.a3, ",\n", " variable = ", m.a4, "\n"});
    case 208: return cat({"Invalid_FDC_file: FDC file is empty and contains no data\n", " file = ", m.a2, "\n"});
    case 209:
        return cat({"Invalid_Name_Value_File_Hdr:\n Missing required \"TelmarStatus num\" as first line\n",
                    " file = ", m.a2, "\n"});
    case 210:
        return cat({"Unbalanced_Array_Brackets:\n Must have same number of left and right brackets\n when "
                    "defining, initializing, or using arrays\n",
                    " array = ", m.a2, ",\n", " number of left brackets = ", m.a3, ", ",
                    " number of right brackets = ", m.a4, "\n"});
    case 211:
        return cat({"Not_An_Integer:\n Argument supplied must be an integer\n", " command = ", m.a2, ",\n",
                    " argument = ", m.a3, ",\n", " value = ", m.a4, "\n"});
    case 212:
        return cat({"No_Data_Read_From_File:\n Error reading data from file\n", " variable = ", m.a2, ",\n",
                    " format = ", m.a3, ",\n", " optional arguments = ", m.a4, "\n"});
    case 213:
        return cat({"Delete_Error:\n More words were requested to be deleted than exist on line\n", " line: ", m.a2,
                    "\n", " words in line: ", m.a3, "\n", " words to delete: ", m.a4, "\n"});
    case 214:
        return cat({"Array_Index_Error\n", " Array defined having ", m.a2, " dimension(s).\n", " FDC: ", m.a3, "\n"});
    case 215: return cat({"Undefined Subroutine Call:\n", " ", m.a2, "\n"});
    case 216:
        // The count comes from max_iterations, not a2, so the caller fills that field for 216.
        return cat({"Possible Infinite Loop Detected:\n Loop was terminated after ", m.max_iterations,
                    " iterations.\n", " Set 'Max_Iterations_Limit' to allow more iterations\n"});
    case 217:
        return cat({"WARNING: Missing '%' substitution character in format.\n", " format: ", m.a2, "\n", " FDC: ",
                    m.a3, "\n"});
    case 218:
        return cat({"Array_Bound_Exceeded\n", " Exceeded the bounds of array '", m.a2, "'\n",
                    " which was defined as having a dimension of ", m.a3, "\n", " but you tried to access element ",
                    m.a4, "\n"});
    default: return cat({"PGM_ERROR: Invalid error number=", m.code_text, "\n"});
    }
}

}  // namespace fdc
