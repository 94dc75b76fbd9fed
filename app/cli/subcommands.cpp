/*
 * Builds the table once, on first call, from addresses alone, so the objects' order of
 * initialization does not matter.
 */
#include "app/cli/subcommand.h"

namespace vantrel::cli {

const std::vector<const Subcommand*>& Subcommands() {
    // One entry per subcommand.
    static const std::vector<const Subcommand*> all{
        &kListCommand,      &kReadCommand,   &kRecordCommand,
        &kGeneratorCommand, &kExportCommand, &kServeCommand,
    };
    return all;
}

}  // namespace vantrel::cli
