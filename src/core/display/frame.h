#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>

// One message between the terminal and a display window. On the wire a frame is a 4-byte
// big-endian body length, then the body: one kind byte, a 2-byte big-endian name length, the
// UTF-8 name and the argument bytes (UTF-8 text) up to the end of the body.
struct Frame
{
    enum class Kind : std::uint8_t {
        Hello = 1, // display -> terminal: name = window id, argument = token
        Call = 2,  // terminal -> display: a named call with a text argument
        Show = 3,  // terminal -> display: show and raise the window
        Close = 4, // terminal -> display: close the window as its user would
        Event = 5, // display -> terminal: a report (what was handled); never awaited by selling
    };

    Kind kind = Kind::Call;
    QByteArray name;
    QByteArray argument;

    // Bodies above this are refused by the reader: nothing the display exchanges comes close.
    static constexpr qsizetype maxBodySize = 64 * 1024 * 1024;

    QByteArray encode() const;
};

// Cuts frames out of a byte stream that arrives in arbitrary pieces.
class FrameReader
{
public:
    void append(const QByteArray &bytes);
    // The next complete frame, or nothing until more bytes arrive. Throws AppError on a stream
    // that is not made of frames; the connection is then useless.
    std::optional<Frame> next();
    qsizetype buffered() const { return m_buffer.size() - m_offset; }

private:
    QByteArray m_buffer;
    qsizetype m_offset = 0;
};
