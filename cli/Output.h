#pragma once
// Where the command line's results go. Every write is checked: once one fails, the output
// stays failed and keeps the reason, so that a run whose results were not written ends with
// one sentence and a failure status rather than a silent success.

#include <cstdio>
#include <string>
#include <string_view>

namespace morrowen {

class Output {
public:
    virtual ~Output() = default;
    // Adds text; false when it (or an earlier write) could not be written.
    virtual bool Write(std::string_view text) = 0;
    // Pushes what is held back to its destination; false when that failed.
    virtual bool Flush() = 0;
    // Once a write has failed, one sentence that says so, e.g. "the output could not be
    // written: No space left on device"; empty while all is well.
    virtual std::string Failure() const = 0;
};

// A C stream (standard output): buffered by the stream, checked at every call.
class StreamOutput final : public Output {
public:
    explicit StreamOutput(std::FILE* stream) : stream_(stream) {}
    bool Write(std::string_view text) override;
    bool Flush() override;
    std::string Failure() const override;

private:
    std::FILE* stream_;
    int error_ = 0; // errno of the first failure
};

// Everything written, kept in a string (tests and the fuzz targets).
class StringOutput final : public Output {
public:
    bool Write(std::string_view text) override {
        text_ += text;
        return true;
    }
    bool Flush() override { return true; }
    std::string Failure() const override { return {}; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

} // namespace morrowen
