#pragma once

#include <string>
#include <string_view>

namespace korvane {

// Where console text goes: the screen, a captured string, or nowhere.
class ConsoleSink {
public:
    virtual void write(std::string_view text) = 0;

protected:
    ~ConsoleSink() = default;
};

// Collects everything written, for tests and for output that is printed later.
class StringSink final : public ConsoleSink {
public:
    void write(std::string_view text) override { m_text += text; }
    const std::string& text() const { return m_text; }

private:
    std::string m_text;
};

// C printf conversions, because the console texts are defined by them (%1.8f, %ld, ...).
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvane
