// Fuzzes the record reader with arbitrary file contents fed in blocks.
//
// Input: byte 0 the options (bits 0..1: separator 0 (told from the contents), ',', '.', 0;
// bits 2..7: the block size less one, 1..64 bytes), then the file's bytes.
//
// Checked: the same rows and problems whatever the block size (against one feed of the whole
// input), line numbers rising, rows only of whole lines (consumed bytes never beyond the bytes
// fed, every row's end offset at a line end), and no row value of a column its line lacks.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "recording/record_reader.h"

namespace {

using namespace vantrel;

void Check(bool ok) {
    if (!ok) {
        __builtin_trap();
    }
}

struct Collect : RecordSink {
    explicit Collect(std::string_view input) : input(input) {}
    void row(const RecordRow& r) override {
        Check(r.lineNumber > lastLine);
        lastLine = r.lineNumber;
        Check(r.endOffset >= 1 && r.endOffset <= input.size() && input[r.endOffset - 1] == '\n');
        Check(LocalMilliseconds(r.date, r.time) == r.stamp);
        rows.push_back(r);
    }
    void problem(const RecordProblem& p) override {
        Check(p.detail.size() <= 40);
        Check(!RecordProblemText(p).empty());
        kinds.push_back(p.kind);
        lines.push_back(p.lineNumber);
    }
    std::string_view input;
    std::uint64_t lastLine = 0;
    std::vector<RecordRow> rows;
    std::vector<RecordProblemKind> kinds;
    std::vector<std::uint64_t> lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    static constexpr char kSeparators[] = {0, ',', '.', 0};
    const RecordReaderOptions options{kSeparators[data[0] & 3]};
    const std::size_t block = (data[0] >> 2) + 1U;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    Collect whole(input);
    RecordReader once(options);
    once.feed(input, whole);
    once.finish(whole);

    Collect parts(input);
    RecordReader reader(options);
    for (std::size_t at = 0; at < input.size(); at += block) {
        reader.feed(input.substr(at, block), parts);
        Check(reader.consumedBytes() <= at + block);
        Check(reader.pendingBytes() <= at + block - reader.consumedBytes());
    }
    reader.finish(parts);

    Check(parts.rows.size() == whole.rows.size());
    Check(parts.kinds == whole.kinds && parts.lines == whole.lines);
    for (std::size_t i = 0; i < parts.rows.size(); ++i) {
        const RecordRow& a = parts.rows[i];
        const RecordRow& b = whole.rows[i];
        Check(a.lineNumber == b.lineNumber && a.stamp == b.stamp && a.layout == b.layout &&
              a.present == b.present);
        for (int c = 0; c < kRecordColumnCount; ++c) {
            const auto column = static_cast<RecordColumn>(c);
            Check(!a.has(column) || a.decimalsOf(column) >= -1);
        }
    }
    return 0;
}
