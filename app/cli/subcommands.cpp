#include "app/cli/subcommand.h"

namespace vantrel::cli {

const std::vector<const Subcommand*>& subcommands() {
    // One entry per subcommand.
    static const std::vector<const Subcommand*> all{
        &kListCommand,
        &kReadCommand,
        &kRecordCommand,
        &kGeneratorCommand,
    };
    return all;
}

}  // namespace vantrel::cli
