#include "cli/Output.h"

#include <cerrno>
#include <cstring>

namespace morrowen {

bool StreamOutput::Write(std::string_view text) {
    if (error_ != 0) {
        return false;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
        error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
}

bool StreamOutput::Flush() {
    if (error_ != 0) {
        return false;
    }
    errno = 0;
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
        error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
}

std::string StreamOutput::Failure() const {
    if (error_ == 0) {
        return {};
    }
    return std::string("the output could not be written: ") + std::strerror(error_);
}

} // namespace morrowen
