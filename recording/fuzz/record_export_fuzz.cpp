// Fuzzes the export of record files with arbitrary file contents fed in blocks.
//
// Input: byte 0 the options (bits 0..1: separator 0 (told from the contents), ',', '.', 0;
// bit 2: JSON lines instead of CSV; bits 3..7: the block size less one, 1..32 bytes), then the
// file's bytes.
//
// Checked: one output line per row exported, each with its line end; every CSV line with the
// header's 11 fields and no quote, every JSON line one object; nothing exported after the
// problem that stopped the export, and its text never empty.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "recording/record_export.h"

namespace {

using namespace vantrel;

void check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static constexpr char kSeparators[] = {0, ',', '.', 0};
    const RecordReaderOptions options{kSeparators[data[0] & 3]};
    const ExportFormat format = (data[0] & 4) != 0 ? ExportFormat::JsonLines : ExportFormat::Csv;
    const std::size_t block = (data[0] >> 3) + 1U;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::uint64_t lines = 0;
    bool stopped = false;
    RecordExporter* self = nullptr;
    RecordExporter exporter(format, [&](std::string_view text) {
        check(!stopped);
        ++lines;
        if (format == ExportFormat::Csv) {
            check(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
            std::size_t commas = 0;
            for (const char& c : text) {
                commas += c == ',' ? 1 : 0;
                check(c != '"' && (c != '\n' || &c == &text.back()));
            }
            check(commas == 10);
        } else {
            check(text.size() >= 3 && text.front() == '{' && text.substr(text.size() - 2) == "}\n");
        }
        check(self == nullptr || !self->stoppedAt());
    });
    self = &exporter;
    RecordReader reader(options);
    for (std::size_t at = 0; at < input.size(); at += block) {
        reader.feed(input.substr(at, block), exporter);
        stopped = stopped || exporter.stoppedAt().has_value();
    }
    reader.finish(exporter);
    check(lines == exporter.rowsExported());
    check(exporter.rowsExported() <= reader.rows());
    if (const std::optional<RecordProblem>& p = exporter.stoppedAt()) {
        check(!ExportProblemText(*p).empty());
    }
    return 0;
}
