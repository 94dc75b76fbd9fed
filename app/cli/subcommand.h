// A subcommand of vantrel-cli, and the table of them all. A subcommand lives in a file of its
// own (list_command.cpp, read_command.cpp, ...) that defines its Subcommand object; adding one
// is that file, its line in the CMake list and one entry in the table (subcommands.cpp).
//
// The program answers "--help" of every subcommand itself (usage and options to stdout, exit
// 0), and refuses a command line whose run() throws UsageError (its text and the usage line to
// stderr, exit 2). run() returns the exit code: 0 done, 1 a failure at run time, said why on
// stderr.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::cli {

struct CommandContext {
    int& argc;    // the program's own, for the QCoreApplication a subcommand makes
    char** argv;  // (the program name alone: the subcommand's words are `args`)
    std::vector<std::string> args;  // the words after the subcommand's name
};

struct Subcommand {
    std::string_view name;
    std::string_view summary;  // one line of the program's help
    std::string_view usage;    // "vantrel-cli read [logger|meter] [--count N] ..."
    std::string_view options;  // lines "  --count N   ..." of its help
    int (*run)(CommandContext& context);
};

// Every subcommand, in the order of the program's help.
const std::vector<const Subcommand*>& Subcommands();

// The subcommands' objects, each defined in its own file.
extern const Subcommand kListCommand;
extern const Subcommand kReadCommand;
extern const Subcommand kRecordCommand;
extern const Subcommand kGeneratorCommand;
extern const Subcommand kExportCommand;
extern const Subcommand kServeCommand;

}  // namespace vantrel::cli
