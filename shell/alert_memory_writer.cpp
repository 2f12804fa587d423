#include "shell/alert_memory_writer.h"

#include "data/atomic_file.h"

namespace quillet::shell {

AlertMemoryWriter::AlertMemoryWriter(std::function<void(const std::string&)> onFailure)
    : write_(std::move(onFailure)) {}

void AlertMemoryWriter::finish() {
    write_.finish();
}

void AlertMemoryWriter::writeLater(std::filesystem::path file, AlertMemory memory) {
    // The text is made here, on the interface thread; the worker only writes its bytes.
    write_.start([file = std::move(file), text = FormatAlertMemory(memory)] {
        const FileResult written = WriteFileAtomically(file, text);
        return written ? std::string() : written.message;
    });
}

}  // namespace quillet::shell
