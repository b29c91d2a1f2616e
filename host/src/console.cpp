#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "internal.h"

namespace
{

struct Console
{
    std::mutex mutex;
    std::vector<host::ConsoleLine> lines;
    // A text of several lines prints each with its kind, so that no line of an
    // error reads as the runner's own.
    std::function<void(const host::ConsoleLine&)> echo = [](const host::ConsoleLine& line)
    {
        const char* kind = line.kind == host::ConsoleLine::Error ? "error" : "post";
        const std::string& text = line.text;
        std::size_t from = 0;
        do
        {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos)
                end = text.size();
            std::fprintf(stderr, "%s: %.*s\n", kind, static_cast<int>(end - from),
                         text.data() + from);
            from = end + 1;
        } while (from < text.size());
    };
    std::function<void(t_object*, const std::string&)> stderr_echo;
};

Console& console()
{
    static Console* c = new Console;
    return *c;
}

std::string format_text(const char* format, va_list args)
{
    if (format == nullptr)
        return std::string();
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

thread_local bool hushed = false;
thread_local ConsoleCapture* capture = nullptr;

void write_line(host::ConsoleLine::Kind kind, t_object* x, const char* format, va_list args)
{
    if (hushed)
        return;
    if (capture != nullptr)
    {
        capture->keep(kind == host::ConsoleLine::Error ? ConsoleCapture::Line::Error
                                                       : ConsoleCapture::Line::Post,
                      format_text(format, args));
        return;
    }
    host::ConsoleLine line{kind, x, format_text(format, args)};
    Console& c = console();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.lines.push_back(line);
    if (c.echo)
        c.echo(line);
}

} // namespace

ConsoleCapture::ConsoleCapture() : outer_(capture)
{
    capture = this;
}

ConsoleCapture::~ConsoleCapture()
{
    capture = outer_;
}

std::vector<ConsoleCapture::Line> ConsoleCapture::take()
{
    std::vector<Line> lines;
    lines.swap(lines_);
    return lines;
}

void ConsoleCapture::keep(Line::Kind kind, std::string text)
{
    lines_.push_back(Line{kind, std::move(text)});
}

host_internal::ConsoleHush::ConsoleHush() : saved(hushed)
{
    hushed = true;
}

host_internal::ConsoleHush::~ConsoleHush()
{
    hushed = saved;
}

void post(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(host::ConsoleLine::Post, nullptr, format, args);
    va_end(args);
}

void error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(host::ConsoleLine::Error, nullptr, format, args);
    va_end(args);
}

void object_post(t_object* x, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(host::ConsoleLine::Post, x, format, args);
    va_end(args);
}

void object_error(t_object* x, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    write_line(host::ConsoleLine::Error, x, format, args);
    va_end(args);
}

void stderr_printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = format_text(format, args);
    va_end(args);
    if (capture != nullptr)
    {
        capture->keep(ConsoleCapture::Line::StandardError, text);
        return;
    }
    object_stderr(nullptr, text.c_str());
}

void object_stderr(t_object* x, const char* text)
{
    std::function<void(t_object*, const std::string&)> echo;
    {
        Console& c = console();
        std::lock_guard<std::mutex> lock(c.mutex);
        echo = c.stderr_echo;
    }
    if (echo)
        echo(x, text);
    else
        std::fputs(text, stderr);
}

namespace host
{

std::vector<ConsoleLine> console_lines()
{
    Console& c = console();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.lines;
}

void console_clear()
{
    Console& c = console();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.lines.clear();
}

void set_console_echo(std::function<void(const ConsoleLine&)> echo)
{
    Console& c = console();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.echo = std::move(echo);
}

void set_stderr_echo(std::function<void(t_object*, const std::string&)> echo)
{
    Console& c = console();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.stderr_echo = std::move(echo);
}

} // namespace host
