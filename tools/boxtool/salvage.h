#pragma once

#include <QByteArray>
#include <vector>

// Finding the frames that survived damage in a box file or in a file set aside beside it.
namespace salvage {

struct FrameSpan
{
    qint64 offset;
    qint64 length;
};

// Where opening the box stops reading: the end of the run of intact frames from offset 0.
qint64 intactPrefix(const QByteArray &bytes);

// Every intact frame from `start` on: at each offset, a frame whose length fits and whose
// checksum holds is taken whole; anything else is passed over one byte at a time.
std::vector<FrameSpan> intactFrames(const QByteArray &bytes, qint64 start);

} // namespace salvage
