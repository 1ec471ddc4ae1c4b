#ifndef TICKREADER_H
#define TICKREADER_H

#include "marketdata.h"

#include <QString>

#include <cstddef>
#include <memory>

// Reads the trade server's tick frames ("res_code" 2) straight from the
// frame's bytes into a TickData, by exactly the rules of JsonRead and
// tickFromJson, without building a QJsonDocument: the client thread spends
// most of its time on ticks. It only answers for frames it can vouch for;
// anything else (another message, a nested value, syntax only Qt's parser
// takes, a frame too large to be a tick) is NotRead and goes to the Qt path,
// which reads it as before.
//
// Not thread-safe: one reader per thread (the client thread owns one).
class TickReader
{
public:
    enum class Result {
        Tick,    // a tick with numeric bid and ask, read into the record
        Dropped, // a tick frame without a numeric bid or ask: it must not be shown
        NotRead, // left to the Qt path
    };

    // No tick frame comes near this; a larger frame goes to the Qt path
    // without costing the reader a buffer of its size.
    static constexpr std::size_t kMaxTickFrameBytes = 16 * 1024;

    TickReader();
    ~TickReader();
    TickReader(const TickReader &) = delete;
    TickReader &operator=(const TickReader &) = delete;

    // The frame as the socket hands it over.
    Result read(const QString &frame, TickData &tick);
    // UTF-8 bytes of one frame, any content.
    Result read(const char *utf8, std::size_t size, TickData &tick);

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

#endif // TICKREADER_H
